// The lobby room driven by the fake engine: seat rows dragged and dropped,
// the Lobby Settings dialog with its ROOM and MATCH SETTINGS sections, the
// Chat tab's unread marker and the PlayStation P2 memory-card icon.
//
// Over 900 lines because every case drives the same fake engine and room
// fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/launcher/netplay/netplay_view_fixture.h"

using namespace np_view_test;

namespace {

// A spectator record for spectator seat `seat`.
LobbyPeer watcher(int seat, const char *name, bool self = false, bool host = false) {
    // The same record as a seated player with the spectator flag set. The tests place spectators
    // from seat 8 on, so seat 8 is drawn as S1 and seat 9 as S2.
    LobbyPeer p = fake_peer(seat, name, self, host);
    p.spectator = 1;
    return p;
}

// The calls that carry seat moves, in order.
std::vector<std::string> seat_calls(const FakeEngine &e) {
    // Keeps the calls that begin with one of the three names and drops the rest, such as those the
    // room makes on each frame. Arguments are kept, so a test can compare whole moves.
    std::vector<std::string> out;
    for (const std::string &c : e.calls)
        if (c.rfind("move_player", 0) == 0 || c.rfind("request_seat", 0) == 0 ||
            c.rfind("request_swap", 0) == 0)
            out.push_back(c);
    return out;
}

// Empties one slot of the engine's table by name, as an engine without that ability would leave
// it. A name not listed here changes nothing.
void take_slot(FakeEngine &e, const std::string &slot) {
    if (slot == "move_player") e.t.move_player = nullptr;
    if (slot == "request_seat") e.t.request_seat = nullptr;
    if (slot == "request_swap") e.t.request_swap = nullptr;
}

// Draws the whole lobby room with the engine reporting a joined lobby. The derived fixtures add a
// cartridge library or a PlayStation profile on top of this setup.
class LobbyRoom : public NetplayViews {
protected:
    void SetUp() override {
        NetplayViews::SetUp();
        e.in_lobby = true;
        // This flag is global and says that the host's dialog has already read the engine's
        // settings; left set by an earlier test it would keep the next one from reading them.
        g_lobby_settings_synced = false;
    }
    void TearDown() override {
        recomp_moderation_load(dir.file("moderation.ini").c_str());
        NetplayViews::TearDown();
    }
    void room() {
        run([&] { draw_lobby(m.get(), theme_); });
    }
    // Drags the row labelled `from` by its handle onto the row labelled `to`.
    void drag_row(const std::string &from, const std::string &to) {
        // Two frames first, so both rows stand where they will stay before their places are read.
        // A failed check leaves only this helper: the calling test goes on and then fails on its
        // own checks too.
        auto view = [&] { draw_lobby(m.get(), theme_); };
        run(view);
        run(view);
        ImVec2 a = where(from);
        const ImVec2 b = where(to);
        ASSERT_GE(a.x, 0.0f) << from;
        ASSERT_GE(b.x, 0.0f) << to;
        a.x -= 28.0f;  // the handle sits in the column left of the slot label
        drag(a, b, view);
    }
};

// ---- Dropping a dragged row --------------------------------------------------

struct DropCase {
    const char *what;
    bool host;  // the local player hosts
    // Who sits where before the drag. The local player is the record marked as self, and host
    // above must agree with it.
    std::vector<LobbyPeer> peers;
    // The room's rule on whether its host may sit in the spectator table.
    bool may_spectate;
    std::vector<std::string> missing;  // slots taken out of the table
    // Unlike a missing slot, a failing one is still called and recorded; it merely answers
    // failure.
    const char *failing;               // a slot answering failure
    const char *from;
    const char *to;
    // The seat calls the drop must cause, complete and in order; an empty list means the engine is
    // not asked at all.
    std::vector<std::string> calls;
    const char *status;
};

// Dragging somebody else is for the host and uses move_player. Dragging oneself asks for an open
// seat with request_seat and for a taken one with request_swap. The host's own way between play
// and watching uses move_player if the room's rule allows it. Seats are numbered from 0 in the
// calls, so P2 to P3 reads 1>2 and S1 is 8.
TEST_F(LobbyRoom, DroppingARowAsksTheEngineForTheMove) {
    const std::vector<LobbyPeer> hosting = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    // With the host watching, seat 0 is open and the host's own row is S1.
    const std::vector<LobbyPeer> hosting_watching = {watcher(8, "Me", true, true),
                                                     fake_peer(1, "Bea")};
    const std::vector<LobbyPeer> guest = {fake_peer(0, "Ada", false, true),
                                          fake_peer(1, "Me", true)};
    const std::vector<LobbyPeer> guest_watching = {fake_peer(0, "Ada", false, true),
                                                   watcher(8, "Me", true)};
    // Shown when a drop would put the host among the spectators against the rule, whether the host
    // drags its own row there or a spectator drops onto the host's.
    const char *no_spectate =
        "This room cannot run the match with the host in the spectator table.";
    const std::vector<DropCase> cases = {
        {"host moves a guest",
         true,
         hosting,
         false,
         {},
         nullptr,
         "P2",
         "P3",
         {"move_player:1>2"},
         ""},
        {"host's move refused",
         true,
         hosting,
         false,
         {},
         "move_player",
         "P2",
         "P3",
         {"move_player:1>2"},
         "Could not move Bea to P3."},
        {"host moves a guest out of play",
         true,
         hosting,
         false,
         {},
         nullptr,
         "P2",
         "S1",
         {"move_player:1>8"},
         ""},
        {"host moves a guest onto its own seat",
         true,
         hosting,
         false,
         {},
         nullptr,
         "P2",
         "P1",
         {"move_player:1>0"},
         ""},
        {"host without moves cannot drag a guest",
         true,
         hosting,
         false,
         {"move_player"},
         nullptr,
         "P2",
         "P3",
         {},
         ""},
        {"host watches where the room allows it",
         true,
         hosting,
         true,
         {},
         nullptr,
         "P1",
         "S2",
         {"move_player:0>9"},
         ""},
        {"host's watch move refused",
         true,
         hosting,
         true,
         {},
         "move_player",
         "P1",
         "S1",
         {"move_player:0>8"},
         "Could not move Me to S1."},
        {"host kept out of the spectator table",
         true,
         hosting,
         false,
         {},
         nullptr,
         "P1",
         "S2",
         {},
         no_spectate},
        {"host back into play",
         true,
         hosting_watching,
         true,
         {},
         nullptr,
         "S1",
         "P3",
         {"move_player:8>2"},
         ""},
        {"host back into play without the rule asks for the seat",
         true,
         hosting_watching,
         false,
         {},
         nullptr,
         "S1",
         "P3",
         {"request_seat:2"},
         ""},
        {"host back onto a taken seat without the rule asks to swap",
         true,
         hosting_watching,
         false,
         {},
         nullptr,
         "S1",
         "P2",
         {"request_swap:1"},
         ""},
        {"host asks for another seat of the table",
         true,
         hosting,
         false,
         {},
         nullptr,
         "P1",
         "P4",
         {"request_seat:3"},
         ""},
        {"guest asks for an open seat",
         false,
         guest,
         false,
         {},
         nullptr,
         "P2",
         "P3",
         {"request_seat:2"},
         ""},
        {"guest's seat refused",
         false,
         guest,
         false,
         {},
         "request_seat",
         "P2",
         "P4",
         {"request_seat:3"},
         "Could not move to P4 (seat refused by the host)."},
        {"guest without seat requests",
         false,
         guest,
         false,
         {"request_seat"},
         nullptr,
         "P2",
         "P3",
         {},
         "Could not move to P3 (seat refused by the host)."},
        {"guest asks the host to swap",
         false,
         guest,
         false,
         {},
         nullptr,
         "P2",
         "P1",
         {"request_swap:0"},
         ""},
        {"guest's swap request fails",
         false,
         guest,
         false,
         {},
         "request_swap",
         "P2",
         "P1",
         {"request_swap:0"},
         "Could not ask Ada to swap seats."},
        {"guest without swap requests",
         false,
         guest,
         false,
         {"request_swap"},
         nullptr,
         "P2",
         "P1",
         {},
         "P1 is taken."},
        {"guest goes watching",
         false,
         guest,
         false,
         {},
         nullptr,
         "P2",
         "S1",
         {"request_seat:8"},
         ""},
        {"spectator onto the host's row without the rule",
         false,
         guest_watching,
         false,
         {},
         nullptr,
         "S1",
         "P1",
         {},
         no_spectate},
        {"spectator swaps with the host where the room allows it",
         false,
         guest_watching,
         true,
         {},
         nullptr,
         "S1",
         "P1",
         {"request_swap:0"},
         ""},
        {"spectator takes an open seat",
         false,
         guest_watching,
         false,
         {},
         nullptr,
         "S1",
         "P2",
         {"request_seat:1"},
         ""},
        {"a row dropped on itself", false, guest, false, {}, nullptr, "P2", "P2", {}, ""},
        {"a guest cannot drag another player",
         false,
         guest,
         false,
         {},
         nullptr,
         "P1",
         "P3",
         {},
         ""},
        {"a guest without requests cannot drag itself",
         false,
         guest,
         false,
         {"request_seat", "request_swap"},
         nullptr,
         "P2",
         "P3",
         {},
         ""},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The loop itself has no other reset for the slots, failures and calls of the row before.
        e.restore_slots();
        e.host = c.host;
        e.peers = c.peers;
        e.spectator_slots = true;
        // Two spectator seats starting at number 8: S1 is 8 and S2 is 9.
        e.spectator_cap = 2;
        e.spectator_base = 8;
        e.may_spectate = c.may_spectate;
        for (const std::string &s : c.missing) take_slot(e, s);
        if (c.failing) e.fail.insert(c.failing);
        // Emptied first, so that an expected empty status means this drop said nothing.
        m->netplay_status[0] = 0;
        drag_row(c.from, c.to);
        EXPECT_EQ(seat_calls(e), c.calls);
        EXPECT_STREQ(m->netplay_status, c.status);
        // No payload left means ImGui has ended the drag, and the next row starts without one in
        // hand.
        EXPECT_EQ(ImGui::GetDragDropPayload(), nullptr);
    }
}

// A row that is picked up and the three lines its preview must show.
struct PreviewCase {
    const char *what;
    std::vector<LobbyPeer> peers;
    const char *row;
    const char *name;
    const char *status;  // the preview's third line
};

// Holds the button down instead of using drag_row, because the preview exists only between press
// and release.
TEST_F(LobbyRoom, TheDragPreviewNamesTheRow) {
    e.host = true;
    e.spectator_slots = true;
    e.spectator_cap = 2;
    e.spectator_base = 8;
    const std::vector<PreviewCase> cases = {
        {"a guest",
         {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")},
         "P2",
         "Bea",
         "Connected"},
        {"the host", {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")}, "P1", "Me", "Host"},
        {"a spectator",
         {fake_peer(0, "Me", true, true), watcher(9, "Sol")},
         "S2",
         "Sol",
         "Watching"},
    };
    auto view = [&] { draw_lobby(m.get(), theme_); };
    for (const PreviewCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.peers = c.peers;
        run(view);
        run(view);
        ImVec2 a = where(c.row);
        a.x -= 28.0f;
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = a;
        // ImGui has to see the mouse over the handle before the button goes down, or the press
        // would not belong to it.
        run(view);
        run(view);
        io.MouseDown[0] = true;
        run(view);
        // Far enough to count as a drag, and away from the seat rows so that letting go there
        // drops on nothing.
        io.MousePos = ImVec2(a.x + 200.0f, a.y + 300.0f);  // out over empty space
        run(view);
        run(view);
        ASSERT_NE(ImGui::GetDragDropPayload(), nullptr);
        // The drawn text is searched without gaps between its pieces, so the first row looks for
        // "P2BeaConnected".
        EXPECT_TRUE(shows(std::string(c.row) + c.name + c.status)) << drawn_ascii();
        io.MouseDown[0] = false;
        run(view);
        run(view);
        // The calls are not cleared between rows, so this covers each release so far: a row
        // dropped on nothing moves nobody.
        EXPECT_TRUE(seat_calls(e).empty());
    }
}

// ---- The Lobby Settings dialog ---------------------------------------------------

struct RoomCase {
    // Names the row in the trace. The fields below are the sources the section draws from, then
    // the texts expected.
    const char *what;
    bool lan;
    const char *address;     // the LAN lobby's address
    // An empty address differs from a failing slot: with the first the engine answers but has
    // nothing to say. Either way the dialog turns to the model's own address.
    const char *engine_url;  // null: the slot fails
    const char *model_url;
    bool relay;      // relay_info answers
    bool public_ok;  // public_address answers
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

TEST_F(LobbyRoom, SettingsDialogRoomSection) {
    const std::vector<RoomCase> cases = {
        {"online lobby with the engine's address",
         false,
         "",
         "lobby.example:7000",
         "",
         true,
         true,
         {"ROOM", "Lobby Server", "lobby.example:7000", "Match Relay", "relay.example (eu)"},
         {"LAN IP Address"}},
        {"online lobby with the saved address",
         false,
         "",
         "",
         "saved.example",
         false,
         true,
         {"Lobby Server", "saved.example"},
         {"Match Relay"}},
        {"online lobby without any address",
         false,
         "",
         nullptr,
         "",
         false,
         true,
         {"lobby server"},
         {}},
        {"LAN lobby",
         true,
         "10.0.0.7:7001",
         "",
         "",
         true,
         true,
         {"LAN IP Address", "Port", "10.0.0.7", "7001", "Public IP Address", "203.0.113.9"},
         {"Lobby Server", "Match Relay", "10.0.0.7:"}},
        {"LAN lobby without a port",
         true,
         "10.0.0.7",
         "",
         "",
         false,
         true,
         {"10.0.0.7", "7777"},
         {}},
        {"LAN lobby with an empty port",
         true,
         "10.0.0.7:",
         "",
         "",
         false,
         true,
         {"10.0.0.7"},
         {"7777", "10.0.0.7:"}},
        {"LAN lobby without an address", true, "", "", "", false, true, {"7777"}, {}},
        {"LAN lobby without a public address",
         true,
         "10.0.0.7:7001",
         "",
         "",
         false,
         false,
         {"Public IP Address", "Unavailable"},
         {"203.0.113.9"}},
    };
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    e.host = true;
    for (const RoomCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.restore_slots();
        if (!c.engine_url) e.fail.insert("lobby_url");
        else e.url = c.engine_url;
        if (!c.relay) e.fail.insert("relay_info");
        // A failing slot must leave the word "Unavailable", not an empty line.
        if (!c.public_ok) e.fail.insert("public_address");
        m->lan_lobby = c.lan;
        copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address, c.address);
        copy_str(m->lobby_url, sizeof m->lobby_url, c.model_url);
        // Cleared for each row, because the dialog keeps the first answer and would go on showing
        // the row before's address.
        m->public_address_loaded = false;
        m->lobby_settings_open = true;
        room();
        room();
        for (const std::string &t : c.shown) EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        for (const std::string &t : c.hidden)
            EXPECT_FALSE(shows(t)) << t << " in " << drawn_ascii();
        EXPECT_TRUE(shows("MATCH SETTINGS"));
        // That remark is for guests, and the local player hosts here.
        EXPECT_FALSE(shows("(set by the host)"));
    }
    // The public address is asked for once per opening cycle.
    e.public_addr = "198.51.100.1";
    room();
    EXPECT_TRUE(shows("Unavailable"));
    EXPECT_FALSE(shows("198.51.100.1"));
}

// The dialog is drawn as part of the room, so the click goes through draw_lobby and clearing the
// flag is all it takes to close it.
TEST_F(LobbyRoom, SettingsDialogCloseButtonClosesIt) {
    m->lobby_settings_open = true;
    click("Close", [&] { draw_lobby(m.get(), theme_); });
    EXPECT_FALSE(m->lobby_settings_open);
    room();
    room();
    EXPECT_FALSE(shows("MATCH SETTINGS"));
}

// A host edits these values, so the dialog copies them from the engine once and then leaves them
// alone; a guest merely watches them, so they are copied on each frame. Both ways keep them in
// range: a delay of 1 becomes 2, one of 25 becomes 20, and a prediction of 30 becomes 16.
TEST_F(LobbyRoom, HostReadsTheEngineOncePerOpeningAndAGuestEveryFrame) {
    e.host = true;
    e.delay = 9;
    e.prediction = 30;
    e.rollback = false;
    m->lobby_settings_open = true;
    room();
    EXPECT_EQ(m->input_delay, 9);
    EXPECT_EQ(m->input_prediction, 16);  // clamped
    EXPECT_FALSE(m->rollback);
    // Changed behind the host's back: the next frame must not overwrite what the dialog already
    // holds.
    e.delay = 1;
    room();
    EXPECT_EQ(m->input_delay, 9);     // the host's own value stands
    g_lobby_settings_synced = false;  // opened again
    room();
    EXPECT_EQ(m->input_delay, 2);
    e.host = false;
    // Now a guest with the dialog still open. The flag is already set, yet the new value must come
    // through.
    e.delay = 25;
    room();
    EXPECT_EQ(m->input_delay, 20);
    EXPECT_TRUE(shows("(set by the host)"));
    // A second change with no reopening in between, which shows that a guest's copy follows each
    // frame.
    e.delay = 7;
    room();
    EXPECT_EQ(m->input_delay, 7);
}

// The engine's connection types as pairs of number and name, the current number, and the combo
// that must come of them.
struct ConnectionCase {
    const char *what;
    std::vector<std::pair<int, std::string>> types;
    int current;
    const char *note;
    const char *missing;  // a slot taken out
    const char *label;    // the combo's label; null: no combo
    const char *preview;
};

// The combo appears only if all three slots are there and the engine has at least one type. The
// engine's note, if any, takes the place of the label. A current type that is not in the list, or
// has no name, is called unsupported instead of leaving the preview blank.
TEST_F(LobbyRoom, ConnectionTypeCombo) {
    const std::vector<ConnectionCase> cases = {
        {"current type named",
         {{10, "Direct"}, {11, "Relay"}},
         11,
         "",
         nullptr,
         "Connection type",
         "Relay"},
        {"the note names the combo",
         {{10, "Direct"}, {11, "Relay"}},
         10,
         "Relay region: EU",
         nullptr,
         "Relay region: EU",
         "Direct"},
        {"an unknown current type",
         {{10, "Direct"}, {11, "Relay"}},
         42,
         "",
         nullptr,
         "Connection type",
         "Unsupported connection type"},
        {"a nameless current type",
         {{10, "Direct"}, {11, ""}},
         11,
         "",
         nullptr,
         "Connection type",
         "Unsupported connection type"},
        {"no types", {}, 10, "", nullptr, nullptr, nullptr},
        {"no count slot", {{10, "Direct"}}, 10, "", "connection_type_count", nullptr, nullptr},
        {"no getter", {{10, "Direct"}}, 10, "", "connection_type_get", nullptr, nullptr},
        {"no current slot", {{10, "Direct"}}, 10, "", "connection_type", nullptr, nullptr},
    };
    // Set once for the whole table: the dialog stays open and only the engine's answers change.
    e.host = true;
    m->lobby_settings_open = true;
    for (const ConnectionCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.restore_slots();
        e.conn_types = c.types;
        e.conn_type = c.current;
        e.conn_note = c.note;
        if (c.missing) {
            const std::string s = c.missing;
            if (s == "connection_type_count") e.t.connection_type_count = nullptr;
            if (s == "connection_type_get") e.t.connection_type_get = nullptr;
            if (s == "connection_type") e.t.connection_type = nullptr;
        }
        room();
        room();
        // Makes sure the dialog is on screen, so that a missing combo below cannot be mistaken for
        // a missing dialog.
        ASSERT_TRUE(shows("MATCH SETTINGS"));
        if (c.label) {
            EXPECT_TRUE(shows(c.label)) << drawn_ascii();
            EXPECT_TRUE(shows(c.preview)) << c.preview << " in " << drawn_ascii();
        } else {
            EXPECT_FALSE(shows("Connection type"));
            EXPECT_FALSE(shows("Unsupported connection type"));
        }
    }
}

// The types are told apart by number, not by place: Tunnel is third in the list but its number is
// 11, and 11 is what the engine must be sent. The nameless type between the two makes counting
// places give a wrong answer.
TEST_F(LobbyRoom, ConnectionTypeChosenByTheHostOnly) {
    e.conn_types = {{10, "Direct"}, {12, ""}, {11, "Tunnel"}};
    e.conn_type = 10;
    m->lobby_settings_open = true;
    auto view = [&] { draw_lobby(m.get(), theme_); };
    // The guest goes first because the host's turn changes the current type, after which there is
    // no "Direct" preview left to click.
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "host" : "guest");
        e.host = host;
        e.calls.clear();
        click("Direct", view);  // opens the list
        run(view);
        const bool listed = shows("Tunnel");
        EXPECT_EQ(listed, host);
        // A guest's click opens no list, so there is nothing further to choose.
        if (!host) continue;
        click("Tunnel", view);
        // Counted once with any number and once with 11, which together mean a single call that
        // carries the right one.
        EXPECT_EQ(e.count("set_connection_type"), 1);
        EXPECT_EQ(e.count("set_connection_type:11"), 1);
        run(view);
        EXPECT_TRUE(shows("Tunnel"));
    }
}

// ---- The Chat tab's unread marker ----------------------------------------------

ChatLine said(const char *name, const char *account, int seq, bool own = false,
              bool system = false) {
    ChatLine l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    std::snprintf(l.account_id, sizeof l.account_id, "%s", account);
    std::snprintf(l.text, sizeof l.text, "line %d", seq);
    l.seq = seq;
    l.own = own;
    l.system = system;
    return l;
}

// Gives the room a cartridge library with a transfer pak, which splits the side panel into the
// Cartridges and Chat tabs; the marker exists only with those tabs. It also puts one ignored and
// one blocked account on the moderation list.
class LobbyChatTab : public LobbyRoom {
protected:
    void SetUp() override {
        LobbyRoom::SetUp();
        lib_.transfer_pak = 1;
        m->cartridge_library = &lib_;
        // Loaded from the test's own directory before the entries are set, so the list does not
        // start from anybody's real one.
        recomp_moderation_load(dir.file("moderation.ini").c_str());
        // Level 1 ignores an account and level 2 blocks it; for the marker both mean the same.
        recomp_moderation_set("acct-troll", "Troll", 1);
        recomp_moderation_set("acct-spam", "Spam", 2);
    }
    // One room frame; whether the Chat tab carries the marker (the bullet
    // after its label, drawn as the font's fallback glyph).
    bool marked() {
        run([&] { draw_lobby(m.get(), theme_); });
        // Proof that the tabs are drawn at all, without which a missing marker would mean nothing.
        EXPECT_TRUE(shows("Cartridges"));
        const std::vector<Glyph> g = glyphs();
        const std::string tab = "Chat";
        // Looks through the glyphs in drawing order for the word. The bound keeps one glyph free
        // after it, because that next glyph is the one to judge.
        for (size_t i = 0; i + tab.size() < g.size(); ++i) {
            size_t k = 0;
            while (k < tab.size() && g[i + k].codepoint == static_cast<unsigned char>(tab[k])) ++k;
            if (k < tab.size()) continue;
            const Glyph &last = g[i + k - 1];
            const Glyph &next = g[i + k];
            // The next glyph drawn may belong to something else entirely, so it must also stand on
            // the same line, within 2 pixels, and less than 20 pixels to the right.
            if (next.codepoint == '?' && std::abs(next.centre.y - last.centre.y) < 2.0f &&
                next.centre.x - last.centre.x < 20.0f)
                return true;
        }
        return false;
    }
    RecompLauncherCCartridgeLibrary lib_{};
};

// The chat's lines and the two numbers the room keeps, before and after one frame.
struct MarkerCase {
    const char *what;
    std::vector<ChatLine> lines;
    // The number of the newest line the player has had on screen.
    uint32_t seen;
    // The number of the newest line the room has noticed, shown or not.
    int last;
    const char *trouble;  // "no slots" or a failing slot
    bool marker;
    uint32_t seen_after;
    int last_after;
};

TEST_F(LobbyChatTab, UnreadMarker) {
    const ChatLine bea3 = said("Bea", "acct-bea", 3);
    const std::vector<MarkerCase> cases = {
        {"no lines", {}, 0, 0, nullptr, false, 0, 0},
        {"the history emptied", {}, 5, 5, nullptr, false, 0, 0},
        {"a new line from another player", {bea3}, 0, 0, nullptr, true, 0, 3},
        {"a line already shown", {bea3}, 3, 3, nullptr, false, 3, 3},
        {"a newer own line", {bea3, said("Me", "acct-me", 4, true)}, 3, 3, nullptr, false, 3, 4},
        {"a newer system notice", {bea3, said("", "", 4, false, true)}, 3, 3, nullptr, false, 3, 4},
        {"an ignored player", {bea3, said("Troll", "acct-troll", 4)}, 3, 3, nullptr, false, 3, 4},
        {"a blocked player", {bea3, said("Spam", "acct-spam", 4)}, 3, 3, nullptr, false, 3, 4},
        {"a line behind a newer own line",
         {said("Bea", "acct-bea", 4), said("Me", "acct-me", 5, true)},
         3,
         3,
         nullptr,
         true,
         3,
         5},
        {"a line without an account", {said("Guest", "", 4)}, 3, 3, nullptr, true, 3, 4},
        {"the history restarted lower",
         {said("Bea", "acct-bea", 1), said("Bea", "acct-bea", 2)},
         10,
         10,
         nullptr,
         true,
         0,
         2},
        {"a restart with only own lines",
         {said("Me", "acct-me", 1, true)},
         10,
         10,
         nullptr,
         false,
         0,
         1},
        {"lines that cannot be fetched", {bea3}, 5, 5, "chat_get", false, 0, 0},
        {"no chat slots", {bea3}, 5, 5, "no slots", false, 0, 0},
    };
    for (const MarkerCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.restore_slots();
        e.chat = c.lines;
        // Without the slots, as with a line that cannot be fetched, the room acts as if the
        // history were empty and sets both numbers back to 0.
        if (c.trouble && std::string(c.trouble) == "no slots") {
            e.t.chat_count = nullptr;
            e.t.chat_get = nullptr;
        } else if (c.trouble) {
            e.fail.insert(c.trouble);
        }
        // Tab 0 is Cartridges. With the Chat tab in front the lines would count as seen and no
        // marker could show.
        m->lobby_side_tab = 0;
        m->lobby_chat_seen = c.seen;
        m->lobby_chat_last_seq = c.last;
        EXPECT_EQ(marked(), c.marker);
        EXPECT_EQ(m->lobby_chat_seen, c.seen_after);
        EXPECT_EQ(m->lobby_chat_last_seq, c.last_after);
    }
}

TEST_F(LobbyChatTab, ShowingTheChatClearsTheMarkerUntilSomethingNewArrives) {
    e.chat = {said("Bea", "acct-bea", 3)};
    EXPECT_TRUE(marked());
    click("Chat", [&] { draw_lobby(m.get(), theme_); });
    EXPECT_EQ(m->lobby_side_tab, 1);
    EXPECT_TRUE(shows("line 3"));
    EXPECT_FALSE(marked());
    EXPECT_EQ(m->lobby_chat_seen, 3u);
    click("Cartridges", [&] { draw_lobby(m.get(), theme_); });
    EXPECT_EQ(m->lobby_side_tab, 0);
    e.chat.push_back(said("Cy", "acct-cy", 4));
    EXPECT_TRUE(marked());
    // An ignored player's line is now the newest, so this fails if the room judges by the newest
    // line alone.
    e.chat.push_back(said("Troll", "acct-troll", 5));
    EXPECT_TRUE(marked());  // still Cy's line
}

// Without a transfer pak there are no tabs: the chat stands under its own heading and needs no
// marker. "Chat?" is how the label and its marker would read in the drawn text.
TEST_F(LobbyChatTab, WithoutTheTabsThereIsNoMarker) {
    lib_.transfer_pak = 0;
    e.chat = {said("Bea", "acct-bea", 3)};
    run([&] { draw_lobby(m.get(), theme_); });
    EXPECT_FALSE(shows("Chat?"));
    EXPECT_TRUE(shows("CHAT"));
}

// ---- The PlayStation P2 memory-card icon -----------------------------------------

// Where the P2 card icon sits: right after P2's name on the P2 row.
ImVec2 p2_icon(const std::string &name) {
    // The icon is a picture and leaves no glyph to find, so its place is worked out from the text
    // beside it. The result is negative if P2's row or name is not on screen, which callers have
    // to check.
    const std::vector<Glyph> g = glyphs();
    ImVec2 row(-1, -1);  // the first "P2" is the slot label
    for (size_t i = 0; i + 1 < g.size() && row.x < 0; ++i)
        if (g[i].codepoint == 'P' && g[i + 1].codepoint == '2') row = g[i].centre;
    ImVec2 end(-1, -1);
    // The name can also be drawn elsewhere, for example in the chat, so only a match at the height
    // of the slot label counts. The last such match wins.
    for (size_t i = 0; i + name.size() <= g.size(); ++i) {
        size_t k = 0;
        while (k < name.size() && g[i + k].codepoint == static_cast<unsigned char>(name[k])) ++k;
        if (k == name.size() && std::abs(g[i].centre.y - row.y) < 3.0f) end = g[i + k - 1].centre;
    }
    if (end.x < 0) return end;
    // From the centre of the last letter: about half a letter, the gap between items, then 13
    // pixels into the icon. With a gap of 8 that is 25 pixels to the right.
    return ImVec2(end.x + 4.0f + ImGui::GetStyle().ItemSpacing.x + 13.0f, end.y + 2.0f);
}

// P2's card as one of three viewers sees it, what a click on the icon must send and what its
// tooltip must say.
struct CardCase {
    const char *what;
    const char *viewer;  // "p2", "host" or "guest"
    // In order: P2's launcher can bring a card, P2 has one, P2 has offered it, and the host lets
    // guests' cards in.
    bool capable, card, offered, allowed;
    // The state of this machine's own slot-1 card, which matters when the viewer is P2.
    const char *local_card;  // "off", "bad" or "" (usable)
    const char *call;        // the call a click makes, "" none
    std::vector<std::string> tip;
};

// Lends the model a profile whose id is "psx", which the card icon depends on, and gives the old
// one back before this fixture's copy disappears.
class PlayStationRoom : public LobbyRoom {
protected:
    void SetUp() override {
        LobbyRoom::SetUp();
        psx_.id = "psx";
        was_ = m->profile;
        m->profile = &psx_;
    }
    void TearDown() override {
        m->profile = was_;
        LobbyRoom::TearDown();
    }
    LauncherSystemProfile psx_{};
    const LauncherSystemProfile *was_ = nullptr;
};

// P2 can switch its own offer, even while the host keeps cards out. The host can allow cards
// whenever they are kept out, and forbid them once one is offered, but cannot offer P2's card for
// it. Other guests only read the tooltip. In offer_memory_card the first number says whether this
// machine has a usable card, and the second is 1 to offer and 0 to withdraw.
TEST_F(PlayStationRoom, P2CardIconClicks) {
    const std::string in = "P2's memory card is in:";
    const std::string off = "Guest memory cards are turned off by the host";
    const std::vector<CardCase> cases = {
        {"P2 offers its card",
         "p2",
         true,
         true,
         false,
         true,
         "",
         "offer_memory_card:1,1",
         {"Bring your memory card: your slot-1 card becomes slot 2", "Click to turn it on."}},
        {"P2 withdraws its card",
         "p2",
         true,
         true,
         true,
         true,
         "",
         "offer_memory_card:1,0",
         {in + " Me brings their slot-1 card", "Click to turn it off."}},
        {"P2 with cards switched off",
         "p2",
         true,
         true,
         false,
         true,
         "off",
         "offer_memory_card:0,1",
         {"Bring your memory card"}},
        {"P2 with an unusable card",
         "p2",
         true,
         true,
         false,
         true,
         "bad",
         "offer_memory_card:0,1",
         {"Bring your memory card"}},
        {"P2 while the host keeps cards out",
         "p2",
         true,
         true,
         false,
         false,
         "",
         "offer_memory_card:1,1",
         {off}},
        {"P2 without a card",
         "p2",
         true,
         false,
         false,
         true,
         "",
         "",
         {"No memory card enabled in your slot 1."}},
        {"P2 on an older build",
         "p2",
         false,
         false,
         false,
         true,
         "",
         "",
         {"Me's launcher cannot bring a memory card (older build)."}},
        {"host keeps P2's card out",
         "host",
         true,
         true,
         true,
         true,
         "",
         "set_guest_cards_allowed:0",
         {in + " Bea brings", "Click to turn it off."}},
        {"host lets P2's card in",
         "host",
         true,
         true,
         true,
         false,
         "",
         "set_guest_cards_allowed:1",
         {off, "Click to allow P2's card."}},
        {"host lets cards in for P2 without one",
         "host",
         true,
         false,
         false,
         false,
         "",
         "set_guest_cards_allowed:1",
         {off, "Click to allow P2's card."}},
        {"host lets cards in for an older build",
         "host",
         false,
         false,
         false,
         false,
         "",
         "set_guest_cards_allowed:1",
         {"Bea's launcher cannot bring a memory card (older build)."}},
        {"host cannot offer P2's card",
         "host",
         true,
         true,
         false,
         true,
         "",
         "",
         {"Bea has a memory card but has not offered it. Only Bea can turn that on."}},
        {"host and P2 without a card",
         "host",
         true,
         false,
         false,
         true,
         "",
         "",
         {"Bea has no slot-1 memory card to bring."}},
        {"another guest sees the card",
         "guest",
         true,
         true,
         true,
         true,
         "",
         "",
         {in + " Bea brings"}},
        {"another guest while cards are out", "guest", true, true, false, false, "", "", {off}},
        {"another guest and a card not offered",
         "guest",
         true,
         true,
         false,
         true,
         "",
         "",
         {"Bea has a memory card but has not offered it."}},
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.restore_slots();
        const std::string viewer = c.viewer;
        e.host = viewer == "host";
        if (viewer == "p2") e.peers = {fake_peer(0, "Ada", false, true), fake_peer(1, "Me", true)};
        else if (viewer == "host") e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
        else
            e.peers = {fake_peer(0, "Ada", false, true), fake_peer(1, "Bea"),
                       fake_peer(2, "Me", true)};
        // P2 is the second record in all three lists. The reference holds because the list is not
        // changed again before the next row.
        LobbyPeer &p2 = e.peers[1];
        p2.card_capable = c.capable;
        p2.has_card = c.card;
        p2.card_offered = c.offered;
        e.cards_allowed = c.allowed;
        const std::string local = c.local_card;
        // Slot 1 is switched off for "off" alone. Switched on with an empty path it counts as
        // usable, as the expected "1,1" calls show.
        m->settings.HostCardSlot[0] = local == "off" ? 0 : 1;
        copy_str(m->settings.CardPath[0], sizeof m->settings.CardPath[0],
                 local == "bad" ? "/nowhere/card1.mcd" : "");
        // Marks the card as looked at and, with the flag below, found bad. For the other rows it
        // has not been looked at, and the same false flag does not count against it.
        m->card_inspected[0] = local == "bad";
        m->card_ok[0] = false;
        auto view = [&] { draw_lobby(m.get(), theme_); };
        run(view);
        run(view);
        const ImVec2 icon = p2_icon(p2.name);
        ASSERT_GE(icon.x, 0.0f);
        // The tooltip needs the mouse on the icon for a frame before it can be read.
        ImGui::GetIO().MousePos = icon;
        run(view);
        run(view);
        for (const std::string &t : c.tip) EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        // The invitation to switch the card on is meant for P2 itself, and only if it has a card
        // to bring.
        if (viewer != "p2" || !c.card) {
            EXPECT_FALSE(shows("Click to turn it on."));
        }
        if (viewer == "guest") {
            EXPECT_FALSE(shows("Click to"));
        }
        // Frames drawn so far have made calls of their own; from here on the list belongs to the
        // click.
        e.calls.clear();
        click_at(icon, view);
        std::vector<std::string> clicks;
        // The room also reports the card on each frame, with -1 as the second number. Those calls
        // end in ",-1" and are left out, so what remains was caused by the click.
        for (const std::string &call : e.calls)
            if (call.rfind("set_guest_cards_allowed", 0) == 0 ||
                (call.rfind("offer_memory_card", 0) == 0 && call.substr(call.size() - 3) != ",-1"))
                clicks.push_back(call);
        const std::vector<std::string> want =
            c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(clicks, want);
        // Takes the mouse off the icon, so the next row does not start with this tooltip open.
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
    }
}

// One frame makes one report, and the first number follows the card slot in the settings at once.
// The -1 leaves the offer itself unchanged, unlike the 1 and 0 a click sends.
TEST_F(PlayStationRoom, EveryFrameTellsTheEngineWhetherThisMachineHasACard) {
    e.peers = {fake_peer(0, "Me", true, true)};
    e.host = true;
    m->settings.HostCardSlot[0] = 0;
    room();
    EXPECT_EQ(e.count("offer_memory_card:0,-1"), 1);
    m->settings.HostCardSlot[0] = 1;
    room();
    EXPECT_EQ(e.count("offer_memory_card:1,-1"), 1);
    e.t.offer_memory_card = nullptr;  // no offers: no icon, and nothing to click
    e.peers.push_back(fake_peer(1, "Bea"));
    e.peers[1].card_capable = e.peers[1].has_card = 1;
    // With cards kept out, a host's click on the icon would normally allow them, so the missing
    // call at the end shows that the icon is not there to be clicked.
    e.cards_allowed = false;
    run([&] { draw_lobby(m.get(), theme_); });
    run([&] { draw_lobby(m.get(), theme_); });
    const ImVec2 icon = p2_icon("Bea");
    ASSERT_GE(icon.x, 0.0f);
    click_at(icon, [&] { draw_lobby(m.get(), theme_); });
    EXPECT_EQ(e.count("set_guest_cards_allowed"), 0);
}

// ---- Layout and the PlayStation match settings ------------------------------------

TEST_F(LobbyRoom, SidePanelBesideTheSeatsFrom920PixelsAndBelowThemUnder) {
    // Two players are enough: the open seats are drawn too, and P4 marks the lower end of the seat
    // table.
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    e.host = true;
    for (const float w : {1000.0f, 920.0f, 919.0f, 600.0f}) {
        SCOPED_TRACE(w);
        auto view = [&] {
            // A child region of the wanted width stands in for the window, so no window has to be
            // resized. It is tall enough to keep the panel in view when it falls below the seats.
            ImGui::BeginChild("host", ImVec2(w, 860.0f), false, ImGuiWindowFlags_NoScrollbar);
            draw_lobby(m.get(), theme_);
            ImGui::EndChild();
        };
        run(view);
        run(view);
        const ImVec2 players = where("PLAYERS");
        const ImVec2 last_seat = where("P4");
        const ImVec2 chat = where("CHAT");
        ASSERT_GE(chat.x, 0.0f) << "the side panel is out of sight";
        if (w >= 920.0f) {
            // At 1000 pixels the chat heading must start at least 612 pixels right of the players'
            // heading, at 920 at least 532. Being higher than the last seat proves that it stands
            // beside the table.
            EXPECT_GE(chat.x, players.x + (w - 400.0f) + 20.0f - 8.0f);
            EXPECT_LT(chat.y, last_seat.y);
        } else {
            // Below 920 the panel starts at the same left edge as the seats, and clearly under the
            // last of them.
            EXPECT_NEAR(chat.x, players.x, 2.0f);
            EXPECT_GT(chat.y, last_seat.y + 12.0f);
        }
    }
}

// A console, its number of players and its port settings, and whether the option is to be offered.
struct MultitapCase {
    const char *what;
    bool psx;
    int players;
    int multitap;    // the settings' multitap flag
    int fixed_type;  // the configuration's fixed port type
    bool shown;
};

// In these rows the option needs a PlayStation and more than two players. Beyond that it is left
// out in one case, fixed port type 2 without the multitap flag, where four players sit on ports of
// their own.
TEST_F(LobbyRoom, MultitapAnalogOnlyWhereTheSeatsSitOnAMultitap) {
    // Static, so the model's pointer to it stays valid for as long as the profile is swapped in.
    static LauncherSystemProfile psx{};
    psx.id = "psx";
    const LauncherSystemProfile *was = m->profile;
    const std::vector<MultitapCase> cases = {
        {"two players", true, 2, 1, 0, false},
        {"a multitap", true, 4, 1, 2, true},
        {"native ports without a multitap", true, 4, 0, 2, false},
        {"another port layout", true, 3, 0, 0, true},
        {"not a PlayStation", false, 4, 1, 0, false},
    };
    e.host = true;
    m->lobby_settings_open = true;
    for (const MultitapCase &c : cases) {
        SCOPED_TRACE(c.what);
        m->profile = c.psx ? &psx : was;
        m->player_count = c.players;
        m->settings.Multitap = c.multitap;
        m->fixed_port_type = c.fixed_type;
        room();
        room();
        EXPECT_EQ(shows("Multitap analog (hack)"), c.shown);
    }
    m->profile = &psx;
    m->player_count = 4;
    m->settings.Multitap = 1;
    m->settings.MultitapAnalog = 0;
    // The click has to reach both places: the engine, so that the match uses it, and the settings,
    // so that the dialog shows it.
    click("Multitap analog (hack)", [&] { draw_lobby(m.get(), theme_); });
    EXPECT_EQ(e.count("set_multitap_analog:1"), 1);
    EXPECT_EQ(m->settings.MultitapAnalog, 1);
    m->profile = was;
}

// ---- Linked rooms, swaps and the host watching -------------------------------------

struct LinkedCase {
    // Names the row. The peers below fill seats 0 and 1 of console A and seats 2 and 3 of console
    // B.
    const char *what;
    std::vector<LobbyPeer> peers;
    // Expected when neither seat 2 nor seat 3 is taken; one player on either of them is enough to
    // drop it.
    bool note;  // "Console B is empty"
};

// A linked room needs exactly the right size as well as the right kind: four seats are split two
// and two, and P1 to P4 keep their numbers across both consoles.
TEST_F(LobbyRoom, LinkedRoomSplitsTheSeatsByConsole) {
    e.kind = 1;
    e.capacity = 4;
    const std::vector<LinkedCase> cases = {
        {"console B empty", {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")}, true},
        {"a player on console B",
         {fake_peer(0, "Me", true, true), fake_peer(1, "Bea"), fake_peer(2, "Cy")},
         false},
        {"only the second seat of console B",
         {fake_peer(0, "Me", true, true), fake_peer(3, "Dee")},
         false},
    };
    for (const LinkedCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.peers = c.peers;
        room();
        room();
        for (const char *t : {"RUD-Ivav lobby", "two linked consoles, 2 players each", "Console A",
                              "Players 1 & 2", "Console B", "Players 3 & 4", "P1", "P4"})
            EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        EXPECT_EQ(shows("Console B is empty"), c.note);
    }
    e.capacity = 3;  // three seats never make a linked room
    room();
    EXPECT_FALSE(shows("RUD-Ivav lobby"));
    EXPECT_TRUE(shows("P3"));
    // Neither an ordinary kind nor four seats make a linked room by themselves, which sets up the
    // next step, where one more flag changes the outcome.
    e.kind = 0;
    e.capacity = 4;
    room();
    EXPECT_FALSE(shows("RUD-Ivav lobby"));
    e.link_available = true;  // the kind may be offered: a four-seat room is linked
    room();
    EXPECT_TRUE(shows("RUD-Ivav lobby"));
}

// The engine reports the local player's own request as a number: 1 is waiting, -1 refused and 2
// finished. A refusal stays on screen until OK is pressed, whereas a finished swap is cleared by
// the room itself without a notice.
TEST_F(LobbyRoom, TheLocalSwapRequestsState) {
    e.peers = {fake_peer(0, "Ada", false, true), fake_peer(1, "Me", true)};
    auto view = [&] { draw_lobby(m.get(), theme_); };
    e.swap_state = 1;
    room();
    EXPECT_TRUE(shows("Waiting for the other player to accept the seat swap"));
    e.swap_state = -1;
    room();
    EXPECT_TRUE(shows("That player kept their seat."));
    click("OK", view);
    EXPECT_EQ(e.count("clear_swap_result"), 1);
    room();
    EXPECT_FALSE(shows("That player kept their seat."));
    e.swap_state = 2;  // finished: cleared without a word
    room();
    EXPECT_EQ(e.count("clear_swap_result"), 2);
    EXPECT_FALSE(shows("Waiting for the other player"));
    // Without the slot OK still has to be clickable; the count stays at 2 because nothing could be
    // called.
    e.t.clear_swap_result = nullptr;
    e.swap_state = -1;
    click("OK", view);  // nothing to clear with
    EXPECT_EQ(e.count("clear_swap_result"), 2);
}

// Who asks for the local player's seat, from which seat, and the sentence that tells where they
// sit.
struct AskCase {
    const char *what;
    const char *name;
    int seat;
    const char *where;  // null: no second line
};

// The seat number decides the wording: 1 is P2, while 9 lies in the spectator range from 8 and
// becomes S2, with a sentence that also warns of losing the seat. A seat of -1 gives no second
// line, and a missing name becomes "Another player".
TEST_F(LobbyRoom, SwapDialogSaysWhereTheAskerSits) {
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    e.host = true;
    e.spectator_slots = true;
    e.spectator_cap = 2;
    e.spectator_base = 8;
    const std::vector<AskCase> cases = {
        {"a seated player", "Bea", 1, "They are in P2; you would move there."},
        {"a spectator", "Sol", 9,
         "They are watching from S2; you would move there and they would take your seat."},
        {"no seat given", "Bea", -1, nullptr},
        {"no name given", "", 1, "They are in P2; you would move there."},
    };
    auto view = [&] { draw_lobby(m.get(), theme_); };
    // Let any decline window an earlier "Keep my seat" opened run out.
    ImGui::GetIO().DeltaTime = 120.0f;
    room();
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    for (const AskCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Asked anew for each row, because the row before ended with an answer.
        e.swap_asking = 1;
        e.swap_name = c.name;
        e.swap_seat = c.seat;
        e.calls.clear();
        room();
        room();
        const std::string who =
            std::string(c.name[0] ? c.name : "Another player") + " wants to swap seats with you.";
        EXPECT_TRUE(shows(who)) << drawn_ascii();
        if (c.where) {
            EXPECT_TRUE(shows(c.where)) << drawn_ascii();
        } else {
            // Both wordings begin with these words, so this rules out either of them.
            EXPECT_FALSE(shows("They are"));
        }
        click("Swap", view);
        // One acceptance and no refusal: closing the dialog must not send a second answer.
        EXPECT_EQ(e.count("answer_swap:1"), 1);
        EXPECT_EQ(e.count("answer_swap:0"), 0);
        room();
        EXPECT_FALSE(shows("wants to swap seats"));
    }
}

// The same situation seen from both sides. The host is told what it keeps and gives up by watching
// and how to move players by dragging; a guest learns only that the host is watching and gets no
// hint about dragging rows.
TEST_F(LobbyRoom, NotesWhenTheHostWatches) {
    e.spectator_slots = true;
    e.spectator_cap = 2;
    e.spectator_base = 8;
    e.peers = {watcher(8, "Me", true, true), fake_peer(0, "Bea")};
    e.host = true;
    room();
    room();
    EXPECT_TRUE(
        shows("You are hosting from the spectator table: you keep save states and the "
              "host controls; your controller is not in the game."));
    EXPECT_TRUE(
        shows("Drag a row to move a player; drag between the tables to move somebody in "
              "or out of play."));
    e.peers = {watcher(9, "Ada", false, true), fake_peer(0, "Me", true)};
    e.host = false;
    room();
    EXPECT_TRUE(shows("The host is spectating and still runs the match."));
    EXPECT_FALSE(shows("Drag a row"));
}

// The peers are still in the engine's list, so it is the in_lobby answer that keeps the seats from
// being drawn. If the engine has no such slot, the model's LAN flag takes its place and the room
// appears.
TEST_F(LobbyRoom, OutsideTheLobbyOnlyTheLeavingLine) {
    e.in_lobby = false;
    e.peers = {fake_peer(0, "Me", true, true)};
    room();
    EXPECT_TRUE(shows("Leaving lobby"));
    EXPECT_FALSE(shows("PLAYERS"));
    e.t.in_lobby = nullptr;  // without the slot the LAN flag tells
    m->lan_lobby = true;
    room();
    EXPECT_TRUE(shows("PLAYERS"));
}

}  // namespace
