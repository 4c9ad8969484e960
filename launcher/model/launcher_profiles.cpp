/*
 * Builds one constant profile per console for the launcher: its button table, pad modes, panel
 * lists, file patterns, pictures and feature switches. Static tables come first, then base_profile
 * fills the fields common to the profiles, and one small constexpr maker per console adds what
 * differs. The results are stored as global constants and gathered in a pointer list.
 * launcher_profile_for turns a console name into one of them, and falls back to PlayStation or
 * Super Nintendo when no name matches. Sega CD is the exception: it is a changed copy of the
 * Genesis profile, made on first request. Profiles hold bare pointers into the static tables, so
 * sharing or copying a profile never copies a table.
 */
#include "launcher/model/launcher_profiles.h"

#include <mutex>

namespace {

// Works only on a real array whose size is visible here. Given a pointer it would divide the
// pointer's size by the element's size and yield a wrong count without an error. The cast gives
// the int that the count fields and parameters take.
#define LP_COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

// Button tables: the id of each button is its position.
const LauncherPadButton kGenesisPadButtons[] = {{"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3},
                                                {"A", 4},  {"B", 5},    {"C", 6},    {"Start", 7},
                                                {"X", 8},  {"Y", 9},    {"Z", 10},   {"Mode", 11}};
// Ids have a meaning only within their own table. Start is 4 here but 7 in the Genesis table, so a
// binding stored by id cannot be carried from one console to another.
const LauncherPadButton kSaturnPadButtons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"Start", 4}, {"A", 5}, {"B", 6},
    {"C", 7},  {"X", 8},    {"Y", 9},    {"Z", 10},    {"L", 11},    {"R", 12}};
// The directions run Left, Up, Right, Down here, so "Up" is 1 and not 0 as in the Genesis and
// Saturn tables. Code that takes the first four ids as Up, Down, Left, Right would be wrong for
// this pad.
const LauncherPadButton kCdiPadButtons[] = {{"Left", 0}, {"Up", 1},       {"Right", 2},
                                            {"Down", 3}, {"Button 1", 4}, {"Button 2", 5}};
// Each stick direction is a button of its own: ids 12 to 15 for the left stick and 16 to 19 for
// the right. An analog axis therefore takes two entries, one for each sign.
const LauncherPadButton kVitaPadButtons[] = {{"Up", 0},
                                             {"Down", 1},
                                             {"Left", 2},
                                             {"Right", 3},
                                             {"Cross", 4},
                                             {"Circle", 5},
                                             {"Square", 6},
                                             {"Triangle", 7},
                                             {"L", 8},
                                             {"R", 9},
                                             {"Start", 10},
                                             {"Select", 11},
                                             {"Left stick up", 12},
                                             {"Left stick down", 13},
                                             {"Left stick left", 14},
                                             {"Left stick right", 15},
                                             {"Right stick up", 16},
                                             {"Right stick down", 17},
                                             {"Right stick left", 18},
                                             {"Right stick right", 19}};
// The directions go clockwise (Up, Right, Down, Left), and so do the face buttons from Triangle.
// The labels match those of the PlayStation table but the ids do not: Down is 2 here and 1 there.
const LauncherPadButton kPspPadButtons[] = {
    {"Up", 0},    {"Right", 1},  {"Down", 2}, {"Left", 3}, {"Triangle", 4}, {"Circle", 5},
    {"Cross", 6}, {"Square", 7}, {"L", 8},    {"R", 9},    {"Start", 10},   {"Select", 11}};
// The order carries meaning: the sixteen digital buttons fill ids 0 to 15 and the stick directions
// follow from 16. A mode with a button_count of 16 thus drops exactly the sticks. A button
// inserted in the first part would push Select out of that range. The PlayStation 2 profile uses
// this table too.
const LauncherPadButton kPsxPadButtons[] = {{"Up", 0},
                                            {"Down", 1},
                                            {"Left", 2},
                                            {"Right", 3},
                                            {"Triangle", 4},
                                            {"Circle", 5},
                                            {"Cross", 6},
                                            {"Square", 7},
                                            {"L1", 8},
                                            {"L2", 9},
                                            {"R1", 10},
                                            {"R2", 11},
                                            {"L3", 12},
                                            {"R3", 13},
                                            {"Start", 14},
                                            {"Select", 15},
                                            {"L-Stick Up", 16},
                                            {"L-Stick Down", 17},
                                            {"L-Stick Left", 18},
                                            {"L-Stick Right", 19},
                                            {"R-Stick Up", 20},
                                            {"R-Stick Down", 21},
                                            {"R-Stick Left", 22},
                                            {"R-Stick Right", 23}};
// Shared by the Dreamcast and Dreamcast BIOS profiles, so a change here alters both. The single
// stick sits at the end, as ids 11 to 14.
const LauncherPadButton kDreamcastPadButtons[] = {
    {"Up", 0},     {"Down", 1},      {"Left", 2},        {"Right", 3},       {"A", 4},
    {"B", 5},      {"X", 6},         {"Y", 7},           {"L Trigger", 8},   {"R Trigger", 9},
    {"Start", 10}, {"Stick Up", 11}, {"Stick Down", 12}, {"Stick Left", 13}, {"Stick Right", 14}};
// Also the button table of the Nintendo DS profile, which has the same twelve buttons.
const LauncherPadButton kSnesPadButtons[] = {{"Up", 0}, {"Down", 1}, {"Left", 2},   {"Right", 3},
                                             {"A", 4},  {"B", 5},    {"X", 6},      {"Y", 7},
                                             {"L", 8},  {"R", 9},    {"Start", 10}, {"Select", 11}};
// This table starts with the action buttons and not with the directions: A is 0 and D-Pad Up is 4.
// kN64BindOrder lists these ids in another order, so the two must be changed together.
const LauncherPadButton kN64PadButtons[] = {
    {"A", 0},           {"B", 1},           {"Z", 2},           {"Start", 3},    {"D-Pad Up", 4},
    {"D-Pad Down", 5},  {"D-Pad Left", 6},  {"D-Pad Right", 7}, {"L", 8},        {"R", 9},
    {"C-Up", 10},       {"C-Down", 11},     {"C-Left", 12},     {"C-Right", 13}, {"Stick Up", 14},
    {"Stick Down", 15}, {"Stick Left", 16}, {"Stick Right", 17}};
const LauncherPadButton kGbaPadButtons[] = {{"Up", 0},    {"Down", 1},  {"Left", 2}, {"Right", 3},
                                            {"A", 4},     {"B", 5},     {"L", 6},    {"R", 7},
                                            {"Start", 8}, {"Select", 9}};
// Also used by the Game Boy and Game Boy Color profiles, whose eight buttons are the same.
const LauncherPadButton kNesPadButtons[] = {{"Up", 0}, {"Down", 1}, {"Left", 2},  {"Right", 3},
                                            {"A", 4},  {"B", 5},    {"Start", 6}, {"Select", 7}};
// Both sticks come first and each runs Left, Right, Up, Down; the D-pad is at the very end, with
// Up as 20. Each shoulder button has two entries, one for its analog travel (8 and 9) and one for
// the click (10 and 11), so the two can be bound apart.
const LauncherPadButton kGameCubePadButtons[] = {{"Control Stick Left", 0},
                                                 {"Control Stick Right", 1},
                                                 {"Control Stick Up", 2},
                                                 {"Control Stick Down", 3},
                                                 {"C Stick Left", 4},
                                                 {"C Stick Right", 5},
                                                 {"C Stick Up", 6},
                                                 {"C Stick Down", 7},
                                                 {"L Analog", 8},
                                                 {"R Analog", 9},
                                                 {"L Click", 10},
                                                 {"R Click", 11},
                                                 {"A", 12},
                                                 {"B", 13},
                                                 {"X", 14},
                                                 {"Y", 15},
                                                 {"Z", 16},
                                                 {"Start", 17},
                                                 {"D-pad Left", 18},
                                                 {"D-pad Right", 19},
                                                 {"D-pad Up", 20},
                                                 {"D-pad Down", 21}};
// The pointer is given as four directions, ids 11 to 14, so that it can be bound like buttons.
const LauncherPadButton kWiiPadButtons[] = {{"Up", 0},
                                            {"Down", 1},
                                            {"Left", 2},
                                            {"Right", 3},
                                            {"1", 4},
                                            {"2", 5},
                                            {"+", 6},
                                            {"-", 7},
                                            {"A", 8},
                                            {"B", 9},
                                            {"HOME", 10},
                                            {"Pointer up", 11},
                                            {"Pointer down", 12},
                                            {"Pointer left", 13},
                                            {"Pointer right", 14}};
const LauncherPadButton k3dsPadButtons[] = {{"Up", 0},
                                            {"Down", 1},
                                            {"Left", 2},
                                            {"Right", 3},
                                            {"A", 4},
                                            {"B", 5},
                                            {"X", 6},
                                            {"Y", 7},
                                            {"Start", 8},
                                            {"Select", 9},
                                            {"L", 10},
                                            {"R", 11},
                                            {"Circle Pad Up", 12},
                                            {"Circle Pad Down", 13},
                                            {"Circle Pad Left", 14},
                                            {"Circle Pad Right", 15}};
const LauncherPadButton k3doPadButtons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3},        {"A", 4},    {"B", 5},
    {"C", 6},  {"L", 7},    {"R", 8},    {"Play / Pause", 9}, {"Stop", 10}};
const LauncherPadButton kSmsPadButtons[] = {{"Up", 0},           {"Down", 1},     {"Left", 2},
                                            {"Right", 3},        {"Button 1", 4}, {"Button 2", 5},
                                            {"Start / Pause", 6}};
const LauncherPadButton kXboxPadButtons[] = {{"Up", 0},
                                             {"Down", 1},
                                             {"Left", 2},
                                             {"Right", 3},
                                             {"Start", 4},
                                             {"Back", 5},
                                             {"Left Stick", 6},
                                             {"Right Stick", 7},
                                             {"A", 8},
                                             {"B", 9},
                                             {"X", 10},
                                             {"Y", 11},
                                             {"Black", 12},
                                             {"White", 13},
                                             {"Left Trigger", 14},
                                             {"Right Trigger", 15}};
// The pad has two direction crosses, so each label names the side first: "Left Up" is up on the
// left cross (0) and "Right Up" is up on the right one (4).
const LauncherPadButton kVbPadButtons[] = {
    {"Left Up", 0},    {"Left Down", 1},  {"Left Left", 2},   {"Left Right", 3}, {"Right Up", 4},
    {"Right Down", 5}, {"Right Left", 6}, {"Right Right", 7}, {"A", 8},          {"B", 9},
    {"L", 10},         {"R", 11},         {"Start", 12},      {"Select", 13}};

// A mode's button_count takes that many entries from the start of the button table. The 3-Button
// mode has 8, which covers Up to Start (ids 0 to 7); X, Y, Z and Mode (8 to 11) come in only with
// the 12 of the 6-Button mode. The extra buttons must therefore stay last in kGenesisPadButtons.
const LauncherPadMode kGenesisPadModes[] = {{0, "3-Button", 8, nullptr},
                                            {1, "6-Button", 12, nullptr}};
// The only entry has id 1, so a mode's id is not its position in the list. Look modes up by id, as
// launcher_profile_mode_buttons does.
const LauncherPadMode kPsxPadModes[] = {
    {1, "Auto (DualShock)", 24, "DualShock; the game or F3 switches analog."}};
// A second list, kept apart from kPsxPadModes and stored in its own pair of profile fields. D-Pad
// has 16 buttons, which ends at Select (id 15) and leaves out the eight stick directions; Analog
// keeps all 24.
const LauncherPadMode kPsxLockedPadModes[] = {{1, "Analog", 24, nullptr},
                                              {2, "D-Pad", 16, nullptr}};

// Holds button ids in the order they are to be laid out: the D-pad first, then A, B, Z and Start,
// the stick, the C buttons, and L and R last. Each of the 18 ids must appear once, and the number
// of entries must equal bind_order_rows times bind_order_cols in make_n64, which is 3 x 6.
const int kN64BindOrder[] = {4, 5, 6, 7, 0, 1, 2, 3, 14, 15, 16, 17, 10, 11, 12, 13, 8, 9};
// The same order as the button table itself. It is spelled out because the profile pairs it with a
// grid size, 3 x 4 for these twelve ids.
const int kSnesBindOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Panel lists.
const char *const kPanelsDashCommon[] = {"game", "controller", nullptr};
// Panel lists carry no count in the profile, so the closing nullptr is the only mark of their end;
// a list without it would be read past its last entry. The profiles that use this list are those
// with a save_kind of 2 or 3. Those with save_kind 1 have one card but no "save" panel.
const char *const kPanelsDashSave[] = {"game", "controller", "save", nullptr};
const char *const kPanelsDashTpak[] = {"game", "controller", "tpak", nullptr};
const char *const kPanelsDashIdentity[] = {"game", "controller", "identity", nullptr};
const char *const kPanelsControllerCommon[] = {"controller_config", nullptr};
const char *const kPanelsSettingsGenesis[] = {"video", "audio", "system", nullptr};
// Has the same panels as the Genesis list but with "system" first. launcher_profile_sega_cd swaps
// it in, so the order of a list matters as well as its content.
const char *const kPanelsSettingsSegaCd[] = {"system", "video", "audio", nullptr};
const char *const kPanelsSettingsVideoAudio[] = {"video", "audio", nullptr};
const char *const kPanelsSettingsPsp[] = {"system", "audio", nullptr};
const char *const kPanelsSettingsVai[] = {"video", "audio", "input", nullptr};
const char *const kPanelsSettingsPsx[] = {"video", "audio", "input", "system", "hotkeys", nullptr};
const char *const kPanelsSettingsVah[] = {"video", "audio", "hotkeys", nullptr};
const char *const kPanelsSettingsGba[] = {"video", "audio", "system", "solar", "hotkeys", nullptr};
const char *const kPanelsSettingsSystem[] = {"system", nullptr};
const char *const kPanelsSettingsWii[] = {"system", "video", "audio", nullptr};
const char *const kPanelsSettingsVash[] = {"video", "audio", "system", "hotkeys", nullptr};
const char *const kPanelsSettingsVasi[] = {"video", "audio", "system", "input", nullptr};

// Unlike the panel lists, pattern lists have no closing nullptr. Their length travels beside them
// through LP_PATTERNS, so a nullptr added here would be counted as a pattern.
const char *const kGenesisRomPatterns[] = {"*.bin", "*.md", "*.gen", "*.smd"};
const char *const kSaturnPatterns[] = {"*.cue"};
const char *const kCdiPatterns[] = {"*.cue", "*.bin"};
const char *const kVitaPatterns[] = {"*.vpk", "*.zip", "*.rar", "*.pup"};
const char *const kPspPatterns[] = {"*.iso", "*.prx"};
const char *const kPsxPatterns[] = {"*.cue", "*.bin", "*.car", "*.sbi", "*.chd"};
const char *const kBinPatterns[] = {"*.bin"};
const char *const kSnesPatterns[] = {"*.sfc", "*.smc", "*.fig", "*.swc"};
const char *const kN64Patterns[] = {"*.z64", "*.n64", "*.v64"};
const char *const kGbaPatterns[] = {"*.gba", "*.agb", "*.bin"};
const char *const kNesPatterns[] = {"*.nes"};
const char *const kGbPatterns[] = {"*.gb", "*.gbc", "*.sgb"};
const char *const kNdsPatterns[] = {"*.nds", "*.srl"};
const char *const kGameCubePatterns[] = {"*.iso", "*.gcm"};
const char *const kWiiPatterns[] = {"*.wad"};
const char *const k3dsPatterns[] = {"*.3ds", "*.cci"};
const char *const k3doPatterns[] = {"*.chd"};
const char *const kSmsPatterns[] = {"*.sms", "*.gg"};
const char *const kDreamcastPatterns[] = {"*.gdi", "*.chd", "*.cdi"};
const char *const kXboxPatterns[] = {"*.xbe"};
const char *const kVbPatterns[] = {"*.vb", "*.vboy", "*.bin"};

// Position is the only identity these entries have, as no id is stored with them. Add new kinds at
// the end if a chosen kind is kept as a number.
const char *const kGbScreenKinds[] = {"DMG",
                                      "Game Boy Pocket",
                                      "Game Boy Light",
                                      "Black & White",
                                      "Amber (Phosphor)",
                                      "Super Game Boy",
                                      "Super Game Boy (No Border)"};
const char *const kGbaScreenKinds[] = {"Raw", "Unlit", "Frontlit", "Backlit", "Classic"};

// Fills the fields every profile names; the rest start as none or 0.
constexpr LauncherSystemProfile base_profile(const char *id, const char *display, const char *theme,
                                             const char *media, const LauncherPadButton *buttons,
                                             int button_count, const char *pad_image, int players,
                                             int save_kind, int cards, int disc,
                                             const char *const *dash, const char *const *settings,
                                             const char *const *patterns, int pattern_count,
                                             const char *description) {
    // The empty braces set every field to zero or null first. The makers rely on this: a feature
    // they do not mention is off, and a picture or list they do not name is nullptr. A new field
    // in the struct therefore starts as 0 in every profile.
    LauncherSystemProfile p{};
    // Only the pointers are stored, so the strings and tables passed in must live as long as the
    // profile. String literals and the static tables above do.
    p.id = id;
    p.display_name = display;
    p.theme_id = theme;
    p.media_label = media;
    p.pad_buttons = buttons;
    p.pad_button_count = button_count;
    p.pad_image = pad_image;
    // In a call, the four plain numbers in a row are players, save kind, card count and disc, in
    // that order. The compiler cannot catch a swap. "8, 2, 2, 1" for PlayStation means eight
    // players, save kind 2, two cards and a disc system.
    p.max_players = players;
    p.save_kind = save_kind;
    p.card_count = cards;
    p.disc = disc;
    p.dashboard_panels = dash;
    p.settings_panels = settings;
    p.controller_panels = kPanelsControllerCommon;
    p.rom_patterns = patterns;
    p.rom_pattern_count = pattern_count;
    p.rom_description = description;
    // This default is 1 and not 0, so a maker that needs variant 0 must set it after the call to
    // base_profile. Genesis, SNES, N64, GBA, the two Game Boys and Xbox do so.
    p.audio_variant = 1;
    return p;
}

// Expands to two arguments, the table and its count, so the pair cannot drift apart when a row is
// added. The argument must be the array itself, as for LP_COUNT.
#define LP_BUTTONS(t) t, LP_COUNT(t)
#define LP_PATTERNS(t) t, LP_COUNT(t)

constexpr LauncherSystemProfile make_genesis() {
    // Sega CD starts as a copy of this profile, so whatever is set here reaches it too unless
    // launcher_profile_sega_cd overwrites it.
    LauncherSystemProfile p =
        base_profile("genesis", "SEGA GENESIS", "genesis", "ROM", LP_BUTTONS(kGenesisPadButtons),
                     "pad_genesis.tga", 6, 1, 1, 0, kPanelsDashCommon, kPanelsSettingsGenesis,
                     LP_PATTERNS(kGenesisRomPatterns), "Sega Genesis ROM (.bin/.md/.gen/.smd)");
    p.binding_columns = 1;
    // pad_modes and pad_mode_count must be set together. With a count of 0 the list is not read,
    // and the pad counts as having its full button table.
    p.pad_modes = kGenesisPadModes;
    p.pad_mode_count = LP_COUNT(kGenesisPadModes);
    p.widescreen_cells = 1;
    p.audio_variant = 0;
    p.brand_image = "brand_genesis.tga";
    return p;
}

constexpr LauncherSystemProfile make_saturn() {
    LauncherSystemProfile p =
        base_profile("saturn", "SEGA SATURN", "saturn", "Disc", LP_BUTTONS(kSaturnPadButtons),
                     "pad_saturn.jpg", 2, 0, 0, 1, kPanelsDashCommon, kPanelsSettingsGenesis,
                     LP_PATTERNS(kSaturnPatterns), "Sega Saturn disc image (.cue)");
    // Set here only for profiles whose disc field is 1, but a disc alone does not imply it:
    // PlayStation and Dreamcast have disc 1 and leave this at 0.
    p.disc_verdict_block = 1;
    return p;
}

constexpr LauncherSystemProfile make_cdi() {
    LauncherSystemProfile p =
        base_profile("cdi", "PHILIPS CD-I", "cdi", "Disc", LP_BUTTONS(kCdiPadButtons), nullptr, 1,
                     0, 0, 1, kPanelsDashCommon, kPanelsSettingsGenesis, LP_PATTERNS(kCdiPatterns),
                     "CD-i disc (.cue .bin)");
    p.binding_columns = 1;
    p.disc_verdict_block = 1;
    return p;
}

constexpr LauncherSystemProfile make_vita() {
    // The nullptr after the display name means the profile names no theme. SNES, Wii, 3DS, 3DO and
    // Master System do the same, so readers of theme_id must expect null.
    LauncherSystemProfile p = base_profile(
        "psvita", "PLAYSTATION VITA", nullptr, "Backup", LP_BUTTONS(kVitaPadButtons),
        "pad_vita.tga", 1, 0, 0, 1, kPanelsDashCommon, kPanelsSettingsVideoAudio,
        LP_PATTERNS(kVitaPatterns), "Vita original backup or firmware (.vpk .zip .rar .pup)");
    p.binding_columns = 1;
    p.disc_verdict_block = 1;
    return p;
}

constexpr LauncherSystemProfile make_psp() {
    LauncherSystemProfile p = base_profile(
        "psp", "PSP", "psp", "Game / VSH", LP_BUTTONS(kPspPadButtons), nullptr, 1, 0, 0, 1,
        kPanelsDashCommon, kPanelsSettingsPsp, LP_PATTERNS(kPspPatterns), "PSP ISO / VSH module");
    p.disc_verdict_block = 1;
    return p;
}

constexpr LauncherSystemProfile make_ps2() {
    LauncherSystemProfile p =
        base_profile("ps2", "PLAYSTATION 2", "ps2", "Disc", LP_BUTTONS(kPsxPadButtons),
                     "pad_ps2.png", 2, 0, 0, 0, kPanelsDashCommon, kPanelsSettingsVideoAudio,
                     LP_PATTERNS(kPsxPatterns), "PlayStation 2 disc (.iso/.bin)");
    p.binding_columns = 1;
    p.pad_mapping = 1;
    return p;
}

constexpr LauncherSystemProfile make_dreamcast_bios() {
    // Keeps an id of its own but shares the "dreamcast" theme and the button table with the
    // Dreamcast disc profile. Code that needs to tell the two apart must use the id or display
    // name and not the theme.
    LauncherSystemProfile p =
        base_profile("dreamcast-bios", "DREAMCAST BIOS", "dreamcast", "BIOS",
                     LP_BUTTONS(kDreamcastPadButtons), nullptr, 4, 3, 1, 0, kPanelsDashSave,
                     kPanelsSettingsVai, LP_PATTERNS(kBinPatterns), "Dreamcast BIOS (.bin)");
    return p;
}

constexpr LauncherSystemProfile make_psx() {
    LauncherSystemProfile p =
        base_profile("psx", "PLAYSTATION", "psx", "Disc", LP_BUTTONS(kPsxPadButtons), "pad.tga", 8,
                     2, 2, 1, kPanelsDashSave, kPanelsSettingsPsx, LP_PATTERNS(kPsxPatterns),
                     "PlayStation disc / SBI (.cue/.bin/.car/.sbi/.chd)");
    // Two more pictures beside the general pad_image. No other profile sets them, so for the rest
    // they are nullptr.
    p.pad_image_analog = "pad_analog.tga";
    p.pad_image_digital = "pad_digital.tga";
    p.binding_columns = 2;
    p.pad_modes = kPsxPadModes;
    p.pad_mode_count = LP_COUNT(kPsxPadModes);
    // Set only here and for GameCube, the two profiles with a card_count of 2.
    p.card_tabs = 1;
    // Goes with the mode list above but is not searched by launcher_profile_mode_buttons. Callers
    // that use the locked modes must read these two fields themselves.
    p.locked_pad_modes = kPsxLockedPadModes;
    p.locked_pad_mode_count = LP_COUNT(kPsxLockedPadModes);
    p.hotkey_mask = 967569;
    p.brand_image = "brand_psx.tga";
    return p;
}

constexpr LauncherSystemProfile make_snes() {
    LauncherSystemProfile p =
        base_profile("snes", "SUPER NINTENDO", nullptr, "ROM", LP_BUTTONS(kSnesPadButtons),
                     "pad.tga", 8, 1, 1, 0, kPanelsDashCommon, kPanelsSettingsVah,
                     LP_PATTERNS(kSnesPatterns), "SNES ROM (.sfc .smc .fig .swc)");
    p.binding_columns = 1;
    // A profile that sets bind_order must also set its rows and columns, since the pointer carries
    // no length. 3 x 4 gives the twelve entries of kSnesBindOrder. Profiles without an order leave
    // the pointer null and both sizes 0.
    p.bind_order = kSnesBindOrder;
    p.bind_order_rows = 3;
    p.bind_order_cols = 4;
    // Each profile that sets a hotkey_mask also lists the "hotkeys" panel among its settings
    // panels; keep the two in step.
    p.hotkey_mask = 51199;
    p.audio_variant = 0;
    return p;
}

constexpr LauncherSystemProfile make_n64() {
    LauncherSystemProfile p =
        base_profile("n64", "NINTENDO 64", "n64", "ROM", LP_BUTTONS(kN64PadButtons), "pad_n64.tga",
                     4, 1, 1, 0, kPanelsDashTpak, kPanelsSettingsVideoAudio,
                     LP_PATTERNS(kN64Patterns), "N64 ROM (.z64 .n64 .v64)");
    p.binding_columns = 1;
    p.bind_order = kN64BindOrder;
    p.bind_order_rows = 3;
    p.bind_order_cols = 6;
    p.per_port_paks = 1;
    p.audio_variant = 0;
    p.wordmark_image = "wordmark_n64.tga";
    return p;
}

constexpr LauncherSystemProfile make_gba() {
    LauncherSystemProfile p =
        base_profile("gba", "GAME BOY ADVANCE", "gba", "ROM", LP_BUTTONS(kGbaPadButtons),
                     "pad_gba.tga", 1, 1, 1, 0, kPanelsDashCommon, kPanelsSettingsGba,
                     LP_PATTERNS(kGbaPatterns), "Game Boy Advance ROM (.gba)");
    p.binding_columns = 1;
    p.hotkey_mask = 1013;
    p.screen_kinds = kGbaScreenKinds;
    p.screen_kind_count = LP_COUNT(kGbaScreenKinds);
    p.audio_variant = 0;
    return p;
}

constexpr LauncherSystemProfile make_nes() {
    LauncherSystemProfile p =
        base_profile("nes", "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM",
                     LP_BUTTONS(kNesPadButtons), "pad_nes.tga", 4, 1, 1, 0, kPanelsDashCommon,
                     kPanelsSettingsGenesis, LP_PATTERNS(kNesPatterns), "NES ROM (.nes)");
    // Only the NES profile names its renderers. Elsewhere these entries stay nullptr, so a reader
    // needs a name of its own to fall back on.
    p.renderer_names[0] = "Accelerated";
    p.renderer_names[1] = "Software";
    p.brand_image = "brand_nes.tga";
    return p;
}

// Game Boy and Game Boy Color differ only in their names and pictures.
constexpr LauncherSystemProfile make_game_boy(const char *id, const char *display,
                                              const char *pad_image, const char *description,
                                              const char *brand_image) {
    // The id is passed twice, the second time as the theme, so "gbc" and "gb" each name a theme as
    // well. Renaming an id here changes the theme with it.
    LauncherSystemProfile p = base_profile(
        id, display, id, "ROM", LP_BUTTONS(kNesPadButtons), pad_image, 1, 1, 1, 0,
        kPanelsDashCommon, kPanelsSettingsGenesis, LP_PATTERNS(kGbPatterns), description);
    p.binding_columns = 2;
    // Both Game Boy profiles offer the same seven screen kinds, so a kind's position means the
    // same in either.
    p.screen_kinds = kGbScreenKinds;
    p.screen_kind_count = LP_COUNT(kGbScreenKinds);
    p.audio_variant = 0;
    p.brand_image = brand_image;
    return p;
}

constexpr LauncherSystemProfile make_gbc() {
    return make_game_boy("gbc", "GAME BOY COLOR", "pad_gbc.tga", "Game Boy Color ROM (.gbc/.gb)",
                         "brand_gbc.tga");
}

constexpr LauncherSystemProfile make_gb() {
    return make_game_boy("gb", "GAME BOY", "pad_gb.tga", "Game Boy ROM (.gb/.gbc)", "brand_gb.tga");
}

constexpr LauncherSystemProfile make_nds() {
    LauncherSystemProfile p =
        base_profile("nds", "NINTENDO DS", "nds", "ROM", LP_BUTTONS(kSnesPadButtons), "pad_nds.tga",
                     1, 0, 0, 0, kPanelsDashIdentity, kPanelsSettingsVai, LP_PATTERNS(kNdsPatterns),
                     "Nintendo DS ROM (.nds .srl)");
    p.brand_image = "brand_nds.tga";
    return p;
}

constexpr LauncherSystemProfile make_gamecube() {
    LauncherSystemProfile p = base_profile(
        "gamecube", "NINTENDO GAMECUBE", "gamecube", "disc image", LP_BUTTONS(kGameCubePadButtons),
        "pad_gamecube.png", 4, 3, 2, 1, kPanelsDashSave, kPanelsSettingsSystem,
        LP_PATTERNS(kGameCubePatterns), "GameCube disc image");
    p.card_tabs = 1;
    p.disc_verdict_block = 1;
    return p;
}

constexpr LauncherSystemProfile make_wii() {
    LauncherSystemProfile p =
        base_profile("wii", "NINTENDO WII", nullptr, "Game", LP_BUTTONS(kWiiPadButtons),
                     "pad_wii.tga", 4, 0, 0, 0, kPanelsDashCommon, kPanelsSettingsWii,
                     LP_PATTERNS(kWiiPatterns), "Original Wii channel (.wad)");
    p.binding_columns = 1;
    p.display_variant = 1;
    return p;
}

constexpr LauncherSystemProfile make_3ds() {
    return base_profile("3ds", "NINTENDO 3DS", nullptr, "Cartridge", LP_BUTTONS(k3dsPadButtons),
                        nullptr, 1, 0, 0, 0, kPanelsDashCommon, kPanelsSettingsVideoAudio,
                        LP_PATTERNS(k3dsPatterns), "Nintendo 3DS cartridge (.3ds .cci)");
}

constexpr LauncherSystemProfile make_3do() {
    LauncherSystemProfile p = base_profile(
        "3do", "3DO", nullptr, "Disc", LP_BUTTONS(k3doPadButtons), nullptr, 1, 1, 1, 0,
        kPanelsDashCommon, kPanelsSettingsVash, LP_PATTERNS(k3doPatterns), "3DO disc image (.chd)");
    p.hotkey_mask = 487;
    return p;
}

constexpr LauncherSystemProfile make_smsgg() {
    LauncherSystemProfile p =
        base_profile("smsgg", "MASTER SYSTEM", nullptr, "ROM", LP_BUTTONS(kSmsPadButtons), nullptr,
                     1, 0, 0, 0, kPanelsDashCommon, kPanelsSettingsVideoAudio,
                     LP_PATTERNS(kSmsPatterns), "Master System / Game Gear ROM");
    p.binding_columns = 1;
    return p;
}

constexpr LauncherSystemProfile make_dreamcast() {
    return base_profile("dreamcast", "SEGA DREAMCAST", "dreamcast", "Disc",
                        LP_BUTTONS(kDreamcastPadButtons), nullptr, 4, 3, 1, 1, kPanelsDashSave,
                        kPanelsSettingsVasi, LP_PATTERNS(kDreamcastPatterns),
                        "Dreamcast disc (.gdi, .chd, .cdi)");
}

constexpr LauncherSystemProfile make_xbox() {
    LauncherSystemProfile p =
        base_profile("xbox", "XBOX", "xbox", "XBE", LP_BUTTONS(kXboxPadButtons), "pad_xbox.tga", 4,
                     0, 0, 0, kPanelsDashCommon, kPanelsSettingsVah, LP_PATTERNS(kXboxPatterns),
                     "Xbox executable (.xbe)");
    p.audio_variant = 0;
    return p;
}

constexpr LauncherSystemProfile make_vb() {
    LauncherSystemProfile p =
        base_profile("vb", "VIRTUAL BOY", "vb", "ROM", LP_BUTTONS(kVbPadButtons), "pad_vb.tga", 4,
                     1, 1, 0, kPanelsDashCommon, kPanelsSettingsVah, LP_PATTERNS(kVbPatterns),
                     "Virtual Boy ROM (.vb .vboy .bin)");
    p.binding_columns = 1;
    p.hotkey_mask = 2047;
    p.brand_image = "brand_vb.tga";
    return p;
}

// Changes only A to Z and leaves other bytes as they are: 'C' is 67 - 65 + 97 = 99, which is 'c'.
// Unlike tolower it does not depend on the locale and takes negative char values without trouble.
// The cast is needed because the sum is an int.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The makers are constexpr and get only constants, so these objects are filled before any code
// runs at start-up. Static initialisers in other source files can read them whatever the link
// order.
const LauncherSystemProfile kSystemProfileGenesis = make_genesis();
const LauncherSystemProfile kSystemProfileSaturn = make_saturn();
const LauncherSystemProfile kSystemProfileCdi = make_cdi();
const LauncherSystemProfile kSystemProfileVita = make_vita();
const LauncherSystemProfile kSystemProfilePsp = make_psp();
const LauncherSystemProfile kSystemProfilePs2 = make_ps2();
const LauncherSystemProfile kSystemProfileDreamcastBios = make_dreamcast_bios();
const LauncherSystemProfile kSystemProfilePsx = make_psx();
const LauncherSystemProfile kSystemProfileSnes = make_snes();
const LauncherSystemProfile kSystemProfileN64 = make_n64();
const LauncherSystemProfile kSystemProfileGba = make_gba();
const LauncherSystemProfile kSystemProfileNes = make_nes();
const LauncherSystemProfile kSystemProfileGbc = make_gbc();
const LauncherSystemProfile kSystemProfileGb = make_gb();
const LauncherSystemProfile kSystemProfileNds = make_nds();
const LauncherSystemProfile kSystemProfileGameCube = make_gamecube();
const LauncherSystemProfile kSystemProfileWii = make_wii();
const LauncherSystemProfile kSystemProfile3ds = make_3ds();
const LauncherSystemProfile kSystemProfile3do = make_3do();
const LauncherSystemProfile kSystemProfile_smsgg = make_smsgg();
const LauncherSystemProfile kSystemProfileDreamcast = make_dreamcast();
const LauncherSystemProfile kSystemProfileXbox = make_xbox();
const LauncherSystemProfile kSystemProfile_vb = make_vb();

// Holds addresses, so its entries are the same objects that launcher_profile_for returns and can
// be compared by pointer. The Sega CD profile is not in it, and a loop over this list does not
// meet that one. A new console needs an entry here and also a row in the rules of
// launcher_profile_for, as neither is derived from the other.
const LauncherSystemProfile *const kAllSystemProfiles[] = {
    &kSystemProfileGenesis,       &kSystemProfileSaturn, &kSystemProfileCdi,
    &kSystemProfileVita,          &kSystemProfilePsp,    &kSystemProfilePs2,
    &kSystemProfileDreamcastBios, &kSystemProfilePsx,    &kSystemProfileSnes,
    &kSystemProfileN64,           &kSystemProfileGba,    &kSystemProfileNes,
    &kSystemProfileGbc,           &kSystemProfileGb,     &kSystemProfileNds,
    &kSystemProfileGameCube,      &kSystemProfileWii,    &kSystemProfile3ds,
    &kSystemProfile3do,           &kSystemProfile_smsgg, &kSystemProfileDreamcast,
    &kSystemProfileXbox,          &kSystemProfile_vb};
const int kAllSystemProfileCount = LP_COUNT(kAllSystemProfiles);

// Compares whole strings without regard to ASCII case. A null on either side gives false, even
// when both are null, while two empty strings are equal.
bool lps_streq_ci(const char *a, const char *b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
    }
    // The loop stops as soon as one string ends, so this last test tells a full match from a mere
    // prefix. "PSP" against "psp2" passes three pairs and then compares the end mark with '2',
    // which gives false.
    return *a == *b;
}

// Takes the short name and the display name in any case. Null, empty or longer text such as
// "saturn 2" gives false.
bool launcher_console_is_saturn(const char *name) {
    return lps_streq_ci(name, "saturn") || lps_streq_ci(name, "sega saturn");
}

// Returns the same address on each call, and the object lives until the program ends, so callers
// may keep the pointer and must not free it.
const LauncherSystemProfile *launcher_profile_sega_cd() {
    static LauncherSystemProfile s_sega_cd;
    static std::once_flag s_once;
    // The first caller builds the profile, and others that arrive meanwhile wait until it is done.
    // No thread can thus see the Genesis copy before its Sega CD fields are in place.
    std::call_once(s_once, [] {
        // The copy must come first, since it overwrites every field. It is shallow: the button,
        // mode and pattern tables stay shared with Genesis. The id also stays "genesis", so use
        // the display name or the pointer to tell the two apart.
        s_sega_cd = kSystemProfileGenesis;
        s_sega_cd.display_name = "SEGA CD";
        s_sega_cd.media_label = "Disc";
        s_sega_cd.disc = 1;
        s_sega_cd.disc_verdict_block = 1;
        s_sega_cd.settings_panels = kPanelsSettingsSegaCd;
    });
    return &s_sega_cd;
}

// Never returns null. Several names may share one profile: "SEGA 32X" gets the Genesis profile,
// and its display_name then reads "SEGA GENESIS" and not the name that was asked for. The rows
// hold console names and not profile ids; an id such as "n64" has no row and ends in the fallback.
const LauncherSystemProfile *launcher_profile_for(const char *name, bool wants_psx) {
    struct Rule {
        const char *name;
        const LauncherSystemProfile *profile;
    };
    // Order matters: the first whole-text match wins ("PLAYSTATION 2" before
    // "PLAYSTATION", "GAME BOY COLOR" before "GAME BOY").
    static const Rule kRules[] = {
        {"saturn", &kSystemProfileSaturn},
        {"sega saturn", &kSystemProfileSaturn},
        {"PHILIPS CD-I", &kSystemProfileCdi},
        {"PLAYSTATION VITA", &kSystemProfileVita},
        {"PSP", &kSystemProfilePsp},
        {"PLAYSTATION 2", &kSystemProfilePs2},
        {"DREAMCAST BIOS", &kSystemProfileDreamcastBios},
        {"PLAYSTATION", &kSystemProfilePsx},
        {"SUPER NINTENDO", &kSystemProfileSnes},
        {"NINTENDO 64", &kSystemProfileN64},
        {"SEGA GENESIS", &kSystemProfileGenesis},
        {"GENESIS", &kSystemProfileGenesis},
        {"SEGA 32X", &kSystemProfileGenesis},
        {"SEGA CD", nullptr},
        {"GAME BOY ADVANCE", &kSystemProfileGba},
        {"NINTENDO ENTERTAINMENT SYSTEM", &kSystemProfileNes},
        {"NINTENDO", &kSystemProfileNes},
        {"FAMICOM", &kSystemProfileNes},
        {"FAMICOM DISK SYSTEM", &kSystemProfileNes},
        {"GAME BOY COLOR", &kSystemProfileGbc},
        {"GAME BOY", &kSystemProfileGb},
        {"NINTENDO DS", &kSystemProfileNds},
        {"NINTENDO GAMECUBE", &kSystemProfileGameCube},
        {"NINTENDO WII", &kSystemProfileWii},
        {"NINTENDO 3DS", &kSystemProfile3ds},
        {"3DO", &kSystemProfile3do},
        {"MASTER SYSTEM", &kSystemProfile_smsgg},
        {"GAME GEAR", &kSystemProfile_smsgg},
        {"SEGA DREAMCAST", &kSystemProfileDreamcast},
        {"xbox", &kSystemProfileXbox},
        {"ogxbox", &kSystemProfileXbox},
        {"VIRTUAL BOY", &kSystemProfile_vb},
    };
    // A null or empty name skips the search and goes straight to the fallback.
    if (name && *name) {
        for (const Rule &r : kRules) {
            // The whole text must match, so "GAME BOY" does not catch "GAME BOY COLOR". No name
            // occurs twice in the table, so the place of a row would decide the result only if a
            // new row repeated a name. A row with a null profile is still a match: it stands for
            // Sega CD, whose profile has no constant to point at and is fetched by a call.
            if (lps_streq_ci(name, r.name))
                return r.profile ? r.profile : launcher_profile_sega_cd();
        }
    }
    // wants_psx counts only when no row matched. With a known name such as "NINTENDO 64" it has no
    // effect.
    return wants_psx ? &kSystemProfilePsx : &kSystemProfileSnes;
}

// Tells how many entries from the start of pad_buttons are in use for a mode id. For Genesis, id 0
// gives 8 and id 1 gives 12. Without a profile the answer is a fixed 12.
int launcher_profile_mode_buttons(const LauncherSystemProfile *p, int id) {
    if (!p) return 12;
    // Compares the stored id and does not use it as an index, since ids need not start at 0. A
    // profile without modes has a count of 0 and skips the loop.
    for (int i = 0; i < p->pad_mode_count; ++i) {
        if (p->pad_modes[i].id == id) return p->pad_modes[i].button_count;
    }
    // An unknown id, or a pad without modes, gets the full table: 8 for NES, whatever id is
    // passed.
    return p->pad_button_count;
}
