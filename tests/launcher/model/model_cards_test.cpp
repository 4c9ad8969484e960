// Memory cards, the host card service and transfer paks on synthetic
// configurations (the Genesis build keeps a battery save).
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/model/launcher_cards.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

TEST(LauncherCards, GenesisHasNone) {
    Model m;
    m.init(genesis_config(0));
    EXPECT_EQ(launcher_model_card_tabs(m.get()), 0);
    EXPECT_EQ(launcher_model_host_card_slot_count(m.get()), 0);
    EXPECT_EQ(launcher_model_pak_ports(m.get()), 0);
    // Slots and ports count from 0, so -1 is the answer for "nothing blocks".
    EXPECT_EQ(launcher_model_host_card_blocking_slot(m.get()), -1);
    EXPECT_EQ(launcher_model_tpak_blocking_port(m.get()), -1);
    EXPECT_EQ(launcher_model_memcard_blocks_used(m.get(), 0), 37);
    EXPECT_EQ(launcher_model_memcard_blocks_used(m.get(), 1), 9);
}

TEST(LauncherCards, CardTabs) {
    struct Case {
        // A count above two is capped at two, and 0, as in a configuration that leaves the field
        // out, also gives two.
        int tab_count, want;
    } cases[] = {{1, 1}, {3, 2}, {0, 2}};
    for (const Case &k : cases) {
        RecompLauncherCConfig c{};
        c.console_name = "PLAYSTATION";
        c.card_tab_count = k.tab_count;
        Model m;
        m.init(c);
        EXPECT_EQ(launcher_model_card_tabs(m.get()), k.want) << k.tab_count;
    }
}

TEST(LauncherCards, MemcardInspection) {
    RecompLauncherCConfig c{};
    c.console_name = "PLAYSTATION";
    // Returns 0 for the bad card without filling in anything. For the other it marks entries 1 and
    // 14, which the model reports as one bit each.
    c.memcard_inspect = [](const char *path, RecompLauncherCMemcardInfo *info) {
        if (std::strcmp(path, "/c/bad.mcr") == 0) return 0;
        info->ok = 1;
        info->used[1] = info->used[14] = 1;
        return 1;
    };
    LauncherSettings s{};
    copy_str(s.CardPath[0], 512, "/c/good.mcr");
    copy_str(s.CardPath[1], 512, "/c/bad.mcr");
    Model m;
    // The paths are already in the settings passed to init, so both cards are inspected without a
    // further call.
    m.init(c, "", &s);
    // Bit n stands for used[n], so entries 1 and 14 give 2 + 16384 = 16386.
    EXPECT_EQ(launcher_model_memcard_blocks_used(m.get(), 0), (1 << 1) | (1 << 14));
    EXPECT_TRUE(m->card_ok[0]);
    EXPECT_EQ(launcher_model_memcard_blocks_used(m.get(), 1), 0);
}

// A fake card service whose answers a test changes through plain members. ops points at the slots
// and at the object itself, so it must not be copied or moved, and it has to outlive the model
// that uses it. That is why the tests declare it before the Model.
struct HostCards {
    RecompLauncherCHostCardSlot slots[2] = {{"Slot A"}, {"Slot B"}};
    RecompLauncherCHostCards ops{};
    std::string set_paths[2];
    int total = 15, used = 20, ok = 1;
    bool refuse = false;
    HostCards() {
        ops.slots = slots;
        ops.slot_count = 2;
        ops.user_data = this;
        ops.set_path = [](void *u, int slot, const char *path, char *note, size_t n) {
            auto *h = static_cast<HostCards *>(u);
            if (h->refuse) {
                // A nonzero return refuses the card, and the text written here becomes the slot's
                // note. The path is not recorded in that case.
                copy_str(note, n, "Card is write-protected.");
                return 1;
            }
            h->set_paths[slot] = path;
            return 0;
        };
        ops.inspect = [](void *u, int, const char *, RecompLauncherCHostCardInfo *info) {
            auto *h = static_cast<HostCards *>(u);
            // Reports 5 on purpose: a host may use any nonzero value for yes, and the model is
            // expected to turn it into 1.
            info->ok = h->ok ? 5 : 0;
            info->total_blocks = h->total;
            info->used_blocks = h->used;
            return 0;
        };
    }
    RecompLauncherCConfig config() {
        RecompLauncherCConfig c{};
        c.console_name = "NINTENDO GAMECUBE";
        c.card_service = &ops;
        return c;
    }
};

// The total is raised to at least 0 and the used count is then held between 0 and that total. So
// 20 used of 15 becomes 15, -3 in total becomes 0 and takes the 2 used down with it, and -1 used
// becomes 0.
TEST(LauncherCards, HostSlotInspectionClampsCounts) {
    struct Case {
        int total, used, want_total, want_used;
    } cases[] = {{15, 20, 15, 15}, {0, 5, 0, 0}, {-3, 2, 0, 0}, {15, -1, 15, 0}};
    for (const Case &k : cases) {
        HostCards h;
        // The counts must be in place before init, because the card named in the settings is
        // inspected there.
        h.total = k.total;
        h.used = k.used;
        LauncherSettings s{};
        copy_str(s.CardPath[0], 512, "/c/a.raw");
        Model m;
        m.init(h.config(), "", &s);
        ASSERT_TRUE(m->host_card_inspected[0]);
        EXPECT_EQ(m->host_card_info[0].ok, 1);
        EXPECT_EQ(m->host_card_info[0].total_blocks, k.want_total);
        EXPECT_EQ(m->host_card_info[0].used_blocks, k.want_used);
    }
}

TEST(LauncherCards, SelectCardPath) {
    HostCards h;
    Model m;
    m.init(h.config());
    EXPECT_EQ(launcher_model_host_card_slot_count(m.get()), 2);
    // The arguments are slot, path and mode: 0 takes an existing card and 1 creates one. Success
    // shows in two places, the model's settings and the path handed to the host.
    EXPECT_TRUE(launcher_model_select_card_path(m.get(), 1, "/c/b.raw", 0));
    EXPECT_STREQ(m->settings.CardPath[1], "/c/b.raw");
    EXPECT_EQ(h.set_paths[1], "/c/b.raw");
    // Mode 2 without a path skips resolve and sets the empty path.
    EXPECT_TRUE(launcher_model_select_card_path(m.get(), 0, "", 2));
    EXPECT_EQ(h.set_paths[0], "");
    struct Case {
        const char *what;
        std::string path;
        int mode;
        const char *note;
    } cases[] = {
        {"create unavailable", "/c/new.raw", 1, "Creating memory cards is unavailable."},
        {"too long", std::string(512, 'p'), 0, "The memory-card path is too long."},
    };
    for (const Case &k : cases) {
        EXPECT_FALSE(launcher_model_select_card_path(m.get(), 0, k.path.c_str(), k.mode));
        EXPECT_STREQ(m->host_card_note[0], k.note) << k.what;
    }
    // From here the host refuses. The path of the earlier success must survive, so the model may
    // store a new one only after the host has agreed.
    h.refuse = true;
    EXPECT_FALSE(launcher_model_select_card_path(m.get(), 1, "/c/c.raw", 0));
    EXPECT_STREQ(m->host_card_note[1], "Card is write-protected.");
    EXPECT_STREQ(m->settings.CardPath[1], "/c/b.raw");
}

TEST(LauncherCards, BrokenCardBlocksPlayUnlessSwitchedOff) {
    HostCards h;
    h.ok = 0;
    // Lets slots be switched on and off; the two models below differ in that setting alone.
    h.ops.slot_switches = 1;
    LauncherSettings s{};
    copy_str(s.CardPath[0], 512, "/c/a.raw");
    s.HostCardSlot[0] = 1;
    Model on;
    on.init(h.config(), "", &s);
    EXPECT_EQ(launcher_model_host_card_blocking_slot(on.get()), 0);
    // Off is given as -1 and reads back as 0 after init. The card is just as broken as before, but
    // a slot that is off does not stop Play.
    s.HostCardSlot[0] = -1;
    Model off;
    off.init(h.config(), "", &s);
    EXPECT_EQ(off->settings.HostCardSlot[0], 0);
    EXPECT_EQ(launcher_model_host_card_blocking_slot(off.get()), -1);
}

TEST(LauncherCards, DefaultCardFailureBlocks) {
    HostCards h;
    // Fails without writing a note, so the text checked below has to come from the model.
    h.ops.default_card = [](void *, int, char *, size_t, char *, size_t) { return 1; };
    Model m;
    m.init(h.config());
    // No path was chosen, so the default card is tried. Its failure is recorded like an
    // inspection, which is how the check for a blocking slot finds it.
    EXPECT_TRUE(m->host_card_inspected[0]);
    EXPECT_STREQ(m->host_card_info[0].text, "The default memory card could not be prepared.");
    EXPECT_EQ(launcher_model_host_card_blocking_slot(m.get()), 0);
}

TEST(LauncherPaks, TransferPakPorts) {
    TempDir dir;
    write_text(dir.file("red.gb"), "cart");
    write_text(dir.file("red.sav"), "save");
    RecompLauncherCConfig c{};
    c.console_name = "NINTENDO 64";
    c.player_count = 3;
    c.pak_port_count = 2;
    c.tpak_supported = 1;
    c.tpak_check = [](const char *cart, const char *, RecompLauncherCTpakInfo *info, int) {
        // Refusal travels in cart_refused and not in the return value, which is 1 for every
        // cartridge.
        info->cart_refused = std::strstr(cart, "bad") != nullptr;
        copy_str(info->title, sizeof info->title, "RED");
        return 1;
    };
    Model m;
    m.init(c);
    // The three ports come from player_count; pak_port_count is 2 and is passed over on this
    // console. The last lines use the same configuration under another console name and get 2.
    EXPECT_EQ(launcher_model_pak_ports(m.get()), 3);  // the N64 has a pak per port
    EXPECT_EQ(launcher_model_n64_pak_kind(m.get(), 0), 0);

    launcher_model_set_tpak_rom(m.get(), 0, dir.file("red.gb").c_str());
    // Choosing a cartridge also turns the port's pak into a transfer pak.
    EXPECT_EQ(m->settings.PakKind[0], 1);
    EXPECT_TRUE(m->tpak_inspected[0]);
    // A cartridge without its save stops Play.
    EXPECT_EQ(launcher_model_tpak_blocking_port(m.get()), 0);
    copy_str(m->settings.TpakSavePath[0], 512, dir.file("red.sav").c_str());
    // The save path was written straight into the settings, so the port has to be inspected again
    // before the blocking check can take it into account.
    lm_inspect_tpak(m.get(), 0);
    EXPECT_EQ(launcher_model_tpak_blocking_port(m.get()), -1);
    // The same cartridge again keeps the save; another one drops it.
    launcher_model_set_tpak_rom(m.get(), 0, dir.file("red.gb").c_str());
    EXPECT_STRNE(m->settings.TpakSavePath[0], "");
    write_text(dir.file("blue.gb"), "cart");
    // The save belonged to the previous cartridge, so keeping it would pair it with the wrong
    // game.
    launcher_model_set_tpak_rom(m.get(), 0, dir.file("blue.gb").c_str());
    EXPECT_STREQ(m->settings.TpakSavePath[0], "");
    // A refused cartridge changes nothing and leaves a note.
    write_text(dir.file("bad.gb"), "cart");
    launcher_model_set_tpak_rom(m.get(), 0, dir.file("bad.gb").c_str());
    EXPECT_EQ(std::string(m->settings.TpakRomPath[0]), dir.file("blue.gb"));
    EXPECT_STREQ(m->tpak_note[0], "This file cannot be used here.");
    // Explicitly none: never a transfer pak, never blocks.
    launcher_model_set_n64_pak_kind(m.get(), 0, 0);
    // The setting stores -1 for a deliberate "none", apart from the 0 of a port that was not set.
    // launcher_model_n64_pak_kind reports both as 0.
    EXPECT_EQ(m->settings.PakKind[0], -1);
    EXPECT_EQ(launcher_model_n64_pak_kind(m.get(), 0), 0);
    EXPECT_EQ(launcher_model_tpak_blocking_port(m.get()), -1);

    c.console_name = "SEGA GENESIS";
    Model shared;
    shared.init(c);
    EXPECT_EQ(launcher_model_pak_ports(shared.get()), 2);
}

}  // namespace
