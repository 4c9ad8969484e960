// The launcher window's shared state: the layout hints the dashboard and
// settings layouts set before the panels draw, and the open flags of the
// window's own modals, which panels set and the window's modals clear.
#pragma once

// Layout hints the dashboard and settings layouts set before drawing.
extern bool g_game_fill_h;
extern float g_game_visible_h;
extern bool g_save_fill_h;
extern bool g_settings_two_col;

// Open flags of the window's own modals (the model carries the others).
// Set to open; the modal clears its flag when it closes.
struct LauncherViewModals {
    bool skip_launcher_confirm;  // "Skip the launcher on boot?"
    bool restore_defaults;       // "Restore default settings?"
    bool fmv_optimize;           // "Optimize FMV Playback?"
    bool network_settings;       // "Network Settings"
    bool moderation_list;        // "Ignored & Blocked"
    bool join_lobby;             // "Join Lobby" (password of the selected lobby)
    bool join_direct;            // "Join Direct"
    char join_password[64];
    char join_host[64];
    char join_port[16];
    char join_error[96];
    char lobby_url_edit[256];
    // "Import custom content": what the Custom Content view's picker chose.
    bool custom_content_import;
    char content_type_id[96];
    char content_path[1024];
    char content_name[128];
    // The Mods page: 0 features, 1 installed packages.
    int mods_page;
};
extern LauncherViewModals g_view_modals;
