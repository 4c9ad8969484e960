// The launcher window: header, accent rule, the current view's body, the
// footer and the global modals in their fixed order; and the panel registry.
#include "launcher/shell/views/views.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/background.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/wizard/wizard.h"

// Rows are found by id through find_composed, which takes the first match. A null availability
// function means the panel is available whenever it is listed. The row with the null id must stay
// last, because the search stops there.
const LauncherPanelDef kPanelRegistry[] = {
    {"game", 0, 0, nullptr, panel_game_draw},
    {"controller", 0, 1, nullptr, panel_controller_draw},
    {"identity", 0, 1, avail_identity, panel_identity_draw},
    {"save", 0, 2, avail_save, panel_save_draw},
    {"tpak", 0, 1, avail_tpak, panel_tpak_draw},
    {"video", 1, 0, nullptr, panel_video_draw},
    {"audio", 1, 1, nullptr, panel_audio_draw},
    {"input", 1, 1, avail_input, panel_input_draw},
    {"system", 1, 1, avail_system, panel_system_draw},
    {"solar", 1, 1, avail_solar, panel_solar_draw},
    {"hotkeys", 1, 2, nullptr, panel_hotkeys_draw},
    {"controller_config", 2, 2, nullptr, panel_controller_config_draw},
    {nullptr, 0, 0, nullptr, nullptr},
};

// A panel must pass two gates: its id stands in the caller's null-terminated list, and its
// registry row is available for this model. With "identity" listed but avail_identity false the
// result is null, just as for an id that is not listed at all.
const LauncherPanelDef *find_composed(const char *const *ids, const char *id,
                                      LauncherModel *model) {
    if (!ids || !id) return nullptr;
    bool listed = false;
    for (const char *const *p = ids; *p && !listed; ++p) listed = std::strcmp(*p, id) == 0;
    if (!listed) return nullptr;
    for (const LauncherPanelDef *row = kPanelRegistry; row->id; ++row) {
        if (std::strcmp(row->id, id) != 0) continue;
        return (!row->available || row->available(model)) ? row : nullptr;
    }
    return nullptr;
}

using namespace views_detail;

namespace {

// Reads the capability flag alone; code that goes on to use the netplay callbacks asks np_table_on
// instead.
bool netplay_on(const LauncherModel *m) { return m->cap_netplay; }

// A missing profile or a profile without an id matches nothing.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// ---- Header ------------------------------------------------------------

void draw_ps2_mark(float top, float block_h) {
    // Paints three upright bars with a slanted top and side, straight into the window's draw list.
    // The list takes screen coordinates and does not move the layout cursor, so the space is
    // reserved separately below.
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Converts the window-local top to screen space, allowing for scroll, and centres the 34 px
    // mark: in a block 54 px high it starts 10 px down.
    const float mark_top =
        ImGui::GetWindowPos().y - ImGui::GetScrollY() + top + (block_h - 34.0f) * 0.5f;
    const float b = mark_top + 34.0f;
    // The tallest bar plus its 4 px slanted top just fills the 34 px mark.
    static const float kHeights[3] = {20.0f, 30.0f, 24.0f};
    for (int i = 0; i < 3; ++i) {
        const float x = origin.x + 2.0f + 12.0f * static_cast<float>(i);
        const float h = kHeights[i];
        // In ImGui's default packing these colours read alpha, blue, green, red: a blue front, a
        // lighter top and a darker side.
        dl->AddRectFilled(ImVec2(x, b - h), ImVec2(x + 8, b), 0xFFE66F2Au);
        dl->AddQuadFilled(ImVec2(x, b - h), ImVec2(x + 4, b - h - 4), ImVec2(x + 12, b - h - 4),
                          ImVec2(x + 8, b - h), 0xFFFFB166u);
        dl->AddQuadFilled(ImVec2(x + 8, b - h), ImVec2(x + 12, b - h - 4), ImVec2(x + 12, b - 4),
                          ImVec2(x + 8, b), 0xFF8B3C14u);
    }
    // Reserves the mark's space. The cursor then goes back to the block's top, so the title starts
    // there, to the right of the mark.
    ImGui::Dummy(ImVec2(44.0f, 34.0f));
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::SetCursorPosY(top);
}

// Needs a brand texture with a width above zero, which draw_header checks, since the fit divides
// by it.
void draw_brand(const LauncherModel *m, float top, float block_h) {
    const LauncherTexture &brand = g_brand;
    const bool named = m->profile && m->profile->brand_image && m->profile->brand_image[0];
    float bw = 44.0f;
    float bh = 33.0f;
    // A picture named by the profile gets a 32 px high box as wide as its aspect asks, up to 130
    // px: 256x64 gives 128x32. Other brands keep the 44x33 box.
    if (named && brand.height >= 1) {
        bh = 32.0f;
        bw = std::min(static_cast<float>(brand.width) * 32.0f / static_cast<float>(brand.height),
                      130.0f);
    }
    const float iw = static_cast<float>(brand.width);
    const float ih = static_cast<float>(std::max(brand.height, 1));
    // The height after fitting can be less than the box: 640x64 in a 130x32 box is drawn 13 px
    // high. Centring uses this height, not the box's.
    const float drawn_h = std::min(bw / iw, bh / ih) * ih;
    ImGui::SetCursorPosY(top + (block_h - drawn_h) * 0.5f);
    image_fit(brand, bw, bh);
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::SetCursorPosY(top);
}

void draw_title_block(const LauncherModel *m, const LauncherTheme &theme) {
    // The group keeps the title and the line below it in one column beside the mark.
    ImGui::BeginGroup();
    ImGuiWindow *window = ImGui::GetCurrentWindow();
    // The window's present scale is multiplied and then put back, so text after the title keeps
    // its size.
    const float scale = window->FontWindowScale;
    ImGui::SetWindowFontScale(scale * 1.55f);
    ImGui::TextUnformatted(m->title ? m->title : "(null)");
    ImGui::SetWindowFontScale(scale);
    // A loaded wordmark takes the place of the console name.
    if (g_wordmark.id != 0 && g_wordmark.width > 0) {
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        image_fit(g_wordmark, 240.0f, 20.0f);
    } else if (m->console_name && m->console_name[0]) {
        text_colored(theme.text_muted, m->console_name);
    }
    ImGui::EndGroup();
}

// Counts the features that are both enabled and listed, and copies the first one's name into
// first, which is left empty when there is none or the provider lacks the callbacks.
int count_listed_enabled_mods(const LauncherModel *m, char first[128]) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    first[0] = 0;
    if (!p || !p->features || !p->feature_get) return 0;
    int listed = 0;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f) || !f.enabled) continue;
        if (!launcher_mod_feature_listed(p, &f)) continue;
        if (listed++ == 0) {
            // The provider fills a fixed array, so its last byte is forced to zero before the name
            // is read as a string.
            f.name[sizeof f.name - 1] = 0;
            copy_str(first, 128, f.name);
        }
    }
    return listed;
}

void draw_header_buttons(LauncherModel *m, const LauncherTheme &theme, float top) {
    const float right = ImGui::GetWindowContentRegionMax().x;
    const float y = top + 6.0f;
    // A click below changes m->view at once. This copy keeps the rest of the function on the view
    // the frame began with.
    const int view = m->view;
    if (view == kViewDashboard) {
        const bool mods = m->mod_provider != nullptr;
        const bool content = launcher_model_custom_content_available(m);
        const bool assist = m->assist_count > 0;
        const int n = 1 + (mods ? 1 : 0) + (content ? 1 : 0) + (assist ? 1 : 0);
        // The row is aligned right by working out its full width first: Settings, Mods and Custom
        // Content take 2 * 6 + 3 * 110 + 45 = 387 px, the 45 being what the 155 px button has over
        // the usual 110.
        float x = right - (static_cast<float>(n - 1) * 6.0f + static_cast<float>(n) * 110.0f +
                           (content ? 45.0f : 0.0f));
        // Puts the cursor at the next slot and moves x past it. The width passed must match the
        // button drawn next, or the following ones overlap or leave a gap.
        auto place = [&](float w) {
            ImGui::SetCursorPos(ImVec2(x, y));
            x += w + 6.0f;
        };
        place(110.0f);
        if (ImGui::Button("Settings", ImVec2(110.0f, 34.0f)))
            launcher_model_set_view(m, kViewSettings);
        if (mods) {
            place(110.0f);
            // The button stays visible when Mods cannot be opened yet, and the hint gives the
            // reason.
            const bool can = launcher_model_can_open_mods(m);
            if (button_enabled("Mods", ImVec2(110.0f, 34.0f), can))
                launcher_model_set_view(m, kViewMods);
            if (!can) hint_when_hovered("Please select a valid game disc first.");
        }
        if (content) {
            place(155.0f);
            if (ImGui::Button("Custom Content", ImVec2(155.0f, 34.0f)))
                launcher_model_set_view(m, kViewCustomContent);
        }
        if (assist) {
            place(110.0f);
            if (ImGui::Button("Assist Tools", ImVec2(110.0f, 34.0f)))
                launcher_model_set_view(m, kViewAssist);
        }
        return;
    }
    // The lobby shows a mod summary in place of the Back button. Without a working netplay table
    // this branch is skipped, so the Back button below still offers a way out.
    if (view == kViewLobby && np_table_on(m)) {
        char label[192];
        if (!m->mod_provider) {
            copy_str(label, sizeof label, "LOBBY");
        } else {
            char first[128];
            // Three listed mods read "Mods: first +2 more", and none reads as a vanilla match.
            const int n = count_listed_enabled_mods(m, first);
            if (n == 0) copy_str(label, sizeof label, "Mods: vanilla match");
            else if (n == 1) std::snprintf(label, sizeof label, "Mods: %s", first);
            else std::snprintf(label, sizeof label, "Mods: %s +%d more", first, n - 1);
        }
        const float w = vui_text_width(label);
        ImGui::SetCursorPos(ImVec2(right - w, y + (34.0f - ImGui::GetFontSize()) * 0.5f));
        text_colored(theme.accent2, label);
        return;
    }
    if ((view == kViewNetplayBrowser || view == kViewNetplayMode) && netplay_on(m)) {
        // Leaves room on the right for the 110 px Back button and a 6 px gap.
        ImGui::SetCursorPos(ImVec2(right - 110.0f - 170.0f - 6.0f, y));
        const char *name = np_effective_name(m);
        char shown[96];
        emoji_display(name && *name ? name : "Set player name", shown, sizeof shown);
        ImGui::PushID("np_name");
        // The name is the label's text only: "##np_name_button" keeps an id of
        // its own whatever the player typed.
        std::strncat(shown, "##np_name_button", sizeof shown - std::strlen(shown) - 1);
        if (ImGui::Button(shown, ImVec2(170.0f, 34.0f))) np_open_name_modal(m);
        ImGui::PopID();
    }
    ImGui::SetCursorPos(ImVec2(right - 110.0f, y));
    if (ImGui::Button("< Back", ImVec2(110.0f, 34.0f))) {
        // The server browser and the sign-in page go back one step to the mode page; the other
        // views that reach this point go to the dashboard.
        const bool to_mode = view == kViewNetplayBrowser || view == kViewNetplaySignIn;
        launcher_model_set_view(m, to_mode ? kViewNetplayMode : kViewDashboard);
    }
}

void draw_header(LauncherModel *m, const LauncherTheme &theme) {
    const float top = ImGui::GetCursorPosY();
    const float left = ImGui::GetCursorPosX();
    const float f = ImGui::GetFontSize();
    // The expected height of the title block: a title line at 1.55 times the font, one spacing and
    // a normal line. With a 16 px font and 4 px spacing that is 44.8 px, in which the mark or
    // brand is centred.
    const float block_h = 1.55f * f + ImGui::GetStyle().ItemSpacing.y + f;
    if (profile_is(m, "ps2")) draw_ps2_mark(top, block_h);
    else if (g_brand.id != 0 && g_brand.width > 0) draw_brand(m, top, block_h);
    draw_title_block(m, theme);
    // The buttons place themselves at absolute positions, so the end of the title block is saved
    // here and restored afterwards; otherwise the accent rule would start wherever the last button
    // left the cursor.
    const float title_end = ImGui::GetCursorPosY();
    draw_header_buttons(m, theme, top);
    ImGui::SetCursorPos(ImVec2(left, title_end));
}

void draw_accent_rule(const LauncherTheme &theme) {
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const ImVec2 q(p.x + w, p.y + 2.0f);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const unsigned l = color_scaled(theme.accent2, 0.9f);
    const unsigned r = color_scaled(theme.accent2, 0.15f);
    // The corners go clockwise from the top left, so this order fades the 2 px rule from left to
    // right.
    if (drawable(l) || drawable(r)) dl->AddRectFilledMultiColor(p, q, l, r, r, l);
    const ImVec2 half(p.x + w * 0.5f, q.y);
    // Stacks three rounded boxes around the left half, widest and faintest first: 6 px out at
    // about 0.017, 4 px at 0.033, 2 px at 0.05. Their overlap makes the glow strongest near the
    // rule.
    for (int i = 3; i >= 1; --i) {
        const float g = 2.0f * static_cast<float>(i);
        const unsigned c = color_scaled(theme.accent2, static_cast<float>(4 - i) * 0.05f / 3.0f);
        if (drawable(c))
            dl->AddRectFilled(ImVec2(p.x - g, p.y - g), ImVec2(half.x + g, half.y + g), c, g);
    }
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
}

// ---- Lobby follow-up ---------------------------------------------------------

void lobby_follow_up(LauncherModel *m) {
    // Keeps the view in step with the lobby state on each frame. While in a lobby, a switch to
    // another view is undone here; once the lobby is gone, its view gives way to the browser. When
    // the two already agree, nothing changes.
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // The engine's own answer wins when it offers the callback; otherwise the model's LAN flag
    // decides.
    const bool in_lobby = np->in_lobby ? np->in_lobby(np->user) != 0 : m->lan_lobby;
    if (in_lobby && m->view != kViewLobby) {
        launcher_model_set_view(m, kViewLobby);
        g_lobby_settings_synced = false;
    } else if (!in_lobby && m->view == kViewLobby) {
        // Popups of the lobby are cleared before the view changes, so they do not outlast the
        // lobby they belong to.
        np_clear_lobby_popups(m);
        g_lobby_settings_synced = false;
        launcher_model_set_view(m, kViewNetplayBrowser);
        m->lists_requested = false;
    }
}

// ---- Pages -------------------------------------------------------------------

// The catalog-wide diagnostics of the provider, above the pages.
void draw_mod_catalog(LauncherModel *m, const LauncherTheme &theme) {
    // Expects a provider; draw_mods_page returns early when there is none.
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p->catalog_count || !p->catalog_get) return;
    const int n = p->catalog_count(p->user);
    for (int i = 0; i < n; i++) {
        RecompLauncherCModDiagnostic d{};
        if (!p->catalog_get(p->user, i, &d)) continue;
        // Both fixed arrays are closed with a zero before they are used as strings.
        d.title[sizeof d.title - 1] = d.message[sizeof d.message - 1] = 0;
        ImGui::PushID(i);
        if (d.title[0]) text_colored(theme.accent, d.title);
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(d.severity == 2 ? theme.warn : theme.text_muted));
        // The message goes through "%s", so a percent sign in it is printed and not taken as a
        // format.
        ImGui::TextWrapped("%s", d.message);
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
}

void draw_mods_page(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    // Without a mod provider, the ROM patch is the one thing the page can offer.
    if (!p) {
        if (m->rom_patch_offered) draw_rom_patch(m, theme);
        return;
    }
    if (m->rom_patch_offered) {
        draw_rom_patch(m, theme);
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
    }
    draw_mod_presets(m, theme);
    draw_mod_catalog(m, theme);
    // The feature page needs all three callbacks. If one is missing, the page choice is set to
    // packages, and no selector is drawn.
    if (!(p->features && p->feature_get && p->enable)) {
        g_view_modals.mods_page = 1;
        draw_mod_packages(m, theme);
        return;
    }
    const bool ps2 = m->profile && m->profile->id && !std::strcmp(m->profile->id, "ps2");
    // This profile gets no selector and is held on the features page, whatever was chosen before.
    if (ps2) {
        g_view_modals.mods_page = 0;
    } else {
        ImGui::RadioButton("Features", &g_view_modals.mods_page, 0);
        ImGui::SameLine();
        ImGui::RadioButton("Installed packages", &g_view_modals.mods_page, 1);
    }
    // Read after the radio buttons have written the choice, so a click shows the new page in the
    // same frame.
    if (g_view_modals.mods_page == 1) draw_mod_packages(m, theme);
    else draw_mod_features(m, theme);
}

void draw_assist_page(LauncherModel *m, const LauncherTheme &theme) {
    begin_container("assist_tools_page", ImVec2(0.0f, 0.0f));
    eyebrow_tracked("ASSIST TOOLS / CHEATS");
    // The setting is stored as a number, so the checkbox works on a bool copy that is written back
    // on a change.
    bool on = m->settings.AssistEnabled != 0;
    if (ImGui::Checkbox("Enable Assist Tools / Cheats", &on)) m->settings.AssistEnabled = on;
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    text_wrapped_colored(theme.text_muted,
                         "This optional host mode enables game-specific convenience features. "
                         "The game window should disclose when it is active.");
    // The slider needs a real range: with minimum and maximum equal there is nothing to choose. A
    // fast_forward_scale of 2 or more hides it too.
    if (m->fast_forward_min < m->fast_forward_max && m->fast_forward_scale < 2) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        text_colored(theme.accent2, "FAST-FORWARD SPEED");
        text_colored(theme.text_muted,
                     "Target emulation speed while Fast-forward is held or latched.");
        int speed = m->settings.FastForwardSpeed;
        ImGui::SetNextItemWidth(360.0f);
        if (ImGui::SliderInt("##assist_fast_forward_speed", &speed, m->fast_forward_min,
                             m->fast_forward_max, "%dx"))
            m->settings.FastForwardSpeed = speed;
    }
    if (m->assist_count > 0) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        draw_assist_binding_editor(m, theme, "assist_binds");
    }
    end_container();
}

void draw_credits_page(const LauncherTheme &theme) {
    begin_container("credits_page", ImVec2(0.0f, 0.0f));
    eyebrow_tracked("CREDITS");
    text_wrapped_colored(theme.text, "Credits have not been supplied for this title.");
    end_container();
}

void draw_body(LauncherModel *m, const LauncherTheme &theme, float body_width) {
    // Reads the view after the header has run, so a click on a header button already changes the
    // body in this frame.
    switch (m->view) {
        case kViewDashboard: draw_dashboard(m, theme, body_width); break;
        case kViewSettings: draw_settings(m, theme); break;
        case kViewController: {
            // The panel goes through the profile's own list. Without a profile, or when the list
            // leaves it out, the body stays empty.
            const char *const *ids = m->profile ? m->profile->controller_panels : nullptr;
            if (const LauncherPanelDef *row = find_composed(ids, "controller_config", m))
                row->draw(m, theme);
            break;
        }
        case kViewNetplayBrowser:
        case kViewLobby:
            // Without an engine these views have nothing to show; the
            // header's "< Back" leads out.
            if (!np_table_on(m)) {
                text_wrapped_colored(theme.text_muted, "Netplay is not available in this build.");
                break;
            }
            if (m->view == kViewLobby) draw_lobby(m, theme);
            else draw_netplay(m, theme);
            break;
        case kViewMods: draw_mods_page(m, theme); break;
        case kViewAssist: draw_assist_page(m, theme); break;
        case kViewCredits: draw_credits_page(theme); break;
        case kViewNetplayMode: draw_netplay_mode_page(m, theme); break;
        case kViewNetplaySignIn: draw_netplay_signin_page(m, theme); break;
        case kViewCustomContent: draw_custom_content(m, theme); break;
        default: break;
    }
}

// Scrolls the body so that the disc note, widened by 10 px, is in view.
void reveal_disc_note() {
    // One request gives one scroll: the flag is cleared before any measuring. The call must come
    // inside the body container, after the page is drawn, since it measures and scrolls the
    // current window.
    if (!g_disc_note_reveal) return;
    g_disc_note_reveal = false;
    ImGuiWindow *body = ImGui::GetCurrentWindow();
    const float top = body->InnerRect.Min.y;
    const float bottom = body->InnerRect.Max.y;
    const float note_top = g_disc_note_top - 10.0f;
    const float note_bottom = g_disc_note_bottom + 10.0f;
    float amount = 0.0f;
    if (note_bottom > bottom) {
        // Scrolling down stops when the note's top reaches the top edge. With a visible span of
        // 100 to 500 and a note from 480 to 560, the widened bottom is 570 and the scroll 70. A
        // widened note that already starts at the top edge is not moved, even if it is too tall to
        // fit.
        const float room = note_top - top;
        if (room > 0.0f) amount = std::min(note_bottom - bottom, room);
    } else if (note_top < top) {
        // Negative, so the body scrolls back up to the note's widened top.
        amount = note_top - top;
    }
    if (amount != 0.0f) ImGui::SetScrollY(ImGui::GetScrollY() + amount);
}

}  // namespace

// Draws one whole frame of the launcher. Changes of view outside the drawing come first, and the
// page, footer and modals follow from the resulting state.
void draw_ui(LauncherModel *model, const LauncherTheme &theme, float body_width) {
    if (!model) return;
    LauncherModel *m = model;
    // Polled before any drawing, so this frame works with the updated state.
    launcher_model_custom_content_poll(m);
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(vp->Size, ImGuiCond_Always);
    draw_crt_background(vp->Pos, vp->Size);
    // The window's own background is made transparent so that the backdrop painted before it stays
    // visible. Begin has used the colour by the time it is popped, so later windows get the
    // theme's colour again.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("##launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleColor();
    // Must run before the header and the body, so that both draw the same view when a lobby was
    // just joined or left.
    lobby_follow_up(m);

    draw_header(m, theme);
    draw_accent_rule(theme);

    // Keeps 92 px for the footer but gives the body at least 80: 700 px available leaves 608,
    // while 150 px still gives 80.
    const float body_h = std::max(80.0f, ImGui::GetContentRegionAvail().y - 92.0f);
    begin_container("body", ImVec2(0.0f, body_h), 0, 0);
    draw_body(m, theme, body_width);
    reveal_disc_note();
    end_container();
    draw_footer(m, theme);

    // Modals are left out while a launch commit's job is pending. The pointer is tested first
    // because there may be no commit at all.
    if (!(s_launch_commit && s_launch_commit->job.pending)) draw_modals(m, theme);
    ImGui::End();
}
