// A headless ImGui fixture with the launcher's default theme applied to the
// style and current (g_th) while a test runs.
#pragma once

#include <string>

#include "launcher/shell/kit/widgets/theme.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"

template <typename Base = HeadlessImGui>
class ThemedImGui : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        launcher_theme_genesis(theme_);
        launcher_theme_apply_style(theme_);
        g_th = &theme_;
    }
    void TearDown() override {
        g_th = nullptr;
        Base::TearDown();
    }

    // `n` frames of `draw`; what the last one drew.
    template <typename F>
    std::string frames(F &&draw, int n = 3) {
        for (int i = 0; i < n; ++i) this->frame(draw);
        return drawn::drawn_text();
    }
    // A click at `at` over three frames of `draw`; false when `at` is off
    // the screen (a text that was not drawn).
    template <typename F>
    bool click_at(F &&draw, ImVec2 at, int button = 0) {
        if (at.x < 0) return false;
        drawn::click_at([&] { this->frame(draw); }, at, button);
        return true;
    }
    // Clicks the first drawing of `label`, after the frames that settle the
    // layout; false when it was not drawn.
    template <typename F>
    bool click(F &&draw, const char *label, int button = 0) {
        frames(draw);
        return click_at(draw, drawn::text_position(label), button);
    }

    LauncherTheme theme_{};
};
