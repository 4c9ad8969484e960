// The netplay views' test fixture: a context without a back end, a Genesis
// model with the fake engine installed, what the last frame drew (read from
// the glyphs of its draw lists) and clicks and drags by label.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/netplay/netplay.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/netplay/netplay_fake.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace np_view_test {

using namespace lm_test;

using drawn::Glyph;
using drawn::without_spaces;

// The ASCII glyphs drawn in the last rendered frame with their centres.
inline std::vector<Glyph> glyphs() { return drawn::drawn_glyphs(); }

// The ASCII characters drawn in the last rendered frame.
inline std::string drawn_ascii() {
    std::string o;
    for (const Glyph &g : glyphs())
        if (g.codepoint < 0x80) o += static_cast<char>(g.codepoint);
    return o;
}

inline bool shows(const std::string &what) {
    return drawn_ascii().find(without_spaces(what.c_str())) != std::string::npos;
}

// The centre of the first glyph of the last drawing of `what`.
inline ImVec2 where(const std::string &what) {
    const std::vector<Glyph> g = glyphs();
    const std::string n = without_spaces(what.c_str());
    ImVec2 at(-1, -1);
    for (size_t i = 0; i + n.size() <= g.size(); ++i) {
        size_t k = 0;
        while (k < n.size() && g[i + k].codepoint == static_cast<unsigned char>(n[k])) ++k;
        if (k == n.size()) at = g[i].centre;
    }
    return at;
}

class NetplayViews : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui<>::SetUp();
        const std::vector<uint8_t> rom = image_bytes(0x200000);
        write_bytes(dir.file("game.bin"), rom);
        m.init(genesis_config(base_crc32(0, rom.data(), rom.size())), dir.file("game.bin").c_str());
        m->cap_netplay = true;
        m->netplay = &e.t;
        copy_str(m->settings.NetplayName, 64, "Me");
        m->netplay_mode = 1;
        g_count = 0;
        settings_path = dir.file("network settings");
        g_np_settings_path = settings_path.c_str();
    }
    void TearDown() override {
        g_np_settings_path = "saves/netplay/network settings";
        ThemedImGui<>::TearDown();
    }
    // One frame of `view`; returns the text drawn.
    template <typename F>
    std::string run(F &&view) {
        frame([&] { view(); });
        return drawn_ascii();
    }
    // Clicks the last drawing of `label`: moves there, presses, releases.
    template <typename F>
    void click(const std::string &label, F &&view) {
        run(view);
        run(view);  // a modal's window shows from its second frame
        run(view);  // and is centred on its fitted size from its third
        const ImVec2 p = where(label);
        ASSERT_GE(p.x, 0.0f) << label << " is not drawn";
        click_at(p, view);
    }
    // Moves to `p`, presses and releases there.
    template <typename F>
    void click_at(ImVec2 p, F &&view) {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = p;
        run(view);
        run(view);  // the hover settles on the topmost item
        io.MouseDown[0] = true;
        run(view);
        io.MouseDown[0] = false;
        run(view);
    }
    // Drags from `a` to `b` with the left button and drops there.
    template <typename F>
    void drag(ImVec2 a, ImVec2 b, F &&view) {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = a;
        run(view);
        run(view);
        io.MouseDown[0] = true;
        run(view);
        io.MousePos = ImVec2(a.x, a.y + (b.y > a.y ? 12.0f : -12.0f));  // past the threshold
        run(view);
        io.MousePos = b;
        run(view);
        run(view);  // the target accepts while the button is held
        io.MouseDown[0] = false;
        run(view);
        run(view);
    }

    TempDir dir;
    std::string settings_path;  // the netplay settings file the views write
    Model m;
    FakeEngine e;
};

}  // namespace np_view_test
