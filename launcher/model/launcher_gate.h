// The Play gate, set-up readiness and the view switch. The questions answer
// only yes or no; the views word the reason from the model's fields.
#pragma once

struct LauncherModel;

bool launcher_model_can_launch(const LauncherModel *m);
bool launcher_model_can_finish_setup(const LauncherModel *m);
bool launcher_model_can_open_mods(const LauncherModel *m);
bool launcher_model_custom_content_available(const LauncherModel *m);
bool launcher_model_custom_content_busy(const LauncherModel *m);
void launcher_model_set_view(LauncherModel *m, int view);
// Any expected digest (CRC-32, SHA-256, SHA-1, an accepted known dump).
bool lm_has_reference(const LauncherModel *m);
