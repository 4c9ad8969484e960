// N64 controller paks on the dashboard: a player's pak kind, the card of a
// Transfer Pak (its Game Boy cartridge and battery save) and the "tpak"
// panel with the cards of every port. Only builds with pak ports draw any
// of it; the Genesis build has none.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::text_colored;

// The wrap position is an x coordinate within the window, not a width, so the current cursor
// position has to be added.
void wrapped_at(const VktColor &colour, const char *text, float width) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    text_colored(colour, text);
    ImGui::PopTextWrapPos();
}

void elided(const VktColor &colour, const char *text, float width) {
    char shown[160];
    elide_left(text, width, shown, sizeof shown);
    text_colored(colour, shown);
}

// Accepts both separators, so "roms\gb/a.gb" gives "a.gb", and a path without any is returned
// whole. The result points into the argument and is valid only as long as that string is
// unchanged; a path ending in a separator yields an empty name.
const char *file_name_of(const char *path) {
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// A chosen path is enough where Transfer Paks are not reported as supported, because the ready
// flag is consulted only when they are.
bool cart_usable(const LauncherModel *m, int port) {
    return m->settings.TpakRomPath[port][0] && (!m->tpak_supported || m->tpak_cart_ready[port]);
}

int cart_colour(const LauncherModel *m, int port) {
    // The result indexes the cartridge pictures, so a reported colour of 7 becomes 4, and 0 is
    // used until the cartridge has been inspected.
    return m->tpak_inspected[port] ? std::clamp(m->tpak_info[port].cart_color, 0, 4) : 0;
}

// Two buttons of this width plus the gap between them fill w exactly: 340 with a gap of 8 gives
// 166 each.
float half_width(const LauncherTheme &theme, float w) { return (w - theme.space_sm) / 2.0f; }

void description_line(const LauncherModel *m, const LauncherTheme &theme, int port, float w) {
    const RecompLauncherCTpakInfo &info = m->tpak_info[port];
    if (info.title[0]) {
        char line[160];
        if (info.game_id[0])
            std::snprintf(line, sizeof line, "%.31s  \xC2\xB7  ID %.15s", info.title, info.game_id);
        else copy_str(line, sizeof line, info.title);
        elided(theme.text_muted, line, w);
    }
    // An empty slot stays silent; the line appears when a path is set but the cartridge isn't
    // ready.
    if (m->settings.TpakRomPath[port][0] && !cart_usable(m, port))
        text_colored(theme.text_muted, "Cartridge file unavailable");
}

void pick_cartridge(LauncherModel *m, int port) {
    ui_pick_file(m, "Select Game Boy cartridge", {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                 [m, port](const char *path) {
                     // The callback carries the port by value and checks it again, as the number
                     // of pak ports may differ by the time a file is picked. A null path leaves
                     // the port as it was, while an empty one goes on to clear the cartridge path.
                     if (!path || port < 0 || port >= launcher_model_pak_ports(m)) return;
                     if (path[0] && lm_tpak_refused(m, port, path, nullptr)) return;
                     char *cart = m->settings.TpakRomPath[port];
                     // A battery save belongs to one cartridge, so choosing a different file drops
                     // it; picking the same file again keeps it. The comparison must come before
                     // the copy, which overwrites the old path.
                     if (m->tpak_supported && cart[0] && path[0] && std::strcmp(cart, path) != 0)
                         m->settings.TpakSavePath[port][0] = 0;
                     copy_str(cart, sizeof m->settings.TpakRomPath[port], path);
                     if (path[0]) m->settings.PakKind[port] = 1;
                     // Inspection comes last because it has to see the new paths; the card draws
                     // its title, colour and warnings from the result.
                     lm_inspect_tpak(m, port);
                 });
}

void pick_save(LauncherModel *m, int port) {
    ui_pick_file(m, "Select battery save", {"*.sav", "*.srm"}, "Game Boy battery save (.sav .srm)",
                 [m, port](const char *path) {
                     if (!path || port < 0 || port >= launcher_model_pak_ports(m)) return;
                     // The save is judged together with the cartridge already in the port. An
                     // empty path skips this test, since it means removing the save, and also
                     // clears the old note.
                     if (path[0] && lm_tpak_refused(m, port, m->settings.TpakRomPath[port], path))
                         return;
                     if (!path[0]) m->tpak_note[port][0] = 0;
                     copy_str(m->settings.TpakSavePath[port], sizeof m->settings.TpakSavePath[port],
                              path);
                     lm_inspect_tpak(m, port);
                 });
}

void battery_save_section(LauncherModel *m, const LauncherTheme &theme, int port, float w) {
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::TextUnformatted("Battery save");
    const char *save = m->settings.TpakSavePath[port];
    if (save[0]) {
        elided(theme.text_muted, file_name_of(save), w);
        if (m->tpak_supported && !m->tpak_save_ready[port])
            text_colored(theme.text_muted, "Battery save file unavailable");
    } else {
        text_colored(theme.text_muted, "No save selected");
    }
    const RecompLauncherCTpakInfo &info = m->tpak_info[port];
    // A note set for the port takes precedence. The inspection's own note is shown only if an
    // inspection took place, it refused the cartridge or the save, and it left some text.
    const char *warn =
        m->tpak_note[port][0] ? m->tpak_note[port]
        : m->tpak_inspected[port] && (info.cart_refused || info.save_refused) && info.note[0]
            ? info.note
            : nullptr;
    if (warn) wrapped_at(theme.warn, warn, w);
    // The cartridge section has buttons with the same labels, and ImGui derives IDs from labels,
    // so each section needs its own scope.
    ImGui::PushID("battery-save");
    const float half = half_width(theme, w);
    ImGui::BeginDisabled(!cart_usable(m, port));
    if (ImGui::Button("Browse", ImVec2(half, 32.0f))) pick_save(m, port);
    ImGui::EndDisabled();
    ImGui::SameLine(0.0f, theme.space_sm);
    // Clear depends on the save alone, so a save whose cartridge has become unavailable can still
    // be removed, although Browse is disabled then.
    ImGui::BeginDisabled(!save[0]);
    if (ImGui::Button("Clear", ImVec2(half, 32.0f))) {
        m->tpak_note[port][0] = 0;
        m->settings.TpakSavePath[port][0] = 0;
        lm_inspect_tpak(m, port);
    }
    ImGui::EndDisabled();
    ImGui::PopID();
}

void locate_entry(LauncherModel *m, int port, int index, const char *name) {
    char title[160];
    std::snprintf(title, sizeof title, "Locate %.127s", name);
    ui_pick_file(m, title, {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                 [m, port, index](const char *path) {
                     const RecompLauncherCCartridgeLibrary *lib = m->cartridge_library;
                     // The library decides whether the file is the entry at this index; the port
                     // takes the path only after it agrees.
                     if (path && lib && lib->set_cartridge_path &&
                         lib->set_cartridge_path(lib->user, index, path)) {
                         launcher_model_set_tpak_rom(m, port, path);
                         return;
                     }
                     // Cancelling ends here too, so unlike the plain cartridge picker it empties
                     // the port. The clearing must precede the message below because it blanks the
                     // port's note.
                     pak_clear_port(m, port);
                     if (!path) return;
                     const char *why =
                         lib && lib->status_text ? lib->status_text(lib->user) : nullptr;
                     copy_str(m->tpak_note[port], sizeof m->tpak_note[port],
                              why && why[0] ? why : "That file is not this cartridge.");
                 });
}

void library_body(LauncherModel *m, const LauncherTheme &theme, int port, float w) {
    const RecompLauncherCCartridgeLibrary &lib = *m->cartridge_library;
    const RecompLauncherCTpakInfo &info = m->tpak_info[port];
    const char *cart = m->settings.TpakRomPath[port];
    // Without a getter the count is zero, which leaves "No Cartridge" as the sole choice and keeps
    // the loops from calling a null pointer.
    const int count = lib.cartridge_get ? static_cast<int>(lib.cartridge_count) : 0;
    bool matched = false;
    if (cart[0] && m->tpak_inspected[port] && !info.cart_refused && info.cart_name[0] &&
        (!m->tpak_supported || m->tpak_cart_ready[port])) {
        for (int i = 0; i < count && !matched; ++i) {
            char name[96] = {}, path[4096] = {};
            int local = 0;
            // Only the length of the inspected name is compared, so "Red" also matches a library
            // entry called "Red (Alt)".
            if (lib.cartridge_get(lib.user, i, name, sizeof name, path, sizeof path, &local))
                matched = std::strncmp(name, info.cart_name, std::strlen(info.cart_name)) == 0;
        }
    }
    // Drawing changes the settings here: a path that is unready, refused or matches no library
    // entry is removed, so that the port agrees with the "No Cartridge" shown in the list. The
    // path is empty afterwards, so the next frame doesn't repeat it.
    if (cart[0] && !matched) pak_clear_port(m, port);
    ImGui::SetNextItemWidth(w);
    if (ImGui::BeginCombo("##cartridge", matched ? info.cart_name : "No Cartridge")) {
        if (ImGui::Selectable("No Cartridge", !matched)) pak_clear_port(m, port);
        for (int i = 0; i < count; ++i) {
            char name[96] = {}, path[4096] = {};
            int local = 0;
            // Entries that can't be read are skipped without renumbering, so i remains the
            // library's own index, as locate_entry needs it.
            if (!lib.cartridge_get(lib.user, i, name, sizeof name, path, sizeof path, &local))
                continue;
            name[sizeof name - 1] = path[sizeof path - 1] = 0;
            // Scoping by index keeps two entries with equal names apart.
            ImGui::PushID(i);
            const bool selected =
                matched && std::strncmp(name, info.cart_name, std::strlen(info.cart_name)) == 0;
            if (ImGui::Selectable(name, selected)) {
                // An entry flagged local is inserted with the path the library gave; any other
                // makes the user find the file first.
                if (local) launcher_model_set_tpak_rom(m, port, path);
                else locate_entry(m, port, i, name);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Without a matched cartridge there is nothing a battery save could belong to, so that section
    // is left out and a pending note is shown here instead.
    if (!matched) {
        image_fit_centered(g_cart[0], 120.0f, 78.0f, w);
        if (m->tpak_note[port][0]) wrapped_at(theme.warn, m->tpak_note[port], w);
        return;
    }
    image_fit_centered(g_cart[cart_colour(m, port)], 120.0f, 78.0f, w);
    description_line(m, theme, port, w);
    battery_save_section(m, theme, port, w);
}

void local_body(LauncherModel *m, const LauncherTheme &theme, int port, float w) {
    image_fit_centered(g_cart[cart_colour(m, port)], 120.0f, 78.0f, w);
    const char *cart = m->settings.TpakRomPath[port];
    const RecompLauncherCTpakInfo &info = m->tpak_info[port];
    // The inspected name is preferred, then the file name, so a cartridge that couldn't be
    // identified is still recognisable.
    const char *line = !cart[0]            ? "No cartridge"
                       : info.cart_name[0] ? info.cart_name
                                           : file_name_of(cart);
    elided(cart_usable(m, port) ? theme.text : theme.text_muted, line, w);
    description_line(m, theme, port, w);
    ImGui::PushID("cartridge");
    const float half = half_width(theme, w);
    if (ImGui::Button("Browse", ImVec2(half, 32.0f))) pick_cartridge(m, port);
    ImGui::SameLine(0.0f, theme.space_sm);
    // Clear stays available when just a save path is left, because pak_clear_port empties both
    // paths.
    ImGui::BeginDisabled(!cart[0] && !m->settings.TpakSavePath[port][0]);
    if (ImGui::Button("Clear", ImVec2(half, 32.0f))) pak_clear_port(m, port);
    ImGui::EndDisabled();
    ImGui::PopID();
    battery_save_section(m, theme, port, w);
}

// One row per pak kind. A null body means that the card consists of its heading alone.
struct PakKind {
    int kind;
    const char *label;
    void (*body)(LauncherModel *, const LauncherTheme &, int);
};
constexpr PakKind kPakKinds[] = {
    {0, "None", nullptr}, {1, "Transfer Pak", pak_body_transfer}, {2, "Rumble Pak", nullptr}};

// An unknown kind falls back to the first row, so "None" has to stay at the top of the table.
const PakKind &pak_kind_row(int kind) {
    for (const PakKind &k : kPakKinds)
        if (k.kind == kind) return k;
    return kPakKinds[0];
}

bool holds_transfer_pak(const LauncherModel *m, int port) {
    const int kind = m->settings.PakKind[port];
    // Kind 0 still counts when a cartridge path is set, whereas a negative kind does not, whatever
    // the path.
    return kind > 0 || (kind == 0 && m->settings.TpakRomPath[port][0]);
}

}  // namespace

void pak_clear_port(LauncherModel *m, int port) {
    if (port < 0 || port >= launcher_model_pak_ports(m)) return;
    m->tpak_note[port][0] = 0;
    m->settings.TpakRomPath[port][0] = 0;
    m->settings.TpakSavePath[port][0] = 0;
    m->settings.PakKind[port] = 0;
    // The paths are emptied before this so that the inspection no longer reflects the old
    // cartridge. The last call then asks for kind 1, so clearing leaves an empty Transfer Pak in
    // the port rather than choosing "None".
    lm_inspect_tpak(m, port);
    launcher_model_set_n64_pak_kind(m, port, 1);
}

void pak_kind_picker(LauncherModel *m, int port, float width) {
    ImGui::PushID("pak");
    const int current = launcher_model_n64_pak_kind(m, port);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##pakkind", pak_kind_row(current).label)) {
        for (const PakKind &k : kPakKinds) {
            // Offers kind 0 and the odd kinds. Of the table's rows 0 and 1 pass, while 2 has its
            // lowest bit clear and is skipped; its row still supplies the label if that kind is
            // current.
            if (k.kind != 0 && !(k.kind & 1)) continue;
            if (ImGui::Selectable(k.label, k.kind == current))
                launcher_model_set_n64_pak_kind(m, port, k.kind);
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

void pak_heading(int port, int kind, char *out, size_t size) {
    // Ports count from zero and players from one, so port 0 with kind 1 reads "PLAYER 1 - TRANSFER
    // PAK".
    std::snprintf(out, size, "%s %d - %s", "PLAYER", port + 1, pak_kind_row(kind).label);
    for (char *c = out; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

void pak_body_transfer(LauncherModel *m, const LauncherTheme &theme, int port) {
    // The body stops growing at 340 pixels, so in a 500 pixel card the controls stay 340 wide.
    const float w = std::min(ImGui::GetContentRegionAvail().x, 340.0f);
    if (m->cartridge_library) library_body(m, theme, port, w);
    else local_body(m, theme, port, w);
}

void draw_pak_card(LauncherModel *m, const LauncherTheme &theme, int port, float width) {
    char id[16];
    std::snprintf(id, sizeof id, "pk%d", port);
    begin_container(id, ImVec2(width, 0.0f), vui::ChildFlags_AutoResizeY, 0);
    // The buffer is reused for the inner child, which needs a different ID from its container.
    // Both have height zero with automatic resizing, so the card grows with its body.
    std::snprintf(id, sizeof id, "pak%d", port);
    vui::begin_child(id, ImVec2(width, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
    ImGui::PushID(port);
    // Read once, so heading and body agree for this frame even if a control in the body changes
    // the kind.
    const int kind = launcher_model_n64_pak_kind(m, port);
    char heading[64];
    pak_heading(port, kind, heading, sizeof heading);
    eyebrow_tracked(heading);
    if (const auto body = pak_kind_row(kind).body) body(m, theme, port);
    ImGui::PopID();
    vui::end_child();
    end_container();
}

bool avail_tpak(LauncherModel *m) {
    if (!m || !m->tabs_off) return false;
    // Uses the same port limit and test as panel_tpak_draw, so on a launcher with tabs off the
    // panel is offered exactly when it has a card to draw.
    const int ports = std::min(launcher_model_pak_ports(m), 4);
    for (int p = 0; p < ports; ++p)
        if (holds_transfer_pak(m, p)) return true;
    return false;
}

int tpak_columns(float width, float gap, int cards) {
    if (cards < 1) return 1;
    // Adding one gap to the width accounts for n columns having n - 1 gaps. A width of 920 with a
    // gap of 10 gives 930 / 310 = 3 columns, or 2 if there are only two cards; a width of 200
    // gives 0 and is raised to 1. The early return above keeps the clamp's upper bound from
    // falling below its lower one.
    return std::clamp(static_cast<int>((gap + width) / (300.0f + gap)), 1, cards);
}

void panel_tpak_draw(LauncherModel *m, const LauncherTheme &theme) {
    int ports[4], n = 0;
    // The ports are collected before drawing because the column count and card width depend on how
    // many there are. The limit of 4 matches the array size.
    for (int p = 0; p < std::min(launcher_model_pak_ports(m), 4); ++p)
        if (holds_transfer_pak(m, p)) ports[n++] = p;
    if (n == 0) return;
    const float w = ImGui::GetContentRegionAvail().x;
    const float g = theme.space_md;
    const int c = tpak_columns(w, g, n);
    // The gaps are taken off before dividing: 920 wide with three columns and a gap of 10 leaves
    // 900, or 300 per card.
    float card = (w - static_cast<float>(c - 1) * g) / static_cast<float>(c);
    if (card < 1.0f) card = w;
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            // A card whose index is a multiple of c starts a new row below a vertical gap; the
            // others continue the current row. With c at 3, the fourth card (k = 3) wraps.
            if (k % c == 0) ImGui::Dummy(ImVec2(0.0f, g));
            else ImGui::SameLine(0.0f, g);
        }
        draw_pak_card(m, theme, ports[k], card);
    }
}
