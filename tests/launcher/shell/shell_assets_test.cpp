// Asset names to paths, and picture files decoded for textures.
#include "launcher/shell/kit/pictures/textures.h"
#include "launcher/shell/platform/assets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// Checks two parts of the launcher through real files: turning asset names into paths, and
// decoding pictures into RGBA pixels. Each test works in its own scratch folder, which goes away
// with all its contents when the test returns, including an early return from an ASSERT. Good
// pictures are written with stb_image_write, while broken PNGs are put together byte by byte. The
// assets folder is shared state, so the path test sets it anew before each group of lookups.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array, not
        // a pointer to a literal.
        char tmpl[] = "/tmp/shell_assets_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const char *n) const { return path_ / n; }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

TEST(ShellAssets, NamesBecomePathsInTheAssetsFolder) {
    TempDir dir;
    fs::create_directories(dir / "app/assets");
    const std::string assets = (dir / "app/assets").string();

    launcher_set_assets_directory(assets.c_str());
    // Names carry their own "assets/" part, so they resolve against the parent of the folder set.
    // With app/assets set, "shaders/b.glsl" therefore lands beside the assets folder, not inside
    // it.
    EXPECT_EQ(asset("assets/img/a.tga"), dir / "app/assets/img/a.tga");
    EXPECT_EQ(asset("shaders/b.glsl"), dir / "app/shaders/b.glsl");
    // A letter and a colon make a name absolute on every platform, and its backslashes become
    // slashes. In "1:/x" below, a digit is no drive letter, so that name stays relative.
    EXPECT_EQ(asset("C:\\x\\y.png"), fs::path("C:/x/y.png"));
    EXPECT_EQ(asset("/abs/z.png"), fs::path("/abs/z.png"));
    EXPECT_EQ(asset("1:/x"), dir / "app/1:/x");

    // A folder holding an "assets" subfolder descends into it; trailing
    // separators are dropped.
    const std::string root = (dir / "app").string() + "//";
    launcher_set_assets_directory(root.c_str());
    EXPECT_EQ(asset("assets/img/a.tga"), dir / "app/assets/img/a.tga");
    char out[8];
    // The path is far longer than the 8-byte buffer, so the result is cut to 7 characters and a
    // terminator. The return value counts what fitted, not the full length.
    EXPECT_EQ(launcher_assets_dir_resolve(root.c_str(), out, sizeof out), 7u);
    EXPECT_EQ(launcher_assets_dir_resolve("", out, sizeof out), 0u);

    // Without a folder: the executable's folder.
    launcher_set_assets_directory(nullptr);
    const fs::path p = asset("assets/img/a.tga");
    // The executable's folder depends on where the test is run, so the check accepts any longer
    // path, or the bare name when no folder was put in front.
    EXPECT_TRUE(p.string().size() > std::string("assets/img/a.tga").size() ||
                p == fs::path("assets/img/a.tga"));
    EXPECT_EQ(p.filename(), "a.tga");
}

// ASSERT needs a function returning void, and on failure it leaves only this helper: the calling
// test is marked failed but runs on.
void write_png(const fs::path &path, int w, int h, const std::vector<uint8_t> &rgba) {
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
}

TEST(ShellTextures, DecodesPngTgaAndJpegWithinTheLimits) {
    TempDir dir;
    // Six pixels in two rows of three, chosen for the colour key test below: each is near to or
    // far from the first one, (10, 20, 30).
    std::vector<uint8_t> px = {10, 20, 30, 255, 200, 210, 220, 255, 12, 22, 33, 128,
                               0,  0,  0,  255, 34,  20,  30,  255, 9,  19, 29, 255};
    write_png(dir / "a.png", 3, 2, px);
    ASSERT_NE(stbi_write_tga((dir / "a.tga").c_str(), 3, 2, 4, px.data()), 0);
    ASSERT_NE(stbi_write_jpg((dir / "a.jpg").c_str(), 3, 2, 4, px.data(), 90), 0);

    LauncherImage img;
    // A key of -1 turns the colour key off, so the pixels come back exactly as written, the alpha
    // of 128 included.
    ASSERT_TRUE(launcher_image_decode((dir / "a.png").c_str(), -1, 4096, &img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.rgba, px);
    EXPECT_TRUE(launcher_image_decode((dir / "a.tga").c_str(), -1, 4096, &img));
    // JPEG is lossy and stores no alpha, so the size is checked and the pixels are not.
    EXPECT_TRUE(launcher_image_decode((dir / "a.jpg").c_str(), -1, 4096, &img));
    EXPECT_EQ(img.width, 3);

    // Colour key: every pixel within 24 of the top-left colour loses alpha,
    // including similar ones inside the picture.
    ASSERT_TRUE(launcher_image_decode((dir / "a.png").c_str(), 24, 4096, &img));
    // Against (10, 20, 30), the third pixel is off by at most 3 and the last by 1, so both are
    // cleared. Black is off by 30 in blue and stays opaque.
    const int alpha[6] = {img.rgba[3],  img.rgba[7],  img.rgba[11],
                          img.rgba[15], img.rgba[19], img.rgba[23]};
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(alpha[1], 255);
    EXPECT_EQ(alpha[2], 0);
    EXPECT_EQ(alpha[3], 255);
    EXPECT_EQ(alpha[4], 0);  // red off by exactly 24
    EXPECT_EQ(alpha[5], 0);

    // A 1 x 1 image keyed with tolerance 0 becomes transparent.
    write_png(dir / "one.png", 1, 1, {5, 6, 7, 255});
    // Tolerance 0 still keys exact matches, unlike -1, and the top-left pixel always matches
    // itself.
    ASSERT_TRUE(launcher_image_decode((dir / "one.png").c_str(), 0, 4096, &img));
    EXPECT_EQ(img.rgba[3], 0);

    // Larger side above the GPU limit.
    EXPECT_FALSE(launcher_image_decode((dir / "a.png").c_str(), -1, 2, &img));
    EXPECT_TRUE(img.rgba.empty());
}

// A PNG signature and header chunk claiming w x h, without pixel data: the
// size test must refuse it before decoding.
void write_png_header(const fs::path &path, uint32_t w, uint32_t h) {
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A chunk is 4 length bytes, 4 type bytes, the data and 4 CRC bytes: 4 + 4 + 13 + 4 = 25. What
    // is not set here or below stays zero, the CRC included.
    uint8_t ihdr[25] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first, so 4097 becomes 0, 0, 16, 1.
    const uint8_t dims[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                             uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    std::copy(dims, dims + 8, ihdr + 8);
    ihdr[16] = 8;  // bit depth
    ihdr[17] = 6;  // RGBA
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(sig), 8);
    f.write(reinterpret_cast<const char *>(ihdr), 25);
}

TEST(ShellTextures, RefusesOversizedMissingAndOtherFormats) {
    TempDir dir;
    LauncherImage img;
    // Both sides are below the limit of 8192, so it is the area that matters: 16,781,312 pixels,
    // 4096 more than in the next case.
    write_png_header(dir / "big.png", 4097, 4096);
    EXPECT_FALSE(launcher_image_decode((dir / "big.png").c_str(), -1, 8192, &img));
    write_png_header(dir / "cut.png", 4096, 4096);  // passes the size test, no pixels
    EXPECT_FALSE(launcher_image_decode((dir / "cut.png").c_str(), -1, 8192, &img));
    EXPECT_FALSE(launcher_image_decode((dir / "missing.png").c_str(), -1, 4096, &img));
    EXPECT_FALSE(launcher_image_decode(nullptr, -1, 4096, &img));
    std::vector<uint8_t> px(16, 0x7F);
    // This is a complete 2 x 2 picture, so only its format can be the reason for refusing it.
    ASSERT_NE(stbi_write_bmp((dir / "a.bmp").c_str(), 2, 2, 4, px.data()), 0);
    EXPECT_FALSE(launcher_image_decode((dir / "a.bmp").c_str(), -1, 4096, &img));
    {
        // The inner scope closes the stream, which puts the bytes on disk before the decoder opens
        // the file.
        std::ofstream gif(dir / "a.gif", std::ios::binary);
        gif << "GIF89a\x02\x00\x02\x00";
    }
    EXPECT_FALSE(launcher_image_decode((dir / "a.gif").c_str(), -1, 4096, &img));

    LauncherTexture empty{0, 5, 6};
    launcher_texture_free(&empty);  // no GL call for an empty texture
    EXPECT_EQ(empty.id, 0u);
    // The width keeps its value because a texture with id 0 is left untouched, not reset.
    EXPECT_EQ(empty.width, 5);
    launcher_texture_free(nullptr);
}

std::vector<uint8_t> file_bytes(const fs::path &p) {
    // Stream buffer iterators read raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty vector.
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(ShellTextures, BytesInMemoryDecodeAsTheFileWould) {
    TempDir dir;
    const std::vector<uint8_t> px = {10, 20, 30, 255, 200, 210, 220, 255, 12, 22, 33, 128,
                                     0,  0,  0,  255, 34,  20,  30,  255, 9,  19, 29, 255};
    write_png(dir / "a.png", 3, 2, px);
    ASSERT_NE(stbi_write_tga((dir / "a.tga").c_str(), 3, 2, 4, px.data()), 0);
    ASSERT_NE(stbi_write_jpg((dir / "a.jpg").c_str(), 3, 2, 4, px.data(), 90), 0);
    ASSERT_NE(stbi_write_bmp((dir / "a.bmp").c_str(), 3, 2, 4, px.data()), 0);
    write_png_header(dir / "big.png", 4097, 4096);
    write_png_header(dir / "cut.png", 64, 64);
    const struct {
        const char *name;
        int key;
        int max_side;
        bool ok;
    } cases[] = {
        {"a.png", -1, 4096, true},    {"a.png", 24, 4096, true},    {"a.tga", -1, 4096, true},
        {"a.jpg", -1, 4096, true},    {"a.png", -1, 2, false},      {"a.bmp", -1, 4096, false},
        {"big.png", -1, 8192, false}, {"cut.png", -1, 4096, false},
    };
    // Both images are new for each row, so the comparisons also hold for refused files: the two
    // decoders must leave the same state after a failure.
    for (const auto &c : cases) {
        const std::vector<uint8_t> bytes = file_bytes(dir / c.name);
        LauncherImage from_file;
        LauncherImage from_memory;
        EXPECT_EQ(launcher_image_decode((dir / c.name).c_str(), c.key, c.max_side, &from_file),
                  c.ok)
            << c.name;
        EXPECT_EQ(launcher_image_decode_memory(bytes.data(), bytes.size(), c.key, c.max_side,
                                               &from_memory),
                  c.ok)
            << c.name;
        EXPECT_EQ(from_memory.width, from_file.width) << c.name;
        EXPECT_EQ(from_memory.height, from_file.height) << c.name;
        EXPECT_EQ(from_memory.rgba, from_file.rgba) << c.name;
    }
    LauncherImage img;
    // A null pointer is refused although the size says 10, and below a valid pointer is refused
    // because the size is 0.
    EXPECT_FALSE(launcher_image_decode_memory(nullptr, 10, -1, 4096, &img));
    const uint8_t one = 0;
    EXPECT_FALSE(launcher_image_decode_memory(&one, 0, -1, 4096, &img));
}

// PNG chunk lists built by hand: each chunk is a length, a type, the data
// and four CRC bytes (not checked).
std::vector<uint8_t> png_chunks(std::initializer_list<std::pair<const char *, uint32_t>> chunks,
                                size_t cut = 0) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto &[type, length] : chunks) {
        // The length goes out high byte first, as PNG wants it.
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(length >> s));
        out.insert(out.end(), type, type + 4);
        // One insert adds both the zeroed data and the four CRC bytes.
        out.insert(out.end(), length + 4, 0);
    }
    // Cutting from the end leaves the last chunk claiming more than is there. 8 + 25 + 32 = 65
    // bytes less 30 leaves 35, which ends two bytes into the IDAT chunk's length.
    out.resize(out.size() - cut);
    return out;
}

TEST(ShellTextures, PngChunksMustLieInsideAndCarryImageData) {
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        bool sound;
    } cases[] = {
        {"whole", png_chunks({{"IHDR", 13}, {"IDAT", 20}, {"IEND", 0}}), true},
        {"empty image data", png_chunks({{"IHDR", 13}, {"IDAT", 0}, {"IEND", 0}}), false},
        {"empty after data", png_chunks({{"IHDR", 13}, {"IDAT", 9}, {"IDAT", 0}, {"IEND", 0}}),
         false},
        {"chunk past the end", png_chunks({{"IHDR", 13}, {"IDAT", 20}}, 30), false},
        {"no end chunk", png_chunks({{"IHDR", 13}, {"IDAT", 20}}), false},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, true},
    };
    // Bytes without the PNG signature count as sound, because this check judges PNG files alone. A
    // single empty IDAT chunk makes a file unsound, even after one with data.
    for (const auto &c : cases)
        EXPECT_EQ(launcher_png_chunks_sound(c.bytes.data(), c.bytes.size()), c.sound) << c.what;
    // A length near 4 GiB must not wrap the walk around.
    std::vector<uint8_t> huge = png_chunks({{"IHDR", 13}, {"IDAT", 4}, {"IEND", 0}});
    // Offset 33 is the IDAT length, after 8 signature and 25 header bytes. It is patched here
    // because the helper would append that many zeros. With 0xFFFFFFF0, a 32-bit step 33 + 12 +
    // length would wrap to 29, back before the chunk.
    huge[33] = huge[34] = huge[35] = 0xFF;
    huge[36] = 0xF0;
    EXPECT_FALSE(launcher_png_chunks_sound(huge.data(), huge.size()));
}

}  // namespace
