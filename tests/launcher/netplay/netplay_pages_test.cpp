// The sign-in page and the host's side of the Lobby Mods dialog, driven by
// the fake engine and a scripted mod provider.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/kit/pickers/pick_requests.h"
#include "tests/launcher/netplay/netplay_view_fixture.h"

using namespace np_view_test;

namespace {

// ---- The sign-in page --------------------------------------------------------

class SignInPage : public NetplayViews {
protected:
    // The tests set the engine's sign-in state by number: 0 is signed out, 1 waiting for the
    // browser, 2 signed in and 3 failed. Each test starts on the sign-in page in state 0, with one
    // frame already drawn.
    void SetUp() override {
        NetplayViews::SetUp();
        m->view = kViewNetplaySignIn;
        e.signin = 0;
        page();  // no wait running
    }
    // Puts the frame time back to 1/60 s, since several tests raise it by hand to make time pass.
    void TearDown() override {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        NetplayViews::TearDown();
    }
    // Draws one frame of the page and hands back what run returns, which is an empty string for a
    // frame that draws nothing.
    std::string page() {
        return run([&] { draw_netplay_signin_page(m.get(), theme_); });
    }
    // Lets time pass without sleeping: a single frame claims to have lasted this many seconds. The
    // step is put back at once, so the frames a later click draws add only 1/60 s each.
    void advance(float seconds) {
        ImGui::GetIO().DeltaTime = seconds;
        page();
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    }
};

// One engine state and the texts the page must and must not draw in it. The reason is handed to
// the engine even where the page is expected to keep it back.
struct SignInCase {
    const char *what;
    int state;
    const char *why;  // signin_error
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

// The reason from the engine is drawn in state 3 alone: the second row sets the same text in state
// 0 and expects it to stay hidden. State 2 has no row because it leaves the page.
TEST_F(SignInPage, WhatEachStateShows) {
    const std::string intro = "Signing in with Discord gives you a name that is yours";
    const std::string lan = "Online play on this server needs an account.";
    const std::vector<SignInCase> cases = {
        {"signed out",
         0,
         "",
         {"SIGN IN", intro, lan, "Sign in with Discord", "Back"},
         {"Waiting for Discord", "Retry Discord Sign In"}},
        {"signed out keeps an old reason to itself",
         0,
         "Token expired",
         {"Sign in with Discord"},
         {"Token expired"}},
        {"failed with a reason", 3, "Token expired", {"Sign in with Discord", "Token expired"}, {}},
        {"failed without a reason", 3, "", {"Sign in with Discord", "Back"}, {"Waiting"}},
        {"waiting for the browser",
         1,
         "",
         {"Waiting for Discord",
          "Finish signing in on the page that opened in your browser. This screen will move on by "
          "itself.",
          "Back"},
         {"Sign in with Discord", "Still waiting.", "Retry Discord Sign In"}},
    };
    for (const SignInCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.signin = c.state;
        e.signin_why = c.why;
        page();
        for (const std::string &t : c.shown) EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        for (const std::string &t : c.hidden)
            EXPECT_FALSE(shows(t)) << t << " in " << drawn_ascii();
        EXPECT_EQ(m->view, kViewNetplaySignIn);
        // A frame in state 0 ends a wait the row may have started, so no waiting time leaks into
        // the next row.
        e.signin = 0;
        page();
    }
}

// The page hands over within a single frame and draws nothing in it. The mode and the lists flag
// start at values other than the expected ones, so the checks prove that the page writes both. The
// bytes at the end of the status are the UTF-8 ellipsis.
TEST_F(SignInPage, SignedInMovesOnToTheBrowserAtOnce) {
    m->lists_requested = true;
    m->netplay_mode = 1;
    e.signin = 2;
    EXPECT_EQ(page(), "");
    EXPECT_EQ(m->view, kViewNetplayBrowser);
    EXPECT_EQ(m->netplay_mode, 2);
    EXPECT_FALSE(m->lists_requested);
    EXPECT_STREQ(m->netplay_status, "Connecting to lobby server\xE2\x80\xA6");
    EXPECT_GE(e.count("poll"), 1);
}

// The button is pressed against a slot that succeeds, one that fails and one that is missing. The
// page passes the press on and reports nothing itself, neither as text nor in netplay_status.
TEST_F(SignInPage, SignInButtonStartsTheBrowserSignIn) {
    auto view = [&] { draw_netplay_signin_page(m.get(), theme_); };
    click("Sign in with Discord", view);
    EXPECT_EQ(e.count("start_signin"), 1);
    e.fail.insert("start_signin");  // its answer is not shown on this page
    e.signin_why = "Browser missing";
    click("Sign in with Discord", view);
    EXPECT_EQ(e.count("start_signin"), 2);
    EXPECT_FALSE(shows("Browser missing"));
    EXPECT_STREQ(m->netplay_status, "");
    // With the slot gone the click must do nothing at all, rather than call through a null
    // pointer.
    e.t.start_signin = nullptr;
    click("Sign in with Discord", view);
    EXPECT_EQ(m->view, kViewNetplaySignIn);
}

// The limit is strict. The frame that starts the wait adds no time, so the next one brings it to
// exactly 10.0 s and the retry stays hidden; another 0.25 s makes 10.25 and shows it. Pressing
// retry starts the count from zero.
TEST_F(SignInPage, RetryOnlyAfterMoreThanTenSecondsOfWaiting) {
    auto view = [&] { draw_netplay_signin_page(m.get(), theme_); };
    e.signin = 1;
    page();  // the wait starts
    advance(10.0f);
    EXPECT_FALSE(shows("Retry Discord Sign In"));
    advance(0.25f);
    EXPECT_TRUE(
        shows("Still waiting. If the browser never opened, or you closed the page, start "
              "again:"));
    click("Retry Discord Sign In", view);
    EXPECT_EQ(e.count("start_signin"), 1);
    page();
    EXPECT_FALSE(shows("Retry Discord Sign In"));  // the wait restarted
    // Leaving the waiting state resets the wait.
    advance(11.0f);
    EXPECT_TRUE(shows("Retry Discord Sign In"));
    // One frame outside state 1 is enough to drop the eleven seconds gathered above; back in state
    // 1 the count begins anew.
    e.signin = 3;
    page();
    e.signin = 1;
    page();
    EXPECT_FALSE(shows("Retry Discord Sign In"));
}

TEST_F(SignInPage, BackReturnsToTheChoicePage) {
    click("Back", [&] { draw_netplay_signin_page(m.get(), theme_); });
    EXPECT_EQ(m->view, kViewNetplayMode);
}

// There are two ways to have no engine: no table at all, or a table while cap_netplay is off. In
// both the page is still drawn and its button pressed, but no slot may be called, not even the
// poll.
TEST_F(SignInPage, WithoutATableThePageStaysQuiet) {
    m->netplay = nullptr;
    // SetUp has already drawn a frame with the table in place, so its calls are dropped first.
    e.calls.clear();
    auto view = [&] { draw_netplay_signin_page(m.get(), theme_); };
    page();
    EXPECT_TRUE(shows("SIGN IN"));
    EXPECT_TRUE(shows("Sign in with Discord"));
    click("Sign in with Discord", view);
    EXPECT_TRUE(e.calls.empty());
    // The table is back but the capability is off; the call list is still empty from the first
    // half, so the last check covers this click.
    m->cap_netplay = false;
    m->netplay = &e.t;
    click("Sign in with Discord", view);
    EXPECT_TRUE(e.calls.empty());
}

// ---- The choice page's online card and the name modal's sign-in section ---------

struct CardStateCase {
    // Goes into the trace, so a failing row names itself.
    const char *what;
    bool offered;             // signin_available answers
    int state;                // signin_state
    const char *missing;      // a slot taken out, or null
    const char *why;          // signin_error
    const char *description;  // on the online card
    const char *line;         // under the cards; null: none
    // Whether a click on the card leaves the choice page. A card that says sign-in is unavailable
    // can still be clicked; what blocks it is a running check or a missing connect slot.
    bool enabled;
};

// Sign-in counts as unavailable when the engine does not offer it or when start_signin or
// signin_state is missing, and then the state is ignored: the rows without those slots are in
// state 2 and still show no "Signed in as". A missing connect slot gives a message of its own.
TEST_F(SignInPage, ChoicePageOnlineCard) {
    const char *ready =
        "Find players on the lobby server. Sign in with Discord so your name is yours across "
        "sessions.";
    const char *unavailable =
        "Online play requires Discord sign-in. Sign-in is currently unavailable.";
    const std::vector<CardStateCase> cases = {
        {"signed out", true, 0, nullptr, "", ready, nullptr, true},
        {"signed in", true, 2, nullptr, "", ready, "Signed in as Ana", true},
        {"failed with a reason", true, 3, nullptr, "Token expired", ready, "Not signed in", true},
        {"failed without a reason", true, 3, nullptr, "", ready, "Not signed in", true},
        {"checking a saved sign-in", true, 1, nullptr, "", "Checking your saved sign-in",
         "Checking your saved sign-in", false},
        {"sign-in not offered", false, 0, nullptr, "", unavailable, nullptr, true},
        {"not offered while waiting", false, 1, nullptr, "", unavailable, nullptr, true},
        {"no way to start a sign-in", true, 2, "start_signin", "", unavailable, nullptr, true},
        {"no sign-in state", true, 2, "signin_state", "", unavailable, nullptr, true},
        {"no connect slot", true, 0, "connect", "", "Online play is not available in this build.",
         nullptr, false},
    };
    auto view = [&] { draw_netplay_mode_page(m.get(), theme_); };
    for (const CardStateCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the slot the previous row took out.
        e.restore_slots();
        e.signin_offered = c.offered;
        e.signin = c.state;
        e.signin_why = c.why;
        if (c.missing) {
            const std::string s = c.missing;
            if (s == "start_signin") e.t.start_signin = nullptr;
            if (s == "signin_state") e.t.signin_state = nullptr;
            if (s == "connect") e.t.connect = nullptr;
        }
        m->view = kViewNetplayMode;
        run(view);
        run(view);
        EXPECT_TRUE(shows(c.description)) << drawn_ascii();
        if (c.line) {
            EXPECT_TRUE(shows(c.line)) << drawn_ascii();
        }
        // The reason is expected exactly where a row sets one, which in this table is a row in
        // state 3.
        EXPECT_EQ(shows("Token expired"), c.why[0] != 0);
        // Compares the start of the expected line, so rows that expect another line, or none,
        // prove that neither account line slipped in.
        if (!c.line || std::strncmp(c.line, "Signed in", 9) != 0) {
            EXPECT_FALSE(shows("Signed in as"));
        }
        if (!c.line || std::strncmp(c.line, "Not signed", 10) != 0) {
            EXPECT_FALSE(shows("Not signed in"));
        }
        click("Online Netplay", view);
        EXPECT_EQ(m->view != kViewNetplayMode, c.enabled);
        // A frame signed out ends the check of a saved sign-in, which would otherwise go on
        // counting into the next row.
        e.signin = 0;
        run(view);  // any check ends
    }
}

// While the check runs the card refuses clicks; after five seconds it gives up waiting and lets
// the player through to the sign-in page. The state stays 1 throughout, so time alone makes the
// difference.
TEST_F(SignInPage, ChoicePageChecksASavedSignInForFiveSeconds) {
    auto view = [&] { draw_netplay_mode_page(m.get(), theme_); };
    m->view = kViewNetplayMode;
    e.signin = 0;
    run(view);
    e.signin = 1;
    run(view);                        // the check starts
    ImGui::GetIO().DeltaTime = 4.5f;  // the click's own frames add a little more
    run(view);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    EXPECT_TRUE(shows("Checking your saved sign-in"));
    // 4.5 s plus the click's frames stays below five seconds as long as the click takes fewer than
    // 30 frames of 1/60 s.
    click("Online Netplay", view);
    EXPECT_EQ(m->view, kViewNetplayMode);
    // Half a second more passes the five seconds, whatever the click has added.
    ImGui::GetIO().DeltaTime = 0.5f;
    run(view);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    EXPECT_TRUE(shows("Still checking your saved sign-in. Online play requires sign-in."));
    EXPECT_TRUE(shows("Find players on the lobby server."));
    click("Online Netplay", view);
    EXPECT_EQ(m->view, kViewNetplaySignIn);
}

// Signed in, the card skips the sign-in page and leaves the model as that page does when it hands
// over: mode 2, the lists flag cleared and the connecting status set.
TEST_F(SignInPage, ChoicePageOnlineCardWhenSignedInOpensTheBrowser) {
    auto view = [&] { draw_netplay_mode_page(m.get(), theme_); };
    m->view = kViewNetplayMode;
    m->lists_requested = true;
    e.signin = 2;
    click("Online Netplay", view);
    EXPECT_EQ(m->view, kViewNetplayBrowser);
    EXPECT_EQ(m->netplay_mode, 2);
    EXPECT_FALSE(m->lists_requested);
    EXPECT_STREQ(m->netplay_status, "Connecting to lobby server\xE2\x80\xA6");
}

// Like SignInCase, with two more inputs: whether the engine offers sign-in at all, and the account
// name it reports.
struct NameSignInCase {
    const char *what;
    bool offered;
    int state;
    const char *account;
    const char *why;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

// The label of the name field follows the account: "Display name" when signed in, "Player name"
// otherwise. The last row is in state 2 with sign-in not offered, and the modal then treats the
// player as having no account.
TEST_F(SignInPage, NameModalSignInSection) {
    const std::string pitch =
        "Sign in with Discord so your name is yours across sessions. Online play requires "
        "sign-in; LAN does not.";
    const std::vector<NameSignInCase> cases = {
        {"signed in",
         true,
         2,
         "Ana",
         "",
         {"Signed in as", "Ana", "@ana", "Sign out", "Display name (other players see this)"},
         {"Sign in with Discord"}},
        {"signed in without an account name", true, 2, "", "", {"Signed in", "Sign out"}, {}},
        {"waiting for the browser",
         true,
         1,
         "Ana",
         "",
         {"Waiting for Discord",
          "Finish signing in on the page that opened in your browser, then come back here.",
          "Player name"},
         {"Sign in with Discord", "Sign out"}},
        {"signed out",
         true,
         0,
         "Ana",
         "",
         {pitch, "Sign in with Discord", "Player name"},
         {"Sign out", "Display name"}},
        {"failed", true, 3, "Ana", "Token expired", {"Sign in with Discord", "Token expired"}, {}},
        {"not offered",
         false,
         2,
         "Ana",
         "",
         {"Player name"},
         {"Sign in with Discord", "Signed in as", "Display name"}},
    };
    auto view = [&] { draw_netplay_player_modal(m.get(), theme_); };
    for (const NameSignInCase &c : cases) {
        SCOPED_TRACE(c.what);
        e.signin_offered = c.offered;
        e.signin = c.state;
        e.account = c.account;
        e.signin_why = c.why;
        // Set for each row, so the modal is open whatever the frames before did with it.
        m->name_modal_open = true;
        run(view);
        run(view);
        for (const std::string &t : c.shown) EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        for (const std::string &t : c.hidden)
            EXPECT_FALSE(shows(t)) << t << " in " << drawn_ascii();
    }
}

// Unlike the sign-in page, the modal reports a start that fails: with the engine's reason if there
// is one, else with a line of its own. A start that succeeds empties the message. The count of
// three includes both failed starts.
TEST_F(SignInPage, NameModalSignInAndOut) {
    auto view = [&] { draw_netplay_player_modal(m.get(), theme_); };
    m->name_modal_open = true;
    e.signin = 0;
    e.fail.insert("start_signin");
    e.signin_why = "No browser";
    click("Sign in with Discord", view);
    EXPECT_STREQ(m->name_message, "No browser");
    EXPECT_TRUE(shows("No browser"));
    e.signin_why = "";
    click("Sign in with Discord", view);
    EXPECT_STREQ(m->name_message, "Could not start the sign-in.");
    e.fail.clear();
    click("Sign in with Discord", view);
    EXPECT_STREQ(m->name_message, "");
    EXPECT_EQ(e.count("start_signin"), 3);
    e.signin = 2;
    // Left there on purpose, so the check below proves that signing out clears an older message.
    copy_str(m->name_message, sizeof m->name_message, "old");
    click("Sign out", view);
    EXPECT_EQ(e.count("sign_out"), 1);
    EXPECT_STREQ(m->name_message, "");
}

// When signed in, Save asks the server first. A refusal keeps the modal open, shows why and never
// reaches set_display_name; an accepted name goes to both slots and closes the modal. The name in
// the settings is left alone, so the player's local name survives.
TEST_F(SignInPage, NameModalSavesTheAccountNameWhenSignedIn) {
    auto view = [&] { draw_netplay_player_modal(m.get(), theme_); };
    e.signin = 2;
    e.rejected_names = {"Taken"};
    e.t.name_rejected = nullptr;  // only the server's answer decides here
    np_open_name_modal(m.get());
    EXPECT_STREQ(m->name_edit, "Ana");
    copy_str(m->name_edit, sizeof m->name_edit, "Taken");
    click("Save", view);
    EXPECT_TRUE(m->name_modal_open);
    EXPECT_STREQ(m->name_message, "That name can't be used. Please pick another one.");
    EXPECT_EQ(e.count("set_display_name"), 0);
    copy_str(m->name_edit, sizeof m->name_edit, "Zed");
    click("Save", view);
    EXPECT_FALSE(m->name_modal_open);
    EXPECT_EQ(e.count("set_account_name:Zed"), 1);
    EXPECT_EQ(e.count("set_display_name:Zed"), 1);
    EXPECT_STREQ(m->settings.NetplayName, "Me");  // the local name stays
}

// ---- The host's side of Lobby Mods ---------------------------------------------

RecompLauncherCModFeature feature(const char *package, const char *id, const char *name,
                                  const char *package_name = "", const char *version = "",
                                  int enabled = 0) {
    // Starts zeroed, so a feature has no options, no note and is not hidden until a test sets
    // those fields itself.
    RecompLauncherCModFeature f{};
    std::snprintf(f.package_id, sizeof f.package_id, "%s", package);
    std::snprintf(f.id, sizeof f.id, "%s", id);
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.package_name, sizeof f.package_name, "%s", package_name);
    std::snprintf(f.package_version, sizeof f.package_version, "%s", version);
    f.enabled = enabled;
    return f;
}

// A provider over a list of features, each with at most one boolean option
// "Strong glow" and one required resource "Arcade BIOS" (not selected).
struct LobbyProvider {
    // Read afresh by each callback, so a test can swap the list between two frames.
    std::vector<RecompLauncherCModFeature> features;
    std::string refuse;  // the feature id enable refuses
    std::string error;   // last_error's text
    // Holds enable and set_option calls in order; the other callbacks leave no trace.
    std::vector<std::string> calls;
    // Its user pointer is this object, so a copied provider would still work on the original's
    // lists.
    RecompLauncherCModProvider table{};

    // The callbacks capture nothing, as plain function pointers require, and get back to the
    // provider through the user pointer.
    static LobbyProvider &of(void *u) { return *static_cast<LobbyProvider *>(u); }
    LobbyProvider() {
        table.user = this;
        table.features = [](void *u) { return static_cast<int>(of(u).features.size()); };
        table.feature_get = [](void *u, int i, RecompLauncherCModFeature *out) {
            LobbyProvider &p = of(u);
            if (i < 0 || i >= static_cast<int>(p.features.size())) return 0;
            *out = p.features[static_cast<size_t>(i)];
            return 1;
        };
        table.enable = [](void *u, const char *package, const char *id, int on) {
            LobbyProvider &p = of(u);
            // Recorded before the refusal, so a refused switch is seen too. "+" stands for on and
            // "-" for off.
            p.calls.push_back(std::string("enable:") + package + "/" + id + (on ? "+" : "-"));
            // A refusal leaves the feature as it was and answers 0, which sends the dialog to
            // last_error for a reason.
            if (p.refuse == id) return 0;
            for (RecompLauncherCModFeature &f : p.features)
                if (!std::strcmp(f.package_id, package) && !std::strcmp(f.id, id)) f.enabled = on;
            return 1;
        };
        table.last_error = [](void *u) { return of(u).error.c_str(); };
        table.option_get = [](void *, const char *, const char *, int i,
                              RecompLauncherCModOption *out) {
            // The value is always "false", because set_option records a change without storing it;
            // a click on the option therefore asks for "true" each time.
            if (i != 0) return 0;
            std::snprintf(out->id, sizeof out->id, "glow");
            std::snprintf(out->label, sizeof out->label, "Strong glow");
            std::snprintf(out->value, sizeof out->value, "false");
            out->type = 0;
            return 1;
        };
        table.set_option = [](void *u, const char *package, const char *id, const char *option,
                              const char *value) {
            of(u).calls.push_back(std::string("set_option:") + package + "/" + id + "/" + option +
                                  "=" + value);
            return 1;
        };
        // Each feature has one required resource with no file chosen, which is why switching a
        // feature on opens the file picker.
        table.resource_count = [](void *, const char *, const char *) { return 1; };
        table.resource_get = [](void *, const char *, const char *, int,
                                RecompLauncherCModResource *out) {
            std::snprintf(out->id, sizeof out->id, "bios");
            std::snprintf(out->label, sizeof out->label, "Arcade BIOS");
            out->required = 1;
            return 1;
        };
        // Accepts any file and keeps nothing, so the resource stays unchosen.
        table.resource_set = [](void *, const char *, const char *, const char *, const char *) {
            return 1;
        };
    }
};

class HostLobbyMods : public NetplayViews {
protected:
    // With the variable set, a request for a file opens the launcher's own picker, whose state the
    // tests can read in g_picker. That picker is global, so it is closed here in case an earlier
    // test left it open.
    void SetUp() override {
        NetplayViews::SetUp();
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker.open = false;
        m->mod_provider = &p.table;
        m->lobby_mods_open = true;
    }
    // The picker's callback and the model's provider pointer can both lead into this fixture, so
    // they are cleared before it goes away.
    void TearDown() override {
        g_picker.open = false;
        g_picker.on_pick = nullptr;
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        m->mod_provider = nullptr;
        NetplayViews::TearDown();
    }
    // Two frames, since ImGui can keep a newly opened popup hidden for its first frame while it
    // measures it.
    void dialog() {
        run(view);
        run(view);
    }
    // The "##en" checkbox left of a feature's name.
    ImVec2 switch_of(const std::string &name) {
        // Goes left from the first letter of the name: about half a letter, the gap between items,
        // then half the box, which is as wide as a frame is high. With a gap of 8 and a height of
        // 20 that is 4 + 8 + 10 = 22 pixels.
        const ImVec2 n = where(name);
        return ImVec2(n.x - 4.0f - ImGui::GetStyle().ItemSpacing.x - ImGui::GetFrameHeight() * 0.5f,
                      n.y);
    }
    LobbyProvider p;
    // The last argument asks for the host's side of the dialog. The lambda reads the fixture at
    // each call, so changes to the provider show in the next frame.
    std::function<void()> view = [this] { draw_lobby_mods_popup(m.get(), theme_, &e.t, true); };
};

// A provider's list with its hide_hidden flag, and the texts that must and must not appear.
struct ListCase {
    const char *what;
    std::vector<RecompLauncherCModFeature> features;
    int hide_hidden;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

// A hidden feature is listed only when it is enabled and the provider does not hide such features.
// The runtime settings package is left out either way. The brackets hold the package name, or its
// id if there is none, then the version; with neither name nor version they are dropped, but a
// name alone keeps the space, as in "(Pack )".
TEST_F(HostLobbyMods, WhichFeaturesAreListed) {
    RecompLauncherCModFeature secret = feature("hd.pack", "secret", "Secret look");
    secret.hidden = 1;
    RecompLauncherCModFeature secret_on = feature("hd.pack", "secret2", "Secret glow");
    secret_on.hidden = 1;
    secret_on.enabled = 1;
    RecompLauncherCModFeature noted = feature("hd.pack", "noted", "Noted look", "HD Pack", "1.0");
    noted.has_note = 1;
    std::snprintf(noted.status, sizeof noted.status, "Made for another dump");
    const std::vector<ListCase> cases = {
        {"name, package and version",
         {feature("hd.pack", "crt", "CRT look", "HD Pack", "1.0")},
         1,
         {"Everyone in this lobby runs the mods you pick here.", "CRT look", "(HD Pack 1.0)"},
         {"No mod features installed."}},
        {"the package id stands in for a missing name",
         {feature("fast.menus", "quick", "Quick menus", "", "0.3")},
         1,
         {"Quick menus", "(fast.menus 0.3)"},
         {}},
        {"a name without a version", {feature("x", "y", "Plain", "Pack")}, 1, {"(Pack )"}, {}},
        {"neither name nor version", {feature("x", "y", "Bare")}, 1, {"Bare"}, {"("}},
        {"the runtime settings package is left out",
         {feature("psx.runtime.settings", "bios", "BIOS choice"), feature("x", "y", "Bare")},
         0,
         {"Bare"},
         {"BIOS choice"}},
        {"hidden features",
         {secret, secret_on},
         1,
         {"No mod features installed."},
         {"Secret look", "Secret glow"}},
        {"enabled hidden features when the provider shows them",
         {secret, secret_on},
         0,
         {"Secret glow"},
         {"Secret look", "No mod features installed."}},
        {"only left-out features",
         {feature("psx.runtime.settings", "bios", "BIOS choice")},
         0,
         {"No mod features installed."},
         {"BIOS choice"}},
        {"no features", {}, 0, {"No mod features installed."}, {}},
        {"a note", {noted}, 1, {"!Noted look"}, {"Made for another dump"}},
        {"options of an enabled feature",
         {feature("hd.pack", "crt", "CRT look", "", "", 1)},
         1,
         {"CRT look", "Strong glow"},
         {}},
        {"no options while a feature is off",
         {feature("hd.pack", "crt", "CRT look")},
         1,
         {"CRT look"},
         {"Strong glow"}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.what);
        p.features = c.features;
        // option_get answers for index 0 alone, so the count is one here and stays zero for
        // features that are off.
        for (RecompLauncherCModFeature &f : p.features)
            if (f.enabled) f.option_count = 1;
        p.table.hide_hidden = c.hide_hidden;
        dialog();
        for (const std::string &t : c.shown) EXPECT_TRUE(shows(t)) << t << " in " << drawn_ascii();
        for (const std::string &t : c.hidden)
            EXPECT_FALSE(shows(t)) << t << " in " << drawn_ascii();
        // That sentence belongs to the guests' view.
        EXPECT_FALSE(shows("The host picks this lobby's mods."));
    }
    // The note's text is the tooltip of its mark.
    p.features = {noted};
    dialog();
    const ImVec2 mark = where("!");
    // The table has just shown that the note stays out of sight without the mouse; with it on the
    // mark the text must appear.
    ImGui::GetIO().MousePos = mark;
    dialog();
    EXPECT_TRUE(shows("Made for another dump"));
}

// One click on a feature's switch, with the provider's answer and all that must follow from it.
struct SwitchCase {
    const char *what;
    bool enabled;        // before the click
    const char *refuse;  // enable refuses
    const char *error;   // last_error's text; null: no slot
    const char *call;
    bool plan_changed;
    bool asks_for_files;
    const char *message;
};

// A switch the provider accepts is announced to the engine through mod_plan_changed, and switching
// on also asks for the missing file. A refusal does neither and leaves a message: the provider's
// text, or a general one if that is empty or there is no last_error slot.
TEST_F(HostLobbyMods, SwitchingAFeature) {
    const std::vector<SwitchCase> cases = {
        {"switched on", false, "", "", "enable:hd.pack/crt+", true, true, ""},
        {"switched off", true, "", "", "enable:hd.pack/crt-", true, false, ""},
        {"refused with a reason", false, "crt", "CRT look needs a newer game build.",
         "enable:hd.pack/crt+", false, false, "CRT look needs a newer game build."},
        {"refused without a reason", false, "crt", "", "enable:hd.pack/crt+", false, false,
         "The mod operation failed."},
        {"refused by a provider without errors", true, "crt", nullptr, "enable:hd.pack/crt-", false,
         false, "The mod operation failed."},
    };
    // Kept so that rows after one that removes the slot could have it back.
    const auto last_error = p.table.last_error;
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, because an accepted switch changes the enabled flag in the
        // provider's own list.
        p.features = {feature("hd.pack", "crt", "CRT look", "HD Pack", "1.0", c.enabled)};
        p.refuse = c.refuse;
        p.error = c.error ? c.error : "";
        p.table.last_error = c.error ? last_error : nullptr;
        p.calls.clear();
        e.calls.clear();
        m->mod_message[0] = 0;
        g_picker.open = false;
        dialog();
        click_at(switch_of("CRT look"), view);
        // The whole list is compared, so a second call for the same click would fail the row.
        EXPECT_EQ(p.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(e.count("mod_plan_changed"), c.plan_changed ? 1 : 0);
        EXPECT_EQ(g_picker.open, c.asks_for_files);
        if (c.asks_for_files) {
            EXPECT_STREQ(g_picker.title, "Arcade BIOS");
        }
        EXPECT_STREQ(m->mod_message, c.message);
        g_picker.open = false;
        if (c.message[0]) {
            dialog();
            EXPECT_TRUE(shows(c.message));
        }
    }
}

// A changed option goes to the provider as text, here "true" because it was "false". The engine is
// not told of a new mod plan, which happens for switches alone.
TEST_F(HostLobbyMods, OptionsOfAnEnabledFeatureGoToTheProvider) {
    p.features = {feature("hd.pack", "crt", "CRT look", "", "", 1)};
    p.features[0].option_count = 1;
    click("Strong glow", view);
    EXPECT_EQ(p.calls, std::vector<std::string>{"set_option:hd.pack/crt/glow=true"});
    EXPECT_EQ(e.count("mod_plan_changed"), 0);
}

// Later frames are drawn with the flag cleared and must show none of the dialog, even though the
// view still runs.
TEST_F(HostLobbyMods, CloseClearsTheFlag) {
    p.features = {feature("x", "y", "Bare")};
    m->mod_message[0] = 0;
    click("Close", view);
    EXPECT_FALSE(m->lobby_mods_open);
    dialog();
    EXPECT_FALSE(shows("Bare"));
}

}  // namespace
