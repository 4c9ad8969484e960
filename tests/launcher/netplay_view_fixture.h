// The netplay views' test fixture: a context without a back end, a Genesis
// model with the fake engine installed, what the last frame drew (read from
// the glyphs of its draw lists) and clicks and drags by label.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/netplay.h"
#include "tests/launcher/model_test_util.h"
#include "tests/launcher/netplay_fake.h"
#include "tests/launcher/shell_themed_fixture.h"

namespace np_view_test {

using namespace lm_test;

// The ASCII glyphs drawn in the last rendered frame with their centres.
struct Glyph {
    unsigned cp;
    ImVec2 c;
};
inline std::vector<Glyph> glyphs() {
    const ImDrawData *data = ImGui::GetDrawData();
    const ImFont *font = ImGui::GetIO().Fonts->Fonts[0];
    std::vector<Glyph> out;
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
                ++i;
                continue;
            }
            out.push_back({hit->Codepoint, ImVec2((v[i].pos.x + v[i + 2].pos.x) / 2,
                                                  (v[i].pos.y + v[i + 2].pos.y) / 2)});
            i += 4;
        }
    }
    return out;
}

inline std::string squeeze(const std::string &s) {
    std::string o;
    for (char c : s)
        if (c != ' ' && c != '\n') o += c;
    return o;
}

inline std::string drawn() {
    std::string o;
    for (const Glyph &g : glyphs())
        if (g.cp < 0x80) o += static_cast<char>(g.cp);
    return o;
}

inline bool shows(const std::string &what) {
    return drawn().find(squeeze(what)) != std::string::npos;
}

// The centre of the first glyph of the last drawing of `what`.
inline ImVec2 where(const std::string &what) {
    const std::vector<Glyph> g = glyphs();
    const std::string n = squeeze(what);
    ImVec2 at(-1, -1);
    for (size_t i = 0; i + n.size() <= g.size(); ++i) {
        size_t k = 0;
        while (k < n.size() && g[i + k].cp == static_cast<unsigned char>(n[k])) ++k;
        if (k == n.size()) at = g[i].c;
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
    Model m;
    FakeEngine e;
};

}  // namespace np_view_test
