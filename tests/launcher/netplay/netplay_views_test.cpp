// The netplay views in a context without a back end, driven by the fake
// engine: what each view shows, and clicks by label.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/shell/views/views.h"
#include "tests/launcher/netplay/netplay_view_fixture.h"

using namespace np_view_test;

namespace {

// Each test draws one or more launcher views through run, reads the drawn text back with shows and
// where, and presses labels with click. The fake engine e holds what the views read, such as
// lobbies, peers and the automatch state, and logs the calls that the tests count or compare. The
// model m holds what the views change: open modals, edit fields and messages. Several tests draw a
// view more than once before they look, because tables, popups and hover settle over a few frames.
// listing builds a zeroed lobby row whose latency is fixed at 42, which the browser test expects
// as "42 ms".
LobbyListing listing(const char *id, const char *name, int players, int max) {
    LobbyListing l{};
    // The "%s" format copies id and name as plain text, so percent signs in a name stay as they
    // are, and a string too long for the array is cut with its terminator kept.
    std::snprintf(l.id, sizeof l.id, "%s", id);
    std::snprintf(l.name, sizeof l.name, "%s", name);
    l.players = players;
    l.max_players = max;
    l.latency_ms = 42;
    return l;
}

TEST_F(NetplayViews, BrowserListsLobbiesAndJoinsByClick) {
    auto view = [&] { draw_netplay(m.get(), theme_); };
    run(view);
    EXPECT_TRUE(shows("LOBBIES"));
    EXPECT_TRUE(shows("No lobbies yet - host one."));
    // Read after a single frame: the view sets the mode again in every frame, so another run above
    // this line would raise the count.
    EXPECT_EQ(e.count("set_mode:1"), 2);  // entering, then every frame
    // The name carries %s and %n, so it comes out unchanged only if the view draws it as text and
    // not as a format string.
    e.lobbies = {listing("lan:10.0.0.7:7777", "Friday %s%n league", 1, 2)};
    run(view);
    EXPECT_TRUE(shows("Friday %s%n league"));
    EXPECT_TRUE(shows("1/2"));
    EXPECT_TRUE(shows("42 ms"));
    click("Join", view);
    ASSERT_EQ(e.count("join_lobby"), 1);
    EXPECT_TRUE(m->lan_lobby);
}

// A lobby row reads on one line: the Join button's label on the row text's
// line, centred in its column, and the row text under the "Lobby" heading.
TEST_F(NetplayViews, LobbyRowsLineUpWithTheirHeadingsAndJoinButtons) {
    auto view = [&] { draw_netplay(m.get(), theme_); };
    e.lobbies = {listing("lan:10.0.0.7:7777", "Friday league", 1, 2),
                 listing("lan:10.0.0.8:7777", "Sunday league", 2, 2)};
    // Column widths settle after the first frame, and this test compares positions, so it reads
    // them from the third.
    for (int i = 0; i < 3; ++i) run(view);
    const std::vector<Glyph> g = glyphs();
    // Gives the centre of the first glyph of the n-th drawing of what, counted from 0 in glyph
    // order, or (-1, -1) when there are fewer. "Join" is drawn as a heading and once in each row,
    // so the test needs an index to tell them apart.
    auto nth = [&](const std::string &what, int n) {
        const std::string w = without_spaces(what.c_str());
        // Adding on the left keeps the bound right when fewer glyphs than letters were drawn;
        // g.size() - w.size() would wrap round to a huge unsigned value.
        for (size_t i = 0; i + w.size() <= g.size(); ++i) {
            size_t k = 0;
            while (k < w.size() && g[i + k].codepoint == static_cast<unsigned char>(w[k])) ++k;
            // n goes down only on a full match, because && tests k first. For "Join" with n = 1,
            // the heading lowers n to 0 and the first row's button is returned.
            if (k == w.size() && n-- == 0) return g[i].centre;
        }
        return ImVec2(-1, -1);
    };
    const ImVec2 friday = where("Friday"), sunday = where("Sunday");
    const ImVec2 join_head = nth("Join", 0), join1 = nth("Join", 1), join2 = nth("Join", 2);
    // A missing label gives a negative x, and two missing labels would agree with each other in
    // the checks below. join2 is the third "Join", so finding it means that the heading and the
    // first button were found too.
    ASSERT_GE(friday.x, 0.0f);
    ASSERT_GE(join2.x, 0.0f);
    EXPECT_NEAR(join1.y, friday.y, 1.0f) << "the first row's Join button";
    EXPECT_NEAR(join2.y, sunday.y, 1.0f) << "the second row's Join button";
    EXPECT_NEAR(where("Lobby").x, friday.x, 1.0f) << "the row text under its heading";
    // Only the Friday row has one player of two; the Sunday row reads 2/2, so the first match
    // belongs to Friday.
    EXPECT_NEAR(nth("1/2", 0).y, friday.y, 1.0f);
    // Centred in the 70-pixel column that starts where its heading does
    // (the heading's first glyph is half a glyph into it).
    EXPECT_GT(join1.x, join_head.x + 8.0f) << "the Join button is not centred";
}

TEST_F(NetplayViews, NoTableDrawsNothing) {
    // Both views have to cope with a null engine table. run returns the text of its frame, so an
    // empty string means that the view drew none.
    m->netplay = nullptr;
    EXPECT_EQ(run([&] { draw_netplay(m.get(), theme_); }), "");
    EXPECT_EQ(run([&] { draw_lobby(m.get(), theme_); }), "");
}

TEST_F(NetplayViews, LobbyRoomWithFourSeats) {
    e.in_lobby = true;
    e.host = true;
    // Dee's name holds %d to show that seat rows draw names as plain text, and the 35 given for
    // Bea comes back as "35 ms".
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea", false, false, 35),
               fake_peer(2, "Cy", false, false, 80, false), fake_peer(3, "Dee%d")};
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);  // tables settle their column widths after the first frame
    for (const char *t : {"PLAYERS", "4/4seated", "P1", "P4", "Bea", "Dee%d", "Host", "Not ready",
                          "35 ms", "Drag a row to move a player to another seat."})
        EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
    // This number goes with the two frames drawn above, so a change in the count of runs has to be
    // matched here.
    EXPECT_EQ(e.count("set_local_ready:1"), 2);
}

TEST_F(NetplayViews, LobbyChatHidesIgnoredPlayers) {
    TempDir d;
    // The moderation calls take no handle, so they work on state outside the fixture. The path in
    // a temporary folder keeps the test away from a list in real use.
    recomp_moderation_load(d.file("moderation.ini").c_str());
    recomp_moderation_set("acct-troll", "Troll", 1);
    e.in_lobby = true;
    ChatLine a{}, b{};
    std::snprintf(a.name, 64, "Bea");
    std::snprintf(a.text, 256, "hello there");
    a.seq = 1;
    std::snprintf(b.name, 64, "Troll");
    // The second line carries the account id that was put on the list. The first has an empty one
    // and must stay visible.
    std::snprintf(b.account_id, 40, "acct-troll");
    std::snprintf(b.text, 256, "spam spam");
    b.seq = 2;
    e.chat = {a, b};
    run([&] { draw_lobby(m.get(), theme_); });
    EXPECT_TRUE(shows("hello there"));
    EXPECT_FALSE(shows("spam spam"));
}

TEST_F(NetplayViews, HostModalMovesAnOnlineLobbyToTheNextFreePort) {
    // Hold a port, so the lobby has to move up by one.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed address leaves sin_port at 0, so bind takes a free port of the system's choice
    // and getsockname writes its number back into a. The socket stays open until after the click;
    // closed earlier, it would free the port and the lobby would have no reason to move.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    // getsockname reads len as the room in a before it writes the size used, so it needs a value
    // first.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    // sin_port is in network byte order; without ntohs a little-endian machine would put another
    // port's number in the host field.
    const int port = ntohs(a.sin_port);
    copy_str(m->host_port, 16, std::to_string(port).c_str());
    copy_str(m->host_ip, 64, "10.0.0.2");
    copy_str(m->host_lobby_name, 96, "Ada's Lobby");
    m->host_lan_only = false;
    m->host_modal_open = true;
    auto view = [&] { draw_netplay_host_modal(m.get(), theme_); };
    click("Create Lobby", view);
    ::close(fd);
    ASSERT_EQ(e.count("host_lobby"), 1);
    const std::string moved = "10.0.0.2:" + std::to_string(port + 1);
    EXPECT_EQ(e.calls.back(), "host_lobby:Ada's Lobby|" + moved + "||0|2");
    EXPECT_STREQ(m->host_port, std::to_string(port + 1).c_str());
    EXPECT_FALSE(m->host_modal_open);
    EXPECT_EQ(m->room_max_players, 2);
}

TEST_F(NetplayViews, HostModalKeepsCreateDisabledWithoutAnAddress) {
    copy_str(m->host_ip, 64, "Unavailable");
    m->host_modal_open = true;
    auto view = [&] { draw_netplay_host_modal(m.get(), theme_); };
    // click needs only a drawn label, so it can press a disabled button too. That no host_lobby
    // call was logged is what shows the press had no effect.
    click("Create Lobby", view);
    EXPECT_EQ(e.count("host_lobby"), 0);
    copy_str(m->host_ip, 64, "10.0.0.2");
    // The address is usable now, so the port alone has to hold the button back: 70000 is above
    // 65535, the highest port number.
    copy_str(m->host_port, 16, "70000");
    click("Create Lobby", view);
    EXPECT_EQ(e.count("host_lobby"), 0);
}

// On a disc console Create Lobby, the browser's Join and the footer's Host
// Lobby wait for a supported dump, and say so.
TEST_F(NetplayViews, ADiscConsoleHostsOnlyWithASupportedDump) {
    m->profile = &kSystemProfilePsx;
    // A fresh disc state has no accepted dump in it. Address and port are valid, so only the disc
    // check can keep the lobby from being created.
    m->disc_verify = LauncherDiscVerify{};
    copy_str(m->host_ip, 64, "10.0.0.2");
    copy_str(m->host_port, 16, "7777");
    m->host_modal_open = true;
    auto modal = [&] { draw_netplay_host_modal(m.get(), theme_); };
    click("Create Lobby", modal);
    EXPECT_EQ(e.count("host_lobby"), 0);
    run(modal);
    EXPECT_TRUE(shows("Mount the supported .cue dump for netplay.")) << drawn_ascii();
    // With a serial known, the message changes from asking for a dump to naming the disc that was
    // found.
    m->disc_verify.serial_state = 2;
    copy_str(m->disc_verify.serial, sizeof m->disc_verify.serial, "SLUS-00001");
    run(modal);
    EXPECT_TRUE(shows("This disc is SLUS-00001.")) << drawn_ascii();
    EXPECT_TRUE(shows("made for another disc.")) << drawn_ascii();
    // The modal is closed and drawn once more, so that its popup is gone before the browser is
    // clicked; an open modal keeps input from the windows behind it.
    m->host_modal_open = false;
    run(modal);

    e.lobbies = {listing("lan:10.0.0.7:7777", "Friday league", 1, 2)};
    auto browser = [&] { draw_netplay(m.get(), theme_); };
    // disc_verify still holds the wrong disc from the modal part, and Join has to wait for the
    // same reason as Create Lobby.
    click("Join", browser);
    EXPECT_EQ(e.count("join_lobby"), 0);

    m->disc_verify = LauncherDiscVerify{};
    // With the status line emptied, the text checked below can only come from the footer click.
    m->netplay_status[0] = 0;
    m->view = kViewNetplayBrowser;
    auto footer = [&] { draw_footer(m.get(), theme_); };
    click("Host Lobby", footer);
    EXPECT_FALSE(m->host_modal_open);
    EXPECT_STREQ(m->netplay_status, "Mount the supported .cue dump before hosting.");
    // The same click now opens the modal, with disc_verdict and tracks_ok at 1 and the serial
    // fields still as the reset left them.
    m->disc_verify.disc_verdict = 1;
    m->disc_verify.tracks_ok = 1;
    click("Host Lobby", footer);
    EXPECT_TRUE(m->host_modal_open);
}

TEST_F(NetplayViews, NameModalRefusesRejectedNamesAndKeepsACustomLobbyName) {
    e.signin_offered = false;
    e.rejected_names = {"Bad"};
    // The lobby name is not built from the player's name, so saving a new player name must leave
    // it alone.
    copy_str(m->host_lobby_name, 96, "Friday Night");
    np_open_name_modal(m.get());
    auto view = [&] { draw_netplay_player_modal(m.get(), theme_); };
    copy_str(m->name_edit, 64, "Bad");
    click("Save", view);
    // A refused name keeps the modal open with its message, so the next Save can work on the same
    // edit field.
    EXPECT_TRUE(m->name_modal_open);
    EXPECT_STREQ(m->name_message, "That name can't be used. Please pick another one.");
    copy_str(m->name_edit, 64, "Zed");
    click("Save", view);
    EXPECT_FALSE(m->name_modal_open);
    EXPECT_STREQ(m->settings.NetplayName, "Zed");
    EXPECT_STREQ(m->host_lobby_name, "Friday Night");
    // Saving has to reach the engine as well as the settings, and no other call may be logged
    // after it.
    EXPECT_EQ(e.calls.back(), "set_display_name:Zed");
}

TEST_F(NetplayViews, CancellingTheForcedNameModalLeavesNetplay) {
    // The player has no name yet and name_required is set, so Cancel cannot just close the modal
    // over the browser: it goes back to the dashboard and clears the flag.
    m->settings.NetplayName[0] = 0;
    m->view = kViewNetplayBrowser;
    m->name_required = true;
    m->name_modal_open = true;
    auto view = [&] { draw_netplay_player_modal(m.get(), theme_); };
    // A modal's window shows from its second frame, so "Cancel" is looked for after two.
    run(view);
    run(view);
    ASSERT_TRUE(shows("Cancel")) << drawn_ascii();
    click("Cancel", view);
    EXPECT_EQ(m->view, kViewDashboard);
    EXPECT_FALSE(m->name_required);
}

TEST_F(NetplayViews, ReportSendsTheReasonKey) {
    copy_str(m->report_message_id, 40, "msg-7");
    copy_str(m->report_name, 64, "Troll");
    // The model keeps the reason as an index, while the engine gets a key: 9 has to arrive as
    // "harassment".
    m->report_reason = 9;
    m->report_modal_open = true;
    auto view = [&] { draw_netplay_report_modal(m.get(), theme_); };
    // An answer of 1 is a refusal, which keeps the modal open with an error so that the report can
    // be sent again. An answer of 0 closes it and puts the result in the status line.
    e.report_answer = 1;
    click("Send Report", view);
    EXPECT_STREQ(m->report_error, "Could not send the report. Are you still connected?");
    EXPECT_TRUE(m->report_modal_open);
    e.report_answer = 0;
    click("Send Report", view);
    EXPECT_EQ(e.calls.back(), "report_player:msg-7|1|harassment|");
    EXPECT_FALSE(m->report_modal_open);
    EXPECT_STREQ(m->netplay_status, "Report sent to the moderation queue.");
}

TEST_F(NetplayViews, AutomatchQueuesAndTheMatchOffer) {
    AutomatchQueue q{};
    // Only the id is filled in, and the button must be found under it.
    std::snprintf(q.id, sizeof q.id, "ranked-1v1");
    e.queues = {q};
    m->automatch_modal_open = true;
    auto view = [&] { draw_netplay_automatch_modal(m.get(), theme_); };
    click("ranked-1v1", view);
    EXPECT_EQ(e.count("automatch_join:ranked-1v1"), 1);
    EXPECT_FALSE(m->automatch_modal_open);
    // The test moves the automatch state by hand: 2 shows an offer to answer, 3 waits for the
    // other player, and 0 has nothing pending, which must close the popup.
    e.automatch = 2;
    std::snprintf(e.offer.name, 64, "Rival");
    // A negative latency has to read "unknown" and not "-1 ms".
    e.offer.latency_ms = -1;
    e.offer.seconds_left = 6;
    run(view);
    run(view);
    EXPECT_TRUE(shows("Estimated latency: unknown"));
    EXPECT_TRUE(shows("Auto-declines in 6s"));
    click("Accept", view);
    EXPECT_EQ(e.count("answer_match:1"), 1);
    e.automatch = 3;
    run(view);
    EXPECT_TRUE(shows("Waiting for Rival to accept..."));
    e.automatch = 0;
    // The text is checked after a second frame, so that a popup closed during the first one is no
    // longer drawn.
    run(view);
    run(view);
    EXPECT_FALSE(shows("Waiting for"));
    EXPECT_FALSE(m->match_offer_open);
}

// The browser footer's right-hand control: "Join Direct", as wide as the
// automatch button and in its place, in LAN / Direct IP mode; automatch
// otherwise, with a hover text for each reason it cannot be used.
TEST_F(NetplayViews, BrowserFooterJoinDirectOrAutomatchAtTheRight) {
    m->view = kViewNetplayBrowser;
    auto view = [&] { draw_footer(m.get(), theme_); };
    const float right = ImGui::GetIO().DisplaySize.x;
    m->netplay_mode = 1;
    run(view);
    ASSERT_TRUE(shows("Join Direct"));
    EXPECT_FALSE(shows("Automatch"));
    // where gives the centre of the label's first letter, so the bound leaves room for the
    // button's width. On a display 1280 wide, the J must lie to the right of 1090.
    EXPECT_GT(where("Join Direct").x, right - 190.0f);
    m->netplay_mode = 2;
    run(view);
    EXPECT_FALSE(shows("Join Direct"));
    ASSERT_TRUE(shows("Automatch"));
    struct Hint {
        bool engine;
        bool offered;
        int state;
        const char *text;
    } const hints[] = {
        {false, false, 0, "This build has no automatch support yet"},
        {true, false, 0, "This lobby server does not offer automatch"},
        {true, true, 2, "Answer the match offer to continue"},
        {true, true, 0, "Queue for a match against anyone else waiting"},
    };
    // Each row sets the engine table, the offer and the state afresh, so no row depends on the one
    // before. A name in e.fail makes the fake's call of that name fail, which is how offered =
    // false is given.
    for (const Hint &h : hints) {
        SCOPED_TRACE(h.text);
        m->netplay = h.engine ? &e.t : nullptr;
        if (h.offered) e.fail.erase("automatch_available");
        else e.fail.insert("automatch_available");
        e.automatch = h.state;
        run(view);
        // The position is read from a frame drawn with the new state. Two more frames let the
        // hover settle before the hint is looked for.
        ImGui::GetIO().MousePos = where("Automatch");
        run(view);
        run(view);
        EXPECT_TRUE(shows(h.text));
    }
    m->netplay = &e.t;
    e.fail.erase("automatch_available");
    e.automatch = 0;
}

TEST_F(NetplayViews, ModePageLanCardOpensTheBrowser) {
    // With no sign-in on offer the page says so, yet the LAN card must still work. It sets mode 1,
    // in which the browser footer offers "Join Direct".
    e.signin_offered = false;
    auto view = [&] { draw_netplay_mode_page(m.get(), theme_); };
    run(view);
    EXPECT_TRUE(shows("Online play requires Discord sign-in. Sign-in is currently unavailable."));
    click("LAN / Direct IP", view);
    EXPECT_EQ(m->view, kViewNetplayBrowser);
    EXPECT_EQ(m->netplay_mode, 1);
}

TEST_F(NetplayViews, HostKicksAndAnswersASwapRequest) {
    e.in_lobby = true;
    e.host = true;
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    e.swap_asking = 1;
    e.swap_name = "Bea";
    // Seats count from 0, so seat 1 is shown as P2.
    e.swap_seat = 1;
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);
    EXPECT_TRUE(shows("Bea wants to swap seats with you."));
    EXPECT_TRUE(shows("They are in P2; you would move there."));
    click("Keep my seat", view);
    EXPECT_EQ(e.count("answer_swap:0"), 1);
    // No click follows this second request, so the second answer_swap:0 can only come from drawing
    // the view.
    e.swap_asking = 1;  // asked again within 30 seconds: declined at once
    run(view);
    EXPECT_EQ(e.count("answer_swap:0"), 2);
    EXPECT_TRUE(shows("Declining seat requests for another 30 s."));
}

TEST_F(NetplayViews, GameRomPromptWhileTheImageIsMissing) {
    e.in_lobby = true;
    m->has_image = false;
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);
    EXPECT_TRUE(shows("Every player runs the match from their own copy of"));
    click("Later", view);
    EXPECT_TRUE(s_lobby_rom_dismissed);
    run(view);
    EXPECT_FALSE(shows("Every player runs the match"));
    // Once the image is there the view clears the flag, so a later loss of the image can bring the
    // prompt back. The flag lives outside the model, where a value left set could reach another
    // test.
    m->has_image = true;
    run(view);
    EXPECT_FALSE(s_lobby_rom_dismissed);
}

TEST_F(NetplayViews, GuestModsListAndDownloads) {
    static RecompLauncherCModProvider provider{};
    m->mod_provider = &provider;
    m->lobby_mods_open = true;
    ModPlanEntry a{}, b{};
    std::snprintf(a.name, 64, "HD Pack");
    std::snprintf(a.version, 32, "1.2");
    std::snprintf(b.name, 64, "Faster Menus");
    std::snprintf(b.version, 32, "0.3");
    // Faster Menus counts as installed and HD Pack does not, which agrees with the missing_mods of
    // 1 set by hand below.
    b.installed = 1;
    e.plan = {a, b};
    e.missing_mods = 1;
    auto view = [&] { draw_lobby_mods_popup(m.get(), theme_, &e.t, false); };
    run(view);
    run(view);
    EXPECT_TRUE(shows("1.2  \xE2\x80\x94 not installed") || shows("not installed"));
    EXPECT_TRUE(shows("1 mod(s) unavailable. The match cannot start until they are."));
    click("Download", view);
    EXPECT_EQ(e.count("download_all"), 1);
    // With more than one mod missing the button reads "Download All". The engine call is made to
    // fail, and the popup must then explain itself in mod_message.
    e.missing_mods = 2;
    e.fail.insert("download_all");
    click("Download All", view);
    EXPECT_STREQ(m->mod_message,
                 "The download did not start. Leave and re-join to be offered "
                 "these mods, or install them yourself.");
    // An empty plan is a case of its own: the popup shows a notice and not a blank list.
    e.plan.clear();
    e.missing_mods = 0;
    run(view);
    EXPECT_TRUE(shows("The host has not enabled any mods"));
    m->mod_provider = nullptr;
}

TEST_F(NetplayViews, CartridgeLibraryWithoutSlots) {
    static RecompLauncherCCartridgeLibrary lib{};
    lib.cartridge_count = 0;
    // Lambdas without captures convert to the plain function pointers that the table holds.
    lib.game_index = [](void *) { return 0; };
    lib.status_text = [](void *) { return "Library ready"; };
    lib.note = "Bring your own cartridges.";
    m->cartridge_library = &lib;
    run([&] { draw_cartridge_library(m.get(), true); });
    for (const char *t : {"No cartridge", "Cartridge saves are updated only when you disconnect.",
                          "Bring your own cartridges.", "Library ready"})
        EXPECT_TRUE(shows(t)) << t;
    EXPECT_FALSE(shows("Select my save"));
    m->cartridge_library = nullptr;
}

}  // namespace

namespace {

TEST_F(NetplayViews, HostKicksAGuestByClick) {
    e.in_lobby = true;
    e.host = true;
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea")};
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);
    // Without a colour emoji the kick buttons read "X" in place of the boot:
    // the second belongs to P2.
    const std::vector<Glyph> g = glyphs();
    // Finds the column of kick buttons. The first pass takes the rightmost X left of 750, and the
    // second keeps each X within 2 pixels of it. With centres at 300, 700, 700 and 800, the last
    // is over the limit, right becomes 700, and the two at 700 are kept.
    float right = 0.0f;
    for (const Glyph &x : g)
        if (x.codepoint == 'X' && x.centre.x < 750.0f) right = std::max(right, x.centre.x);
    std::vector<ImVec2> marks;
    for (const Glyph &x : g)
        if (x.codepoint == 'X' && x.centre.x > right - 2.0f && x.centre.x <= right)
            marks.push_back(x.centre);
    // marks[1] is read below, so the test stops here if the column has fewer than two.
    ASSERT_GE(marks.size(), 2u);
    // Sorted from top to bottom, index 1 is the second seat whatever order the glyphs were drawn
    // in.
    std::sort(marks.begin(), marks.end(), [](ImVec2 a, ImVec2 b) { return a.y < b.y; });
    drawn::click_at([&] { run(view); }, marks[1]);
    EXPECT_EQ(e.count("kick:1"), 1);
    // Shows that the press did not land on the first seat's button.
    EXPECT_EQ(e.count("kick:0"), 0);
}

}  // namespace

namespace {

TEST_F(NetplayViews, PlayStationRoomNotesTheGuestCardAndTheBios) {
    static LauncherSystemProfile psx{};
    // Only the id is filled in, so the room can know the console by nothing else in this profile.
    psx.id = "psx";
    const LauncherSystemProfile *was = m->profile;
    m->profile = &psx;
    e.in_lobby = true;
    e.peers = {fake_peer(0, "Ada", false, true), fake_peer(1, "Bea", true)};
    // Bea is in seat 1, so the note about the card must call her P2. All three card flags are set
    // together.
    e.peers[1].card_capable = e.peers[1].has_card = e.peers[1].card_offered = 1;
    e.peers[0].bios_known = 1;
    e.peers[0].has_scph_dump = 1;
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);
    EXPECT_TRUE(shows("P2 (Bea) brings their memory card"));
    EXPECT_TRUE(shows("1 or more users lacks proprietary BIOS"));
    EXPECT_EQ(e.count("offer_memory_card:1,-1"), 2);
    // The model gets its earlier profile back, so it does not go on pointing at the one made for
    // this test.
    m->profile = was;
}

}  // namespace
