// The netplay pages' steps over a fake engine that fills the whole host
// table: the table's layout, lobby error sentences, the moderation list and
// its push, the snapshot and seats, the automatic match values, the start
// and launch, joining, hosting addresses and the script's commands.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/crc32.h"
#include "base/durable_file.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/netplay/netplay.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/netplay/netplay_fake.h"

using namespace lm_test;

namespace {

// A launchable Genesis model whose netplay table is the fake engine.
struct Room {
    // Members are destroyed in reverse order, so the folder holding the ROM goes last, after the
    // model that was opened on it.
    TempDir dir;
    Model m;
    FakeEngine e;
    // Writes a 0x200000-byte image and puts the CRC of those same bytes in the config, so the
    // model accepts the ROM. m->netplay points into this Room's own engine, so a Room must stay
    // where it was built and not be copied. With with_table false the model has neither the
    // capability nor a table, which is the no-netplay case.
    explicit Room(bool with_table = true) {
        const std::vector<uint8_t> rom = image_bytes(0x200000);
        write_bytes(dir.file("game.bin"), rom);
        m.init(genesis_config(base_crc32(0, rom.data(), rom.size())), dir.file("game.bin").c_str());
        m->cap_netplay = with_table;
        m->netplay = with_table ? &e.t : nullptr;
    }
};

TEST(NetplayTable, FakeFillsEverySlotButTheReserved) {
    FakeEngine e;
    // Reads the table as a plain array of pointer-sized words, so the test needs no slot names.
    // Position 0 is left out. From 1 to 125 a word must be null exactly when it is in the reserved
    // list, so both a forgotten slot and a filled reserved one fail.
    const void *const *words = reinterpret_cast<const void *const *>(&e.t);
    const int reserved[] = {21, 22, 34, 35, 37, 38, 46, 47, 48, 49, 74, 75, 119};
    for (int pos = 1; pos < 126; ++pos) {
        const bool r =
            std::find(std::begin(reserved), std::end(reserved), pos) != std::end(reserved);
        EXPECT_EQ(words[pos] == nullptr, r) << "position " << pos;
    }
}

TEST(NetplayErrors, EveryCodeEndsInAMessageAndIsCleared) {
    // Codes are matched with their case: Name_Rejected falls through to the generic sentence,
    // while name_rejected further down opens the name dialog.
    struct Case {
        const char *code;
        const char *status;  // expected status line (nullptr: unchanged)
    } cases[] = {
        {"need_players", "Need two players before starting."},
        {"not_host", "Only the host can start the match."},
        {"ice_not_connected",
         "Couldn't start: not every player has a connection to the host yet. Wait for each seat "
         "to show connected, remove anyone stuck, and press Play again. Spectators can't join a "
         "match carried by the host."},
        {"game_mismatch", "This lobby is for a different game."},
        {"Name_Rejected", "Lobby error: Name_Rejected"},
        {"weird", "Lobby error: weird"},
        {"cooldown", "Matchmaking: Cooldown For Declining"},
        {"relay_unavailable",
         "Couldn't start through the host. A guest can't reach your port, or no public endpoint "
         "was found. Check port forwarding/UPnP and remove any spectators."},
    };
    // A new Room per case keeps one code's status line from passing as the next one's. Each code
    // must also be cleared exactly once, or the same error would be taken in again on a later
    // call.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Room r;
        r.e.code = c.code;
        np_ingest_last_error(r.m.get(), &r.e.t);
        EXPECT_STREQ(r.m->netplay_status, c.status);
        EXPECT_EQ(r.e.count("clear_error"), 1);
    }
    // One Room serves the remaining codes, so each step starts from the state the last one left.
    Room r;
    r.e.code = "cooldown";
    // A detail from the engine replaces the built-in cooldown wording after the "Matchmaking: "
    // prefix.
    r.e.detail = "Wait 30 s";
    np_ingest_last_error(r.m.get(), &r.e.t);
    EXPECT_STREQ(r.m->netplay_status, "Matchmaking: Wait 30 s");
    r.e.code = "relay_unavailable";
    // The same code gives another sentence once the port is known to be reachable: the port advice
    // no longer fits, so the text speaks of the guest's missing connection.
    r.e.port_reachable = true;
    np_ingest_last_error(r.m.get(), &r.e.t);
    EXPECT_NE(std::string(r.m->netplay_status).find("has no connection to you yet"),
              std::string::npos);
    // Both copies of the name are set because a rejection treats them differently: the saved name
    // is emptied, while the edit field keeps "Bob" for the player to correct in the dialog that
    // opens.
    copy_str(r.m->settings.NetplayName, 64, "Bob");
    copy_str(r.m->name_edit, 64, "Bob");
    r.e.code = "name_rejected";
    np_ingest_last_error(r.m.get(), &r.e.t);
    EXPECT_STREQ(r.m->settings.NetplayName, "");
    EXPECT_STREQ(r.m->name_edit, "Bob");
    EXPECT_TRUE(r.m->name_modal_open && r.m->name_required);
    r.e.code = "lobby_name_rejected";
    np_ingest_last_error(r.m.get(), &r.e.t);
    EXPECT_TRUE(r.m->host_modal_open);
    EXPECT_STREQ(r.m->host_message, "That lobby name can't be used. Please rename the lobby.");
    // A long unknown code is cut at 159 bytes.
    r.e.code = std::string(300, 'x');
    np_ingest_last_error(r.m.get(), &r.e.t);
    // The 13 characters of "Lobby error: " count towards the limit, so 146 of the 300 x's remain.
    EXPECT_EQ(std::strlen(r.m->netplay_status), 159u);
}

// ---- Moderation list ----------------------------------------------------------

struct ModerationFile : ::testing::Test {
    TempDir dir;
    // Built from dir, so dir has to be declared before it.
    std::string path = dir.file("moderation.ini");
    // The list lives in the globals g_entries and g_count, which outlast a test, so each test
    // starts with a load to set its own contents. A failed ASSERT here leaves only this helper;
    // the calling test runs on.
    void load(const std::string &text) {
        write_text(path, text);
        ASSERT_TRUE(recomp_moderation_load(path.c_str()));
    }
};

TEST_F(ModerationFile, LoaderRules) {
    const std::string id39(39, 'a');
    const std::string id40(40, 'b');
    // Section names are matched with their case, so the entry under [Blocked] is dropped. The
    // 39-character id is kept and the 40-character one is dropped. A line without "=" is still an
    // entry with no label, while the note and the line with an empty id add nothing. That leaves
    // three entries.
    load("[Blocked]\nskipped = x\n[blocked]\n" + id39 + " = ok\n" + id40 +
         " = long\n  spaced   =   Label  \n[ignored]\nnolabel\n; note\n=empty\n");
    ASSERT_EQ(g_count, 3);
    EXPECT_EQ(std::string(g_entries[0].account_id), id39);
    EXPECT_STREQ(g_entries[1].account_id, "spaced");
    EXPECT_STREQ(g_entries[1].label, "Label");
    // Level 2 stands for the blocked section and level 1 for the ignored one; setting level 0
    // removes an entry.
    EXPECT_EQ(g_entries[1].level, 2);
    EXPECT_STREQ(g_entries[2].account_id, "nolabel");
    EXPECT_EQ(g_entries[2].level, 1);
}

TEST_F(ModerationFile, RemovalMovesTheLastEntryAndBlockingKeepsOne) {
    load("[ignored]\na = A\nb = B\nc = C\n");
    // Removing slot 0 of a, b, c moves c into the gap, giving c, b. Order is therefore not kept,
    // and an index held across a removal may name another entry.
    recomp_moderation_set("a", "", 0);
    ASSERT_EQ(g_count, 2);
    EXPECT_STREQ(g_entries[0].account_id, "c");
    recomp_moderation_set("b", "", 2);
    ASSERT_EQ(g_count, 2);
    EXPECT_EQ(g_entries[1].level, 2);
    EXPECT_STREQ(g_entries[1].label, "B");  // an empty label keeps the old one
    // "[blocked]" and its line break take 10 characters, so b must be the first entry under that
    // heading. The search runs from the end because the file's header text mentions section names
    // in brackets too.
    EXPECT_EQ(read_text(path).find("b = B"), read_text(path).rfind("[blocked]") + 10);
}

TEST_F(ModerationFile, EmptyListSavesOnlyTheHeader) {
    load("");
    // Adding and then removing an entry forces a save of an empty list, which loading an empty
    // file alone would not show.
    recomp_moderation_set("x", "X", 1);
    recomp_moderation_set("x", "", 0);
    const std::string text = read_text(path);
    EXPECT_EQ(text.size(), 561u);
    // The first bracket in the file belongs to the header's own explanation, so no section heading
    // comes before it.
    EXPECT_EQ(text.find('['), text.find("[ignored]  their"));
}

TEST_F(ModerationFile, NamesCannotInjectLinesAndIdsThatBreakLinesAreRefused) {
    load("");
    // Line breaks are taken out of the label, so the text after them stays on the same line as
    // acct-1. On reload only the first "=" separates id from label, and the later one remains part
    // of the label.
    recomp_moderation_set("acct-1", "Eve\n[blocked]\nacct-9 = x", 1);
    // These four ids could not be read back as written: "=" would end the id early, a leading "["
    // looks like a section heading and a leading space would be trimmed. None of them may enter
    // the list.
    recomp_moderation_set("bad=id", "X", 2);
    recomp_moderation_set("[blocked]", "X", 2);
    recomp_moderation_set(" pad", "X", 2);
    recomp_moderation_set("#c", "X", 2);
    ASSERT_EQ(g_count, 1);
    // Loading the saved file again checks what reached the disk, not just the list in memory.
    ASSERT_TRUE(recomp_moderation_load(path.c_str()));
    ASSERT_EQ(g_count, 1);
    EXPECT_STREQ(g_entries[0].account_id, "acct-1");
    EXPECT_STREQ(g_entries[0].label, "Eve[blocked]acct-9 = x");
    EXPECT_EQ(g_entries[0].level, 1);
}

TEST_F(ModerationFile, AFailedWriteKeepsTheOldFileWhole) {
    load("[blocked]\nkeep = Me\n");
    // Two real saves come first so that the comparison is with a file in the saver's own format,
    // not the hand-written text from load.
    recomp_moderation_set("keep", "", 0);  // writes the header-only file
    recomp_moderation_set("keep", "Me", 2);
    const std::string before = read_text(path);
    // Makes the sync step of the file write fail. The switch is a global, so it is set back to 0
    // straight after the call or later saves would fail as well.
    g_atomic_file_fail_fsync = 1;
    recomp_moderation_set("new", "N", 1);
    g_atomic_file_fail_fsync = 0;
    EXPECT_EQ(read_text(path), before);
    EXPECT_EQ(g_count, 2);  // the change stays in memory
}

TEST_F(ModerationFile, PushSendsTheBlockedSetOncePerConnection) {
    std::string text = "[ignored]\nignored-only\n[blocked]\n";
    for (int i = 0; i < 300; ++i) {
        char id[48];
        // Each id is 39 digits, the longest the loader takes. With the line break that is 40
        // characters plus the terminator, which fits the 48-byte buffer.
        std::snprintf(id, sizeof id, "%039d\n", i);
        text += id;
    }
    load(text);
    Room r;
    // What was already pushed is remembered outside the Room, so it is reset to make the result
    // independent of tests that ran earlier.
    np_push_blocks_reset();
    np_push_blocks(r.m.get());
    np_push_blocks(r.m.get());
    ASSERT_EQ(r.e.count("set_blocked"), 1);
    // Skips the 12 characters of "set_blocked:" to leave only the id list the engine received.
    const std::string sent = r.e.calls.back().substr(12);
    EXPECT_LE(sent.size(), 10495u);
    // 262 ids with separators between them make 10479 bytes. One more id would need 10519, over
    // the 10495 limit, so the list stops at a whole id.
    EXPECT_EQ(sent.size(), 262u * 40 - 1);  // 262 ids of 39 and their separators fit
    EXPECT_EQ(sent.find("ignored-only"), std::string::npos);
    r.e.connected = false;
    // A push while disconnected sends nothing but forgets the earlier one, so the next connected
    // push sends the set again and the count reaches 2.
    np_push_blocks(r.m.get());
    r.e.connected = true;
    np_push_blocks(r.m.get());
    EXPECT_EQ(r.e.count("set_blocked"), 2);
}

// ---- Snapshot and seats --------------------------------------------------------

TEST(NetplaySnapshot, CapacitySpectatorsAndWaiting) {
    // An engine capacity of 12 is cut to 8. A capacity of 1 is not usable, so the model's cached
    // room size decides: 1 is raised to 2, 5 is taken as it is, and 0 falls back to 4.
    struct Case {
        int capacity, cached, want;
    } cases[] = {{12, 0, 8}, {1, 1, 2}, {1, 5, 5}, {1, 0, 4}};
    for (const Case &c : cases) {
        Room r;
        r.e.capacity = c.capacity;
        r.m->room_max_players = c.cached;
        LobbySnapshot s;
        np_lobby_snapshot(r.m.get(), &r.e.t, &s);
        EXPECT_EQ(s.seat_slots, c.want) << c.capacity << "/" << c.cached;
    }
    Room r;
    r.e.host = true;
    r.e.spectator_slots = true;
    // A cap of 9 is more than the snapshot holds, so it reports 4 spectator slots. Slots are
    // numbered from the base: with base 8, Dee at 9 takes slot 1, while Lost at 7 lies below the
    // base and gets none.
    r.e.spectator_cap = 9;
    r.e.spectator_base = 8;
    r.e.peers = {fake_peer(0, "Host", true, true), fake_peer(1, "Bea", false, false, 30, false),
                 fake_peer(2, ""), fake_peer(3, "Cy")};
    // Cy is ready but lacks two mods, which is enough to be listed as waiting beside Bea, who is
    // not ready. The peer with the empty name leaves seat 2 free and is not counted, so three are
    // seated.
    r.e.peers[3].mods_known = 1;
    r.e.peers[3].missing_mods = 2;
    LobbyPeer watcher = fake_peer(9, "Dee");
    watcher.spectator = 1;
    LobbyPeer lost = fake_peer(7, "Lost");
    lost.spectator = 1;
    r.e.peers.push_back(watcher);
    r.e.peers.push_back(lost);
    LobbySnapshot s;
    np_lobby_snapshot(r.m.get(), &r.e.t, &s);
    EXPECT_TRUE(s.hosting);
    EXPECT_EQ(s.spectator_slots, 4);
    EXPECT_TRUE(s.spectator_occupied[1]);
    EXPECT_FALSE(s.spectator_occupied[0]);
    EXPECT_EQ(s.seated_count, 3);
    EXPECT_FALSE(s.seat_occupied[2]);
    EXPECT_EQ(s.waiting_count, 2);
    EXPECT_STREQ(s.waiting_names, "Bea, Cy");
    EXPECT_FALSE(s.cannot_launch);
    // Without a base there is nowhere to put spectators, so the slots drop to 0 although they are
    // enabled and the cap is still 9.
    r.e.spectator_base = 0;
    np_lobby_snapshot(r.m.get(), &r.e.t, &s);
    EXPECT_EQ(s.spectator_slots, 0);
}

TEST(NetplaySnapshot, FilesTextNamesOtherPlayersOnly) {
    Room r;
    r.e.peers = {fake_peer(0, "Host", false, true), fake_peer(1, "Me", true), fake_peer(2, "Flo")};
    // Both peers get the same missing files, but Me is the local player and is left out. In the
    // list, the repeated entry counts once, and the empty piece and the one without a slash add
    // nothing, which leaves "hd".
    for (int i : {1, 2}) {
        r.e.peers[i].mods_known = 1;
        r.e.peers[i].missing_files = 1;
        std::snprintf(r.e.peers[i].needed_files, 256, "%s", "pkg/hd;pkg/hd;;nofeature");
    }
    LobbySnapshot s;
    np_lobby_snapshot(r.m.get(), &r.e.t, &s);
    EXPECT_EQ(s.files_count, 1);
    EXPECT_STREQ(s.files_text, "Flo (hd)");
}

TEST(NetplaySeat, GuessLocalSeat) {
    Room r;
    r.e.peers = {fake_peer(0, "Host"), fake_peer(-1, "x"), fake_peer(-1, "y"),
                 fake_peer(-1, "Saved")};
    EXPECT_EQ(np_guess_local_seat(r.m.get()), 3);  // by the saved name, at list index 3
    // The self flag is stronger than a matching name: seat 0 wins although the saved name still
    // matches index 3.
    r.e.peers[0].self = 1;
    EXPECT_EQ(np_guess_local_seat(r.m.get()), 0);
    Room none(false);
    EXPECT_EQ(np_guess_local_seat(none.m.get()), 0);
}

// ---- Match values, start and launch -----------------------------------------------

TEST(NetplayMatch, AutomaticInputDelay) {
    // With rollback the delay goes up in steps, so the cases sit on both sides of each edge, such
    // as 49 and 50 ms. Without rollback the values fit one frame per started 16.7 ms plus 3, kept
    // within 4 to 20: 17 ms is 2 frames and gives 5, 250 ms is 15 and gives 18.
    struct Case {
        int rtt;
        bool rollback;
        int delay;
    } cases[] = {{49, true, 4},    {50, true, 5},      {79, true, 5},    {80, true, 7},
                 {119, true, 7},   {120, true, 8},     {159, true, 8},   {160, true, 9},
                 {199, true, 9},   {200, true, 10},    {-5, true, 4},    {0, false, 4},
                 {1, false, 4},    {17, false, 5},     {250, false, 18}, {283, false, 20},
                 {284, false, 20}, {100000, false, 20}};
    for (const Case &c : cases)
        EXPECT_EQ(np_auto_input_delay(c.rtt, c.rollback), c.delay) << c.rtt << " " << c.rollback;
}

TEST(NetplayMatch, StartPushesAutomaticValuesAndLaunchesAtOnce) {
    Room r;
    // The player's own 500 ms and Cy's unknown -1 are both ignored, so Bea's 130 ms is the highest
    // round trip and the delay becomes 8.
    r.e.peers = {fake_peer(0, "Me", true, true, 500), fake_peer(1, "Bea", false, false, 130),
                 fake_peer(2, "Cy", false, false, -1)};
    // A launch is already waiting, so np_lobby_start carries it out within the same call: the
    // launch record is copied to the settings, the action becomes play, the status is emptied and
    // the engine gets its acknowledgement.
    r.e.pending = true;
    r.e.launch.enabled = 1;
    r.e.launch.slot = 1;
    r.e.launch.session = 77;
    r.e.launch.engine_a[5] = 0xAB;
    EXPECT_EQ(np_lobby_max_peer_rtt_ms(&r.e.t), 130);
    EXPECT_EQ(np_lobby_start(r.m.get(), &r.e.t), 1);
    EXPECT_EQ(r.m->input_delay, 8);
    EXPECT_EQ(r.m->input_prediction, 12);
    EXPECT_STREQ(r.m->netplay_status, "");
    EXPECT_EQ(r.m->action, kActionPlay);
    EXPECT_EQ(r.m->settings.NetplayLaunch.session, 77u);
    EXPECT_EQ(r.m->settings.NetplayLaunch.engine_a[5], 0xAB);
    EXPECT_EQ(r.e.count("set_ready:1"), 1);
    EXPECT_EQ(r.e.count("launch_ack"), 1);

    Room manual;
    manual.m->manual_input_delay = true;
    manual.m->input_delay = 20;
    // An answer of 1 from the engine is a refusal: np_lobby_start returns 0 and leaves the reason
    // in the status line.
    manual.e.start_answer = 1;
    EXPECT_EQ(np_lobby_start(manual.m.get(), &manual.e.t), 0);
    EXPECT_EQ(manual.m->input_prediction, 16);
    EXPECT_STREQ(manual.m->netplay_status,
                 "Could not start lobby (need at least two players, or server rejected start).");

    Room delay_sync;
    // Rollback is switched off in the engine and in the model. No prediction value is pushed then,
    // and 17 ms gives a delay of 5.
    delay_sync.e.rollback = false;
    delay_sync.m->rollback = false;
    // A player who lacks a mod is announced as not ready, hence set_ready:0 below, yet the start
    // itself still goes through.
    delay_sync.e.missing_mods = 1;
    delay_sync.e.peers = {fake_peer(1, "Bea", false, false, 17)};
    EXPECT_EQ(np_lobby_start(delay_sync.m.get(), &delay_sync.e.t), 1);
    EXPECT_EQ(delay_sync.m->input_delay, 5);
    EXPECT_EQ(delay_sync.e.count("set_input_prediction"), 0);
    EXPECT_EQ(delay_sync.e.count("set_ready:0"), 1);
    // No launch is pending in this Room, so the progress text stays. The three escaped bytes are
    // the UTF-8 form of the ellipsis.
    EXPECT_STREQ(delay_sync.m->netplay_status, "Starting match\xE2\x80\xA6");
}

// The refusal is acknowledged as well, so the engine does not keep offering a launch the model
// cannot carry out.
TEST(NetplayMatch, LaunchWithoutAnImageIsRefusedAndAcknowledged) {
    Room r;
    r.m->has_image = false;
    r.e.launch.enabled = 1;
    testing::internal::CaptureStderr();
    np_try_launch(r.m.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "netplay: launch refused: no verified ROM selected\n");
    EXPECT_STREQ(r.m->netplay_status, "Cannot start: select your ROM first.");
    EXPECT_EQ(r.e.count("launch_ack"), 1);
    EXPECT_NE(r.m->action, kActionPlay);
    // With the image back, a launch record that cannot be read must still not start the game.
    r.e.fail.insert("launch_info");
    r.m->has_image = true;
    np_try_launch(r.m.get());
    EXPECT_NE(r.m->action, kActionPlay);
}

// ---- Joining, addresses, settings ------------------------------------------------

TEST(NetplayJoin, SelectedRowLockedAndListed) {
    Room r;
    LobbyListing open{};
    std::snprintf(open.id, sizeof open.id, "lan:10.0.0.5:7777");
    // A maximum of 1 is not a usable room size, so joining falls back to 4, as the snapshot does
    // with nothing cached.
    open.max_players = 1;
    LobbyListing locked{};
    std::snprintf(locked.id, sizeof locked.id, "srv-1");
    locked.password = 1;
    r.e.lobbies = {open, locked};
    r.m->selected_lobby = -1;
    np_join_selected(r.m.get());
    EXPECT_STREQ(r.m->netplay_status, "Select a lobby from the server list.");
    // The locked row only opens the password prompt; the engine is not asked to join yet.
    r.m->selected_lobby = 1;
    np_join_selected(r.m.get());
    EXPECT_TRUE(r.m->join_password_open);
    EXPECT_EQ(r.e.count("join_lobby"), 0);
    r.m->selected_lobby = 0;
    np_join_selected(r.m.get());
    ASSERT_EQ(r.e.count("join_lobby"), 1);
    EXPECT_TRUE(r.m->lan_lobby);
    // The address is the lobby id without its "lan:" prefix, which is also what marks the lobby as
    // a LAN one.
    EXPECT_STREQ(r.m->lan_lobby_address, "10.0.0.5:7777");
    EXPECT_EQ(r.m->room_max_players, 4);  // from the room-size rule
    r.e.join_answer = -3;
    np_join_selected(r.m.get());
    EXPECT_STREQ(r.m->netplay_status,
                 "No LAN/Direct IP lobby at that address. If the host is "
                 "online, join from the server list.");
    // Only two rows exist, so index 5 stands for a selection that outlived a shorter list. It gets
    // another sentence than -1, where nothing was selected.
    r.m->selected_lobby = 5;
    np_join_selected(r.m.get());
    EXPECT_STREQ(r.m->netplay_status, "Selected lobby is no longer available.");
}

TEST(NetplayAddresses, ListPreferredAndFallbacks) {
    Room r;
    HostAddress a{}, b{}, dup{};
    std::snprintf(a.address, 64, "10.0.0.2");
    std::snprintf(a.label, 64, "eth0");
    std::snprintf(b.address, 64, "10.0.0.3");
    // The repeated address is listed once, so three entries give a count of 2. The preferred
    // address is then chosen although it comes last.
    dup = a;
    r.e.addresses = {a, dup, b};
    copy_str(r.m->preferred_ip, 64, "10.0.0.3");
    np_refresh_host_ip(r.m.get());
    EXPECT_EQ(r.m->host_ip_count, 2);
    EXPECT_STREQ(r.m->host_ip, "10.0.0.3");
    // With an empty list the single LAN address is used under a general label. When that call
    // fails too, the text "Unavailable" takes its place.
    r.e.addresses.clear();
    np_refresh_host_ip(r.m.get());
    EXPECT_STREQ(r.m->host_ip, "192.168.1.20");
    EXPECT_STREQ(r.m->host_ips[0].label, "Local network");
    r.e.fail.insert("lan_address");
    np_refresh_host_ip(r.m.get());
    EXPECT_STREQ(r.m->host_ip, "Unavailable");
}

TEST(NetplaySettings, PortsAndTheSettingsFile) {
    // A port is digits only with a value from 1 to 65535; leading zeros are accepted.
    for (const char *bad : {"0", "65536", "", "12a", "70000"}) EXPECT_FALSE(np_valid_port(bad));
    for (const char *good : {"65535", "00080", "1"}) EXPECT_TRUE(np_valid_port(good));
    Room r;
    const std::string file = r.dir.file("saves/netplay/network settings");
    const std::string saved_path = file;
    // The global keeps a pointer into saved_path, so that string must live until the default path
    // is put back at the end of the test.
    g_np_settings_path = saved_path.c_str();
    write_bytes(r.dir.file("saves"), {});  // not a folder yet: nothing is written
    // A plain file of that name would stand where the save needs a folder, so it is removed before
    // the save creates the path.
    std::filesystem::remove(r.dir.file("saves"));
    copy_str(r.m->lobby_url, 256, "l.example");
    copy_str(r.m->host_ip, 64, "10.1.1.1");
    copy_str(r.m->host_port, 16, "7800");
    // With no preferred address set, the save writes the current host address in its place.
    r.m->preferred_ip[0] = 0;
    np_save_network_settings(r.m.get());
    EXPECT_EQ(read_text(file), "lobby_url=l.example\npreferred_ip=10.1.1.1\npreferred_port=7800\n");
    // The key followed by a space is not recognised, so the lobby address stays as it was. The
    // carriage return is cut from the port, and the line without "=" is skipped.
    write_text(file, "lobby_url =ignored\npreferred_ip=\npreferred_port=7900\r\nnoequals\n");
    copy_str(r.m->preferred_ip, 64, "10.9.9.9");
    np_load_network_settings(r.m.get(), true);
    EXPECT_STREQ(r.m->lobby_url, "l.example");
    EXPECT_STREQ(r.m->host_port, "7900");
    EXPECT_EQ(r.e.count("post_settings_enable_a"), 1);
    g_np_settings_path = "saves/netplay/network settings";
}

// ---- Script commands ---------------------------------------------------------------

int held_port() {
    // Port 0 lets the system pick a free UDP port, so the test does not depend on a fixed number
    // being available. The port stays taken while the returned descriptor is open; the caller
    // reads the number from it and must close it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return fd;
}

TEST(NetplayScript, CommandsAndTheirRefusals) {
    Room none(false);
    for (const char *cmd : {"leave", "chat=hi", "wait-start", "host=1.2.3.4:7777"})
        EXPECT_EQ(np_debug_lan_command(none.m.get(), cmd), -1) << cmd;
    // The answers are 1 for done or reached, 0 for not yet and -1 for refused. With one chat line
    // and two players, wait-chat=1 is reached and wait-chat=2 is not. Bea's 10 ms satisfies
    // wait-rtt=0 but not 50. Numbers out of range or with trailing characters are refused.
    struct Case {
        const char *cmd;
        int want;
    } cases[] = {
        {"wait-chat=0", -1},   {"wait-chat=65", -1},  {"wait-chat=3x", -1},
        {"wait-chat=1", 1},    {"wait-chat=2", 0},    {"wait-players=5", -1},
        {"wait-players=2", 1}, {"wait-players=3", 0}, {"wait-rtt=60001", -1},
        {"wait-rtt=-1", -1},   {"wait-rtt=0", 1},     {"wait-rtt=50", 0},
        {"join=10.0.0.1", -1}, {"panel=chat", -1},    {"bogus", -1},
        {"wait-start", 0},
    };
    for (const Case &c : cases) {
        Room r;
        r.e.in_lobby = true;
        r.e.chat.resize(1);
        r.e.peers = {fake_peer(0, "Me", true), fake_peer(1, "Bea", false, false, 10)};
        testing::internal::CaptureStderr();
        EXPECT_EQ(np_debug_lan_command(r.m.get(), c.cmd), c.want) << c.cmd;
        testing::internal::GetCapturedStderr();
        // The engine is polled even for a refused command.
        EXPECT_GE(r.e.count("poll"), 1);
    }
    // An unknown round trip of -1 does not satisfy even a minimum of 0, so the script goes on
    // waiting.
    Room unknown;
    unknown.e.in_lobby = true;
    unknown.e.peers = {fake_peer(0, "Me", true), fake_peer(1, "Bea", false, false, -1)};
    EXPECT_EQ(np_debug_lan_command(unknown.m.get(), "wait-rtt=0"), 0);
}

TEST(NetplayScript, HostJoinLeaveAndPlay) {
    Room r;
    testing::internal::CaptureStderr();
    ASSERT_EQ(np_debug_lan_command(r.m.get(), "host="), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[dbg] netplay-host seated=1 auto=1\n");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the address part that follows is left open.
    EXPECT_EQ(r.e.calls.back().rfind("host_lobby:Native LAN check||", 0), 0u);
    EXPECT_TRUE(r.m->lan_lobby && r.m->host_lan_only);
    EXPECT_EQ(r.m->view, kViewNetplayBrowser);
    EXPECT_EQ(r.m->netplay_mode, 1);

    // A port another program holds is refused before the engine is asked.
    const int fd = held_port();
    // Reads back which port the system chose, so the command can ask for exactly the one being
    // held.
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    const std::string cmd = "host=0.0.0.0:" + std::to_string(ntohs(a.sin_port));
    Room busy;
    EXPECT_EQ(np_debug_lan_command(busy.m.get(), cmd.c_str()), -1);
    EXPECT_EQ(busy.e.count("host_lobby"), 0);
    ::close(fd);

    Room g;
    ASSERT_EQ(np_debug_lan_command(g.m.get(), "join=10.0.0.1:7777,0.0.0.0:7778"), 1);
    // The nothing between the two bars is the empty password; the part after the comma in the
    // command is passed on as the local address.
    EXPECT_EQ(g.e.calls.back(), "join_lobby:lan:10.0.0.1:7777||0.0.0.0:7778");
    EXPECT_STREQ(g.m->lan_lobby_address, "10.0.0.1:7777");
    EXPECT_EQ(np_debug_lan_command(g.m.get(), "chat=hello"), 1);
    EXPECT_EQ(g.e.calls.back(), "chat_send:hello");
    EXPECT_EQ(np_debug_lan_command(g.m.get(), "play"), -1);  // not hosting
    // Leaving must also close the settings dialog of the lobby. After it the player is in no
    // lobby, so a second leave is refused.
    g.m->lobby_settings_open = true;
    EXPECT_EQ(np_debug_lan_command(g.m.get(), "leave"), 1);
    EXPECT_FALSE(g.m->lan_lobby || g.m->lobby_settings_open);
    EXPECT_EQ(g.e.count("leave_lobby"), 1);
    EXPECT_EQ(np_debug_lan_command(g.m.get(), "leave"), -1);

    Room h;
    h.e.in_lobby = true;
    h.e.host = true;
    h.e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea", false, false, 60, false)};
    // Play answers 0 while a guest is not ready, so a script can repeat it, whereas a guest who
    // tries it gets -1.
    EXPECT_EQ(np_debug_lan_command(h.m.get(), "play"), 0);  // Bea is not ready
    h.e.peers[1].ready = 1;
    testing::internal::CaptureStderr();
    // Bea's 60 ms falls in the 50 to 79 ms rollback step, so the automatic delay is 5, and the
    // engine reports the same value.
    EXPECT_EQ(np_debug_lan_command(h.m.get(), "play"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[dbg] netplay-start rtt_ms=60 auto=1 delay=5 backend_delay=5 rollback=1\n");
}

// A disc console hosts and joins only with a supported dump mounted; a
// cartridge console (this one) never waits for it.
TEST(NetplayScript, ADiscConsoleWaitsForASupportedDump) {
    Room cart;
    EXPECT_TRUE(launcher_model_netplay_disc_ready(cart.m.get()));
    cart.m->has_image = false;
    EXPECT_TRUE(launcher_model_netplay_disc_ready(cart.m.get()));

    Room disc;
    LauncherModel *m = disc.m.get();
    // Changing only the profile turns the cartridge model into a disc console. The cleared verify
    // record means nothing is checked yet: not ready, but with no problem to report.
    m->profile = &kSystemProfilePsx;
    m->disc_verify = LauncherDiscVerify{};
    char problem[256];
    EXPECT_FALSE(launcher_model_netplay_disc_ready(m));
    EXPECT_STREQ(launcher_model_netplay_disc_problem(m, problem), "");
    EXPECT_EQ(np_debug_lan_command(m, "host="), -1);
    EXPECT_EQ(np_debug_lan_command(m, "join=10.0.0.1:7777,0.0.0.0:7778"), -1);
    // Both commands are refused by the model itself, before the engine hears of them.
    EXPECT_EQ(disc.e.count("host_lobby") + disc.e.count("join_lobby"), 0);
    // Verified, but its track layout is not the one netplay needs.
    m->disc_verify.disc_verdict = 1;
    EXPECT_FALSE(launcher_model_netplay_disc_ready(m));
    // Another game's disc: the problem names both serials.
    m->disc_verify.tracks_ok = 1;
    // State 2 means the serial differs from the required one and blocks netplay even with a good
    // verdict and track layout. Back at 0, the same disc is ready and the problem text is empty.
    m->disc_verify.serial_state = 2;
    copy_str(m->disc_verify.serial, sizeof m->disc_verify.serial, "SLUS-00001");
    copy_str(m->disc_verify.required_serial, sizeof m->disc_verify.required_serial, "SLUS-01234");
    EXPECT_FALSE(launcher_model_netplay_disc_ready(m));
    EXPECT_STREQ(launcher_model_netplay_disc_problem(m, problem),
                 "This disc is SLUS-00001. This build needs SLUS-01234.");
    m->disc_verify.serial_state = 0;
    ASSERT_TRUE(launcher_model_netplay_disc_ready(m));
    EXPECT_STREQ(launcher_model_netplay_disc_problem(m, problem), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(np_debug_lan_command(m, "host="), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(disc.e.count("host_lobby"), 1);
}

TEST(NetplayAutomatch, QueueAnswers) {
    Room r;
    np_automatch_queue(r.m.get(), "ranked");
    EXPECT_EQ(r.e.calls.back(), "automatch_join:ranked");
    r.e.fail.insert("automatch_join");
    np_automatch_queue(r.m.get(), "");
    EXPECT_STREQ(r.m->netplay_status, "Could not join the automatch queue.");
    // A detail from the engine takes the place of the general refusal sentence.
    r.e.detail = "Server busy";
    np_automatch_queue(r.m.get(), "");
    EXPECT_STREQ(r.m->netplay_status, "Server busy");
}

TEST(NetplayName, EffectiveNameAndConnect) {
    Room r;
    copy_str(r.m->settings.NetplayName, 64, "Local");
    // While signed in, the account name wins over the saved one. Once the account name is empty,
    // the saved name is used again.
    r.e.signin = 2;
    EXPECT_STREQ(np_effective_name(r.m.get()), "Ana");
    r.e.account.clear();
    EXPECT_STREQ(np_effective_name(r.m.get()), "Local");
    r.e.connected = false;
    np_connect_and_list(r.m.get());
    EXPECT_EQ(r.e.count("connect"), 1);
    // The request for the lists is noted while the connection is still being made, so it is not
    // lost.
    EXPECT_TRUE(r.m->lists_requested);
    EXPECT_STREQ(r.m->netplay_status, "Connecting to lobby server\xE2\x80\xA6");
}

}  // namespace

namespace {

// A mod provider with two features whose resources the cases set.
struct FakeMods {
    // The callbacks are lambdas without captures, as plain function pointers require, and reach
    // this object through p.user. That pointer is set once in the constructor, so the object must
    // not be copied or moved.
    RecompLauncherCModProvider p{};
    struct Res {
        std::string package, feature, id, label;
        bool required, ready;
    };
    std::vector<Res> resources;
    std::vector<std::string> calls;
    bool enable_ok = true;
    static FakeMods &of(void *u) { return *static_cast<FakeMods *>(u); }
    // The results point into resources and are valid only until that vector changes.
    // resource_count and resource_get both use this filter, so an index counts within one feature,
    // not the whole list.
    std::vector<const Res *> of_feature(const char *pkg, const char *feat) const {
        std::vector<const Res *> out;
        for (const Res &r : resources)
            if (r.package == pkg && r.feature == feat) out.push_back(&r);
        return out;
    }
    FakeMods() {
        p.user = this;
        p.resource_count = [](void *u, const char *pkg, const char *feat) {
            return static_cast<int>(of(u).of_feature(pkg, feat).size());
        };
        p.resource_get = [](void *u, const char *pkg, const char *feat, int i,
                            RecompLauncherCModResource *out) {
            const auto list = of(u).of_feature(pkg, feat);
            // An index outside the feature's list answers 0 and leaves the output untouched.
            if (i < 0 || i >= static_cast<int>(list.size())) return 0;
            std::snprintf(out->id, sizeof out->id, "%s", list[i]->id.c_str());
            std::snprintf(out->label, sizeof out->label, "%s", list[i]->label.c_str());
            out->required = list[i]->required;
            out->ready = list[i]->ready;
            return 1;
        };
        p.enable = [](void *u, const char *pkg, const char *feat, int on) {
            of(u).calls.push_back(std::string("enable:") + pkg + "/" + feat + "=" +
                                  std::to_string(on));
            return of(u).enable_ok ? 1 : 0;
        };
        p.last_error = [](void *) { return ""; };
    }
};

ModPlanEntry plan_entry(const char *pkg, const char *name, const char *features, bool installed) {
    ModPlanEntry e{};
    std::snprintf(e.package_id, sizeof e.package_id, "%s", pkg);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.lobby_features, sizeof e.lobby_features, "%s", features);
    e.installed = installed;
    return e;
}

TEST(NetplayMods, MissingFilesAndTheirLabels) {
    Room r;
    FakeMods mods;
    // Only a resource that is required, not ready and in an installed package counts. The optional
    // pack and the ready music drop out, the disc belongs to a package that is not installed, and
    // the second "Base game ROM" repeats a label.
    mods.resources = {{"hd", "tex", "base", "Base game ROM", true, false},
                      {"hd", "tex", "opt", "Optional pack", false, false},
                      {"hd", "sfx", "base2", "Base game ROM", true, false},
                      {"hd", "sfx", "ok", "Music", true, true},
                      {"fx", "glow", "iso", "Other disc", true, false}};
    r.m->mod_provider = &mods.p;
    r.e.plan = {plan_entry("hd", "HD Pack", ",tex,,sfx,", true),
                plan_entry("fx", "Glow", "glow", false)};
    const std::vector<LobbyMissingFile> files = lobby_local_missing_files(r.m.get(), &r.e.t);
    ASSERT_EQ(files.size(), 1u);  // the same label once; nothing of a package not installed
    EXPECT_EQ(files[0].feature_id, "tex");
    EXPECT_EQ(files[0].mod_name, "HD Pack");
    // Repeated and empty pieces and the one without a slash are dropped. A feature with no missing
    // resource to name is shown by its own name, hence "none".
    EXPECT_EQ(lobby_files_labels(r.m.get(), "hd/tex;;hd/tex;nofeature;hd/none"),
              "Base game ROM, none");
    EXPECT_EQ(lobby_files_labels(r.m.get(), ""), "");
    LobbySnapshot s;
    np_lobby_snapshot(r.m.get(), &r.e.t, &s);
    EXPECT_EQ(s.local_missing_count, 1);
    EXPECT_STREQ(s.local_missing_text, "Base game ROM");
    // mods was declared after r and is destroyed first, so the model must let go of the provider
    // before the test ends.
    r.m->mod_provider = nullptr;
}

}  // namespace
