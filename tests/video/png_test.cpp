// PNG writer: read back by stb_image, exact stored-block layout, refusals.
#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "video/framebuffer.h"
#include "video/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Each test builds its own directory, and the destructor deletes it with everything inside, also
// when an ASSERT returns from the test early. Declare it before anything that uses its paths.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tvxq_png_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char *name) const { return (path / name).string(); }
};

// A file that cannot be opened gives an empty vector, not an error, so callers check the writer's
// return value or the exact contents as well.
std::vector<uint8_t> slurp(const std::string &p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t be32(const uint8_t *p) {
    // The casts come before the shifts because a uint8_t promotes to int, and a byte of 0x80 or
    // more shifted by 24 would not fit there. Bytes 0, 0, 1, 64 give 320.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    uint32_t crc;
};

// Walks the chunks in file order without checking the CRCs; the stored value is kept so that a
// test can compare it with one it computes.
std::vector<Chunk> chunks(const std::vector<uint8_t> &file) {
    std::vector<Chunk> out;
    // The first 8 bytes are the PNG signature, which has no chunk framing.
    size_t at = 8;
    // 12 is the framing around the data: 4 bytes of length, 4 of type and 4 of CRC. An empty chunk
    // such as IEND is exactly that long and is still read.
    while (at + 12 <= file.size()) {
        uint32_t len = be32(&file[at]);
        Chunk c;
        c.type.assign(reinterpret_cast<const char *>(&file[at + 4]), 4);
        c.data.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + len));
        c.crc = be32(&file[at + 8 + len]);
        out.push_back(c);
        at += 12 + len;
    }
    return out;
}

// Stored-block lengths and final flags of a zlib stream.
std::vector<std::pair<uint32_t, int>> blocks(const std::vector<uint8_t> &z) {
    std::vector<std::pair<uint32_t, int>> out;
    // Skips the two-byte zlib header.
    size_t at = 2;
    for (;;) {
        int final = z[at] & 1;
        // Deflate stores LEN and NLEN low byte first, unlike the big-endian PNG fields: 18659 is
        // 0x48E3 and arrives as E3 48. NLEN is the one's complement of LEN.
        uint32_t len = z[at + 1] | z[at + 2] << 8;
        uint32_t nlen = z[at + 3] | z[at + 4] << 8;
        EXPECT_EQ(len ^ 0xFFFF, nlen);
        out.push_back({len, final});
        at += 5 + len;
        if (final) break;
    }
    // After the final block just the 4-byte Adler-32 may remain, so trailing bytes fail here.
    EXPECT_EQ(at + 4, z.size());
    return out;
}

// Colours differ by column and row, so swapped channels or shifted rows show up. Pixel x 40, y 2
// is 0x8018062A: red 280 & 255 = 24, green 6, blue 40 ^ 2 = 42. Words past the width keep
// 0xDEADBEEF.
std::vector<uint32_t> gradient(int w, int h, int stride) {
    std::vector<uint32_t> px(size_t(stride) * size_t(h), 0xDEADBEEF);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[size_t(y) * stride + x] = 0x80000000u | uint32_t(x * 7 & 255) << 16 |
                                         uint32_t(y * 3 & 255) << 8 | uint32_t((x ^ y) & 255);
    return px;
}

}  // namespace

TEST(PngWriter, FullPictureReadsBackWithExactLayout) {
    TempDir dir;
    const std::string p = dir.file("frame.png");
    auto px = gradient(320, 224, 512);
    ASSERT_EQ(rp_png_write_argb(p.c_str(), px.data(), 320, 224, 512), 0);

    int w = 0, h = 0, n = 0;
    // Asking for 0 channels keeps the file's own count, so n shows that the file holds RGB without
    // alpha.
    unsigned char *img = stbi_load(p.c_str(), &w, &h, &n, 0);
    ASSERT_NE(img, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(n, 3);
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t v = px[size_t(y) * 512 + x];
            const unsigned char *q = img + (size_t(y) * 320 + x) * 3;
            ASSERT_EQ(q[0], uint8_t(v >> 16));
            ASSERT_EQ(q[1], uint8_t(v >> 8));
            ASSERT_EQ(q[2], uint8_t(v));
        }
    stbi_image_free(img);

    auto file = slurp(p);
    auto cs = chunks(file);
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(cs[0].type, "IHDR");
    EXPECT_EQ(cs[1].type, "IDAT");
    EXPECT_EQ(cs[2].type, "IEND");
    // Each row is a filter byte plus 320 * 3 bytes, 961 in all, and 224 rows make 215264. That
    // takes three full blocks of 65535 and one of 18659; four 5-byte block headers, the 2-byte
    // zlib header and the 4-byte Adler-32 bring it to 215290.
    EXPECT_EQ(cs[1].data.size(), 215290u);
    auto bl = blocks(cs[1].data);
    ASSERT_EQ(bl.size(), 4u);
    EXPECT_EQ(bl[0], std::make_pair(65535u, 0));
    EXPECT_EQ(bl[2], std::make_pair(65535u, 0));
    EXPECT_EQ(bl[3], std::make_pair(18659u, 1));
    EXPECT_EQ(cs[1].data[0], 0x78);
    EXPECT_EQ(cs[1].data[1], 0x01);
    for (const Chunk &c : cs) {
        // A chunk's CRC covers the type and the data but not the length. The type call returns the
        // running value before the final inversion, so the data continues from it and the XOR
        // comes last.
        uint32_t crc =
            rp_png_crc(rp_png_crc_type(c.type.c_str()), c.data.data(), c.data.size()) ^ 0xFFFFFFFFu;
        EXPECT_EQ(crc, c.crc) << c.type;
    }
    EXPECT_FALSE(fs::exists(p + ".part"));
}

TEST(PngWriter, OnePixelIsOneFinalBlock) {
    TempDir dir;
    const std::string p = dir.file("one.png");
    uint32_t px = 0xFF102030;
    ASSERT_EQ(rp_png_write_argb(p.c_str(), &px, 1, 1, 1), 0);
    auto cs = chunks(slurp(p));
    auto bl = blocks(cs[1].data);
    ASSERT_EQ(bl.size(), 1u);
    EXPECT_EQ(bl[0], std::make_pair(4u, 1));
    // filter 0 then RGB, then the Adler-32 of those bytes.
    const std::vector<uint8_t> raw(cs[1].data.begin() + 7, cs[1].data.begin() + 11);
    EXPECT_EQ(raw, (std::vector<uint8_t>{0, 0x10, 0x20, 0x30}));
    EXPECT_EQ(be32(&cs[1].data[11]), rp_png_adler(1, raw.data(), 4));
}

// The checksums against the standard check values (not against themselves),
// over runs long enough to cross the Adler-32 reduction interval.
TEST(PngWriter, ChecksumsAndHeaderMatchTheStandards) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(rp_png_crc(0xFFFFFFFFu, check, 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(rp_png_crc_type("IEND") ^ 0xFFFFFFFFu, 0xAE426082u);
    const uint8_t wiki[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
    EXPECT_EQ(rp_png_adler(1, wiki, 9), 0x11E60398u);
    std::vector<uint8_t> long_run(100000);
    // The i / 300 term keeps the bytes from simply repeating every 256.
    for (size_t i = 0; i < long_run.size(); i++) long_run[i] = uint8_t(i * 7 + i / 300);
    EXPECT_EQ(rp_png_adler(1, long_run.data(), long_run.size()), 0xFE7E932Bu);
    EXPECT_EQ(rp_png_crc(0xFFFFFFFFu, long_run.data(), long_run.size()) ^ 0xFFFFFFFFu, 0x1CECCDE2u);
    // Continuing a checksum over two pieces gives the one over the whole.
    EXPECT_EQ(rp_png_adler(rp_png_adler(1, long_run.data(), 7000), long_run.data() + 7000, 93000),
              0xFE7E932Bu);

    TempDir dir;
    const std::string p = dir.file("hdr.png");
    auto px = gradient(3, 2, 3);
    ASSERT_EQ(rp_png_write_argb(p.c_str(), px.data(), 3, 2, 3), 0);
    const auto file = slurp(p);
    const std::vector<uint8_t> signature(file.begin(), file.begin() + 8);
    EXPECT_EQ(signature, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    const auto cs = chunks(file);
    ASSERT_EQ(cs.size(), 3u);
    // Width 3 and height 2 as big-endian words, then bit depth 8, colour type 2 (RGB), and zero
    // for compression, filter and interlace.
    EXPECT_EQ(cs[0].data, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0}));
    EXPECT_TRUE(cs[2].data.empty());
    EXPECT_EQ(cs[2].crc, 0xAE426082u);
    // Whole file: signature, IHDR, IDAT of 2 + 5 + 20 + 4 bytes, IEND.
    EXPECT_EQ(file.size(), 8u + 25u + (12u + 31u) + 12u);
}

TEST(PngWriter, StridePaddingNeverReachesTheFile) {
    TempDir dir;
    // The same 7 x 5 picture twice, once packed and once with six filler words after each row.
    auto a = gradient(7, 5, 7), b = gradient(7, 5, 13);
    ASSERT_EQ(rp_png_write_argb(dir.file("a.png").c_str(), a.data(), 7, 5, 7), 0);
    ASSERT_EQ(rp_png_write_argb(dir.file("b.png").c_str(), b.data(), 7, 5, 13), 0);
    EXPECT_EQ(slurp(dir.file("a.png")), slurp(dir.file("b.png")));
}

TEST(PngWriter, RefusalsLeaveNoFileAndKeepAnOldOne) {
    TempDir dir;
    // Only four pixels exist, so the oversized case has to be refused before any pixel is read.
    // Its raw size would be (3 * 2^20 + 1) * 2000, about 6.3 billion bytes.
    uint32_t px[4] = {};
    const std::string p = dir.file("keep.png");
    { std::ofstream(p) << "previous"; }
    struct Case {
        const char *what;
        const char *path;
        const uint32_t *pixels;
        int w, h, stride;
    } cases[] = {
        {"null path", nullptr, px, 1, 1, 1},
        {"empty path", "", px, 1, 1, 1},
        {"null pixels", p.c_str(), nullptr, 1, 1, 1},
        {"zero width", p.c_str(), px, 0, 1, 1},
        {"negative height", p.c_str(), px, 1, -1, 1},
        {"stride below width", p.c_str(), px, 2, 1, 1},
        {"raw size above 32 bits", p.c_str(), px, 1 << 20, 2000, 1 << 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rp_png_write_argb(c.path, c.pixels, c.w, c.h, c.stride), -1) << c.what;
        // The old contents must survive each refusal, so the arguments have to be checked before
        // the target is touched.
        EXPECT_EQ(slurp(p), (std::vector<uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}))
            << c.what;
    }
    EXPECT_EQ(rp_png_write_argb(dir.file("no/such/dir.png").c_str(), px, 1, 1, 1), -1);
    // Stored-block overhead limit: raw just below the 32-bit limit.
    EXPECT_EQ(rp_png_zlib_size(0xFFFFFFF9ull), 0u);
    // Zero means the stream does not fit: this size needs 65537 blocks, whose headers alone add
    // 327685 bytes and pass the 32-bit limit.
    EXPECT_EQ(rp_png_zlib_size(0xFFFFFFF9ull + 1), 0u);
    EXPECT_EQ(rp_png_zlib_size(215264), 215290u);
    EXPECT_EQ(rp_png_zlib_size(65535), 65535u + 5 + 6);
    // One byte over a full block costs a second 5-byte header; the 6 is the zlib header plus the
    // Adler-32.
    EXPECT_EQ(rp_png_zlib_size(65536), 65536u + 10 + 6);
}

namespace {
struct FailingSink {
    int writes_left;
};
// Counts down before testing, so writes_left is the number of writes that succeed: with 0 the
// first one already fails.
bool failing_sink(void *user, const uint8_t *, size_t) {
    return --static_cast<FailingSink *>(user)->writes_left >= 0;
}
}  // namespace

TEST(PngWriter, ChunkStopsAtFirstFailedWrite) {
    uint8_t data[3] = {1, 2, 3};
    // A chunk with data takes three successful writes, so budgets of 0, 1 and 2 fail at the first,
    // second and third write in turn.
    for (int ok_writes = 0; ok_writes < 3; ok_writes++) {
        FailingSink s{ok_writes};
        EXPECT_FALSE(rp_png_chunk(failing_sink, &s, "tEXt", data, 3));
    }
    FailingSink s{3};
    EXPECT_TRUE(rp_png_chunk(failing_sink, &s, "tEXt", data, 3));
    FailingSink empty{2};
    EXPECT_TRUE(
        rp_png_chunk(failing_sink, &empty, "IEND", nullptr, 0));  // data skipped for length 0
    // Known CRC of an IEND chunk.
    EXPECT_EQ(rp_png_crc_type("IEND") ^ 0xFFFFFFFFu, 0xAE426082u);
}

TEST(Screenshot, WritesActivePictureIntoDataFolder) {
    TempDir dir;
    const std::string base = dir.path.string() + "/";
    // The executable's folder does not exist here, so a successful write must have gone to the
    // data folder. The file name is appended directly, hence the trailing slash in base.
    rp_png_set_folders(base.c_str(), "/nonexistent-exe-dir/");
    // Column goes into green and row into blue, so one pixel tells its own position. Columns above
    // 255 carry into red: x 300 gives red 1, green 44.
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++)
            s_framebuf[y * int(s_frame_stride) + x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    s_screen_width = 320;
    s_screen_height = 224;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_write_screenshot_file("shot.png"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SCREENSHOT] wrote " + base + "shot.png\n");
    int w, h, n;
    unsigned char *img = stbi_load((base + "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    // Row 5, column 9 must read back as green 9 and blue 5; swapped axes or a wrong stride would
    // change them.
    EXPECT_EQ(img[(5 * 320 + 9) * 3 + 1], 9);
    EXPECT_EQ(img[(5 * 320 + 9) * 3 + 2], 5);
    stbi_image_free(img);

    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_write_screenshot_file("missing/shot.png"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[SCREENSHOT] failed to write " + base + "missing/shot.png\n");

    // Without a data folder the executable's folder is used.
    rp_png_set_folders("", base.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_write_screenshot_file("exe.png"), 0);
    // The text is dropped, but the capture still has to end before the next CaptureStderr.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(base + "exe.png"));

    // A name that would be cut at 511 characters is refused.
    std::string longname(600, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_write_screenshot_file(longname.c_str()), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[SCREENSHOT] failed to write "),
              std::string::npos);
    // The folders stay set between calls, so they are cleared before this directory is deleted.
    rp_png_set_folders("", "");
}
