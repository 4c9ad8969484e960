// The lobby room with four seats drawn on a hidden launcher window (Xvfb
// with Mesa in CI) against its golden picture, within the tolerance the
// launcher's screenshots use. TVXQ77_UPDATE_GOLDEN=1 rewrites the golden.
// Skipped without a display.
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/platform/platform.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/netplay/netplay_fake.h"
#include "tests/launcher/shell/shell_launcher_fonts.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace {

// The size asked of the window. The picture is read back at the drawable size instead, so on a
// display that scales its windows the size checks against the golden fail before any pixel is
// compared.
constexpr int kW = 1000;
constexpr int kH = 560;
// Rasterisers differ by a level or two along edges: a pixel counts as
// different beyond this step, and a handful of them is the most allowed.
constexpr int kPixelStep = 32;
// Counts pixels, not channels: one that is off in red, green and blue adds one.
constexpr int kMaxDifferent = 16;

TEST(NetplayGolden, LobbyRoomWithFourSeats) {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("VKT_TEST_HIDDEN", "1", 1);
    LauncherPlatform platform{};
    bool open = false;
    // Up to 50 tries with 100 ms between them, so a display that is still starting gets about five
    // seconds.
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = launcher_platform_open(&platform, "netplay golden", kW, kH);
        if (!open) SDL_Delay(100);
    }
    ASSERT_TRUE(open);
    // Set again after opening, so the size that opening settled on does not decide the picture's.
    SDL_SetWindowSize(platform.window, kW, kH);
    ImGui::CreateContext();
    // Without an ini file no window layout saved by an earlier run can move the room.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(platform.window, platform.gl_context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    launcher_set_assets_directory(TVXQ77_ASSETS_DIR);
    const float font_size = theme.font_size > 0.0f ? theme.font_size : 16.0f;
    ASSERT_NE(build_launcher_fonts(font_size), nullptr) << "no fonts in " << TVXQ77_ASSETS_DIR;
    launcher_theme_apply_style(theme);
    // Points at a local, so it has to be cleared before this function ends.
    g_th = &theme;

    lm_test::TempDir dir;
    const std::vector<uint8_t> rom = lm_test::image_bytes(0x200000);
    lm_test::write_bytes(dir.file("game.bin"), rom);
    // The configuration carries the checksum of the very bytes written to game.bin, so the two
    // agree.
    lm_test::Model m;
    m.init(lm_test::genesis_config(base_crc32(0, rom.data(), rom.size())),
           dir.file("game.bin").c_str());
    FakeEngine e;
    m->cap_netplay = true;
    m->netplay = &e.t;
    e.in_lobby = true;
    e.host = true;
    e.peers = {fake_peer(0, "Ada", true, true), fake_peer(1, "Bea", false, false, 35),
               fake_peer(2, "Cy", false, false, 80, false), fake_peer(3, "Dee", false, false, 120)};
    ChatLine hello{};
    std::snprintf(hello.name, sizeof hello.name, "Bea");
    std::snprintf(hello.text, sizeof hello.text, "ready when you are");
    hello.seq = 1;
    e.chat = {hello};

    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    // Three frames let the layout and the emoji atlas settle; the fourth is the one captured.
    for (int f = 0; f < 4; ++f) {
        // The emoji the last frame asked for join the atlas, as in the
        // frame loop.
        if (g_emoji_atlas_dirty) {
            // Rebuilding changes the atlas in memory only. The texture on the GPU is dropped and
            // made again, and all of it before NewFrame, while no frame is using the fonts.
            build_launcher_fonts(font_size);
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) ImGui_ImplSDL2_ProcessEvent(&ev);
        launcher_platform_refresh_metrics(&platform);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO &io = ImGui::GetIO();
        // Set after the SDL backend's NewFrame, which writes both values itself. The mouse outside
        // the window hovers nothing, and the fixed step keeps anything animated the same on each
        // run.
        io.MousePos = ImVec2(-1, -1);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("room", nullptr, ImGuiWindowFlags_NoDecoration);
        draw_lobby(m.get(), theme);
        ImGui::End();
        ImGui::Render();
        w = platform.drawable_w;
        h = platform.drawable_h;
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // Read before the swap, because the back buffer's content is undefined after it.
        if (f == 3) {
            std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            rgb.resize(static_cast<size_t>(w) * h * 3);
            // OpenGL's first row is the bottom one and the PNG's is the top one, so rows are
            // flipped: with h = 560, row 0 comes from row 559. Alpha is dropped.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        rgb[(static_cast<size_t>(y) * w + x) * 3 + c] =
                            rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
        }
        SDL_GL_SwapWindow(platform.window);
    }
    g_th = nullptr;
    // Torn down in reverse: the backends need the ImGui context, and the OpenGL one needs the
    // window's GL context.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    launcher_platform_close(&platform);
    launcher_set_assets_directory("");

    const std::string golden =
        std::string(TVXQ77_SOURCE_DIR) + "/tests/launcher/golden/netplay_lobby_room_4seats.png";
    // A run that rewrites the golden ends as skipped, so it never counts as a passed comparison.
    if (const char *u = std::getenv("TVXQ77_UPDATE_GOLDEN"); u && *u == '1') {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), w, h, 3, rgb.data(), w * 3));
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    int gw = 0, gh = 0, gc = 0;
    // Asks for three channels whatever the file holds, so both buffers share one layout.
    unsigned char *want = stbi_load(golden.c_str(), &gw, &gh, &gc, 3);
    ASSERT_NE(want, nullptr) << golden;
    // The sizes must match first, since the loop below indexes the golden by the captured
    // picture's size.
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int different = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        bool off = false;
        // A difference of exactly 32 still passes; 33 in one channel is enough to count the pixel.
        for (int c = 0; c < 3; ++c) off = off || std::abs(rgb[i + c] - want[i + c]) > kPixelStep;
        different += off;
    }
    stbi_image_free(want);
    EXPECT_LE(different, kMaxDifferent) << "pixels differ from " << golden;
}

}  // namespace
