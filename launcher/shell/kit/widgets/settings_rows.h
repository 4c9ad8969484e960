// The settings row kit: a setting is one row, a muted label on the left and
// its control on the right. These place the label, work out how wide the
// control may be and show the shared hover help of well-known labels; every
// settings panel and the controller view build their rows from them.
#pragma once

#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// Set by the PlayStation settings pages while they draw: labels take a
// column of their own and wrap, and no control is wider than 230 px.
extern bool g_psx_compact_settings;

// A label, then the cursor on the same line where the control goes: at
// row start + label_width when it is above 0, else one column gap on.
void row_label(const char *label, const LauncherTheme &theme, float label_width);
// A label placed so that a control of `control_width` ends at the row's right
// edge (never over the label).
void row_label_right(const char *label, const LauncherTheme &theme, float control_width);
// The width for a row's control holding content `content_width` wide; taken
// while the cursor is still at the row start.
float settings_fit_w(const char *label, const LauncherTheme &theme, float content_width,
                     bool add_frame_height);
// The width of a cycle button: the widest label the cycle goes through,
// measured on a scratch copy so the model itself never changes.
float settings_cycle_w(const LauncherModel *model, const char *label, const LauncherTheme &theme,
                       void (*advance)(LauncherModel *),
                       const char *(*current_label)(const LauncherModel *));
// Raises the float `user` points to to the label's width.
void settings_measure_label(const char *label, void *user);
// The 20-180 ms audio buffer slider of the audio panel and of the mod
// option that sets the same buffer; true when the value changed.
bool draw_audio_buffer_slider(const char *id, int *milliseconds);
// The slider's position (0..32) and band text for a buffer value.
int audio_buffer_position(int milliseconds);
const char *audio_buffer_band(int milliseconds);
// The hover help of a well-known label, or null.
const char *settings_label_help(const char *label);
// The widest label a cycle goes through on the scratch copy of `model`.
float settings_cycle_widest(const LauncherModel *model, void (*advance)(LauncherModel *),
                            const char *(*current_label)(const LauncherModel *));
