// Custom content from a host importer (polled status, review step) and the
// import of DLC packages as a preparation job.
#pragma once

#include <cstddef>

struct LauncherModel;

void launcher_model_custom_content_poll(LauncherModel *m);
bool launcher_model_custom_content_import(LauncherModel *m, const char *type_id, const char *path,
                                          const char *display_name);
void launcher_model_custom_content_review_submit(LauncherModel *m);
void launcher_model_custom_content_review_cancel(LauncherModel *m);
void launcher_model_import_dlcs(LauncherModel *m, const char *const *paths, size_t count);
// Frees what the model owns (review arrays, DLC report); the shell calls it
// when the launcher run ends.
void launcher_model_release(LauncherModel *m);
