// The netplay views in a context without a back end, driven by the fake
// engine: what each view shows, and clicks by label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/netplay.h"
#include "tests/launcher/model_test_util.h"
#include "tests/launcher/netplay_fake.h"
#include "tests/launcher/shell_themed_fixture.h"

using namespace lm_test;

namespace {

// The ASCII glyphs drawn in the last rendered frame with their centres.
struct Glyph {
    unsigned cp;
    ImVec2 c;
};
// Recovers text from the vertex buffers of the last frame. A run of four vertices counts as a
// character when its first and third carry the exact texture corners of a glyph in the first font.
// Exact comparison works because ImGui copies those corners unchanged for unclipped text. Glyphs
// that are not Visible, such as the space, are left out.
std::vector<Glyph> glyphs() {
    const ImDrawData *data = ImGui::GetDrawData();
    const ImFont *font = ImGui::GetIO().Fonts->Fonts[0];
    std::vector<Glyph> out;
    // There is no draw data before the first rendered frame; callers then get an empty list.
    if (!data) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert> &v = data->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 3 < v.Size;) {
            const ImFontGlyph *hit = nullptr;
            for (const ImFontGlyph &g : font->Glyphs)
                if (g.Visible && v[i].uv.x == g.U0 && v[i].uv.y == g.V0 && v[i + 2].uv.x == g.U1 &&
                    v[i + 2].uv.y == g.V1) {
                    hit = &g;
                    break;
                }
            if (!hit) {
                // Shapes share the buffer with text and need not come in fours, so a miss moves on
                // by one vertex, while a match skips its whole quad.
                ++i;
                continue;
            }
            // Vertices i and i + 2 are opposite corners, so their mean is the centre: (10, 20) and
            // (18, 32) give (14, 26).
            out.push_back({hit->Codepoint, ImVec2((v[i].pos.x + v[i + 2].pos.x) / 2,
                                                  (v[i].pos.y + v[i + 2].pos.y) / 2)});
            i += 4;
        }
    }
    return out;
}

// Drawn text comes back without spaces, so the text searched for must lose them too.
std::string squeeze(const std::string &s) {
    std::string o;
    for (char c : s)
        if (c != ' ' && c != '\n') o += c;
    return o;
}

// Joins the characters in drawing order with nothing between labels, and leaves out codes from
// 0x80 up.
std::string drawn() {
    std::string o;
    for (const Glyph &g : glyphs())
        if (g.cp < 0x80) o += static_cast<char>(g.cp);
    return o;
}

bool shows(const std::string &what) { return drawn().find(squeeze(what)) != std::string::npos; }

// The centre of the first glyph of the last drawing of `what`.
ImVec2 where(const std::string &what) {
    const std::vector<Glyph> g = glyphs();
    const std::string n = squeeze(what);
    ImVec2 at(-1, -1);
    for (size_t i = 0; i + n.size() <= g.size(); ++i) {
        size_t k = 0;
        while (k < n.size() && g[i + k].cp == static_cast<unsigned char>(n[k])) ++k;
        // The loop goes on after a match, so the last one wins: "Join" gives a row's button and
        // not the heading drawn before it.
        if (k == n.size()) at = g[i].c;
    }
    return at;
}

// Gives each test a model on a generated image, with the fake engine as its netplay table. run
// draws one frame and returns its text; click is built from run and where. dir is declared before
// m, so the folder outlives the model that was given a file in it.
class NetplayViews : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui<>::SetUp();
        const std::vector<uint8_t> rom = image_bytes(0x200000);
        write_bytes(dir.file("game.bin"), rom);
        // The configuration gets the checksum of the same bytes that were written to game.bin, so
        // the two must change together.
        m.init(genesis_config(base_crc32(0, rom.data(), rom.size())), dir.file("game.bin").c_str());
        m->cap_netplay = true;
        m->netplay = &e.t;
        copy_str(m->settings.NetplayName, 64, "Me");
        m->netplay_mode = 1;
        g_count = 0;
    }
    // One frame of `view`; returns the text drawn.
    template <typename F>
    std::string run(F &&view) {
        frame([&] { view(); });
        return drawn();
    }
    // Clicks the last drawing of `label`: moves there, presses, releases.
    template <typename F>
    void click(const std::string &label, F &&view) {
        // where reads the last frame, so the view is drawn once before its label is looked up.
        run(view);
        const ImVec2 p = where(label);
        // A failed ASSERT in a helper leaves only the helper: the press is skipped, but the
        // calling test goes on.
        ASSERT_GE(p.x, 0.0f) << label << " is not drawn";
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = p;
        // ImGui sees a press or a release by comparing the button with the frame before, so the
        // move, the press and the release each get a frame.
        run(view);
        io.MouseDown[0] = true;
        run(view);
        io.MouseDown[0] = false;
        run(view);
    }

    TempDir dir;
    Model m;
    FakeEngine e;
};

LobbyListing listing(const char *id, const char *name, int players, int max) {
    LobbyListing l{};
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
    EXPECT_EQ(e.count("set_mode:1"), 2);  // entering, then every frame
    // The percent signs must come out as typed, which shows that the name is not used as a format
    // string.
    e.lobbies = {listing("lan:10.0.0.7:7777", "Friday %s%n league", 1, 2)};
    run(view);
    EXPECT_TRUE(shows("Friday %s%n league"));
    EXPECT_TRUE(shows("1/2"));
    EXPECT_TRUE(shows("42 ms"));
    click("Join", view);
    ASSERT_EQ(e.count("join_lobby"), 1);
    EXPECT_TRUE(m->lan_lobby);
}

TEST_F(NetplayViews, NoTableDrawsNothing) {
    m->netplay = nullptr;
    EXPECT_EQ(run([&] { draw_netplay(m.get(), theme_); }), "");
    EXPECT_EQ(run([&] { draw_lobby(m.get(), theme_); }), "");
}

TEST_F(NetplayViews, LobbyRoomWithFourSeats) {
    e.in_lobby = true;
    e.host = true;
    e.peers = {fake_peer(0, "Me", true, true), fake_peer(1, "Bea", false, false, 35),
               fake_peer(2, "Cy", false, false, 80, false), fake_peer(3, "Dee%d")};
    auto view = [&] { draw_lobby(m.get(), theme_); };
    run(view);
    run(view);  // tables settle their column widths after the first frame
    // The search ignores spaces, so "4/4seated" matches however far apart the count and the word
    // stand.
    for (const char *t : {"PLAYERS", "4/4seated", "P1", "P4", "Bea", "Dee%d", "Host", "Not ready",
                          "35 ms", "Drag a row to move a player to another seat."})
        EXPECT_TRUE(shows(t)) << t << " in " << drawn();
    EXPECT_EQ(e.count("set_local_ready:1"), 2);
}

TEST_F(NetplayViews, LobbyChatHidesIgnoredPlayers) {
    TempDir d;
    recomp_moderation_load(d.file("moderation.ini").c_str());
    // The list is keyed by account id: "acct-troll" here has to equal the account_id of the second
    // chat line for that line to be hidden.
    recomp_moderation_set("acct-troll", "Troll", 1);
    e.in_lobby = true;
    ChatLine a{}, b{};
    std::snprintf(a.name, 64, "Bea");
    std::snprintf(a.text, 256, "hello there");
    a.seq = 1;
    std::snprintf(b.name, 64, "Troll");
    std::snprintf(b.account_id, 40, "acct-troll");
    std::snprintf(b.text, 256, "spam spam");
    b.seq = 2;
    e.chat = {a, b};
    run([&] { draw_lobby(m.get(), theme_); });
    EXPECT_TRUE(shows("hello there"));
    EXPECT_FALSE(shows("spam spam"));
}

}  // namespace
