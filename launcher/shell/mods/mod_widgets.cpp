// The mod option widgets: boolean, choice, integer, text and binding, the
// author line with its links, and the apply step through the provider.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/mods/mod_views.h"

using views_detail::text_colored;
using views_detail::vec4;

namespace {

// One integer control's value while the user edits it. taken_from holds the option text that value
// was read from, so a differing text from the provider shows that the edit value is out of date
// and must be read again.
struct ModIntegerEditState {
    int64_t value;
    std::string taken_from;
};
// Keyed by the control's ImGui id, which depends on the id stack, so an option's control must be
// drawn under the same pushed ids each frame to find its edit again. Entries are not removed here.
std::unordered_map<ImGuiID, ModIntegerEditState> edits;

// The text field's shared edit buffer and the field that owns it.
char s_text_buffer[128];
// 0 means that no text field is being edited. The owner's typed text stays in the buffer from
// frame to frame, while a field that is not the owner refills the buffer with its own value before
// drawing.
ImGuiID s_text_owner = 0;

// Draws the label and sets the next control's width, which it returns. On
// the compact settings pages the label takes the row kit's column.
float mod_option_control(const char *label) {
    if (g_psx_compact_settings && g_th) {
        const float w = settings_fit_w(label, *g_th, 0.0f, false);
        row_label_right(label, *g_th, w);
        ImGui::SetNextItemWidth(w);
        return w;
    }
    // The wide layout needs 490 pixels: the control starts 260 after the label and may be 230
    // wide. With less room, or a label wider than 240, the label takes its own line and the
    // control goes below it.
    const float avail = ImGui::GetContentRegionAvail().x;
    const float text_w = std::ceil(ImGui::CalcTextSize(label).x);
    if (avail >= 490.0f && text_w <= 240.0f) {
        const float x = ImGui::GetCursorPosX();
        ImGui::PushTextWrapPos(x + 240.0f);
        ImGui::TextWrapped("%s", label);
        ImGui::PopTextWrapPos();
        ImGui::SameLine(x + 260.0f);
    } else {
        ImGui::TextWrapped("%s", label);
    }
    float w = ImGui::GetContentRegionAvail().x;
    // Keeps the width between 1 and 230. The lower bound matters because ImGui reads a width of
    // zero as the default and a negative one as a distance from the right edge.
    w = w < 1.0f ? 1.0f : w > 230.0f ? 230.0f : w;
    ImGui::SetNextItemWidth(w);
    return w;
}

// Tests the item drawn last, so it has to be called straight after the control it describes.
// Disabled items count as hovered too, which lets a read-only option still show its description.
void tooltip(const char *text) {
    if (!text || !*text || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(420.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

using ChoiceGet = std::function<bool(int index, RecompLauncherCModChoice *out)>;

// The width a choice combo needs to show the widest of its choices (and a
// value that matches none) whole.
float choice_need(const RecompLauncherCModOption &o, const ChoiceGet &get) {
    // Starts from the current value because draw_choice shows that raw text when no choice matches
    // it.
    float widest = ImGui::CalcTextSize(o.value).x;
    for (int i = 0; i < o.choice_count; i++) {
        RecompLauncherCModChoice c{};
        if (get(i, &c))
            widest = std::max(widest, ImGui::CalcTextSize(c.label[0] ? c.label : c.value).x);
    }
    // Adds the room the combo takes besides its text: the arrow button, as wide as the frame is
    // high, and the padding on both sides. A widest text of 100 with a frame height of 20 and a
    // padding of 4 needs 128.
    return std::ceil(widest) + ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// The widest need among the choice options of one feature or package, whose
// combos so end on one line (the compact pages line each up by its row).
// `option` fills the option at an index.
template <typename OptionAt, typename ChoicesOf>
float group_choice_need(int option_count, OptionAt option, ChoicesOf choices) {
    float need = 0.0f;
    // draw_choice ignores the group's need on the compact pages, so the provider is not asked for
    // every option and choice there.
    if (g_psx_compact_settings) return need;
    for (int i = 0; i < option_count; i++) {
        RecompLauncherCModOption o{};
        // Hidden options are left out, since a combo that is not shown should not widen the ones
        // that are. Options the provider fails to return are skipped as well.
        if (option(i, &o) && !o.hidden && o.type == kModOptionChoice)
            need = std::max(need, choice_need(o, choices(o)));
    }
    return need;
}

// `group_need` is the widest need of the options drawn beside this one
// (group_choice_need), so that their right edges line up.
bool draw_choice(const RecompLauncherCModOption &o, char value[128], const ChoiceGet &get,
                 float group_need) {
    const float w = mod_option_control(o.label);
    // Falls back to the raw value, so a stored value that is no longer among the choices is still
    // visible instead of leaving the combo blank.
    std::string preview = value;
    for (int i = 0; i < o.choice_count; i++) {
        RecompLauncherCModChoice c{};
        if (get(i, &c) && !std::strcmp(c.value, value)) {
            preview = c.label[0] ? c.label : c.value;
            break;
        }
    }
    // A choice wider than the control would be cut: the combo grows to it,
    // as far as the row allows. The choices of one feature (or package) all
    // take the widest one's width, so that their right edges line up (the
    // compact settings pages align each control by its row).
    const float needed = choice_need(o, get);
    const float grown = g_psx_compact_settings ? needed : std::max(needed, group_need);
    // The width set here replaces the one from mod_option_control, and only ever upwards. With w
    // at 230 and a need of 300, a row with 260 left gives 260, and a row with 200 left still gives
    // 230.
    if (grown > w)
        ImGui::SetNextItemWidth(std::max(w, std::min(grown, ImGui::GetContentRegionAvail().x)));
    bool changed = false;
    if (ImGui::BeginCombo("##choice", preview.c_str())) {
        for (int i = 0; i < o.choice_count; i++) {
            RecompLauncherCModChoice c{};
            if (!get(i, &c)) continue;
            const bool selected = !std::strcmp(c.value, value);
            // The index serves as the id, so two choices with the same label remain separate
            // entries.
            ImGui::PushID(i);
            if (ImGui::Selectable(c.label[0] ? c.label : c.value, selected)) {
                // Stores the choice's value, not its label, since the value is what the provider
                // gets and what later draws compare against.
                std::snprintf(value, 128, "%s", c.value);
                changed = true;
            }
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

// Options travel as text: exactly "true" is on and any other text, the empty one included, is off.
// The value is rewritten only on a click, so drawing alone does not normalize it.
bool draw_boolean(const RecompLauncherCModOption &o, char value[128]) {
    bool on = !std::strcmp(value, "true");
    bool clicked = false;
    if (g_psx_compact_settings && g_th) {
        row_label_right(o.label, *g_th, ImGui::GetFrameHeight());
        clicked = ImGui::Checkbox("##boolean", &on);
    } else {
        clicked = ImGui::Checkbox(o.label, &on);
    }
    if (!clicked) return false;
    std::snprintf(value, 128, "%s", on ? "true" : "false");
    return true;
}

// Turns one stored slot into button text. The result points to a literal, to `buffer` or to `slot`
// itself, so it can be used only as long as both of those live. A form that is not recognized is
// shown as stored.
const char *binding_text(const char *slot, char *buffer, size_t size) {
    if (!*slot || !std::strcmp(slot, "none")) return "Add...";
    if (!std::strcmp(slot, "wheel:up")) return "Wheel up";
    if (!std::strcmp(slot, "wheel:down")) return "Wheel down";
    if (!std::strncmp(slot, "mouse:", 6)) {
        static const char *const names[] = {"Left mouse", "Middle mouse", "Right mouse", "Mouse X1",
                                            "Mouse X2"};
        char *end = nullptr;
        const long n = std::strtol(slot + 6, &end, 10);
        // Button numbers count from 1, so "mouse:4" gives names[3], "Mouse X1". "mouse:9" or
        // "mouse:2x" fails the check and falls through to the raw text.
        if (end && !*end && n >= 1 && n <= 5) return names[n - 1];
    }
    if (!std::strncmp(slot, "key:", 4)) {
        char *end = nullptr;
        const long n = std::strtol(slot + 4, &end, 10);
        // SDL scancodes lie below 512 and 0 is the unknown key, hence 1 to 511. "key:4" reads as
        // "A".
        if (end && !*end && n >= 1 && n <= 511) {
            std::snprintf(buffer, size, "%s", SDL_GetScancodeName((SDL_Scancode)n));
            return buffer;
        }
    }
    return slot;
}

// Hands a changed value to the provider and notes an error if it is refused. A provider without
// set_option is passed over without an error, and the refresh runs in each of these cases.
void apply_feature_value(LauncherModel *m, const RecompLauncherCModFeature &f,
                         const RecompLauncherCModOption &o, const char *value) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (p && p->set_option && !p->set_option(p->user, f.package_id, f.id, o.id, value))
        mod_note_error(m);
    mod_refresh_bios(m);
}

}  // namespace

// Reads an option's text as a decimal integer within the range. Null or empty text counts as 0
// before clamping, so a range of 20 to 180 gives 20 and one of -10 to 10 gives 0.
int64_t mod_integer_value(const char *text, int64_t minimum, int64_t maximum) {
    int64_t v = 0;
    if (text && *text) {
        errno = 0;
        char *end = nullptr;
        const long long n = std::strtoll(text, &end, 10);
        // Text with anything after the number, or a number too large for 64 bits, yields the
        // minimum rather than a partial or saturated value: "45ms" in 20 to 180 becomes 20, not
        // 45.
        v = (errno == ERANGE || !end || *end) ? minimum : (int64_t)n;
    }
    if (v < minimum) v = minimum;
    if (v > maximum) v = maximum;
    return v;
}

// Clamps to the range, then rounds down to a whole number of steps counted from the minimum, not
// from zero. With 20 to 180 by 5, 47 is 27 above the minimum, which drops to 25 and gives 45. A
// maximum that is off the grid cannot be reached: 0 to 10 by 4 turns 10 into 8.
int64_t mod_integer_snap(int64_t value, int64_t minimum, int64_t maximum, int64_t step) {
    if (maximum < minimum) maximum = minimum;
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    const uint64_t s = step < 1 ? 1 : (uint64_t)step;
    // The distance from the minimum fits an unsigned 64-bit value whatever
    // the range, and so does the snapped distance.
    const uint64_t distance = (uint64_t)value - (uint64_t)minimum;
    const uint64_t snapped = distance - distance % s;
    return (int64_t)((uint64_t)minimum + snapped);
}

// Builds the comma-separated text that draw_mod_binding_option splits again. Trailing "none" slots
// are dropped, but a "none" in the middle is kept so that the third binding does not move up:
// "key:4", "none", "mouse:1" becomes "key:4,none,mouse:1". Three slots of at most 31 characters
// and two commas make 95, which fits in 128.
void mod_binding_join(const char slots[3][32], char out[128]) {
    std::string v = slots[0];
    const bool none1 = !std::strcmp(slots[1], "none"), none2 = !std::strcmp(slots[2], "none");
    if (!none1 || !none2) v += std::string(",") + slots[1];
    if (!none2) v += std::string(",") + slots[2];
    std::snprintf(out, 128, "%s", v.c_str());
}

bool draw_mod_integer_option(const RecompLauncherCModOption &o, char value[128], bool audio) {
    mod_option_control(o.label);
    // An inverted range collapses to its minimum, so the code below can rely on lo <= hi.
    const int64_t lo = o.minimum, hi = o.maximum < o.minimum ? o.minimum : o.maximum;
    const int64_t current = mod_integer_value(value, lo, hi);
    // The audio slider is used only if the caller asks for it and the option still has exactly
    // this range and step; any other range gets the general control.
    if (audio && o.minimum == 20 && o.maximum == 180 && o.step == 5) {
        int ms = (int)current;
        if (!draw_audio_buffer_slider("##audio_buffer", &ms)) return false;
        std::snprintf(value, 128, "%d", ms);
        return true;
    }
    const ImGuiID id = ImGui::GetID("##integer");
    ModIntegerEditState &e = edits[id];
    // Reloads when the provider's text differs from the text last seen or applied. During an edit
    // o.value stays the same, so the edit survives; after a refused change o.value is still the
    // old text and the control goes back to it.
    if (e.taken_from != o.value) {
        e.value = current;
        e.taken_from = o.value;
    }
    const int64_t step = o.step < 1 ? 1 : o.step;
    bool changed = false;
    // ImGui's 64-bit slider accepts bounds only within half of the type's range, from -2^62 to
    // 2^62 - 1. Wider ranges fall through to the input field.
    constexpr int64_t k62 = (int64_t)1 << 62;
    // Up to 2^53 a double holds each integer exactly, so a scaled slider within these bounds loses
    // no units in the conversion.
    constexpr int64_t k53 = ((int64_t)1 << 53);
    if (o.show_as_slider && o.display_divisor < 2 && lo >= -k62 && hi <= k62 - 1) {
        changed = ImGui::SliderScalar("##integer", ImGuiDataType_S64, &e.value, &lo, &hi, "%lld");
    } else if (o.show_as_slider && o.display_divisor >= 2 && lo >= -(k53 - 1) && hi < k53) {
        const int64_t d = o.display_divisor;
        int decimals = 1;
        // Picks the decimals from the size of the divisor: 10 gives one, 100 gives two and 1000
        // gives three. A stored 150 with a divisor of 100 is thus shown as 1.50.
        for (int64_t q = d; q > 19; q /= 10) decimals++;
        char format[16];
        std::snprintf(format, sizeof format, "%%.%df", decimals);
        double shown = (double)e.value / (double)d;
        const double dlo = (double)lo / (double)d, dhi = (double)hi / (double)d;
        if (ImGui::SliderScalar("##integer", ImGuiDataType_Double, &shown, &dlo, &dhi, format,
                                ImGuiSliderFlags_AlwaysClamp)) {
            // Back to stored units, rounded because the scaled double may land just beside the
            // integer it stands for; truncating could lose a unit.
            e.value = (int64_t)std::llround(shown * (double)d);
            changed = true;
        }
    } else {
        changed =
            ImGui::InputScalar("##integer", ImGuiDataType_S64, &e.value, &step, nullptr, "%lld");
    }
    // An edit in progress changes only the buffered value. It is applied once the control is let
    // go, so that a drag does not call the provider on each frame.
    const bool apply = ImGui::IsItemDeactivatedAfterEdit() || (changed && !ImGui::IsItemActive());
    if (!apply) return false;
    e.value = mod_integer_snap(e.value, lo, hi, step);
    std::snprintf(value, 128, "%lld", (long long)e.value);
    // Remembers the text just applied. If the provider takes it, the next draw sees the same text
    // and does not reload.
    e.taken_from = value;
    return true;
}

bool draw_mod_text_option(LauncherModel *m, const char *package_id, const char *feature_id,
                          const RecompLauncherCModOption &o, char value[128]) {
    mod_option_control(o.label);
    const ImGuiID id = ImGui::GetID("##text");
    // Must come before InputText, which shows the buffer. Skipping it for the owner keeps the
    // typed text from being overwritten by the old value.
    if (s_text_owner != id) std::snprintf(s_text_buffer, sizeof s_text_buffer, "%s", value);
    ImGui::InputText("##text", s_text_buffer, sizeof s_text_buffer);
    if (ImGui::IsItemActivated()) s_text_owner = id;
    bool changed = false;
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        std::snprintf(value, 128, "%s", s_text_buffer);
        changed = true;
    }
    // Gives up ownership after the text has been copied out above, also when the edit ended
    // without a change. The next draw then shows the provider's value again.
    if (ImGui::IsItemDeactivated() && s_text_owner == id) s_text_owner = 0;
    // No text option is registered for browsing in this build, so the
    // field has no Browse or Clear buttons.
    (void)m;
    (void)package_id;
    (void)feature_id;
    return changed;
}

bool draw_mod_binding_option(const RecompLauncherCModOption &o, char value[128]) {
    ModBindingCapture &c = s_mod_binding_capture;
    const int frame = ImGui::GetFrameCount();
    const ImGuiID id = ImGui::GetID("##binding");
    // Ends a capture whose widget was not drawn in the previous frame, for example because its
    // page was left, or when no ImGui window has the focus. Otherwise the event loop would go on
    // taking an input for a widget that is gone.
    if (c.widget_id &&
        (frame - c.frame > 1 || !ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)))
        c = ModBindingCapture{};
    char slots[3][32] = {"none", "none", "none"};
    {
        int slot = 0;
        std::string piece;
        for (const char *p = value;; p++) {
            if (*p == ',' || !*p) {
                // Slots the text does not mention keep "none", and pieces after the third are
                // ignored: "key:4,mouse:1" fills two slots and leaves the last at "none".
                if (slot < 3) copy_str(slots[slot], sizeof slots[slot], piece.c_str());
                slot++;
                piece.clear();
                if (!*p) break;
            } else {
                piece.push_back(*p);
            }
        }
    }
    bool changed = false;
    if (c.widget_id == id) {
        // Marks the widget as still drawn, which keeps the check above from ending the capture in
        // the next frame.
        c.frame = frame;
        // The event loop has finished. Captured text goes into the slot that was armed, while an
        // empty text means a cancelled capture and changes nothing; either way the capture is
        // reset.
        if (!c.active) {
            if (c.captured[0]) {
                copy_str(slots[c.slot], sizeof slots[c.slot], c.captured);
                changed = true;
            }
            c = ModBindingCapture{};
        }
    }
    const float x = ImGui::GetCursorPosX();
    ImGui::TextUnformatted(o.label);
    ImGui::SameLine(x + 260.0f);
    for (int i = 0; i < 3; i++) {
        ImGui::PushID(i);
        if (i) ImGui::SameLine();
        char name[64];
        const bool capturing = c.widget_id == id && c.slot == i && c.active;
        const char *text = capturing ? "Press..." : binding_text(slots[i], name, sizeof name);
        if (ImGui::Button(text, ImVec2(120.0f, 0.0f))) {
            // Arming starts from a cleared capture, so leftover text from another slot or option
            // cannot be taken as the result. There is one capture for all options, and a new click
            // replaces the one before.
            c = ModBindingCapture{};
            c.active = true;
            c.widget_id = id;
            c.slot = i;
            c.frame = frame;
            c.wheel_allowed = o.wheel_allowed != 0;
        }
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("%s\nClick to rebind; right-click to clear. Escape cancels.%s", text,
                              o.wheel_allowed ? " Wheel input is allowed." : "");
            if (!capturing && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                std::snprintf(slots[i], 32, "none");
                changed = true;
            }
        }
        ImGui::PopID();
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Reset")) {
        c = ModBindingCapture{};
        std::snprintf(value, 128, "%s", o.default_value);
        // Returns at once with the default text, so the slots parsed from the old value are not
        // joined over it.
        return true;
    }
    if (changed) mod_binding_join(slots, value);
    return changed;
}

void draw_mod_feature_option(LauncherModel *m, const RecompLauncherCModFeature &f,
                             const RecompLauncherCModOption &o) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    // The widgets use fixed ids such as "##integer"; the option's id on the stack sets them apart
    // and keeps their edit states separate.
    ImGui::PushID(o.id);
    char value[128];
    // The widgets edit this copy. The option itself stays as the provider gave it, which the
    // integer control needs for its comparison with o.value.
    std::snprintf(value, sizeof value, "%s", o.value);
    if (o.read_only) ImGui::BeginDisabled();
    bool changed = false;
    switch (o.type) {
        case kModOptionBoolean: changed = draw_boolean(o, value); break;
        case kModOptionChoice: {
            auto choices = [&](const RecompLauncherCModOption &of) {
                // The getter holds a pointer to the option's id, not a copy, so it must not
                // outlive that option. group_choice_need keeps to this by using each getter within
                // the loop pass that made it.
                return [p, &f, id = of.id](int i, RecompLauncherCModChoice *out) {
                    return p && p->choice_get &&
                           p->choice_get(p->user, f.package_id, f.id, id, i, out) != 0;
                };
            };
            // A count of 0 without option_get keeps the loop from running, so the callback below
            // may use p without a check.
            const float group_need = group_choice_need(
                p && p->option_get ? f.option_count : 0,
                [&](int i, RecompLauncherCModOption *out) {
                    return p->option_get(p->user, f.package_id, f.id, i, out) != 0;
                },
                choices);
            changed = draw_choice(o, value, choices(o), group_need);
            break;
        }
        case kModOptionBinding: changed = draw_mod_binding_option(o, value); break;
        case kModOptionText: changed = draw_mod_text_option(m, f.package_id, f.id, o, value); break;
        default:
            // Types without a case of their own are drawn as integers. The audio slider is
            // requested for this one option, identified by package, feature and option id
            // together.
            changed = draw_mod_integer_option(o, value,
                                              !std::strcmp(f.package_id, "psx.audio.low-latency") &&
                                                  !std::strcmp(f.id, "low-latency-audio") &&
                                                  !std::strcmp(o.id, "target_ms"));
            break;
    }
    tooltip(o.description);
    if (o.read_only) ImGui::EndDisabled();
    else if (changed) apply_feature_value(m, f, o, value);
    ImGui::PopID();
}

// Works like draw_mod_feature_option, but goes through the provider's package functions, which
// take no feature id.
void draw_mod_package_option(LauncherModel *m, const RecompLauncherCModPackage &pkg,
                             const RecompLauncherCModOption &o) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    ImGui::PushID(o.id);
    char value[128];
    std::snprintf(value, sizeof value, "%s", o.value);
    bool changed = false;
    switch (o.type) {
        case kModOptionBoolean: changed = draw_boolean(o, value); break;
        case kModOptionChoice: {
            auto choices = [&](const RecompLauncherCModOption &of) {
                return [p, &pkg, id = of.id](int i, RecompLauncherCModChoice *out) {
                    return p && p->package_choice_get &&
                           p->package_choice_get(p->user, pkg.id, id, i, out) != 0;
                };
            };
            const float group_need = group_choice_need(
                p && p->package_option_get ? pkg.option_count : 0,
                [&](int i, RecompLauncherCModOption *out) {
                    return p->package_option_get(p->user, pkg.id, i, out) != 0;
                },
                choices);
            changed = draw_choice(o, value, choices(o), group_need);
            break;
        }
        case kModOptionBinding: changed = draw_mod_binding_option(o, value); break;
        case kModOptionText: changed = draw_mod_text_option(m, pkg.id, nullptr, o, value); break;
        default: changed = draw_mod_integer_option(o, value, false); break;
    }
    tooltip(o.description);
    if (changed) {
        // Here a missing provider or setter is reported as an error too, unlike in
        // apply_feature_value, where it is passed over.
        if (!p || !p->package_set_option || !p->package_set_option(p->user, pkg.id, o.id, value))
            mod_note_error(m);
        mod_refresh_bios(m);
    }
    ImGui::PopID();
}

void draw_linkified_mod_author(const char *author, const RecompLauncherCModAuthorLink *links,
                               int count, const LauncherTheme &theme) {
    if (!author || !*author) return;
    const std::string a = author;
    if (count < 1) {
        // Without links the line wraps in a narrow column instead of being cut.
        views_detail::text_wrapped_colored(theme.text_muted, ("by: " + a).c_str());
        return;
    }
    text_colored(theme.text_muted, "by: ");
    auto muted = [&](const std::string &s) {
        ImGui::SameLine(0.0f, 0.0f);
        text_colored(theme.text_muted, s.c_str());
    };
    // Each pass finds the nearest link text at or after p, draws the plain text before it and then
    // the link. For "Red, Blue" with a link on "Blue", the first pass draws "Red, " muted and
    // "Blue" in the accent color, and the loop ends.
    size_t p = 0;
    while (p < a.size()) {
        int best = -1;
        size_t at = std::string::npos;
        for (int i = 0; i < count && i < 8; i++) {
            // Entries with an empty text must be skipped: they would match at p with no length, p
            // would not advance and the loop would not end.
            if (!links[i].text[0] || !links[i].url[0]) continue;
            const size_t f = a.find(links[i].text, p);
            // The strict comparison gives a tie to the link listed first, so where one link text
            // begins with another, their order in the list decides.
            if (f != std::string::npos && (at == std::string::npos || f < at)) {
                at = f;
                best = i;
            }
        }
        if (best < 0) {
            muted(a.substr(p));
            return;
        }
        if (at > p) muted(a.substr(p, at - p));
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::PushID(best);
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.accent));
        ImGui::TextUnformatted(links[best].text);
        ImGui::PopStyleColor();
        if (ImGui::IsItemClicked()) SDL_OpenURL(links[best].url);
        ImGui::PopID();
        p = at + std::strlen(links[best].text);
    }
}

// Reports no path for any option: the result is 0, and `out` is cleared so that the caller does
// not read old contents from it.
int recomp_launcher_get_mod_text_path_v1(const RecompLauncherCModProvider *, const char *,
                                         const char *, const char *,
                                         RecompLauncherModTextPath *out) {
    if (out) *out = RecompLauncherModTextPath{};
    return 0;
}
