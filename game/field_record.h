// Fields of field_object_record (24 records of 128 bytes from $FFB07E:
// 0..10 side 1, 11..21 side 2, 22 the ball, 23 the object that follows it),
// as displacements from the record's address.
#pragma once

#include <cstdint>

namespace fo {

constexpr int32_t kRecordSize = 128;
constexpr int32_t kAcross = 0;       // long 16.16, the whole part first
constexpr int32_t kAnimation = 24;   // animation number
constexpr int32_t kFrame = 26;       // frame index within the sequence
constexpr int32_t kHeading = 28;     // 0..7
constexpr int32_t kHeadingLow = 29;  // its low byte
constexpr int32_t kFrameStep = 30;   // remaining step of the frame
constexpr int32_t kFrameStepLow = 31;
constexpr int32_t kIdleCount = 32;
constexpr int32_t kAnimationSet = 34;  // second-level selector of animation_table
constexpr int32_t kAlong = 36;         // long 16.16 in 1/8 yard
constexpr int32_t kHeight = 40;
constexpr int32_t kSavedAcross = 44;  // whole parts before this step's move
constexpr int32_t kSavedAlong = 46;
constexpr int32_t kSavedHeight = 48;
constexpr int32_t kVelocityAcross = 50;
constexpr int32_t kVelocityAlong = 52;
constexpr int32_t kVelocityUp = 54;  // negative: coming down
constexpr int32_t kNumber = 56;      // its low byte is the marker value
constexpr int32_t kNumberLow = 57;
constexpr int32_t kLastHitter = 60;
constexpr int32_t kHitCounter = 62;
constexpr int32_t kSlot = 64;  // offset of the current behaviour slot
constexpr int32_t kFlags = 66;
constexpr int32_t kControl = 67;
constexpr int32_t kMass = 68;
constexpr int32_t kSpeed = 69;
constexpr int32_t kSpeedClass = 70;
constexpr int32_t kHands = 71;
constexpr int32_t kTackle = 72;
constexpr int32_t kQueue = 74;  // eight slots: behaviour, parameter, word
constexpr int32_t kQueueParameter = 75;
constexpr int32_t kQueueWord = 76;
constexpr int32_t kBehaviourTimer = 106;
constexpr int32_t kFrameStyle = 114;
constexpr int32_t kAnnouncedByte = 119;
constexpr int32_t kReach = 124;
constexpr int32_t kHitStrength = 126;

constexpr uint16_t kSlotMask = 0x1C;

// Bits of kFlags (+66).
constexpr int kNewBehaviour = 1;
constexpr int kNoContacts = 2;
constexpr int kDriven = 3;
constexpr int kBusy = 4;
constexpr int kOffence = 5;
constexpr int kBackpedal = 6;
// Bits of kControl (+67).
constexpr int kPadSteered = 1;
constexpr int kHeavy = 2;
constexpr int kSequence = 3;
constexpr int kAnimationHeld = 4;
constexpr int kButtonWaits = 5;
constexpr int kMayHandOff = 6;
constexpr int kAimMode = 7;

}  // namespace fo
