// A headless ImGui fixture with the launcher's default theme applied to the
// style and current (g_th) while a test runs.
#pragma once

#include "launcher/shell/theme.h"
#include "tests/launcher/shell_imgui_fixture.h"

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

    LauncherTheme theme_{};
};
