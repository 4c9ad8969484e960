// Offsets of the fields of a field_object_record (128 bytes, 25 from
// $FFB07E) that the behaviour handlers address through A3 or a neighbour's
// record, and the bits of its two flag bytes.
#pragma once

#include <cstdint>

namespace obj {

constexpr int16_t kAcross = 0;       // whole part of the across-field position
constexpr int16_t kAnimation = 24;   // current animation number
constexpr int16_t kFrameIndex = 26;  // frame within the animation
constexpr int16_t kFacing = 28;      // facing direction 0..7
constexpr int16_t kFacingLow = 29;   // its low byte
constexpr int16_t kAlong = 36;       // whole part of the along-field position
constexpr int16_t kHeight = 40;      // height above the ground
constexpr int16_t kVelocityAcross = 50;
constexpr int16_t kVelocityAlong = 52;
constexpr int16_t kVelocityUp = 54;
constexpr int16_t kIndex = 56;       // the record's own index
constexpr int16_t kFreeSpace = 58;   // a receiver's room, unsigned
constexpr int16_t kMatched = 60;     // index of the object matched against
constexpr int16_t kCountdown = 62;   // lowered by the frame loop, never below 0
constexpr int16_t kSlotOffset = 64;  // slot_offset: 0..28 in steps of 4
constexpr int16_t kFlagsA = 66;      // bits below
constexpr int16_t kFlagsB = 67;      // bits below
constexpr int16_t kKickFactor = 69;  // kick distance factor, unsigned
constexpr int16_t kPassRange = 71;   // pass range
constexpr int16_t kAccuracy = 72;    // accuracy, unsigned
constexpr int16_t kInterval = 73;    // decision_interval
constexpr int16_t kQueue = 74;       // behaviour_queue: eight four-byte slots
constexpr int16_t kSlotParam1 = 75;  // byte 1 of the slot at kQueue
constexpr int16_t kSlotParam2 = 76;  // byte 2 (or the word of bytes 2-3)
constexpr int16_t kSlotParam3 = 77;  // byte 3
constexpr int16_t kState = 106;      // first word of the handler's own state
constexpr int16_t kState2 = 108;
constexpr int16_t kState3 = 110;
constexpr int16_t kState4 = 112;
constexpr int16_t kSteer = 114;          // steer_direction (or a handler's word)
constexpr int16_t kMoveDirection = 116;  // move_direction
constexpr int16_t kDecisionTimer = 117;  // decision_timer, a signed byte
constexpr int16_t kRunDirection = 118;
constexpr int16_t kResultByte = 119;  // copied into the play result
constexpr int16_t kContactSource = 122;
constexpr int16_t kContact = 124;

constexpr uint16_t kSlotMask = 0x1C;  // the eight slot offsets as a ring
constexpr uint16_t kSlotSize = 4;

// kFlagsA
constexpr int kSlotEntered = 1;  // slot_entered
constexpr int kContactMode = 2;
constexpr int kBusy = 4;
// kFlagsB
constexpr int kCoverageMark = 0;
constexpr int kSteered = 1;  // a controller acts on the object
constexpr int kAnimationRunning = 3;
constexpr int kAnimationFrozen = 4;

}  // namespace obj
