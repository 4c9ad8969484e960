// Drawing helpers shared by the launcher window's files (frame, layouts,
// footer, modals), the panels and the netplay pages: colours, coloured text,
// buttons that may be disabled, hover hints and modals opened by a flag.
#pragma once

#include <imgui.h>

#include "launcher/shell/kit/widgets/theme.h"

namespace views_detail {

// Packed colour with its alpha scaled (and the style alpha applied).
unsigned color_scaled(const VktColor &c, float alpha_scale);
bool drawable(unsigned color);
ImVec4 vec4(const VktColor &c);
void text_colored(const VktColor &c, const char *text);
void text_wrapped_colored(const VktColor &c, const char *text);
// A button drawn disabled when !enabled; true only when pressed enabled.
bool button_enabled(const char *label, ImVec2 size, bool enabled);
// Tooltip over the last item, also while it is disabled.
void hint_when_hovered(const char *text);
bool begin_flagged_modal(const char *id, bool *flag, float width);
void close_flagged_modal(bool *flag);

}  // namespace views_detail
