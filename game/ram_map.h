// The game's shared work-RAM fields, one constant per field, each the full
// 24-bit address of its first byte and named after what it holds. Routines
// address most of them in absolute-short form (AbsW takes these addresses
// as they are).
#pragma once

#include <cstdint>

namespace ram {

// Frame rhythm and display.
constexpr uint32_t kRecordedSoundNumber = 0xFFB008;
constexpr uint32_t kFrameCounter = 0xFFB016;      // frame_counter: +1 every vertical blank
constexpr uint32_t kFrameCounterCopy = 0xFFB018;  // the main loop's copy of it
constexpr uint32_t kPlaneTable = 0xFFB01A;        // plane_table: hscroll table address first
constexpr uint32_t kSpriteTableBase = 0xFFB01C;
constexpr uint32_t kPlaneABase = 0xFFB01E;
constexpr uint32_t kPlaneAShift = 0xFFB020;
constexpr uint32_t kPlaneBBase = 0xFFB022;
constexpr uint32_t kPlaneBShift = 0xFFB024;
constexpr uint32_t kWindowBase = 0xFFB026;
constexpr uint32_t kWindowShift = 0xFFB028;
constexpr uint32_t kPlaneHeight = 0xFFB02A;
constexpr uint32_t kTextTileBase = 0xFFB046;   // font tiles
constexpr uint32_t kFrameTileBase = 0xFFB04E;  // box frame tiles
// text_cursor
constexpr uint32_t kCursorColumn = 0xFFB068;
constexpr uint32_t kCursorRow = 0xFFB06A;
constexpr uint32_t kCursorAttribute = 0xFFB06C;
constexpr uint32_t kCursorPlane = 0xFFB06E;  // 0 plane A, 4 plane B, 8 window

constexpr uint32_t kPaletteFadeCounter = 0xFFD92A;  // palette_fade_counter
constexpr uint32_t kPaletteBuffer = 0xFFD92C;       // palette_buffer, 64 colour words
constexpr uint32_t kPaletteBufferEnd = 0xFFD9AC;
constexpr uint32_t kWindFrame = 0xFFDA5A;

// Sprite list, upload list and the transfers of the vertical blank.
constexpr uint32_t kOverlayRows = 0xFFB072;     // overlay_rows: rows under the top overlay
constexpr uint32_t kBackgroundRows = 0xFFB066;  // row count the background build redraws
constexpr uint32_t kTileBufferTile = 0xFFB02E;  // first VRAM tile of tile_buffer
constexpr uint32_t kUploadList = 0xFFBD34;      // vram_upload_list, 200 entries of 8 bytes
constexpr uint32_t kUploadListEnd = 0xFFC374;   // low word of the end of the list
constexpr uint32_t kScrollFillPosition = 0xFFC37E;
constexpr uint32_t kTileBuffer = 0xFFC404;     // tile_buffer, 140 tiles
constexpr uint32_t kHscrollBuffer = 0xFFD584;  // hscroll_buffer, 224 lines x 2 words
constexpr uint32_t kBannerKind = 0xFFE2DA;
constexpr uint32_t kSpriteTable = 0xFFE3DC;        // sprite_table, 80 entries of 8 bytes
constexpr uint32_t kSpriteSpareSlot = 0xFFE65C;    // behind entry 80, never transferred
constexpr uint32_t kSpriteTableWords = 0xFFE6AC;   // words of sprite_table in use
constexpr uint32_t kMicrosecondClock = 0xFFEB78;   // microsecond_clock: +16,667 per frame
constexpr uint32_t kDisplayRecords = 0xFFD9AC;     // display_record, 8 of 24 bytes
constexpr uint32_t kPositionedRecords = 0xFFDA6C;  // positioned_display_record, 10 of 44
constexpr uint32_t kFieldObjects = 0xFFB07E;       // field_object_record, 24 of 128 bytes
constexpr uint32_t kObjectKeyList = 0xFFBC8C;      // object_key_list: word +36 at the last sort
constexpr uint32_t kObjectRankList = 0xFFBCBC;     // object_rank_list: place of object i
constexpr uint32_t kObjectOrderList = 0xFFBCEC;    // object_order_list: 2 x object numbers
constexpr uint32_t kBallSpot = 0xFFDC82;           // along the field
constexpr uint32_t kBallSpotAcross = 0xFFDC84;
constexpr uint32_t kSpriteEntries = 80;
constexpr uint32_t kUploadEntries = 200;

// Pads, menus and game state.
constexpr uint32_t kMenuPad = 0xFFDC42;    // menu_pad
constexpr uint32_t kPadBytes = 0xFFDC44;   // pad_bytes: the raw byte of pad n
constexpr uint32_t kPadDelay = 0xFFDC4C;   // auto-repeat delay of pad n
constexpr uint32_t kGameState = 0xFFDC58;  // game_state_block flags
constexpr uint32_t kFlags5A = 0xFFDC5A;
constexpr uint32_t kDisplayFlags = 0xFFDC5C;  // display_flags: bit 4 = the VDP is in use
constexpr uint32_t kFlags5E = 0xFFDC5E;
constexpr uint32_t kMenuFlags = 0xFFDC60;  // bit 3: pause screen requested
constexpr uint32_t kFlags62 = 0xFFDC62;
constexpr uint32_t kFlags66 = 0xFFDC66;
constexpr uint32_t kFlags68 = 0xFFDC68;
constexpr uint32_t kPlayFrames = 0xFFDC6A;
constexpr uint32_t kTickTimer = 0xFFDC6E;
constexpr uint32_t kPlayClock = 0xFFDC70;  // play_clock
constexpr uint32_t kGameClock = 0xFFDC74;  // game_clock

// Graphics and text work areas.
constexpr uint32_t kWeightTable = 0xFFDE9C;     // weight_table
constexpr uint32_t kNextRemapSlot = 0xFFDEDC;   // next_remap_slot
constexpr uint32_t kTileRemapTable = 0xFFDEDE;  // tile_remap_table, 920 slot bytes
constexpr uint32_t kRandomSeed = 0xFFE290;      // random_seed, high word
constexpr uint32_t kRandomSeedLow = 0xFFE292;
constexpr uint32_t kNumberTextBuffer = 0xFFE2CC;  // number_text_buffer, 8 bytes
constexpr uint32_t kNumberTextEnd = 0xFFE2D4;
constexpr uint32_t kClockTextEnd = 0xFFE342;  // clock_text_buffer ends here
constexpr uint32_t kSeconds = 0xFFE366;
constexpr uint32_t kVdpCommandScratch = 0xFFE3D8;  // vdp_command_scratch
constexpr uint32_t kWind = 0xFFE6B0;
constexpr uint32_t kCrowdVolume = 0xFFE6BC;
constexpr uint32_t kCrowdLevel = 0xFFE6BE;
constexpr uint32_t kCrowdPhase = 0xFFE6C0;
constexpr uint32_t kCrowdTimer = 0xFFE6C2;
constexpr uint32_t kTileColourMapPointer = 0xFFE6C6;
constexpr uint32_t kControllerSides = 0xFFE6CA;  // controller_sides
constexpr uint32_t kTeamRecordSide1 = 0xFFE6D6;  // team_record of side 1
constexpr uint32_t kGraphicsRing = 0xFFE7AC;

// list_menu_state
constexpr uint32_t kMenuSelected = 0xFFE8AC;
constexpr uint32_t kMenuTop = 0xFFE8AE;
constexpr uint32_t kMenuHidden = 0xFFE8B0;
constexpr uint32_t kMenuBody = 0xFFE8B2;
constexpr uint32_t kMenuBackdrop = 0xFFE8B6;
constexpr uint32_t kMenuWidth = 0xFFE8BA;
constexpr uint32_t kMenuRows = 0xFFE8BC;
constexpr uint32_t kSetupMode = 0xFFE8C8;

// Interrupt side and sound.
constexpr uint32_t kIoFlags = 0xFFE8D8;  // io_flags: bit 1 four-pad adapter present
constexpr uint32_t kPassCounter = 0xFFE8DA;
constexpr uint32_t kVblankVector = 0xFFE8DE;       // vblank_vector: the handler's address
constexpr uint32_t kVblankCount = 0xFFE8E2;        // every vertical blank delivered
constexpr uint32_t kSoundSendFlag = 0xFFE8E6;      // sound_send_flag
constexpr uint32_t kSoundCommandBlock = 0xFFE8E8;  // sound_command_block, 33 bytes
constexpr uint32_t kSoundReleaseMask = 0xFFE8E8;   // block +0
constexpr uint32_t kSoundKeyOnMask = 0xFFE8E9;
constexpr uint32_t kSoundLevelMask = 0xFFE8EA;
constexpr uint32_t kSoundPitchMask = 0xFFE8EB;
constexpr uint32_t kSoundInstrumentMask = 0xFFE8EC;
constexpr uint32_t kSoundLevelBytes = 0xFFE8ED;      // block +5, by channel code
constexpr uint32_t kSoundTrackTable = 0xFFE90A;      // sound_track_table
constexpr uint32_t kSoundChannelRecords = 0xFFEB0A;  // sound_channel_records, 6 of 8 bytes
constexpr uint32_t kSoundSampleRecord = 0xFFEB32;    // record 5, the sample channel
constexpr uint32_t kSoundChannelsEnd = 0xFFEB3A;
constexpr uint32_t kSoundRequestList = 0xFFEB3A;  // sound_request_list, 8 slots of 6 bytes

// Season.
constexpr uint32_t kFixtureStatus = 0xFFEB7C;
constexpr uint32_t kCurrentRound = 0xFFEB9A;  // season_image: round word
constexpr uint32_t kBracket = 0xFFEB9C;

// A7 at every entry of the main cycle (a 32-bit register value).
constexpr uint32_t kGameStackTop = 0xFFFFFDC0;

// Field scene display: sprite list, tile strip and the layers of the field
// scene build (the shared display fields are in the display section above).
constexpr uint32_t kSequenceState = 0xFFB074;     // sequence_state, negative: none
constexpr uint32_t kSequenceCounter = 0xFFB076;   // sequence_counter
constexpr uint32_t kSequenceTarget = 0xFFB078;    // sequence_target
constexpr uint32_t kNextFreeTile = 0xFFB036;      // next_free_tile
constexpr uint32_t kAlongScroll = 0xFFC376;       // along scroll of the camera
constexpr uint32_t kStripPosition = 0xFFC378;     // strip_position: along scroll + 520
constexpr uint32_t kStripDrawnScroll = 0xFFC37A;  // strip_drawn_scroll
constexpr uint32_t kStripeMarkRow = 0xFFC380;     // stripe_mark_row
constexpr uint32_t kStripePainter = 0xFFC382;     // stripe_painter: painter table offset
constexpr uint32_t kBannerDelay = 0xFFD928;       // banner_delay
constexpr uint32_t kGaugeBody = 0xFFDA3C;         // display_record of the gauge body
constexpr uint32_t kGaugePointer = 0xFFDA54;      // display_record of the gauge pointer
constexpr uint32_t kTimedPicture = 0xFFDA24;      // display_record of the timed picture
constexpr uint32_t kFlags64 = 0xFFDC64;           // bit 3: no state, gauge or inset layers
constexpr uint32_t kLowerPictureTimer = 0xFFE288;
constexpr uint32_t kUpperPictureTimer = 0xFFE28A;
constexpr uint32_t kGaugeLevel = 0xFFE356;  // gauge_level, low byte used
constexpr uint32_t kGaugeLevelByte = 0xFFE357;
constexpr uint32_t kGaugeOffset = 0xFFE358;       // gauge_offset
constexpr uint32_t kInsetViewObjects = 0xFFDC36;  // inset_view_objects: three record offsets
constexpr uint32_t kSlotTileBase = 0xFFB032;      // slot_tile_base
constexpr uint32_t kPictureTileBase = 0xFFB034;   // picture_tile_base
constexpr uint32_t kSlotTags = 0xFFBD04;          // tile_slot_cache: 16 frame tags
constexpr uint32_t kSlotUseCounts = 0xFFBD24;     // tile_slot_cache: 16 use counts
constexpr uint32_t kMarkerSlots = 0xFFDC24;       // marker_slot: six of object byte, shown number
constexpr uint32_t kAimPointAcross = 0xFFDC30;    // aim_point
constexpr uint32_t kAimPointAlong = 0xFFDC32;
constexpr uint32_t kAimMarker = 0xFFDB74;        // positioned_display_record 6
constexpr uint32_t kNumberTileBase = 0xFFB044;   // number_tile_base
constexpr uint32_t kSceneryTileBase = 0xFFB030;  // scenery_tile_base
constexpr uint32_t kBannerTime = 0xFFE2D8;       // banner_state: time, negative: no countdown
constexpr uint32_t kBannerParameter = 0xFFE2DC;  // banner_state: parameter
constexpr uint32_t kBannerText = 0xFFE2DE;       // banner_state: text, a string_record
constexpr uint32_t kPlayTimer = 0xFFE294;
constexpr uint32_t kOverlayTileBase = 0xFFB03A;  // overlay_tile_base

// ---------------------------------------------------------------------------
// Field play: the words live play shares with the rules, the display, the
// behaviours and the between-play code.

constexpr uint32_t kBallObject = 0xFFBB7E;      // object 22, the ball
constexpr uint32_t kBallFlags = 0xFFBBC0;       // the ball's flag byte +66
constexpr uint32_t kBallState = 0xFFBBC4;       // ball_state: the ball's word +70
constexpr uint32_t kFollowerObject = 0xFFBBFE;  // object 23, which follows the ball
constexpr uint32_t kPassTarget = 0xFFBC86;      // pass_target
constexpr uint32_t kFieldDataEnd = 0xFFBC7E;    // the word after object 23's record

// control_markers: five bytes at even addresses, slots 0..3 for the pads and
// 4 for the ball carrier (the same bytes as marker_slot).
constexpr uint32_t kControlMarkers = 0xFFDC24;
constexpr uint32_t kAimObject = 0xFFDC34;          // aim_object
constexpr uint32_t kButtonBit = 0xFFDC3E;          // pad bit of the marked player's button
constexpr uint32_t kButtonHold = 0xFFDC40;         // negative while that button is held
constexpr uint32_t kStartPad = 0xFFDC42;           // start_pad (the bytes of menu_pad)
constexpr uint32_t kControlledObjects = 0xFFDC50;  // controlled_objects: a word per pad
constexpr uint32_t kMarkedPlayer = 0xFFDC6C;       // $FF in the high byte: none
constexpr uint32_t kDeadBallSpot = 0xFFDC88;       // where the ball was ruled dead
constexpr uint32_t kEndSpot = 0xFFDC8A;            // the end of the play for the spotting
constexpr uint32_t kFurthestSpot = 0xFFDC8C;       // the furthest the carried ball went
constexpr uint32_t kDisplayMarker = 0xFFDB9C;      // high byte $FF: the ball touched down

constexpr uint32_t kMoveAnimationRequest = 0xFFD908;  // move_animation_request
constexpr uint32_t kAcrossScroll = 0xFFC37C;          // across scroll of the camera

constexpr uint32_t kHandoffReceiverEarly = 0xFFE276;  // receiver byte before frame 120
constexpr uint32_t kSpeedOverrideObject = 0xFFE277;   // speed_override_object, receiver later
constexpr uint32_t kHandoffPlayer = 0xFFE278;         // who may hand off; high byte $FF: nobody
constexpr uint32_t kSpeedOverrideClass = 0xFFE27A;    // speed_override_class
constexpr uint32_t kFlightTime = 0xFFE2CA;            // video frames the ball still flies
constexpr uint32_t kContactFlag = 0xFFE28C;           // contact_flag
constexpr uint32_t kMotionScale = 0xFFE28E;           // motion_scale
constexpr uint32_t kContactSideFactor = 0xFFE296;     // contact_side_factor
constexpr uint32_t kAimLock = 0xFFE356;               // negative once C fixes the aim
constexpr uint32_t kAimValue = 0xFFE358;              // -120..120 in steps of 8
constexpr uint32_t kDefenderRange = 0xFFE3D2;         // defender range modifier
constexpr uint32_t kAfterPlayThreshold = 0xFFE3D4;    // after_play_threshold
constexpr uint32_t kHitSoundIndex = 0xFFE3D6;         // hit_sound_index
constexpr uint32_t kGoalLineCountdown = 0xFFE6B6;     // goal_line_countdown
constexpr uint32_t kReceptionCountdown = 0xFFE6B8;    // negative: off
constexpr uint32_t kCarrierPressCounter = 0xFFE6BA;   // frames of the carrier's B press
constexpr uint32_t kPsgLevel = 0xFFE6BE;              // psg_level (the crowd level word)

// play_result: what the play was, for the rules to book and announce.
constexpr uint32_t kPlayResultCategory = 0xFFE35C;  // statistics category x 4; negative: none
constexpr uint32_t kPlayResultStart = 0xFFE35E;     // spot the gain is measured from
constexpr uint32_t kPlayResultEnd = 0xFFE360;       // spot where the play ended
constexpr uint32_t kPlayResultPlayer = 0xFFE362;    // +119 byte of the player named; $FF: none
constexpr uint32_t kPlayResultCode = 0xFFE364;      // picks the announcement, 0..8

}  // namespace ram
