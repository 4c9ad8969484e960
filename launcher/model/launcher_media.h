// Media sources beside the one game image: ROM sources, native-save import,
// the disc set, system media that needs a key, MSU-1 packs and the password
// record of a companion title.
#pragma once

#include "launcher/model/launcher_config.h"

struct LauncherModel;

bool launcher_model_rom_source_get(const LauncherModel *m, int index,
                                   RecompLauncherCRomSource *out);
bool launcher_model_rom_sources_ready(const LauncherModel *m);
void launcher_model_set_rom_source(LauncherModel *m, int index, const char *path);
bool launcher_model_save_import_get(const LauncherModel *m, int index,
                                    RecompLauncherCSaveImport *out);
void launcher_model_save_import_preview(LauncherModel *m, int index, const char *file);
bool launcher_model_save_import_select_file(LauncherModel *m, int index, int slot_id);
bool launcher_model_save_import_request_confirm(LauncherModel *m, int index);
bool launcher_model_save_import_confirm(LauncherModel *m, int index);
void launcher_model_select_disc(LauncherModel *m, int index);
void launcher_model_set_disc_path(LauncherModel *m, int index, const char *path);
int launcher_model_discs_ready_count(const LauncherModel *m);
void run_verify(LauncherModel *m);
const char *launcher_model_disc_note(const LauncherModel *m, char buf[256], bool *flag);
// Whether netplay may host or join with the chosen image: always on a
// cartridge console; on a disc console only with a supported dump mounted
// (an image chosen, its disc verified, its serial this build's and its
// track layout accepted).
bool launcher_model_netplay_disc_ready(const LauncherModel *m);
// What stands in the way of that, for the netplay pages: the disc note, or
// an empty text when the model can say nothing more.
const char *launcher_model_netplay_disc_problem(const LauncherModel *m, char buf[256]);
void launcher_model_set_system_media_key_path(LauncherModel *m);
bool lm_system_media_key_missing(const LauncherModel *m);
void launcher_model_set_msu1_pack(LauncherModel *m, const char *name);
void launcher_model_password_reload(LauncherModel *m);
