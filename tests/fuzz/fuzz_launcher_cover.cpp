// A downloaded cover: the picture check on the bytes and on the file agree,
// and a cover is decoded only when it passed the check, to an image of the
// sides the check allows.
#include "launcher/shell/game_panel/cover_download.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("launcher-cover.jpg");
    fuzz::write(p, data, size);
    const int by_bytes = launcher_cover_check_bytes(data, size);
    FUZZ_CHECK(by_bytes == 0 || by_bytes == 1);
    FUZZ_CHECK(launcher_cover_check_file(p.c_str()) == by_bytes);
    LauncherImage image;
    const bool decoded = launcher_cover_decode(p.c_str(), &image);
    FUZZ_CHECK(!decoded || by_bytes == 1);
    if (!decoded) {
        FUZZ_CHECK(image.rgba.empty());
        return 0;
    }
    FUZZ_CHECK(image.width >= kCoverMinSide && image.width <= kCoverMaxSide);
    FUZZ_CHECK(image.height >= kCoverMinSide && image.height <= kCoverMaxSide);
    FUZZ_CHECK(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
    return 0;
}
