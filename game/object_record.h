// Fields of a field_object_record (24 records of 128 bytes from $FFB07E:
// 0..10 side 1, 11..21 side 2, 22 the ball, 23 the object that follows it),
// as displacements from the record's address, and the bits of its two flag
// bytes. The field play engine and the behaviour handlers both address the
// records through these names; a field that the two read in different roles
// is named once and its comment gives the other role.
#pragma once

#include <cstdint>

namespace obj {

constexpr int32_t kRecordSize = 128;
constexpr int32_t kAcross = 0;       // long 16.16, the whole part first
constexpr int32_t kAttributes = 4;   // display attribute word: sprite bits 15-11
constexpr int32_t kAnimation = 24;   // current animation number
constexpr int32_t kFrameIndex = 26;  // frame within the animation
constexpr int32_t kFacing = 28;      // facing direction 0..7 (the heading)
constexpr int32_t kFacingLow = 29;   // its low byte
constexpr int32_t kFrameStep = 30;   // remaining step of the frame
constexpr int32_t kFrameStepLow = 31;
constexpr int32_t kIdleCount = 32;
constexpr int32_t kAnimationSet = 34;  // second-level selector of animation_table
constexpr int32_t kAlong = 36;         // long 16.16 in 1/8 yard, the whole part first
constexpr int32_t kHeight = 40;        // height above the ground
constexpr int32_t kSavedAcross = 44;   // whole parts before this step's move
constexpr int32_t kSavedAlong = 46;
constexpr int32_t kSavedHeight = 48;
constexpr int32_t kVelocityAcross = 50;
constexpr int32_t kVelocityAlong = 52;
constexpr int32_t kVelocityUp = 54;  // negative: coming down
constexpr int32_t kIndex = 56;       // the record's own index
constexpr int32_t kIndexLow = 57;    // its low byte, the marker value
constexpr int32_t kFreeSpace = 58;   // a receiver's room, unsigned
constexpr int32_t kMatched = 60;     // index of the object matched against (the last hitter)
constexpr int32_t kHitCounter = 62;  // raised by contacts, lowered by the frame loop to 0
constexpr int32_t kSlotOffset = 64;  // slot_offset: 0..28 in steps of 4
constexpr int32_t kFlagsA = 66;      // bits below
constexpr int32_t kFlagsB = 67;      // bits below
constexpr int32_t kMass = 68;
constexpr int32_t kKickFactor = 69;  // kick distance factor; the movement's speed rating
constexpr int32_t kSpeedClass = 70;  // the ball's and its follower's word: $FFFF at a set-up
constexpr int32_t kHands = 71;       // ball security; the behaviours' pass range
constexpr int32_t kAccuracy = 72;    // accuracy, unsigned; the tackle rating
constexpr int32_t kInterval = 73;    // decision_interval
constexpr int32_t kQueue = 74;       // behaviour_queue: eight four-byte slots
constexpr int32_t kSlotParam1 = 75;  // byte 1 of the slot at kQueue
constexpr int32_t kSlotParam2 = 76;  // byte 2 (or the word of bytes 2-3)
constexpr int32_t kSlotParam3 = 77;  // byte 3
constexpr int32_t kState = 106;      // first word of the handler's own state (a timer)
constexpr int32_t kState2 = 108;
constexpr int32_t kState3 = 110;
constexpr int32_t kState4 = 112;
constexpr int32_t kSteer = 114;          // steer_direction; the ball's frame style
constexpr int32_t kMoveDirection = 116;  // move_direction
constexpr int32_t kDecisionTimer = 117;  // decision_timer, a signed byte
constexpr int32_t kRunDirection = 118;
constexpr int32_t kAnnouncedByte = 119;  // the player's two-digit number, into play_result
constexpr int32_t kRoster = 122;         // roster number in the team; the contact reach reads it
constexpr int32_t kContact = 124;        // contact value (the reach) of the contact outcome
constexpr int32_t kHitStrength = 126;

constexpr uint16_t kSlotMask = 0x1C;  // the eight slot offsets as a ring
constexpr uint16_t kSlotSize = 4;

// Bits of kFlagsA (+66).
constexpr int kSlotEntered = 1;  // slot_entered: a new behaviour starts
constexpr int kContactMode = 2;  // contacts switch to the mask mode
constexpr int kDriven = 3;
constexpr int kBusy = 4;
constexpr int kOffence = 5;
constexpr int kBackpedal = 6;
// Bits of kFlagsB (+67).
constexpr int kCoverageMark = 0;
constexpr int kSteered = 1;  // a controller acts on the object
constexpr int kHeavy = 2;
constexpr int kAnimationRunning = 3;
constexpr int kAnimationFrozen = 4;
constexpr int kButtonWaits = 5;
constexpr int kMayHandOff = 6;
constexpr int kAimMode = 7;

}  // namespace obj
