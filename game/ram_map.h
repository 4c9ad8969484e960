// The game's shared work-RAM fields, one constant per field, each the full
// 24-bit address of its first byte and named after what it holds. Routines
// address most of them in absolute-short form (AbsW takes these addresses
// as they are). Sections follow the subsystems that own the fields; a field
// another subsystem only reads stays in its owner's section.
#pragma once

#include <cstdint>

namespace ram {

// Work RAM the start-up and the restart clear.
constexpr uint32_t kClearedFieldsStart = 0xFFB000;  // first word both clears reach
constexpr uint32_t kRestartClearEnd = 0xFFE8C2;     // the restart clears up to here
constexpr uint32_t kStartupClearEnd = 0xFFEBCE;     // the start-up clears up to here

// A7 at every entry of the main cycle (a 32-bit register value).
constexpr uint32_t kGameStackTop = 0xFFFFFDC0;

// ---------------------------------------------------------------------------
// Frame rhythm, VDP layout and tile bases.

constexpr uint32_t kRecordedSoundNumber = 0xFFB008;  // recorded_sound_number
constexpr uint32_t kFrameCounter = 0xFFB016;         // frame_counter: +1 every vertical blank
constexpr uint32_t kFrameCounterCopy = 0xFFB018;     // the main loop's copy of it
constexpr uint32_t kPlaneTable = 0xFFB01A;           // plane_table: hscroll table address first
constexpr uint32_t kSpriteTableBase = 0xFFB01C;
constexpr uint32_t kPlaneABase = 0xFFB01E;
constexpr uint32_t kPlaneAShift = 0xFFB020;
constexpr uint32_t kPlaneBBase = 0xFFB022;
constexpr uint32_t kPlaneBShift = 0xFFB024;
constexpr uint32_t kWindowBase = 0xFFB026;
constexpr uint32_t kWindowShift = 0xFFB028;
constexpr uint32_t kPlaneHeight = 0xFFB02A;
// Tile bases: the first VRAM tile of graphics loaded earlier, added to the
// map cells drawn from them later.
constexpr uint32_t kBackdropTileBase = 0xFFB02C;     // backdrop picture of the field scene
constexpr uint32_t kTileBufferTile = 0xFFB02E;       // first VRAM tile of tile_buffer
constexpr uint32_t kSceneryTileBase = 0xFFB030;      // scenery_tile_base
constexpr uint32_t kSlotTileBase = 0xFFB032;         // slot_tile_base
constexpr uint32_t kPictureTileBase = 0xFFB034;      // picture_tile_base
constexpr uint32_t kNextFreeTile = 0xFFB036;         // next_free_tile
constexpr uint32_t kLargeFontTiles = 0xFFB038;       // large letters as loaded, for reloads
constexpr uint32_t kOverlayTileBase = 0xFFB03A;      // overlay_tile_base
constexpr uint32_t kWindPanelTileBase = 0xFFB03E;    // the wind panel's sprites
constexpr uint32_t kNumberTileBase = 0xFFB044;       // number_tile_base
constexpr uint32_t kTextTileBase = 0xFFB046;         // text style 0: the font
constexpr uint32_t kSecondFontTileBase = 0xFFB048;   // text style 2: the font recoloured
constexpr uint32_t kLargeTextTileBase = 0xFFB04A;    // text style 4: large letters
constexpr uint32_t kTallTextTileBase = 0xFFB04C;     // text style 6: tall letters
constexpr uint32_t kFrameTileBase = 0xFFB04E;        // text style 8: box frame tiles
constexpr uint32_t kWindPictureTileBase = 0xFFB052;  // the wind direction picture

// text_cursor
constexpr uint32_t kCursorColumn = 0xFFB068;
constexpr uint32_t kCursorRow = 0xFFB06A;
constexpr uint32_t kCursorAttribute = 0xFFB06C;
constexpr uint32_t kCursorPlane = 0xFFB06E;  // 0 plane A, 4 plane B, 8 window
constexpr uint32_t kCursorStyle = 0xFFB070;  // even: 0, 2 plain, 4 large, 6 tall

// text_box_record (the typed text box; shares its bytes with tile_remap_table)
constexpr uint32_t kTextBoxColumn = 0xFFDEE6;  // cursor column inside the box

// palette_buffer: four lines of 16 colour words.
constexpr uint32_t kPaletteFadeCounter = 0xFFD92A;  // palette_fade_counter
constexpr uint32_t kPaletteBuffer = 0xFFD92C;       // palette_buffer, 64 colour words
constexpr uint32_t kPaletteLine1 = 0xFFD94C;
constexpr uint32_t kPaletteLine2 = 0xFFD96C;
constexpr uint32_t kPaletteLine3 = 0xFFD98C;
constexpr uint32_t kPaletteBufferEnd = 0xFFD9AC;
// Colour n (0..63, line n / 16) of palette_buffer.
constexpr uint32_t palette_colour(uint32_t n) { return kPaletteBuffer + 2 * n; }

// ---------------------------------------------------------------------------
// Sprite list, upload list and the transfers of the vertical blank.

constexpr uint32_t kOverlayRows = 0xFFB072;     // overlay_rows: rows under the top overlay
constexpr uint32_t kBackgroundRows = 0xFFB066;  // row count the background build redraws
constexpr uint32_t kUploadList = 0xFFBD34;      // vram_upload_list, 200 entries of 8 bytes
constexpr uint32_t kUploadListEnd = 0xFFC374;   // low word of the end of the list
constexpr uint32_t kScrollFillPosition = 0xFFC37E;
constexpr uint32_t kTileBuffer = 0xFFC404;        // tile_buffer, 140 tiles
constexpr uint32_t kHscrollBuffer = 0xFFD584;     // hscroll_buffer, 224 lines x 2 words
constexpr uint32_t kHscrollBufferEnd = 0xFFD904;  // just past line 223
constexpr uint32_t kSpriteTable = 0xFFE3DC;       // sprite_table, 80 entries of 8 bytes
constexpr uint32_t kSpriteSpareSlot = 0xFFE65C;   // behind entry 80, never transferred
constexpr uint32_t kSpriteTableWords = 0xFFE6AC;  // words of sprite_table in use
constexpr uint32_t kMicrosecondClock = 0xFFEB78;  // microsecond_clock: +16,667 per frame
// display_record, 8 of 24 bytes; it begins where kPaletteBufferEnd ends
constexpr auto kDisplayRecords = kPaletteBufferEnd;
constexpr uint32_t kPositionedRecords = 0xFFDA6C;  // positioned_display_record, 10 of 44
constexpr uint32_t kObjectKeyList = 0xFFBC8C;      // object_key_list: word +36 at the last sort
constexpr uint32_t kObjectRankList = 0xFFBCBC;     // object_rank_list: place of object i
constexpr uint32_t kObjectOrderList = 0xFFBCEC;    // object_order_list: 2 x object numbers
constexpr uint32_t kSpriteEntries = 80;
constexpr uint32_t kUploadEntries = 200;

// ---------------------------------------------------------------------------
// Field objects.

constexpr uint32_t kFieldObjects = 0xFFB07E;    // field_object_record, 24 of 128 bytes
constexpr uint32_t kBallObject = 0xFFBB7E;      // object 22, the ball
constexpr uint32_t kBallFlags = 0xFFBBC0;       // the ball's flag byte +66
constexpr uint32_t kBallState = 0xFFBBC4;       // ball_state: the ball's word +70
constexpr uint32_t kFollowerObject = 0xFFBBFE;  // object 23, which follows the ball

// ---------------------------------------------------------------------------
// game_state_block: positions, clocks and the flag bytes of the play.

constexpr uint32_t kMarkerSlots = 0xFFDC24;     // marker_slot: six of object byte, shown number
constexpr uint32_t kAimPointAcross = 0xFFDC30;  // aim_point
constexpr uint32_t kAimPointAlong = 0xFFDC32;
constexpr uint32_t kInsetViewObjects = 0xFFDC36;   // inset_view_objects: three record offsets
constexpr uint32_t kMenuPad = 0xFFDC42;            // menu_pad
constexpr uint32_t kPadBytes = 0xFFDC44;           // pad_bytes: the raw byte of pad n
constexpr uint32_t kPadKeptBytes = 0xFFDC48;       // pad n's raw byte as of its last state read
constexpr uint32_t kPadDelay = 0xFFDC4C;           // auto-repeat delay of pad n
constexpr uint32_t kControlledObjects = 0xFFDC50;  // controlled_objects: a word per controller
// The flag bytes; bit n is mask 1 << n.
// Bit 0 display refresh, 1 second side in possession, 2 between plays,
// 3 before the snap, 4 free kick, 5 clock stopped, 6 field ends swapped,
// 7 a scene runs.
constexpr uint32_t kGameState = 0xFFDC58;
constexpr uint32_t kSavedGameState = 0xFFDC5A;  // copied into kGameState at kick-off
// display_flags: bit 4 = the VDP is in use; the other bits ask for transfers.
constexpr uint32_t kDisplayFlags = 0xFFDC5C;
// The running play: bit 0 carrier past the line, 1 possession changed, 2 play
// over, 3 try after a touchdown, 4 touchback, 5 incomplete pass, 6 next play
// set up by the period logic, 7 play clock expired.
constexpr uint32_t kPlayFlags = 0xFFDC5E;
// Bit 0 marked player, 1 kicking play, 2 gauge shown, 3 menu requested,
// 4 pursuit ordered, 5 last time-out kept, 6 defence lists given, 7 after-play
// step pending.
constexpr uint32_t kMenuFlags = 0xFFDC60;
// What the play ended in: bit 0 touchdown, 1 statistics off (no kick-off
// set-up, no recording), 2 pass-interference step, 5 pass interference,
// 6 live-play stop, 7 first down reached.
constexpr uint32_t kOutcomeFlags = 0xFFDC62;
// Bit 2 frame recording held, 3 the timed pictures replace the state, gauge
// and inset layers, 4 recording has data, 5 end-of-period hand-over, 6 safety.
constexpr uint32_t kRecordingFlags = 0xFFDC64;
// Bit 1 and 2 the second and first side's selection ran, 3 reversed view,
// 5 screen-script mode, 6 turnover on downs, 7 the play was a try.
constexpr uint32_t kViewFlags = 0xFFDC66;
// Bit 0 change of possession pending, 2 announcement continues, 3 down
// attempt counted, 5 new drive log, 6 two-minute warning given, 7 no crowd
// sound.
constexpr uint32_t kSeriesFlags = 0xFFDC68;
constexpr uint32_t kPlayFrames = 0xFFDC6A;      // frames of the play
constexpr uint32_t kTickTimer = 0xFFDC6E;       // frames to the next clock second
constexpr uint32_t kPlayClock = 0xFFDC70;       // play_clock
constexpr uint32_t kShownPlayClock = 0xFFDC72;  // play_clock as last drawn
constexpr uint32_t kGameClock = 0xFFDC74;       // game_clock
constexpr uint32_t kShownGameClock = 0xFFDC76;  // game_clock as last drawn
constexpr uint32_t kDown = 0xFFDC7E;            // 1..4, 0 before the first series
constexpr uint32_t kFirstDownLine = 0xFFDC80;   // first_down_line
constexpr uint32_t kBallSpot = 0xFFDC82;        // ball_spot: along the field
constexpr uint32_t kBallSpotAcross = 0xFFDC84;

// ---------------------------------------------------------------------------
// The match: period, play, teams, crowd and wind.

constexpr uint32_t kLowerPictureTimer = 0xFFE288;
constexpr uint32_t kUpperPictureTimer = 0xFFE28A;
constexpr uint32_t kPlayTimer = 0xFFE294;   // play_timer
constexpr uint32_t kGaugeLevel = 0xFFE356;  // gauge_level, low byte used
constexpr uint32_t kGaugeLevelByte = 0xFFE357;
constexpr uint32_t kGaugeOffset = 0xFFE358;      // gauge_offset
constexpr uint32_t kCoinToss = 0xFFE35A;         // the toss before the game, 0 or 1
constexpr uint32_t kSeconds = 0xFFE366;          // clock seconds of the drive
constexpr uint32_t kDriveLogCount = 0xFFE3CC;    // drive_log_count
constexpr uint32_t kPeriodLength = 0xFFE6AE;     // clock seconds of a period
constexpr uint32_t kWind = 0xFFE6B0;             // wind_direction, negative: none
constexpr uint32_t kScreenSelection = 0xFFE6B2;  // the line a screen has selected
constexpr uint32_t kDelayAllowance = 0xFFE6B4;   // delays of game before a forced pause
constexpr uint32_t kCrowdVolume = 0xFFE6BC;
constexpr uint32_t kCrowdLevel = 0xFFE6BE;
constexpr uint32_t kCrowdPhase = 0xFFE6C0;  // crowd_phase
constexpr uint32_t kCrowdTimer = 0xFFE6C2;
constexpr uint32_t kTileColourMapPointer = 0xFFE6C6;
constexpr uint32_t kControllerSides = 0xFFE6CA;  // controller_sides
constexpr uint32_t kPeriod = 0xFFE6D2;           // the period word
constexpr uint32_t kFieldCondition = 0xFFE6D4;   // field_condition
// team_record, 104 bytes a side.
constexpr uint32_t kTeamRecordSide1 = 0xFFE6D6;
constexpr uint32_t kTeamNumberSide1 = 0xFFE72C;  // word +86
constexpr uint32_t kTimeoutsSide1 = 0xFFE734;    // word +94: time-outs left
constexpr uint32_t kTeamRecordSide2 = 0xFFE73E;
constexpr uint32_t kTeamNumberSide2 = 0xFFE794;
constexpr uint32_t kTimeoutsSide2 = 0xFFE79C;

// ---------------------------------------------------------------------------
// Graphics and text work areas.

constexpr uint32_t kWeightTable = 0xFFDE9C;     // weight_table
constexpr uint32_t kNextRemapSlot = 0xFFDEDC;   // next_remap_slot
constexpr uint32_t kTileRemapTable = 0xFFDEDE;  // tile_remap_table, 920 slot bytes
constexpr uint32_t kRandomSeed = 0xFFE290;      // random_seed, high word
constexpr uint32_t kRandomSeedLow = 0xFFE292;
constexpr uint32_t kNumberTextBuffer = 0xFFE2CC;  // number_text_buffer, 8 bytes
constexpr uint32_t kNumberTextEnd = 0xFFE2D4;
constexpr uint32_t kTeamTextLength = 0xFFE324;  // team text buffer: a string_record
constexpr uint32_t kTeamText = 0xFFE326;
constexpr uint32_t kClockTextEnd = 0xFFE342;       // clock_text_buffer ends here
constexpr uint32_t kVdpCommandScratch = 0xFFE3D8;  // vdp_command_scratch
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

// ---------------------------------------------------------------------------
// Interrupt side and sound.

constexpr uint32_t kIoFlags = 0xFFE8D8;  // io_flags: bit 1 four-pad adapter present
constexpr uint32_t kPassCounter = 0xFFE8DA;
constexpr uint32_t kVblankVector = 0xFFE8DE;            // vblank_vector: the handler's address
constexpr uint32_t kVblankCount = 0xFFE8E2;             // every vertical blank delivered
constexpr uint32_t kSoundSendFlag = 0xFFE8E6;           // sound_send_flag
constexpr uint32_t kSoundCommandBlock = 0xFFE8E8;       // sound_command_block, 33 bytes
constexpr auto kSoundReleaseMask = kSoundCommandBlock;  // the sound side's name: block +0
constexpr uint32_t kSoundKeyOnMask = 0xFFE8E9;
constexpr uint32_t kSoundLevelMask = 0xFFE8EA;
constexpr uint32_t kSoundPitchMask = 0xFFE8EB;
constexpr uint32_t kSoundInstrumentMask = 0xFFE8EC;
constexpr uint32_t kSoundLevelBytes = 0xFFE8ED;       // block +5, by channel code
constexpr uint32_t kSoundPitchWords = 0xFFE8F4;       // block +12, a word by channel code
constexpr uint32_t kSoundInstrumentBytes = 0xFFE902;  // block +26, program by channel code
constexpr uint32_t kSoundTrackTable = 0xFFE90A;       // sound_track_table
constexpr uint32_t kSoundChannelRecords = 0xFFEB0A;   // sound_channel_records, 6 of 8 bytes
constexpr uint32_t kSoundSampleRecord = 0xFFEB32;     // record 5, the sample channel
constexpr uint32_t kSoundChannelsEnd = 0xFFEB3A;
// sound_request_list, 8 slots of 6 bytes; it begins where kSoundChannelsEnd ends
constexpr auto kSoundRequestList = kSoundChannelsEnd;

// ---------------------------------------------------------------------------
// Season.

constexpr uint32_t kFixtureStatus = 0xFFEB7C;
constexpr uint32_t kQuarterCounters = 0xFFEB8A;  // signed quarter counter per fixture
constexpr uint32_t kCurrentRound = 0xFFEB9A;     // season_image: round word
constexpr uint32_t kBracket = 0xFFEB9C;
constexpr uint32_t kSeasonScores = 0xFFEBB2;  // score buffer, 28 bytes
constexpr uint32_t kShownRound = 0xFFEB74;    // season_image: round the screens show
constexpr uint32_t kSeasonScreenFlags = 0xFFEB76;
constexpr uint32_t kDecidedFixture = 0xFFEB98;       // the fixture of the round this game decides
constexpr auto kSeasonScoresEnd = kStartupClearEnd;  // the start-up clear stops behind them
// battery_save_layout: a byte on every odd address from $200001.
constexpr uint32_t kBatterySignature = 0x200001;   // four bytes: kValidSignature when valid
constexpr uint32_t kValidSignature = 0x000E33A6;   // a season is stored
constexpr uint32_t kBatterySchedule = 0x200009;    // schedule_set in use, bit 7: none
constexpr uint32_t kBatteryResults = 0x20000B;     // 56 addresses a round, 4 a fixture
constexpr uint32_t kBatterySeedTeams = 0x200427;   // the twelve bracket teams in seed order
constexpr uint32_t kBatterySeedValues = 0x20043F;  // their standing values
constexpr uint32_t kBatteryBracket = 0x200457;     // copy of the 22 bracket slots
constexpr uint32_t kBatteryTeamFields = 0x200483;  // six fields a team, 12 addresses apart
constexpr uint32_t kControllerSide1 = 0xFFE6CC;    // controller_sides of pads 1 and 3
constexpr uint32_t kControllerSide3 = 0xFFE6D0;
// Tile bases of the selection screen and the field scene's clock.
constexpr uint32_t kPanelTileBase = 0xFFB03C;  // panel_sheet: large digits, icons
// the season screens' name: cursor sprites, then team pictures
constexpr auto kSelectionSpriteBase = kWindPanelTileBase;
constexpr uint32_t kEntryTileBase = 0xFFB040;        // selection entry graphics
constexpr uint32_t kClockTileBase = 0xFFB042;        // the 14 clock overlay tiles
constexpr uint32_t kPeriodIndicator = 0xFFDA0C;      // display_record of the period indicator
constexpr uint32_t kPeriodIndicatorMark = 0xFFDA14;  // its byte +8
constexpr uint32_t kNumberText = 0xFFE2CE;           // number_text_buffer: the text bytes
// the season screens' name: the bracket screen's scroll, in pixels
constexpr auto kBracketScroll = kShownRound;
// The season screens: the round screen, the scoreboard and a team's record.
// the season screens' name: fixtures of the round the screens show
constexpr auto kShownFixtureCount = kSeasonScreenFlags;
// first byte past the counters; it ends where kDecidedFixture begins
constexpr auto kQuarterCountersEnd = kDecidedFixture;
// the season screens' name: the team a record page shows
constexpr auto kRecordTeam = kScreenSelection;
// the season screens' name: the record page's team picture tiles
constexpr auto kRecordPictureTiles = kLargeTextTileBase;
// the season screens' name: the fixture marker picture's tiles
constexpr auto kMarkerTileBase = kWindPictureTileBase;
constexpr uint32_t kBatteryBracketResults = 0x2003FB;  // 22 addresses: rounds 18..21
// standings_table: 28 records of 10 bytes over the start of work RAM, which
// the per-frame recording uses outside the standings screen.
constexpr uint32_t kStandingsTable = 0xFF0000;

// ---------------------------------------------------------------------------
// Field scene display: camera, tile strip and the layers of the field scene
// build (the shared display fields are in the sections above).

constexpr uint32_t kSequenceState = 0xFFB074;     // sequence_state, negative: none
constexpr uint32_t kSequenceCounter = 0xFFB076;   // sequence_counter
constexpr uint32_t kSequenceTarget = 0xFFB078;    // sequence_target
constexpr uint32_t kPictureSelector = 0xFFB07A;   // byte offset into picture_table
constexpr uint32_t kSlotTags = 0xFFBD04;          // tile_slot_cache: 16 frame tags
constexpr uint32_t kSlotUseCounts = 0xFFBD24;     // tile_slot_cache: 16 use counts
constexpr uint32_t kAlongScroll = 0xFFC376;       // along scroll of the camera
constexpr uint32_t kStripPosition = 0xFFC378;     // strip_position: along scroll + 520
constexpr uint32_t kStripDrawnScroll = 0xFFC37A;  // strip_drawn_scroll
constexpr uint32_t kAcrossScroll = 0xFFC37C;      // camera_scroll: across scroll of the camera
constexpr uint32_t kStripeMarkRow = 0xFFC380;     // stripe_mark_row: first line of the field
constexpr uint32_t kStripePainter = 0xFFC382;     // stripe_painter: painter table offset
constexpr uint32_t kRowBuffer = 0xFFC384;         // row_buffer, 64 cells up to tile_buffer
constexpr uint32_t kShadeList = 0xFFD90A;         // shade_list, 6-byte records
constexpr uint32_t kBannerDelay = 0xFFD928;       // banner_delay, just past the shade list
constexpr uint32_t kPropRecords = 0xFFD9DC;       // display_record 2 and 3: the animated props
constexpr uint32_t kTimedPicture = 0xFFDA24;      // display_record of the timed picture
constexpr uint32_t kGaugeBody = 0xFFDA3C;         // display_record of the gauge body
constexpr uint32_t kGaugePointer = 0xFFDA54;      // display_record of the gauge pointer
constexpr uint32_t kWindFrame = 0xFFDA5A;         // frame word of the wind indicator
constexpr uint32_t kAimMarker = 0xFFDB74;         // positioned_display_record 6
constexpr uint32_t kLineMarkers = 0xFFDBA0;       // line_marker_records: positioned 7 to 9
constexpr uint32_t kBannerTime = 0xFFE2D8;        // banner_state: time, negative: no countdown
constexpr uint32_t kBannerKind = 0xFFE2DA;        // banner_state: kind
constexpr uint32_t kBannerParameter = 0xFFE2DC;   // banner_state: parameter
constexpr uint32_t kBannerText = 0xFFE2DE;        // banner_state: text, a string_record

// ---------------------------------------------------------------------------
// Words the frame log prints, by what they hold.

// the frame log's name: mode byte (also the first object's first byte)
constexpr auto kLogModeByte = kStandingsTable;
constexpr auto kLogObject0 = kStandingsTable;  // the frame log's name: first object record
constexpr uint32_t kLogObject0XPos = 0xFF0008;
constexpr uint32_t kLogObject0YPos = 0xFF000C;
constexpr uint32_t kLogObject0XVel = 0xFF0010;
constexpr uint32_t kLogObject0YVel = 0xFF0012;
constexpr uint32_t kLogObject0Inertia = 0xFF0014;
constexpr uint32_t kLogObject0Status = 0xFF0022;
constexpr uint32_t kLogObject0Routine = 0xFF0024;
constexpr uint32_t kLogTeamBase = 0xFFB080;  // per-team display records
constexpr uint32_t kLogTeamX = 0xFFB088;
constexpr uint32_t kLogTeamDuration = 0xFFB09E;
constexpr uint32_t kLogTeamCounterB = 0xFFB0A4;
constexpr uint32_t kLogTeamTarget = 0xFFB0B0;
constexpr uint32_t kLogBackgroundA = 0xFFB140, kLogBackgroundB = 0xFFB164;
constexpr uint32_t kLogBottomA = 0xFFB180, kLogBottomB = 0xFFB1A4;
constexpr uint32_t kLogLeftA = 0xFFB1C0, kLogLeftB = 0xFFB1E4;
constexpr uint32_t kLogLogicalPads = 0xFFF602;   // held and pressed bytes
constexpr uint32_t kLogPhysicalPads = 0xFFF604;  // held and pressed bytes
constexpr uint32_t kLogTimerFlag = 0xFFF623;
constexpr uint32_t kLogFrameCountdown = 0xFFF628;
constexpr uint32_t kLogPlcWord = 0xFFF680;
constexpr uint32_t kLogScrollWord = 0xFFF700;

// Game rules and records: the game_state_block beside the fields above, the
// team records, play_result, drive_log and the period words.
constexpr uint32_t kMarkedPlayer = 0xFFDC6C;
constexpr uint32_t kSnapTime = 0xFFDC78;
constexpr uint32_t kPlayClockLimit = 0xFFDC7A;
constexpr uint32_t kSetCheckTime = 0xFFDC7C;
constexpr uint32_t kSpotBeforeSpotting = 0xFFDC86;
constexpr uint32_t kPlayEndSpot = 0xFFDC88;
constexpr uint32_t kDeadBallSpot = 0xFFDC8A;
constexpr uint32_t kPlayPosition = 0xFFDC8C;
constexpr uint32_t kFirstSelection = 0xFFDC8E;  // selection_record of the side in possession
constexpr uint32_t kFirstSelectionInput = 0xFFDC97;
constexpr uint32_t kSecondSelection = 0xFFDCA0;
constexpr uint32_t kEntryWeightTable = 0xFFDCC0;           // entry_weight_table, 238 pairs of bytes
constexpr auto kSelectionCountdownA = kLowerPictureTimer;  // the frame log's name
constexpr auto kSelectionCountdownB = kUpperPictureTimer;  // the frame log's name
constexpr uint32_t kPlayCategory = 0xFFE35C;               // play_result: play_category
constexpr uint32_t kReferenceSpot = 0xFFE35E;
constexpr uint32_t kEndSpot = 0xFFE360;
constexpr uint32_t kCreditedPlayer = 0xFFE362;
constexpr uint32_t kResultCode = 0xFFE364;
constexpr uint32_t kBannerRowStep = 0xFFE2E1;  // argument of the banner text's leading row step
constexpr uint32_t kDriveLog = 0xFFE368;       // drive_log
constexpr auto kAmbientSoundTimer = kScreenSelection;  // the frame log's name
constexpr uint32_t kPeriodLow = 0xFFE6D3;              // bit 0: the last quarter of a half
constexpr uint32_t kSecondTeamObjects = 0xFFB5FE;      // field_object_record 11
constexpr uint32_t kFieldConditionSetting = 0xFFE8D0;  // setup_settings +8
constexpr uint32_t kFirstDownMarker = 0xFFDC1C;        // display_record: first word
constexpr uint32_t kBehindMarker = 0xFFDBC4;           // ten yards behind the line to gain
constexpr uint32_t kBallLineMarker = 0xFFDBF0;
constexpr uint32_t kFirstEntryData = 0xFFE280;  // selection_entry_pointers
constexpr uint32_t kSecondEntryData = 0xFFE284;
constexpr uint32_t kPendingSecondEntry = 0xFFDCBC;
constexpr uint32_t kSequenceStep = 0xFFB07C;  // offset of the scene's next step or frame
constexpr uint32_t kBallAlong = 0xFFBBA2;     // the ball object's word +36
constexpr uint32_t kTeamRecordSize = 104;

}  // namespace ram

namespace ram {

// Game front end: tile bases of its pictures, the screen-script channels,
// the typed text box and the scene after the final (the shared display and
// text fields are in the sections above).
// the front end's name: first picture of a sequence
constexpr auto kSequenceTileBase1 = kBackdropTileBase;
constexpr auto kSequenceTileBase2 = kTileBufferTile;   // the front end's name
constexpr auto kSequenceTileBase3 = kSceneryTileBase;  // the front end's name
// the front end's name: sprites of the scene after the final
constexpr auto kSceneSpriteTileBase = kWindPictureTileBase;
constexpr uint32_t kScriptMode = 0xFFB054;       // script_mode: 0 idle, else random
constexpr uint32_t kScript1TileBase = 0xFFB056;  // script_channel 1
constexpr uint32_t kScript1Pointer = 0xFFB058;
constexpr uint32_t kScript1Timer = 0xFFB05C;
constexpr uint32_t kScript2TileBase = 0xFFB05E;  // script_channel 2
constexpr uint32_t kScript2Pointer = 0xFFB060;
constexpr uint32_t kScript2Timer = 0xFFB064;
constexpr auto kTextBox = kTileRemapTable;   // the front end's name: text_box_record
constexpr auto kTextBoxX = kTileRemapTable;  // the front end's name
constexpr uint32_t kTextBoxY = 0xFFDEE0;
constexpr uint32_t kTextBoxWidth = 0xFFDEE2;
constexpr uint32_t kTextBoxHeight = 0xFFDEE4;
constexpr uint32_t kTextBoxRow = 0xFFDEE8;
constexpr uint32_t kTextBoxPace = 0xFFDEEA;
constexpr uint32_t kTextBoxText = 0xFFDEEC;
constexpr uint32_t kTextBoxTimer = 0xFFDEF0;
// the front end's name: scratch_string_record: length word
constexpr auto kWordRecord = kTeamTextLength;
constexpr auto kWordText = kTeamText;  // the front end's name: its text bytes
// the front end's name: controller_sides, one word each
constexpr auto kControllerSide0 = kControllerSides;
constexpr uint32_t kControllerSide2 = 0xFFE6CE;
constexpr uint32_t kTeamData1 = 0xFFE72E;     // +88: the team_table long
constexpr uint32_t kFirstObject1 = 0xFFE732;  // +92
constexpr uint32_t kTeamFlags1 = 0xFFE73C;    // +102
constexpr uint32_t kTeamData2 = 0xFFE796;
constexpr uint32_t kFirstObject2 = 0xFFE79A;
constexpr uint32_t kTeamFlags2 = 0xFFE7A4;
// the front end's name: setup_settings, 8 words (mode first)
constexpr auto kSetupSettings = kSetupMode;
constexpr uint32_t kSetupTeam1 = 0xFFE8CA;
constexpr uint32_t kSetupTeam2 = 0xFFE8CC;
constexpr uint32_t kPlayerGameFlag = 0xFFE8DC;  // player_game_flag: 0 demonstration game
constexpr uint32_t kCodeEntryFlag = 0xFFEB6A;   // code_entry_flag
// the front end's name: phase of the scene after the final
constexpr auto kScenePhase = kShownRound;
// animated_scene_block; it begins where kStartupClearEnd ends
constexpr auto kScenePhaseStart = kStartupClearEnd;
constexpr uint32_t kSceneCrossing = 0xFFEBD2;
constexpr uint32_t kFallingGroup1 = 0xFFEBD4;  // falling_sprite_record, 10 of 14 bytes
constexpr uint32_t kFallingGroup2 = 0xFFEC60;  // 10 of 12 bytes
constexpr uint32_t kFallingGroup3 = 0xFFECD8;  // 10 of 12 bytes
constexpr uint32_t kFallingEnd = 0xFFED50;

// ---------------------------------------------------------------------------
// Field play: the words live play shares with the rules, the display, the
// behaviours and the between-play code (the game_state_block fields are in
// its section above).

constexpr uint32_t kPassTarget = 0xFFBC86;            // pass_target
constexpr uint32_t kAimObject = 0xFFDC34;             // aim_object
constexpr uint32_t kButtonBit = 0xFFDC3E;             // pad bit of the marked player's button
constexpr uint32_t kButtonHold = 0xFFDC40;            // negative while that button is held
constexpr uint32_t kDisplayMarker = 0xFFDB9C;         // high byte $FF: the ball touched down
constexpr uint32_t kMoveAnimationRequest = 0xFFD908;  // move_animation_request
constexpr uint32_t kHandoffReceiverEarly = 0xFFE276;  // receiver byte before frame 120
constexpr uint32_t kSpeedOverrideObject = 0xFFE277;   // speed_override_object, receiver later
constexpr uint32_t kHandoffPlayer = 0xFFE278;         // who may hand off; high byte $FF: nobody
constexpr uint32_t kSpeedOverrideClass = 0xFFE27A;    // speed_override_class
constexpr uint32_t kFlightTime = 0xFFE2CA;            // video frames the ball still flies
constexpr uint32_t kContactFlag = 0xFFE28C;           // contact_flag
constexpr uint32_t kMotionScale = 0xFFE28E;           // motion_scale
constexpr uint32_t kContactSideFactor = 0xFFE296;     // contact_side_factor
// field play's name: object_order_keys: +36 when placed
constexpr auto kObjectOrderKeys = kObjectKeyList;
// field play's name: object_order_ranks: rank of object n
constexpr auto kObjectOrderRanks = kObjectRankList;
constexpr uint32_t kDefenderRange = 0xFFE3D2;        // defender range modifier
constexpr uint32_t kAfterPlayThreshold = 0xFFE3D4;   // after_play_threshold
constexpr uint32_t kHitSoundIndex = 0xFFE3D6;        // hit_sound_index
constexpr uint32_t kGoalLineCountdown = 0xFFE6B6;    // goal_line_countdown
constexpr uint32_t kReceptionCountdown = 0xFFE6B8;   // negative: off
constexpr uint32_t kCarrierPressCounter = 0xFFE6BA;  // frames of the carrier's B press

}  // namespace ram

namespace ram {

// Object behaviours: the behaviour handlers' shared fields (the ball's and the
// play's fields they read stay in the sections above).
constexpr auto kMotionAnimation = kMoveAnimationRequest;  // the behaviours' name: motion_animation
constexpr uint32_t kBallDirectionWeights = 0xFFBC7E;      // ball_direction_weights, 8 bytes
constexpr auto kTossReceiver = kPassTarget;               // the behaviours' name: toss_receiver
constexpr uint32_t kBallDirectionMask = 0xFFBC8A;         // ball_direction_mask
constexpr auto kBallLoft = kFlightTime;                   // the behaviours' name: ball_loft
constexpr auto kTossFlag = kDisplayMarker;                // the behaviours' name: toss_flag
// the behaviours' name: kick_power: bit 15 freezes the meter
constexpr auto kKickPower = kGaugeLevel;
constexpr auto kKickAim = kGaugeOffset;                 // the behaviours' name: kick_aim
constexpr auto kPsgLevel = kCrowdLevel;                 // the behaviours' name: psg_level
constexpr auto kPlayEndCountdown = kGoalLineCountdown;  // the behaviours' name: play_end_countdown
// the behaviours' name: toss_targets, two bytes
constexpr auto kTossTargets = kHandoffReceiverEarly;
constexpr auto kPassReceiver = kAimObject;  // the behaviours' name: pass_receiver
// the behaviours' name: receiver_offsets, three words
constexpr auto kReceiverOffsets = kInsetViewObjects;
constexpr uint32_t kReceiverWeights = 0xFFDC3C;  // receiver_weights, three nibbles
constexpr auto kPassSpeed = kButtonHold;         // the behaviours' name: pass_speed
constexpr auto kDriftDirection = kWind;          // the behaviours' name: drift_direction
// the behaviours' name: passer_index; high byte $FF: nobody
constexpr auto kPasserIndex = kMarkedPlayer;
constexpr uint32_t kZoneHalfDepth = 0xFFE298;  // zone_half_depth
constexpr uint32_t kZonePoints = 0xFFE29A;     // zone_point_list, twelve {x, y} words

}  // namespace ram

namespace ram {

// Between-play selection: the two selection_records (kFirstSelection,
// kSecondSelection above), the entries they held before the last reset, the
// entry data the lookups found and the entry table in ROM.
constexpr uint32_t kSelectionList = 10;   // selection_record +10: the entry list in ROM
constexpr uint32_t kSelectionCount = 14;  // selection_record +14: items of that list
constexpr uint32_t kFirstSavedEntry = 0xFFDCB2;
constexpr uint32_t kSecondSavedEntry = 0xFFDCB4;
constexpr uint16_t kEntryCount = 238;

}  // namespace ram

namespace ram {

// Between-play selection, choosing: the other fields of a selection_record,
// the words beside the two records and the top entry lists in ROM.
constexpr uint32_t kSelectionEntry = 0;   // selection_record +0: the entry, $FFFF none
constexpr uint32_t kSelectionCursor = 2;  // +2: position in the list, four to a row
constexpr uint32_t kSelectionWindow = 4;  // +4: first row of the window
constexpr uint32_t kSelectionLayout = 6;  // +6: non-zero = the one-press layout
constexpr uint32_t kSelectionState = 8;   // +8: 0 top list, 1 sub-list, 2 chosen
constexpr uint32_t kSelectionFlags = 9;   // +9: the cursor's item and the list flags
constexpr uint32_t kSelectionMark = 16;   // +16: the marked position, $FFFF none
constexpr uint32_t kFirstSelectionCursor = 0xFFDC90;
constexpr uint32_t kFirstSelectionWindow = 0xFFDC92;
constexpr uint32_t kFirstSelectionState = 0xFFDC96;
constexpr uint32_t kFirstSelectionList = 0xFFDC98;
constexpr uint32_t kFirstSelectionMark = 0xFFDC9E;
constexpr uint32_t kSecondSelectionCursor = 0xFFDCA2;
constexpr uint32_t kSecondSelectionWindow = 0xFFDCA4;
constexpr uint32_t kSecondSelectionState = 0xFFDCA8;
constexpr uint32_t kSecondSelectionFlags = 0xFFDCA9;
constexpr uint32_t kSecondSelectionList = 0xFFDCAA;
constexpr uint32_t kSecondSelectionMark = 0xFFDCB0;
constexpr uint32_t kPossessionMarker = 0xFFDCB6;  // 1: the first team had the ball last time
constexpr uint32_t kSavedSubList = 0xFFDCB8;      // the first record's sub-list
constexpr uint32_t kChoiceCountdown = 0xFFE27E;   // frames the other side has left
constexpr uint32_t kTopListDistance = 44;

// The computer's choice of entries (ROM): rows of 4-bit group weights by
// situation and the offsets of the groups' entry lists.
constexpr uint32_t kTeamChoiceModifiers = 4;  // team data: offset word of team_choice_modifiers

}  // namespace ram

namespace ram {

// Between-play selection, the fixed entries of plays that are not chosen.
constexpr uint16_t kFixedFirstEntry = 93;
constexpr uint16_t kFixedSecondEntry = 163;

}  // namespace ram

namespace ram {

// Between-play selection, the play start: the history of one property of
// the entries each side chose with the ball, a word per side.
constexpr uint32_t kPlayHistory = 0xFFE3CE;  // play_history_word, first team's side
constexpr uint32_t kThirdDownPlays = 10;     // team_record statistic words
constexpr uint32_t kFourthDownPlays = 14;

}  // namespace ram

namespace ram {

// Between-play selection, the layout of a block of players.
constexpr uint32_t kLayoutSource = 0xFFEB72;  // 1: the other side's block was laid out last
constexpr uint32_t kControllerOffset = 90;    // layout_block +90

}  // namespace ram

namespace ram {

// Between-play selection, the personnel of a block: fields of the
// team_record and of the player objects it fills.
constexpr uint32_t kTeamPersonnel = 74;  // team_record: the current personnel_list word
constexpr uint32_t kTeamData = 88;       // team_record: the team data in ROM
constexpr uint32_t kTeamFirstObject = 92;
constexpr uint32_t kTeamFixedPlayers = 96;  // a bit per roster number
constexpr uint32_t kTeamFlagByte = 102;
constexpr uint32_t kFixedPlayerRecord = 0xFFE8BE;  // player_record of a fixed player
constexpr uint32_t kFixedPlayerValues = 0x20555555;

}  // namespace ram

namespace ram {

// Between-play selection, the pads before the snap: late-change lists and
// the players a pad may move before the start (ROM).
constexpr uint32_t kLateEntries1 = 76;  // team_record: 3 late-change entries with the ball
constexpr uint32_t kLateEntries2 = 79;  // and 3 without it

}  // namespace ram

namespace ram {

// Between-play selection, the next play's set-up: the fixed layouts the
// blocks stand in first and the display's position words of the field.
constexpr auto kFirstDownMark = kFirstDownMarker;  // the selection's name
constexpr auto kTenYardMark = kBehindMarker;       // the selection's name
constexpr auto kSpotMark = kBallLineMarker;        // the selection's name
constexpr uint32_t kViewSpot = 0xFFE6C4;

}  // namespace ram

namespace ram {

// Text and command interpreter, its screens: the season word a screen
// shows and the words the pre-game screens and the comparison screen keep
// (the tile bases they store are in the display sections above).
// the text screens' name: season_image: group shown, or a 0/1 choice
constexpr auto kScreenItem = kShownRound;
// the text screens' name: entries of the two-side menu already taken
constexpr auto kChoiceMask = kSeasonScreenFlags;
// the text screens' name: frames a screen counts up or down
constexpr auto kScreenFrames = kGaugeLevel;
// the text screens' name: a tile number a later piece draws from
constexpr auto kSavedTileBase = kScreenSelection;
constexpr uint32_t kPercentageText = 0xFF0118;  // percentage_text, behind the standings_table

}  // namespace ram

namespace ram {

// Menu pages, camera and frame helpers: the per-frame recording (a ring of
// 340 records of 132 bytes from $FF0000, over the set-up menu's work area)
// and the object copy the camera step keeps.
// frame_recording: record 0, sign-extended as the pointer holds it (the menu
// pages' name for kStandingsTable's word)
constexpr uint32_t kRecordArea = 0xFF000000 | kStandingsTable;
constexpr uint32_t kRecordAreaEnd = 0xFFFFAF50;  // just past record 339
// the menu pages' name: four words copied at every append
constexpr auto kRecordCopies = kClearedFieldsStart;
constexpr uint32_t kRecordedSoundByte = 0xFFB009;  // low byte of recorded_sound_number
constexpr uint32_t kRecordPointer = 0xFFB00A;      // long: the next record
constexpr uint32_t kRecordPacking = 0xFFB00E;      // long: the last object's packed position
// the followed object's word +0; it begins where kHscrollBufferEnd ends
constexpr auto kCameraObjectAcross = kHscrollBufferEnd;
constexpr uint32_t kCameraObjectAlong = 0xFFD906;  // its word +36
// just past both selection_records; it ends where kFirstSavedEntry begins
constexpr auto kSelectionRecordsEnd = kFirstSavedEntry;
// just past list_menu_state; it ends where kFixedPlayerRecord begins
constexpr auto kListMenuStateEnd = kFixedPlayerRecord;
// the menu pages' name: the slot page list's first selection
constexpr auto kSlotPageSelected = kTextBoxRow;
// team_record fields the option and time-out pages change.
constexpr int16_t kTeamNumberWord = 86;
constexpr int16_t kTimeoutsWord = 94;

}  // namespace ram

namespace ram {

// Game set-up menu: the menu's work words over the start of work RAM while
// it runs, its remaining setting words and the hidden button history.
// the set-up menu's name: setup_menu_work: pad bits being handled
constexpr auto kMenuKey = kStandingsTable;
constexpr uint32_t kMenuSelectedRow = 0xFF0002;  // screen row of the selected line
constexpr uint32_t kMenuStack = 0xFF0004;        // the menu's stack pointer (long)
// the set-up menu's name: value last drawn in the first panel
constexpr auto kMenuPanel1Value = kLogObject0XPos;
constexpr uint32_t kMenuPanel2Value = 0xFF000A;
// the set-up menu's name: first tile of the first panel's picture
constexpr auto kMenuPanel1Tiles = kLogObject0YPos;
constexpr uint32_t kMenuPanel2Tiles = 0xFF000E;
constexpr uint32_t kSetupClock = 0xFFE8CE;        // setup_settings +6
constexpr uint32_t kCodeEntryHistory = 0xFFEB6C;  // code_entry_history, oldest first
constexpr uint32_t kCodeEntryLast2 = 0xFFEB70;    // its two newest entries
constexpr uint32_t kCodeEntryNewest = 0xFFEB71;

}  // namespace ram

namespace ram {

// Menu pages, the drive page and the team comparison: the scroll lines the
// drive page moves, the bar record its rows print and the list position its
// mark is chosen by.
constexpr uint32_t kDriveBandLine = 0xFFD6C4;   // hscroll_buffer line 80: the band offset
constexpr uint32_t kDriveAlignLine = 0xFFD784;  // line 128, the first line of text row 16
// the menu pages' name: the bar's string_record: length word
constexpr auto kBarLength = kTeamTextLength;
constexpr auto kBarGlyphs = kTeamText;  // the menu pages' name: its glyph bytes
// the menu pages' name: the table value's string_record
constexpr auto kValueText = kTeamTextLength;
// the menu pages' name: list position a mark is chosen by
constexpr auto kMarkPosition = kTextBoxRow;
constexpr uint32_t kMarkLimit = 0xFFDEF2;  // its last position

}  // namespace ram
