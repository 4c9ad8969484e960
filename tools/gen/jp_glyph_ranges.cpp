// Prints the Japanese glyph ranges the launcher merges into its font (Dear
// ImGui's standard Japanese set), one "first-last" pair of hexadecimal code
// points a line: the list the build subsets the Japanese font to.
#include <imgui.h>

#include <cstdio>

int main() {
    ImFontAtlas atlas;
    const ImWchar *r = atlas.GetGlyphRangesJapanese();
    for (; r[0] != 0; r += 2)
        std::printf("%04X-%04X\n", static_cast<unsigned>(r[0]), static_cast<unsigned>(r[1]));
    return 0;
}
