// Golden pictures of game screens: the picture the VDP shows now, rendered
// by the video layer as the program presents it, compared with a PNG a
// person can look at. TVXQ_REBASELINE=1 rewrites the PNG instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvxq_test {

// The picture options a console shows: no widescreen columns, the sprite
// limits on. Call before drawing the screen.
void use_console_picture();

// The VDP's current picture as 8-bit RGB rows, width x height (the active
// display: 320 or 256 wide, 224 or 240 high).
std::vector<uint8_t> render_screen(int width = 320, int height = 224);

// Compares rgb (width x height) with the PNG at path with GoogleTest
// assertions, naming the first differing pixel; rewrites it under
// TVXQ_REBASELINE=1 (the test is then skipped).
void expect_golden_png(const std::vector<uint8_t> &rgb, int width, int height,
                       const std::string &path);

}  // namespace tvxq_test
