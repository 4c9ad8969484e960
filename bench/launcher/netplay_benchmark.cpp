// One lobby room frame with 8 seats (chat and seat tables) and one browser
// frame with 100 lobby rows, over the fake engine, in ImGui without a back
// end: the host time the netplay views spend per frame.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <memory>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/netplay/netplay.h"
#include "tests/launcher/netplay/netplay_fake.h"
#include "tests/launcher/shell/shell_imgui_context.h"

namespace {

// Holds everything one netplay frame needs: an ImGui context, a theme, a model and a fake engine
// filled with 8 peers, 100 lobbies and 40 chat lines. The constructor initialises the model first
// and then switches netplay on and points it at the engine. The global theme pointer and the
// model's engine pointer both lead into this object, so it must stay where it was built. Both
// benchmarks draw through frame(), which wraps a view in one full-display window; the destructor
// clears the theme pointer and ends the context.
struct Bench {
    ImGuiContext *ctx = headless_imgui_context();
    LauncherTheme theme{};
    std::unique_ptr<LauncherModel> m = std::make_unique<LauncherModel>();
    FakeEngine e;
    Bench() {
        launcher_theme_by_name(theme, "genesis");
        g_th = &theme;
        RecompLauncherCConfig config{};
        config.title = "Tovrik VXQ 77";
        config.player_count = 8;
        const LauncherSettings settings{};
        launcher_model_init(m.get(), &settings, &config, "");
        m->cap_netplay = true;
        m->netplay = &e.t;
        m->netplay_mode = 1;
        std::snprintf(m->settings.NetplayName, 64, "%s", "Host");
        e.in_lobby = true;
        e.host = true;
        e.capacity = 8;
        for (int s = 0; s < 8; ++s) {
            char name[16];
            std::snprintf(name, sizeof name, "Player %d", s + 1);
            // Seat 0 alone gets both flags; the last argument climbs from 20 for seat 0 to 90 for
            // seat 7.
            e.peers.push_back(fake_peer(s, name, s == 0, s == 0, 20 + s * 10));
        }
        for (int i = 0; i < 100; ++i) {
            LobbyListing l{};
            std::snprintf(l.id, sizeof l.id, "lan:10.0.0.%d:7777", i);
            std::snprintf(l.name, sizeof l.name, "Lobby %d", i);
            l.players = 1;
            l.max_players = 4;
            l.latency_ms = i;
            e.lobbies.push_back(l);
        }
        for (int i = 0; i < 40; ++i) {
            ChatLine c{};
            std::snprintf(c.name, sizeof c.name, "Player %d", i % 8 + 1);
            std::snprintf(c.text, sizeof c.text, "line %d of the lobby chat", i);
            c.seq = i + 1;
            e.chat.push_back(c);
        }
    }
    ~Bench() {
        g_th = nullptr;
        ImGui::DestroyContext(ctx);
    }
    template <typename F>
    void frame(F &&draw) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration);
        // The view has to draw between Begin and End, so that its widgets land in this window.
        draw();
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
};

void BM_LobbyRoomFrame8Seats(benchmark::State &state) {
    Bench b;
    for (auto _ : state) {
        b.frame([&] { draw_lobby(b.m.get(), b.theme); });
        // Emptied every frame so that entries from earlier frames do not pile up over a long run.
        b.e.calls.clear();
    }
}
BENCHMARK(BM_LobbyRoomFrame8Seats)->Unit(benchmark::kMicrosecond);

void BM_BrowserFrame100Rows(benchmark::State &state) {
    Bench b;
    // The constructor leaves the engine in a lobby; the browser is drawn from outside one, with
    // the same 100 listings.
    b.e.in_lobby = false;
    for (auto _ : state) {
        b.frame([&] { draw_netplay(b.m.get(), b.theme); });
        b.e.calls.clear();
    }
}
BENCHMARK(BM_BrowserFrame100Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
