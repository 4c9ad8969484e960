// Memory cards (card files and the host card service) and N64 transfer paks.
#include <cstdio>
#include <cstring>

#include "base/file_open.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"

namespace {

// Keeps what the model knows about memory cards and transfer paks in step with the paths in its
// settings. A host card path is stored only after the host accepts it, and is then inspected; a
// transfer pak has a cartridge and a save path for each port. Findings are cached in the model,
// and the blocking queries read that cache without opening files, so a changed path must be
// inspected again. lm_inspect_host_card and launcher_model_select_card_path call each other when
// the host supplies a default card; this ends because the second inspection finds a path.
bool host_service(const LauncherModel *m) {
    const RecompLauncherCHostCards *s = m->card_service;
    return m->profile && m->profile->save_kind == 3 && s && s->slots && s->set_path &&
           (s->slot_count == 1 || s->slot_count == 2);
}

// The limit follows the number of visible players, so a port can become invalid while its settings
// remain.
bool valid_port(const LauncherModel *m, int port) {
    return port >= 0 && port < launcher_model_pak_ports(m);
}

// One byte is read because an empty file counts as not ready, just like one that cannot be opened.
bool file_has_a_byte(const char *path) {
    if (!path || !*path) return false;
    FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    bool ok = std::fgetc(f) != EOF;
    std::fclose(f);
    return ok;
}

}  // namespace

void lm_inspect_memcard(LauncherModel *m, int card) {
    if (!m || card < 0 || card > 1) return;
    // The flags are cleared first so that a failed inspection cannot leave the verdict on an
    // earlier card standing.
    m->card_inspected[card] = m->card_ok[card] = false;
    const char *path = m->settings.CardPath[card];
    if (!m->memcard_inspect || !path[0]) return;
    RecompLauncherCMemcardInfo info{};
    if (!m->memcard_inspect(path, &info)) return;
    uint16_t mask = 0;
    // Bit k stands for used[k]: with used[0] and used[2] set, the mask is 5.
    for (int k = 0; k < 15; ++k)
        if (info.used[k]) mask = static_cast<uint16_t>(mask | (1u << k));
    m->card_block_mask[card] = mask;
    m->card_inspected[card] = true;
    m->card_ok[card] = info.ok != 0;
}

// The result is a bit mask, not a count. The placeholder 37 marks blocks 1, 3 and 6, and 9 marks
// blocks 1 and 4.
int launcher_model_memcard_blocks_used(const LauncherModel *m, int card) {
    if (!m || card < 0 || card > 1) return 0;
    if (m->card_inspected[card]) return m->card_block_mask[card];
    // A newly created card, or one the inspector could not read, is shown as empty.
    if (m->card_created[card] || m->memcard_inspect) return 0;
    // Placeholder strips for cards nobody can inspect.
    int placeholder = card == 0 ? 37 : 9;
    if (m->profile && m->profile->card_hook && m->profile->card_hook(m, card))
        return m->card_block_mask[card];
    return placeholder;
}

int launcher_model_card_tabs(const LauncherModel *m) {
    if (!m || !m->profile || !m->profile->card_tabs) return 0;
    if (m->profile->save_kind == 3) return host_service(m) ? m->card_service->slot_count : 0;
    if (m->profile->save_kind != 2) return 0;
    // A profile count other than 1 or 2 is taken as 2, and card_tab_count can only lower it: with
    // 2 cards, a tab count of 1 gives 1, while 0 or 3 gives 2.
    int n =
        (m->profile->card_count == 1 || m->profile->card_count == 2) ? m->profile->card_count : 2;
    return (m->card_tab_count > 0 && m->card_tab_count < n) ? m->card_tab_count : n;
}

int launcher_model_host_card_slot_count(const LauncherModel *m) {
    return (m && host_service(m)) ? m->card_service->slot_count : 0;
}

void lm_inspect_host_card(LauncherModel *m, int slot) {
    if (!m || slot < 0 || slot > 1) return;
    m->host_card_info[slot] = RecompLauncherCHostCardInfo{};
    m->host_card_inspected[slot] = false;
    const RecompLauncherCHostCards *s = m->card_service;
    if (!s || slot >= s->slot_count) return;
    const char *path = m->settings.CardPath[slot];
    if (!m->in_game && host_service(m) && s->default_card && !path[0]) {
        // Where slots can be switched off, one that is off gets no default card.
        if (s->slot_switches && m->settings.HostCardSlot[slot] <= 0) return;
        char *note = m->host_card_note[slot];
        note[0] = 0;
        char made[512] = {};
        int r = s->default_card(s->user_data, slot, made, sizeof made, note, 256);
        made[sizeof made - 1] = 0;
        note[255] = 0;
        // On success the nested call has stored the path and inspected the card through this same
        // function, so its results must not be overwritten here.
        if (r == 0 && made[0] && launcher_model_select_card_path(m, slot, made, 0)) return;
        if (!note[0]) copy_str(note, 256, "The default memory card could not be prepared.");
        // The failure is recorded as an inspected card that is not ok, which is what makes
        // launcher_model_host_card_blocking_slot report the slot.
        copy_str(m->host_card_info[slot].text, sizeof m->host_card_info[slot].text, note);
        m->host_card_info[slot].ok = 0;
        m->host_card_inspected[slot] = true;
        return;
    }
    if (s->inspect && path[0]) {
        RecompLauncherCHostCardInfo info{};
        // If the host cannot inspect the card, it stays uninspected and therefore does not block
        // play.
        if (s->inspect(s->user_data, slot, path, &info) != 0) return;
        info.ok = info.ok != 0;
        // The counts are forced into 0 <= used <= total: 20 used of 15 becomes 15 of 15, and 3
        // used of -1 becomes 0 of 0.
        if (info.total_blocks < 0) info.total_blocks = 0;
        if (info.total_blocks == 0 || info.used_blocks < 0) info.used_blocks = 0;
        if (info.used_blocks > info.total_blocks) info.used_blocks = info.total_blocks;
        info.text[sizeof info.text - 1] = 0;
        m->host_card_info[slot] = info;
        m->host_card_inspected[slot] = true;
    }
}

// Mode 2 has the host resolve a non-empty path first, an odd mode has it create the card, and mode
// 0 only selects. An empty or null path clears the slot, after which the inspection may ask for a
// default card. On false, the slot's note says why, provided the model and slot are valid.
bool launcher_model_select_card_path(LauncherModel *m, int slot, const char *path, int mode) {
    if (!m || slot < 0 || slot > 1) return false;
    char *note = m->host_card_note[slot];
    note[0] = 0;
    const RecompLauncherCHostCards *s = m->card_service;
    if (!host_service(m) || slot >= s->slot_count) {
        copy_str(note, 256, "Host memory-card paths are unavailable.");
        return false;
    }
    if (m->in_game) {
        copy_str(note, 256, "Close the game before changing memory cards.");
        return false;
    }
    if (!path) path = "";
    // The limit leaves room for the terminator in a 512-byte buffer, so 511 characters is the
    // longest path.
    if (std::strlen(path) >= 512) {
        copy_str(note, 256, "The memory-card path is too long.");
        return false;
    }
    char resolved[512];
    // The host's own sentence is kept if it wrote one; the general text only fills an empty note.
    auto fail = [&] {
        note[255] = 0;
        if (!note[0]) copy_str(note, 256, "The host rejected this memory card.");
        return false;
    };
    if (mode == 2 && path[0] && s->resolve) {
        resolved[0] = 0;
        if (s->resolve(s->user_data, slot, path, resolved, sizeof resolved, note, 256) != 0)
            return fail();
        resolved[sizeof resolved - 1] = 0;
        if (!resolved[0]) return fail();
        path = resolved;
    }
    if (mode & 1) {
        if (!s->create || !path[0]) {
            copy_str(note, 256, "Creating memory cards is unavailable.");
            return false;
        }
        if (s->create(s->user_data, slot, path, note, 256) != 0) return fail();
    }
    // The setting changes only after the host has taken the path, so a refusal leaves the previous
    // card selected.
    if (s->set_path(s->user_data, slot, path, note, 256) != 0) return fail();
    copy_str(m->settings.CardPath[slot], sizeof m->settings.CardPath[slot], path);
    // The note is cleared before the inspection, not after it, because the inspection may write a
    // note of its own.
    note[0] = 0;
    lm_inspect_host_card(m, slot);
    return true;
}

int launcher_model_host_card_blocking_slot(const LauncherModel *m) {
    if (!m || m->in_game || !host_service(m)) return -1;
    const RecompLauncherCHostCards *s = m->card_service;
    for (int slot = 0; slot < 2; ++slot) {
        if (slot == 1 && s->slot_count != 2) break;
        if (s->slot_switches && m->settings.HostCardSlot[slot] <= 0) continue;
        // A slot without a path still counts when the host offers default cards, so a default that
        // could not be prepared blocks too.
        bool has_card = m->settings.CardPath[slot][0] || s->default_card;
        if (has_card && m->host_card_inspected[slot] && !m->host_card_info[slot].ok) return slot;
    }
    return -1;
}

int launcher_model_pak_ports(const LauncherModel *m) {
    if (!m) return 0;
    int v = launcher_model_visible_player_count(m);
    int n;
    // With per-port paks, pak_port_count is only an on/off switch; otherwise it is a limit. For 3
    // visible players and a count of 1, that gives 3 or 1. The result stays within 0..4.
    if (m->profile && m->profile->per_port_paks) n = m->pak_port_count <= 0 ? 0 : v;
    else n = v < m->pak_port_count ? v : m->pak_port_count;
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}

// PakKind has three states: positive is on, negative is off, and 0 follows whether a cartridge
// path is set.
int launcher_model_n64_pak_kind(const LauncherModel *m, int port) {
    if (!m || !valid_port(m, port)) return 0;
    int s = m->settings.PakKind[port];
    if (s > 0) return 1;
    if (s < 0) return 0;
    return m->settings.TpakRomPath[port][0] ? 1 : 0;
}

// The setting is written only when the effective kind changes, so an automatic 0 stays automatic
// if it already gives the wanted answer. With a cartridge set and PakKind 0, asking for 1 changes
// nothing, while asking for 0 stores -1.
void launcher_model_set_n64_pak_kind(LauncherModel *m, int port, int kind) {
    if (!m || !valid_port(m, port)) return;
    int &s = m->settings.PakKind[port];
    int want = kind ? 1 : 0;
    bool stored_one = false;
    if (s > 0) {
        if (want == 0) s = -1;
    } else if (s < 0) {
        if (want) {
            s = 1;
            stored_one = true;
        }
    } else {
        int effective = m->settings.TpakRomPath[port][0] ? 1 : 0;
        if (want != effective) {
            s = want ? 1 : -1;
            stored_one = want != 0;
        }
    }
    // A pak that was just switched on needs current ready flags, since
    // launcher_model_tpak_blocking_port relies on them.
    if (stored_one && m->tpak_supported) lm_refresh_tpak_files(m, port);
}

bool lm_tpak_refused(LauncherModel *m, int port, const char *cart, const char *save) {
    if (port < 0 || port > 3) return false;
    m->tpak_note[port][0] = 0;
    if (!m->tpak_check || !cart || !*cart) return false;
    RecompLauncherCTpakInfo info{};
    // A check that gives no answer does not count as a refusal.
    if (!m->tpak_check(cart, (save && *save) ? save : nullptr, &info, 0)) return false;
    // The verdict on the save counts only when a save was passed in.
    if (info.cart_refused || (save && *save && info.save_refused)) {
        info.note[sizeof info.note - 1] = 0;
        copy_str(m->tpak_note[port], sizeof m->tpak_note[port],
                 info.note[0] ? info.note : "This file cannot be used here.");
        return true;
    }
    return false;
}

void launcher_model_set_tpak_rom(LauncherModel *m, int port, const char *path) {
    if (!m || !valid_port(m, port)) return;
    // A refused cartridge leaves the settings as they were, with the reason in tpak_note.
    if (path && *path && lm_tpak_refused(m, port, path, nullptr)) return;
    LauncherSettings &s = m->settings;
    // The save goes with the old cartridge, so it is dropped when that is replaced or removed;
    // choosing the same path again keeps it.
    if (m->tpak_supported && s.TpakRomPath[port][0] &&
        (!path || !*path || std::strcmp(path, s.TpakRomPath[port]) != 0))
        s.TpakSavePath[port][0] = 0;
    copy_str(s.TpakRomPath[port], sizeof s.TpakRomPath[port], path);
    // Choosing a cartridge turns the pak on even if it was switched off; removing one leaves
    // PakKind alone.
    if (s.TpakRomPath[port][0]) s.PakKind[port] = 1;
    lm_inspect_tpak(m, port);
}

void lm_refresh_tpak_files(LauncherModel *m, int port) {
    if (!m || port < 0 || port > 3) return;
    m->tpak_cart_ready[port] = file_has_a_byte(m->settings.TpakRomPath[port]);
    m->tpak_save_ready[port] = file_has_a_byte(m->settings.TpakSavePath[port]);
}

void lm_inspect_tpak(LauncherModel *m, int port) {
    if (!m || port < 0 || port > 3) return;
    m->tpak_info[port] = RecompLauncherCTpakInfo{};
    m->tpak_inspected[port] = false;
    // The ready flags are refreshed before the early return below, because they are needed even
    // when the host has no check.
    if (m->tpak_supported) lm_refresh_tpak_files(m, port);
    const char *cart = m->settings.TpakRomPath[port];
    const char *save = m->settings.TpakSavePath[port];
    if (!m->tpak_check || !cart[0]) return;
    RecompLauncherCTpakInfo info{};
    if (m->tpak_check(cart, save[0] ? save : nullptr, &info, 0)) {
        info.cart_name[sizeof info.cart_name - 1] = 0;
        info.title[sizeof info.title - 1] = 0;
        info.game_id[sizeof info.game_id - 1] = 0;
        info.note[sizeof info.note - 1] = 0;
        m->tpak_info[port] = info;
        m->tpak_inspected[port] = true;
    }
}

int launcher_model_tpak_blocking_port(const LauncherModel *m) {
    if (!m || !m->tpak_supported || m->in_game) return -1;
    int ports = launcher_model_pak_ports(m);
    for (int p = 0; p < ports; ++p) {
        const char *cart = m->settings.TpakRomPath[p];
        // With tpak_ops a port without a cartridge is passed over even if its pak is on; without
        // it, such a port blocks because its cartridge is not ready.
        if (m->tpak_ops && !cart[0]) continue;
        int kind = m->settings.PakKind[p];
        bool tpak = kind > 0 || (kind == 0 && cart[0]);
        if (!tpak) continue;
        // A missing or empty save file blocks just as a missing cartridge does.
        if (!m->tpak_cart_ready[p] || !m->tpak_save_ready[p]) return p;
        if (m->tpak_inspected[p] && (m->tpak_info[p].cart_refused || m->tpak_info[p].save_refused))
            return p;
    }
    return -1;
}
