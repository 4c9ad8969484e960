// Console profiles: one constant record per console telling the launcher's
// model and views what differs between consoles (pad buttons, players, pad
// modes, saves, medium, panels, image patterns, pictures). The model picks
// one from the configured console name once; nothing changes it afterwards.
#pragma once

struct LauncherModel;

struct LauncherPadButton {
    const char *name;
    int id;  // equals the row's position in every table
};

struct LauncherPadMode {
    int id;
    const char *name;
    int button_count;
    const char *help;  // may be null
};

struct LauncherSystemProfile {
    const char *id;
    const char *display_name;
    const char *theme_id;
    const char *media_label;
    const LauncherPadButton *pad_buttons;
    int pad_button_count;
    const char *pad_image;
    const char *pad_image_analog;
    const char *pad_image_digital;
    int max_players;
    int binding_columns;
    const LauncherPadMode *pad_modes;
    int pad_mode_count;
    int pad_mapping;
    const int *bind_order;
    int bind_order_rows;
    int bind_order_cols;
    int per_port_paks;
    int card_tabs;
    const LauncherPadMode *locked_pad_modes;
    int locked_pad_mode_count;
    int save_kind;  // 1 battery file, 2 card files, 3 host card service, 0 none
    int card_count;
    bool (*card_hook)(const LauncherModel *model, int card);
    int widescreen_cells;
    int display_variant;
    int disc;
    int (*disc_verifier)(LauncherModel *model);
    int disc_verdict_block;
    int hotkey_mask;
    const char *const *dashboard_panels;  // null-terminated
    const char *const *settings_panels;
    const char *const *controller_panels;
    const char *const *screen_kinds;
    int screen_kind_count;
    const char *const *rom_patterns;
    int rom_pattern_count;
    const char *rom_description;
    const char *renderer_names[2];
    int audio_variant;
    const char *brand_image;
    const char *wordmark_image;
};

extern const LauncherSystemProfile kSystemProfileGenesis;
extern const LauncherSystemProfile kSystemProfileSaturn;
extern const LauncherSystemProfile kSystemProfileCdi;
extern const LauncherSystemProfile kSystemProfileVita;
extern const LauncherSystemProfile kSystemProfilePsp;
extern const LauncherSystemProfile kSystemProfilePs2;
extern const LauncherSystemProfile kSystemProfileDreamcastBios;
extern const LauncherSystemProfile kSystemProfilePsx;
extern const LauncherSystemProfile kSystemProfileSnes;
extern const LauncherSystemProfile kSystemProfileN64;
extern const LauncherSystemProfile kSystemProfileGba;
extern const LauncherSystemProfile kSystemProfileNes;
extern const LauncherSystemProfile kSystemProfileGbc;
extern const LauncherSystemProfile kSystemProfileGb;
extern const LauncherSystemProfile kSystemProfileNds;
extern const LauncherSystemProfile kSystemProfileGameCube;
extern const LauncherSystemProfile kSystemProfileWii;
extern const LauncherSystemProfile kSystemProfile3ds;
extern const LauncherSystemProfile kSystemProfile3do;
extern const LauncherSystemProfile kSystemProfile_smsgg;
extern const LauncherSystemProfile kSystemProfileDreamcast;
extern const LauncherSystemProfile kSystemProfileXbox;
extern const LauncherSystemProfile kSystemProfile_vb;

// Every compiled-in table (the SEGA CD record is built at run time).
extern const LauncherSystemProfile *const kAllSystemProfiles[];
extern const int kAllSystemProfileCount;

// Equal texts, A-Z compared without case, other bytes exactly; a null `a`
// is never equal.
bool lps_streq_ci(const char *a, const char *b);
bool launcher_console_is_saturn(const char *name);

// The profile for a console name; `wants_psx` picks the fall-back for an
// empty or unknown name (the configuration offers port types, the window
// size, renderers, internal resolutions or a BIOS).
const LauncherSystemProfile *launcher_profile_for(const char *console_name, bool wants_psx);
// The SEGA CD profile, filled on first use and then reused.
const LauncherSystemProfile *launcher_profile_sega_cd();

// Number of bindable inputs of a profile's pad mode `id`, or the profile's
// button count when the id is not one of its modes (12 without a profile).
int launcher_profile_mode_buttons(const LauncherSystemProfile *p, int id);
