// The player's moderation list (moderation.ini): accounts to ignore (chat
// hidden) or block (hidden everywhere, and the matchmaker asked not to pair
// them), keyed by the lobby server's opaque account id; the name stored
// beside it is only a label. The list works without a netplay engine.
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

// Keeps the moderation list in a fixed array, reads and writes it as an ini-style text file, and
// applies it to the lobby. Both readers feed their lines through take_line, which fills the array;
// recomp_moderation_set edits one entry and saves the whole file at once. np_player_menu is the
// user's way in, and np_push_blocks hands the blocked ids to the netplay engine. Loading has to
// come before any edit that should reach disk, because saving is refused until a load has set the
// path.
ModerationEntry g_entries[kModerationMaxEntries];
int g_count = 0;
// Set by a load even when no file could be opened, so a first edit can create the file.
bool g_loaded = false;

namespace {

char g_path[1024] = "";
bool s_was_connected = false;
// The last ';'-joined list handed to the engine, compared with the current one to avoid sending it
// again.
char s_last[10496] = "";

constexpr const char kHeader[] =
    "# Players you have chosen not to hear from, or not to meet.\n"
    "#\n"
    "# The key on the left is an opaque account id from the lobby server.\n"
    "# The name on the right is only a LABEL, so this file is readable --\n"
    "# it is never matched on, and it is whatever the player was last\n"
    "# called. Renaming does not escape this list, and nobody inherits an\n"
    "# entry by taking a name.\n"
    "#\n"
    "#   [ignored]  their chat is hidden\n"
    "#   [blocked]  hidden everywhere, and the matchmaker is asked not to\n"
    "#              pair you\n"
    "#\n"
    "# Written by the launcher; safe to edit by hand while it is closed.\n";
// Pins the header's length without its terminating zero, so any edit to the text above needs this
// number updated too.
static_assert(sizeof kHeader - 1 == 561);

bool blank(char c) { return c == ' ' || c == '\t'; }

// Leading blanks and tabs; trailing blanks, tabs, CR and LF.
void trim(char *s) {
    char *start = s;
    while (blank(*start)) ++start;
    size_t n = std::strlen(start);
    while (n > 0 && (blank(start[n - 1]) || start[n - 1] == '\r' || start[n - 1] == '\n')) --n;
    // The two ranges can overlap, hence memmove; n leaves out the terminator, which the next line
    // writes.
    std::memmove(s, start, n);
    s[n] = 0;
}

// Exact, case-sensitive comparison; the first match wins. The index holds only until an entry is
// removed, since removal moves entries.
int find_entry(const char *id) {
    for (int i = 0; i < g_count; ++i)
        if (std::strcmp(g_entries[i].account_id, id) == 0) return i;
    return -1;
}

// One trimmed line of the file; false once the list is full (stop reading).
bool take_line(char *line, int *section) {
    trim(line);
    if (!line[0] || line[0] == '#' || line[0] == ';') return true;
    // A heading that is neither of the two known ones sets section 0, and the entries below it are
    // skipped until the next known heading.
    if (line[0] == '[') {
        *section = std::strcmp(line, "[ignored]") == 0   ? 1
                   : std::strcmp(line, "[blocked]") == 0 ? 2
                                                         : 0;
        return true;
    }
    if (*section == 0) return true;
    if (g_count >= kModerationMaxEntries) return false;
    // Only the first '=' splits the line: "abc = A=B" gives the key "abc" and the label "A=B".
    // With no '=' the whole line is the key and the label is empty.
    char *eq = std::strchr(line, '=');
    const char *label = "";
    if (eq) {
        *eq = 0;
        label = eq + 1;
    }
    char key[512];
    char text[512];
    copy_str(key, sizeof key, line);
    copy_str(text, sizeof text, label);
    trim(key);
    trim(text);
    // An overlong key is skipped, not shortened, because a shortened id would be a different id.
    // id_breaks_line applies the same limit of 39.
    if (!key[0] || std::strlen(key) > 39) return true;
    ModerationEntry &e = g_entries[g_count++];
    e = ModerationEntry{};
    copy_str(e.account_id, sizeof e.account_id, key);
    copy_str(e.label, sizeof e.label, text);
    e.level = *section;
    return true;
}

// Control bytes (below 0x20 and DEL) are dropped: a line feed in a name
// would start a line of its own, i.e. inject an entry or a section.
void strip_controls(const char *in, char *out, size_t out_size) {
    size_t n = 0;
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative values and
    // dropped as control bytes.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(in); *c; ++c) {
        if (*c < 0x20 || *c == 0x7F) continue;
        if (n + 1 >= out_size) break;
        out[n++] = static_cast<char>(*c);
    }
    out[n] = 0;
}

// An id the file cannot hold as the key of one line: it would read back
// differently (blanks trimmed, cut at '=') or as a comment or a section.
bool id_breaks_line(const char *id) {
    const size_t n = std::strlen(id);
    if (n == 0 || n > 39) return true;
    if (std::strchr(id, '=')) return true;
    if (id[0] == '#' || id[0] == ';' || id[0] == '[') return true;
    return blank(id[0]) || blank(id[n - 1]);
}

}  // namespace

// Replaces the list from memory; the text needs no terminating zero. It sets neither the path nor
// g_loaded, so parsing alone does not make the list savable.
void recomp_moderation_parse(const char *text, size_t size) {
    g_count = 0;
    int section = 0;
    char line[512];
    size_t at = 0;
    // A 512-byte line buffer: a longer line arrives as several pieces, each
    // handled as a line of its own.
    while (at < size) {
        size_t n = 0;
        // At most 511 bytes plus the terminator, the same split that fgets makes in
        // recomp_moderation_load, so both readers treat a long line alike.
        while (at < size && n < sizeof line - 1) {
            const char c = text[at++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = 0;
        if (!take_line(line, &section)) break;
    }
}

bool recomp_moderation_load(const char *path) {
    g_count = 0;
    g_loaded = true;
    copy_str(g_path, sizeof g_path, path ? path : "");
    std::FILE *f = path && *path ? base_fopen_regular(path, "rb") : nullptr;
    // False means only that no file was opened; the list is then empty and usable.
    if (!f) return false;
    int section = 0;
    char line[512];
    while (std::fgets(line, sizeof line, f))
        if (!take_line(line, &section)) break;
    std::fclose(f);
    return true;
}

std::string recomp_moderation_text() {
    std::string text = kHeader;
    static const char *const kNames[] = {"ignored", "blocked"};
    for (int level = 1; level <= 2; ++level) {
        bool any = false;
        for (int i = 0; i < g_count; ++i) {
            if (g_entries[i].level != level) continue;
            // The heading waits for the first entry of its level, so an empty section is not
            // written. One blocked entry gives "\n[blocked]\nabc = Ann\n" after the header.
            if (!any) {
                text += "\n[";
                text += kNames[level - 1];
                text += "]\n";
                any = true;
            }
            text += g_entries[i].account_id;
            text += " = ";
            text += g_entries[i].label;
            text += "\n";
        }
    }
    return text;
}

// Written through the durable store: a failed write leaves the old list on
// disk whole rather than a truncated file.
bool recomp_moderation_save() {
    // Saving before a load would replace the stored list with one that never included it.
    if (!g_loaded || !g_path[0]) return false;
    const std::string text = recomp_moderation_text();
    return recomp_atomic_file_store(g_path, text.data(), text.size()) != 0;
}

// Level 0 removes the entry, 1 ignores and 2 blocks; pass no other value, as
// recomp_moderation_text writes only 1 and 2.
void recomp_moderation_set(const char *account_id, const char *label, int level) {
    if (!account_id || !account_id[0]) return;
    // Larger than the 39-character limit, so an overlong id is still too long after being cut here
    // and gets rejected below.
    char id[64];
    strip_controls(account_id, id, sizeof id);
    if (id_breaks_line(id)) return;
    char name[64];
    strip_controls(label ? label : "", name, sizeof name);
    const int at = find_entry(id);
    if (at >= 0) {
        if (level == 0) {
            // The last entry fills the gap, so order is not kept: removing index 0 of three moves
            // index 2 to 0 and leaves a count of 2.
            g_entries[at] = g_entries[g_count - 1];
            --g_count;
        } else {
            g_entries[at].level = level;
            // An empty name keeps the label already stored.
            if (name[0]) copy_str(g_entries[at].label, sizeof g_entries[at].label, name);
        }
    } else {
        if (level == 0 || g_count >= kModerationMaxEntries) return;
        ModerationEntry &e = g_entries[g_count++];
        e = ModerationEntry{};
        copy_str(e.account_id, sizeof e.account_id, id);
        if (name[0]) copy_str(e.label, sizeof e.label, name);
        e.level = level;
    }
    recomp_moderation_save();
}

int recomp_moderation_level(const char *account_id) {
    if (!account_id) return 0;
    const int at = find_entry(account_id);
    return at < 0 ? 0 : g_entries[at].level;
}

// Makes the next push on a live connection send the list even if it has not changed.
void np_push_blocks_reset() {
    s_was_connected = false;
    s_last[0] = 0;
}

void np_push_blocks(LauncherModel *m) {
    if (!np_table_on(m) || !m->netplay->set_blocked) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    std::string text;
    for (int i = 0; i < g_count; ++i) {
        if (g_entries[i].level != 2) continue;
        const size_t add = std::strlen(g_entries[i].account_id) + (text.empty() ? 0 : 1);
        // Stops at a whole id, counting the separator and terminator: "abc" followed by "de" needs
        // 3 + 3 + 1 = 7 bytes. Text too long for s_last would differ from its stored copy on each
        // call and be sent again each time.
        if (text.size() + add + 1 > sizeof s_last) break;
        if (!text.empty()) text += ';';
        text += g_entries[i].account_id;
    }
    if (!np->is_connected || !np->is_connected(np->user)) {
        // Forgetting the connection makes the first call after a reconnect send the full list
        // again.
        s_was_connected = false;
        return;
    }
    if (s_was_connected && text == s_last) return;
    s_was_connected = true;
    copy_str(s_last, sizeof s_last, text.c_str());
    np->set_blocked(np->user, text.c_str());
}

// The popup attaches to the ImGui item submitted just before the call, and its id depends on the
// current ID stack, so the caller needs a distinct ID scope for each player.
void np_player_menu(LauncherModel *m, const LauncherTheme &theme, const char *account_id,
                    const char *display_name, const char *message_id) {
    if (!m || m->netplay_mode != 2) return;
    if (ImGui::BeginPopupContextItem("##player_menu")) {
        const char *name = display_name && *display_name ? display_name : "Player";
        char shown[160];
        emoji_display(name, shown, sizeof shown);
        text_colored(theme.text_muted, shown);
        ImGui::Separator();
        if (!account_id || !account_id[0]) {
            text_colored(theme.text_muted, "Signed-out players cannot be ignored:");
            text_colored(theme.text_muted, "there is no account to remember.");
        } else {
            const int level = recomp_moderation_level(account_id);
            // Ticked for level 1 and 2, but disabled at 2: a block is lifted through the item
            // below.
            if (ImGui::MenuItem("Ignore Player", nullptr, level != 0, level != 2))
                recomp_moderation_set(account_id, display_name, level == 0 ? 1 : 0);
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("%s", level == 2
                                            ? "Already blocked, which includes this"
                                            : "Hide their chat. They can still be in your lobby.");
            // Unblocking goes to level 0, even if the player was merely ignored before the block.
            if (ImGui::MenuItem("Block Player", nullptr, level == 2, true))
                recomp_moderation_set(account_id, display_name, level == 2 ? 0 : 2);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s",
                                  "Hide their chat, hide them from the lists, and ask the "
                                  "matchmaker not to pair you.");
            if (np_table_on(m) && m->netplay->report_player && message_id && message_id[0]) {
                ImGui::Separator();
                if (ImGui::MenuItem("Report Message...")) {
                    // Only fills in the report dialog's fields and opens it; reason, note and
                    // error are cleared so nothing carries over from an earlier report.
                    copy_str(m->report_message_id, sizeof m->report_message_id, message_id);
                    copy_str(m->report_name, sizeof m->report_name, name);
                    m->report_reason = 0;
                    m->report_note[0] = 0;
                    m->report_error[0] = 0;
                    m->report_modal_open = true;
                }
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s",
                                      "Send this line to the server's moderation queue. The "
                                      "server records what IT relayed, not text from here.");
            }
            ImGui::Separator();
            if (ImGui::MenuItem("Moderation list...")) m->moderation_modal_open = true;
        }
        ImGui::EndPopup();
    }
}
