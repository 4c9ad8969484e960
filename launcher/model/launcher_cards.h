// Memory cards (card files and the host card service) and N64 transfer paks.
#pragma once

// Declares the calls that inspect, choose and query memory cards and transfer paks on a
// LauncherModel. Inspect and refresh calls store their findings in the model, where the queries
// read them, so inspect again after changing a path directly. Slots and ports count from 0; the
// blocking calls return -1 when nothing blocks.
struct LauncherModel;

void lm_inspect_memcard(LauncherModel *m, int card);
int launcher_model_memcard_blocks_used(const LauncherModel *m, int card);
int launcher_model_card_tabs(const LauncherModel *m);
int launcher_model_host_card_slot_count(const LauncherModel *m);
void lm_inspect_host_card(LauncherModel *m, int slot);
bool launcher_model_select_card_path(LauncherModel *m, int slot, const char *path, int mode);
int launcher_model_host_card_blocking_slot(const LauncherModel *m);
int launcher_model_pak_ports(const LauncherModel *m);
int launcher_model_n64_pak_kind(const LauncherModel *m, int port);
void launcher_model_set_n64_pak_kind(LauncherModel *m, int port, int kind);
void launcher_model_set_tpak_rom(LauncherModel *m, int port, const char *path);
void lm_inspect_tpak(LauncherModel *m, int port);
void lm_refresh_tpak_files(LauncherModel *m, int port);
bool lm_tpak_refused(LauncherModel *m, int port, const char *cart, const char *save);
int launcher_model_tpak_blocking_port(const LauncherModel *m);
