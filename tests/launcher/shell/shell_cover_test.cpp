// Cover download through a fake curl on a test PATH (argument vector, time
// limit, status and exit handling, the picture check before the store), the
// fetch sequence's result codes, the picture check itself, and the artwork
// gallery scan and folder URLs on temporary folders.
#include "launcher/shell/game_panel/cover_download.h"
#include "launcher/shell/kit/pictures/gallery.h"

#include "base/crc32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Shifts of 24, 16, 8 and 0 put the high byte first, the order PNG uses for lengths, sizes and
// checksums: 0x01020304 becomes 01 02 03 04. The counter is signed so that it can drop to -8 and
// end the loop.
void put32(Bytes *b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b->push_back(uint8_t(v >> s));
}

// The length field counts the data alone, while the CRC covers type and data but not the length.
// That is why `start` is taken after the length has been written. `type` must hold at least four
// characters.
void chunk(Bytes *b, const char *type, const Bytes &data) {
    put32(b, uint32_t(data.size()));
    const size_t start = b->size();
    b->insert(b->end(), type, type + 4);
    b->insert(b->end(), data.begin(), data.end());
    put32(b, base_crc32(0, b->data() + start, b->size() - start));
}

// A real PNG (RGBA, noise so it is well above 1 KiB), stored uncompressed.
Bytes png(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(&ihdr, w);
    put32(&ihdr, h);
    // Bit depth 8, colour type 6 (RGBA), then the standard compression, filter and interlace
    // methods, all 0. This fixes four bytes per pixel, which the row loop below relies on.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(&b, "IHDR", ihdr);
    Bytes raw;
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < h; ++y) {
        // Each row starts with its filter byte, 0 for unfiltered, so a row takes 1 + 4w bytes. For
        // 64x64 that is 64 * 257 = 16,448 bytes of raw data.
        raw.push_back(0);
        for (uint32_t x = 0; x < w * 4; ++x) {
            // The seed is fixed and unsigned arithmetic wraps, so equal sizes give equal bytes on
            // each call. Tests can therefore compare a stored file with the picture they built.
            seed = seed * 1103515245u + 12345u;
            raw.push_back(uint8_t(seed >> 16));
        }
    }
    // Zlib header for deflate with a 32 KiB window. The second byte makes the pair, 0x7801 = 30721
    // = 31 * 991, divisible by 31 as the format demands.
    Bytes z = {0x78, 0x01};
    // A stored block has a 16-bit length, so longer data is split at 65,535 bytes. The `off == 0`
    // test lets empty data through once, because a stream still needs one final block.
    for (size_t off = 0; off < raw.size() || off == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - off);
        const bool last = off + n == raw.size();
        // Bit 0 marks the last block and the two type bits stay 0 for "stored". The length follows
        // low byte first, then its complement, which a decoder uses to check it. This is the
        // opposite byte order from put32.
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(off), raw.begin() + long(off + n));
        off += n;
        if (last) break;
    }
    // Adler-32 over the uncompressed rows, not over the blocks, written high byte first at the end
    // of the zlib stream.
    uint32_t a = 1, s = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        s = (s + a) % 65521;
    }
    put32(&z, (s << 16) | a);
    chunk(&b, "IDAT", z);
    chunk(&b, "IEND", {});
    return b;
}

// A PNG header only, padded to `size` bytes.
Bytes png_header(uint32_t w, uint32_t h, size_t size = 2048) {
    // The signature, the length 13, the type and the two sizes make 24 bytes; all that follows is
    // zero. With no valid CRC or image data this can satisfy a header check but never decode. A
    // `size` below 24 would cut into the header.
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    put32(&b, w);
    put32(&b, h);
    b.resize(size, 0);
    return b;
}

// A scan header over the first `comps` components, tables 0.
Bytes scan_header(unsigned comps) {
    // The length covers its own two bytes, the component count, two bytes per component and three
    // closing bytes: 12 for three components. The first component's table byte lies at index 6,
    // which a test below overwrites.
    const unsigned len = 6 + 2 * comps;
    Bytes b = {0xFF, 0xDA, uint8_t(len >> 8), uint8_t(len), uint8_t(comps)};
    for (unsigned c = 0; c < comps; ++c) b.insert(b.end(), {uint8_t(c + 1), 0x00});
    b.insert(b.end(), {0x00, 0x3F, 0x00});
    return b;
}

// FF D8, an APP0 segment, a frame header of `frame` type, the segments in
// `extra`, a scan whose data is zeros up to `size`, FF D9.
Bytes jpeg(uint8_t frame, unsigned w, unsigned h, unsigned comps = 3, size_t size = 2048,
           bool fill = false, const Bytes &extra = {}) {
    // The APP0 length 0x0010 counts its own two bytes plus the 14 filler bytes added next. Its
    // high byte is at index 4, where a test below makes the segment overrun the file.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    b.resize(b.size() + 14, 'j');
    // JPEG allows extra FF bytes before a marker, so a parser has to skip this one and not take it
    // for the marker code.
    if (fill) b.push_back(0xFF);
    // Two length bytes, precision, height, width and component count make 8, plus three per
    // component: 17 for three. Height comes before width here, unlike in the PNG header.
    const unsigned len = 8 + 3 * comps;
    b.insert(b.end(), {0xFF, frame, uint8_t(len >> 8), uint8_t(len), 8, uint8_t(h >> 8), uint8_t(h),
                       uint8_t(w >> 8), uint8_t(w), uint8_t(comps)});
    for (unsigned c = 0; c < comps; ++c) b.insert(b.end(), {uint8_t(c + 1), 0x11, 0});
    b.insert(b.end(), extra.begin(), extra.end());
    // A scan can name at most four components, so a five-component frame still gets a well-formed
    // scan and the frame header is the only thing out of range.
    const Bytes sos = scan_header(comps > 4 ? 4 : comps);
    b.insert(b.end(), sos.begin(), sos.end());
    // `size` is the length of the whole file, with two bytes kept for the end marker. Headers and
    // `extra` must fit in size - 2, or this resize cuts them off.
    b.resize(size - 2, 0);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// A DHT segment of one table: class and id byte, the number of codes of
// each length given (length, count), and `values` value bytes (-1: one per
// code).
Bytes dht(uint8_t class_id, std::initializer_list<std::pair<unsigned, unsigned>> counts,
          long values = -1) {
    // Code lengths run from 1 to 16 and are stored at index length - 1; each count must fit in a
    // byte. {9, 200}, {10, 56} gives 256 codes. Passing `values` separately lets the counts
    // promise more symbols than the segment holds, such as ten codes with four value bytes.
    unsigned codes = 0;
    uint8_t per_length[16] = {};
    for (const auto &c : counts) {
        per_length[c.first - 1] = uint8_t(c.second);
        codes += c.second;
    }
    const size_t n = values < 0 ? codes : size_t(values);
    const size_t len = 2 + 17 + n;
    Bytes b = {0xFF, 0xC4, uint8_t(len >> 8), uint8_t(len), class_id};
    for (uint8_t n : per_length) b.push_back(n);
    b.resize(b.size() + n, 0);
    return b;
}
// The high half of `precision_id` is the precision and the low half the table number. A full table
// needs a body of 64 bytes at 8 bits or 128 at 16 bits. The segment length always matches `body`,
// so a short table is short by its content, not by a wrong length.
Bytes dqt(uint8_t precision_id, size_t body) {
    const size_t len = 2 + 1 + body;
    Bytes b = {0xFF, 0xDB, uint8_t(len >> 8), uint8_t(len), precision_id};
    b.resize(b.size() + body, 1);
    return b;
}
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A Huffman table segment written over b at `at`: one table for each entry
// of `codes`, that many codes spread over the sixteen lengths, then the
// symbols.
// A DHT segment of tables of the given numbers of codes.
Bytes tables(std::initializer_list<unsigned> codes) {
    Bytes seg;
    for (unsigned n : codes) {
        seg.push_back(0x10);
        // Kept apart because the loop below counts `n` down to zero while spreading it.
        const unsigned symbols = n;
        for (int length = 0; length < 16; ++length) {
            // Fills the shortest lengths first, at most 255 each: 256 becomes 255, 1, 0 and so on,
            // and 257 becomes 255, 2. Sixteen lengths hold up to 4,080 codes. No real Huffman code
            // has 255 codes of length 1, so the cases built from this concern the total alone.
            const unsigned here = std::min(n, 255u);
            seg.push_back(uint8_t(here));
            n -= here;
        }
        seg.insert(seg.end(), symbols, 0);
    }
    const size_t len = seg.size() + 2;
    seg.insert(seg.begin(), {0xFF, 0xC4, uint8_t(len >> 8), uint8_t(len)});
    return seg;
}

// The stream is closed, and so flushed, on return, which lets a child process read the whole file
// at once. An existing file is replaced.
void write_file(const fs::path &p, const Bytes &b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), long(b.size()));
}

// A file that cannot be opened reads as empty, so a comparison with a real picture fails instead
// of throwing.
Bytes read_file(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(CoverSerial, NormalFormAndRefusals) {
    // The normal form is four capital letters, a hyphen and five digits. Input may be in lower
    // case, use an underscore or no separator, and have one dot, but only after the third digit:
    // "abcd_123.45" passes and "ABCD-1.2345" does not.
    const struct {
        const char *in;
        const char *out;  // null: refused
    } cases[] = {
        {"abcd_123.45", "ABCD-12345"},
        {"ABCD-12345", "ABCD-12345"},
        {"ABCD12345", "ABCD-12345"},
        {"slus-012.34", "SLUS-01234"},
        {"ABCD-1234", nullptr},
        {"ABCD-123456", nullptr},
        {"ABCD-1.2345", nullptr},
        {"ABCD-12345X", nullptr},
        {"AB1D-12345", nullptr},
        {"ABCD--12345", nullptr},
        {"ABCD-12.3.45", nullptr},
        {"ABCD-12345.", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        // Ten characters and the terminator fill the buffer exactly. The preset text makes a
        // success that writes nothing fail the comparison below.
        char out[11] = "unchanged";
        EXPECT_EQ(launcher_cover_serial(c.in, out), c.out ? 1 : 0) << c.in;
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.in;
        }
    }
    char out[11];
    EXPECT_EQ(launcher_cover_serial(nullptr, out), 0);
}

TEST(CoverTemplate, OnlyHttpsPathsWithAPlaceholder) {
    const std::string long_tail(400 - std::strlen("https://a/{serial}"), 'x');
    const struct {
        std::string text;
        int ok;
    } cases[] = {
        {"https://covers.example/{serial}.jpg", 1},
        {"https://a/{serial}/x_{serial}-f.png", 1},
        {"https://covers.example/cover.jpg", 0},
        {"http://covers.example/{serial}.jpg", 0},
        {"https://covers.example/c?id={serial}", 0},
        {"https://covers.example:443/{serial}", 0},
        {"https://covers.example/%20{serial}", 0},
        {"https:///{serial}", 0},
        {"https://a/{serial", 0},
        {"https://a/{serial}" + long_tail.substr(1), 1},  // 399 characters
        {"https://a/{serial}" + long_tail, 0},            // 400 characters
    };
    for (const auto &c : cases)
        EXPECT_EQ(launcher_cover_template_ok(c.text.c_str()), c.ok) << c.text;
    EXPECT_EQ(launcher_cover_template_ok(nullptr), 0);
}

TEST(CoverCheck, AcceptsOnlyPicturesOfSensibleSize) {
    // Well above the smallest accepted size, so the refusal must come from the content and not
    // from the length.
    Bytes html(4096, ' ');
    std::memcpy(html.data(), "<html>", 6);
    // A scan marker straight after the start marker: no frame header has given a width and height
    // yet. The padding that follows again rules out the size limit as the reason.
    Bytes sos_first = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08};
    sos_first.resize(2048);
    Bytes no_ihdr = png_header(100, 100);
    // Index 12 is the first letter of the chunk type, after eight signature bytes and four length
    // bytes.
    no_ihdr[12] = 'X';
    Bytes past_end = jpeg(0xC0, 600, 600);
    // Turns the length 0x0010 into 0xFF10, or 65,296, in a file of 2,048 bytes.
    past_end[4] = 0xFF;  // APP0 length runs past the file
    // The cases sit on both sides of each limit: 1,024 to 8,388,608 bytes, and sides of 64 to
    // 4,096 pixels. Among the frame types, C0, C1 and C2 pass and C3 is refused.
    const struct {
        const char *name;
        Bytes data;
        int ok;
    } cases[] = {
        {"png 100x100", png_header(100, 100), 1},
        {"png 1,024 bytes", png_header(100, 100, 1024), 1},
        {"png 1,023 bytes", png_header(100, 100, 1023), 0},
        {"png 8 MiB", png_header(4096, 64, 8388608), 1},
        {"png 8 MiB + 1", png_header(4096, 64, 8388609), 0},
        {"png 63x100", png_header(63, 100), 0},
        {"png 100x4097", png_header(100, 4097), 0},
        {"png signature without IHDR", no_ihdr, 0},
        {"jpeg baseline", jpeg(0xC0, 640, 480), 1},
        {"jpeg progressive 600x600", jpeg(0xC2, 600, 600), 1},
        {"jpeg grey", jpeg(0xC1, 64, 64, 1), 1},
        {"jpeg with a fill byte", jpeg(0xC0, 640, 480, 3, 2048, true), 1},
        {"jpeg lossless C3", jpeg(0xC3, 600, 600), 0},
        {"jpeg 5 components", jpeg(0xC0, 600, 600, 5), 0},
        {"jpeg too small", jpeg(0xC0, 600, 63), 0},
        {"jpeg scan before frame", sos_first, 0},
        {"jpeg segment past end", past_end, 0},
        {"jpeg table of 256 codes", jpeg(0xC0, 640, 480, 3, 2048, false, tables({256})), 1},
        {"jpeg table of 257 codes", jpeg(0xC0, 640, 480, 3, 2048, false, tables({257})), 0},
        {"jpeg second table of 257 codes", jpeg(0xC2, 600, 600, 3, 2048, false, tables({12, 257})),
         0},
        {"jpeg two tables of 256 codes", jpeg(0xC2, 600, 600, 3, 2048, false, tables({256, 256})),
         1},
        {"html", html, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(launcher_cover_check_bytes(c.data.data(), c.data.size()), c.ok) << c.name;
}

// The segments stb_image builds its tables from are checked before it sees
// them: a table that would run past the decoder's arrays is refused, by the
// cover check and by the decoder used for covers, assets and the icon.
TEST(CoverCheck, RefusesJpegSegmentsTheDecoderCannotTake) {
    // A complete frame header in its own right: length 11 = 8 + 3, 64x64, one component. It is
    // refused for being the second, not for being malformed.
    const Bytes two_frames = {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 64, 0, 64, 1, 1, 0x11, 0};
    // The 40 zeros stand for scan data. A table placed after them is found only if the check keeps
    // walking past the first scan, as it must for progressive files, which may define tables
    // between scans. The 200 + 100 codes then exceed the limit of 256.
    Bytes second_scan_dht = scan_header(3);
    second_scan_dht.resize(second_scan_dht.size() + 40, 0);
    const Bytes late_dht = joined({second_scan_dht, dht(0x00, {{9, 200}, {10, 100}})});
    // Length 6 is right for a scan that lists zero components, so only the count is out of range.
    const Bytes code_zero_scan = {0xFF, 0xDA, 0x00, 0x06, 0x00, 0x00, 0x3F, 0x00};
    Bytes table_four_scan = scan_header(1);
    // The high half of this byte picks the DC table. 4 is one past the last table number, 3.
    table_four_scan[6] = 0x40;
    const struct {
        const char *name;
        uint8_t frame;
        Bytes extra;
        int ok;
    } cases[] = {
        {"no extra segment", 0xC0, {}, 1},
        {"dht of 256 codes", 0xC0, dht(0x00, {{9, 200}, {10, 56}}), 1},
        {"dht of 257 codes", 0xC0, dht(0x00, {{9, 200}, {10, 57}}), 0},
        {"dht class 2", 0xC0, dht(0x20, {{2, 3}}), 0},
        {"dht id 4", 0xC0, dht(0x04, {{2, 3}}), 0},
        {"dht ac class 1 id 3", 0xC0, dht(0x13, {{2, 3}}), 1},
        {"dht values past its segment", 0xC0, dht(0x00, {{4, 10}}, 4), 0},
        {"dqt 8-bit", 0xC0, dqt(0x00, 64), 1},
        {"dqt 16-bit id 3", 0xC0, dqt(0x13, 128), 1},
        {"dqt precision 2", 0xC0, dqt(0x20, 64), 0},
        {"dqt id 4", 0xC0, dqt(0x04, 64), 0},
        {"dqt short", 0xC0, dqt(0x00, 63), 0},
        {"a second frame", 0xC0, two_frames, 0},
        {"a scan of no component", 0xC0, code_zero_scan, 0},
        {"a scan naming table 4", 0xC0, table_four_scan, 0},
        {"progressive, 300 codes after a scan", 0xC2, late_dht, 0},
        {"progressive, a table after a scan", 0xC2, joined({second_scan_dht, dht(0x11, {{3, 5}})}),
         1},
    };
    for (const auto &c : cases) {
        const Bytes b = jpeg(c.frame, 640, 480, 3, 2048, false, c.extra);
        EXPECT_EQ(launcher_cover_check_bytes(b.data(), b.size()), c.ok) << c.name;
        // Apart from `extra` the picture is acceptable, so the cover check and the segment check
        // have to agree on each case.
        EXPECT_EQ(launcher_jpeg_segments_sound(b.data(), b.size()), c.ok == 1) << c.name;
    }
    // The probe's picture: its frame header passes, a table after it holds
    // 1,848 codes.
    std::ifstream in(
        std::string(TVXQ77_SOURCE_DIR) + "/tests/fuzz/corpus/launcher_cover/regress-dht-overrun",
        std::ios::binary);
    const Bytes probe{std::istreambuf_iterator<char>(in), {}};
    // Stops the test if the file is missing or changed. An empty buffer would be refused as well
    // and would make the checks below pass without testing the table.
    ASSERT_EQ(probe.size(), 1310u);
    EXPECT_EQ(launcher_cover_check_bytes(probe.data(), probe.size()), 0);
    LauncherImage image;
    EXPECT_FALSE(launcher_image_decode_memory(probe.data(), probe.size(), -1, 4096, &image));
    EXPECT_TRUE(image.rgba.empty());
}

// Gives each test its own temporary folder with a `bin` for the fake curl and a `game` for the
// cover. PATH, the loader variables and the poll limit belong to the whole process, so TearDown
// has to put them back or they would leak into later tests.
class CoverDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/shell_cover_XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "game");
        dest_ = (dir_ / "game" / "launcher-cover.jpg").string();
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // With only this folder on PATH, a curl installed on the machine cannot be picked up, and
        // until install_curl runs there is none at all. The script must therefore call cat and
        // sleep by full path.
        setenv("PATH", (dir_ / "bin").c_str(), 1);
        setenv("FAKE_DIR", dir_.c_str(), 1);
        g_cover_fetch_max_polls = 601;
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        for (const char *v :
             {"LD_AUDIT", "LD_LIBRARY_PATH", "RECOMP_HOST_LD_LIBRARY_PATH", "GTK_PATH"})
            unsetenv(v);
        g_cover_fetch_max_polls = 601;
        fs::remove_all(dir_);
    }

    // The fake curl logs its arguments, then answers by the serial in the
    // URL's last component: "<serial>.mode" holds "<code> <exit>" (or
    // "hang"), "<serial>.body" the bytes written to the -o path.
    void install_curl() {
        const fs::path p = dir_ / "bin" / "curl";
        std::ofstream f(p);
        // The URL is taken as the last argument, so curl's argument order matters here. An empty
        // mode line reads as an empty code and exit 0, while a missing mode file exits with 6.
        // `exec` puts sleep in place of the shell, so killing the process ends the sleep too.
        // "wait" holds until a file named `go` appears, then answers 404.
        f << "#!/bin/sh\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$FAKE_DIR/args\"\n"
             "echo -- >> \"$FAKE_DIR/args\"\n"
             "printf 'AUDIT=%s LD=%s HOST=%s GTK=%s\\n' \"${LD_AUDIT-unset}\" "
             "\"${LD_LIBRARY_PATH-unset}\" \"${RECOMP_HOST_LD_LIBRARY_PATH-unset}\" "
             "\"${GTK_PATH-unset}\" >> \"$FAKE_DIR/env\"\n"
             "out=; prev=; url=\n"
             "for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; url=$a; done\n"
             "s=${url##*/}; s=${s%.jpg}\n"
             "read code rc < \"$FAKE_DIR/$s.mode\" || exit 6\n"
             "[ \"$code\" = hang ] && exec /bin/sleep 30\n"
             "if [ \"$code\" = wait ]; then\n"
             "  while [ ! -f \"$FAKE_DIR/go\" ]; do /bin/sleep 0.01; done; code=404\n"
             "fi\n"
             "[ -f \"$FAKE_DIR/$s.body\" ] && /bin/cat \"$FAKE_DIR/$s.body\" > \"$out\"\n"
             "printf '%s' \"$code\"\n"
             "exit $rc\n";
        // The script has to be complete on disk before anything runs it; the stream would
        // otherwise hold the text until the function returns.
        f.close();
        chmod(p.c_str(), 0755);
    }
    // An empty `body` leaves an earlier body file in place, so a test that reuses a serial must
    // remove it first. The temporary stream is closed at the end of its statement, before curl can
    // read the mode.
    void answer(const char *serial, const std::string &mode, const Bytes &body = {}) {
        std::ofstream(dir_ / (std::string(serial) + ".mode")) << mode << "\n";
        if (!body.empty()) write_file(dir_ / (std::string(serial) + ".body"), body);
    }
    // Passing null for the fetcher and its user pointer selects the built-in curl route, which
    // finds the script through PATH.
    int fetch(std::vector<const char *> serials, char *found) {
        return launcher_cover_fetch_sync("https://covers.example/{serial}.jpg", serials.data(),
                                         int(serials.size()), dest_.c_str(), nullptr, nullptr,
                                         found);
    }
    std::vector<std::vector<std::string>> attempts() {
        std::ifstream f(dir_ / "args");
        // Starts with one open group; each "--" line closes it and opens another. Two runs thus
        // leave three groups, the last one empty, which is dropped below. With no log file the
        // single empty group is dropped and the result is empty.
        std::vector<std::vector<std::string>> out(1);
        for (std::string l; std::getline(f, l);) {
            if (l == "--") out.emplace_back();
            else out.back().push_back(l);
        }
        out.pop_back();
        return out;
    }
    // Nothing of the download is left beside the destination.
    void expect_no_leftovers() {
        // An empty folder passes too; only names other than the cover's, such as a left-over
        // ".part" file, fail.
        for (const auto &e : fs::directory_iterator(dir_ / "game"))
            EXPECT_EQ(e.path().filename(), "launcher-cover.jpg") << e.path();
    }

    fs::path dir_;
    std::string dest_;
    std::string saved_path_;
};

TEST_F(CoverDir, FakeCurlSuccessStoresTheCheckedPicture) {
    install_curl();
    const Bytes picture = png(64, 64);
    answer("ABCD-12345", "200 0", picture);
    // Loader overrides go; the host's library path replaces the bundle's;
    // everything else (a GTK path too, unlike the dialog programs) stays.
    setenv("LD_AUDIT", "/nonexistent/audit.so", 1);
    setenv("LD_LIBRARY_PATH", "/bundle/lib", 1);
    setenv("RECOMP_HOST_LD_LIBRARY_PATH", "/usr/lib", 1);
    setenv("GTK_PATH", "/bundle/gtk", 1);
    char found[16] = "x";
    // The serial goes in as "abcd_123.45", yet the URL and `found` must both carry the normal
    // form.
    EXPECT_EQ(fetch({"abcd_123.45"}, found), kCoverSaved);
    EXPECT_STREQ(found, "ABCD-12345");
    EXPECT_EQ(read_file(dest_), picture);
    expect_no_leftovers();

    const auto a = attempts();
    ASSERT_EQ(a.size(), 1u);
    // The whole vector is compared, order included. The time limit is 20 seconds, both the first
    // request and redirects are held to https, and the body goes to a ".part" file beside the
    // destination, so the old cover is not touched while data arrives.
    const std::vector<std::string> want = {"-s",
                                           "-S",
                                           "-L",
                                           "--max-time",
                                           "20",
                                           "--proto",
                                           "=https",
                                           "--proto-redir",
                                           "=https",
                                           "-o",
                                           dest_ + ".part",
                                           "-w",
                                           "%{http_code}",
                                           "https://covers.example/ABCD-12345.jpg"};
    EXPECT_EQ(a[0], want);
    std::ifstream env(dir_ / "env");
    std::string line;
    std::getline(env, line);
    // The script prints "unset" only for a variable that does not exist, so this tells a removed
    // LD_AUDIT from one set to an empty string.
    EXPECT_EQ(line, "AUDIT=unset LD=/usr/lib HOST=/usr/lib GTK=/bundle/gtk");

    LauncherImage image;
    ASSERT_TRUE(launcher_cover_decode(dest_.c_str(), &image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.rgba.size(), 64u * 64u * 4u);
}

TEST_F(CoverDir, FakeCurlFailuresKeepTheOldCover) {
    const Bytes old_cover = png(64, 64);
    Bytes oversized = png_header(100, 100, 8388609);
    Bytes html(4096, ' ');
    std::memcpy(html.data(), "<html>", 6);
    // Both status and exit code count: 200 with exit 7 is a transport failure even with a good
    // picture, and 404 means "not found" only with exit 0. "2000" must not be read as 200. The
    // timeout case allows 3 polls against a curl that sleeps for 30 seconds.
    const struct {
        const char *name;
        std::string mode;
        Bytes body;
        int polls;
        int result;
    } cases[] = {
        {"not found", "404 0", {}, 601, kCoverNotFound},
        {"timeout", "hang", {}, 3, kCoverTransport},
        {"oversized", "200 0", oversized, 601, kCoverNotPicture},
        {"bad header", "200 0", html, 601, kCoverNotPicture},
        {"non-zero exit with 200", "200 7", png(64, 64), 601, kCoverTransport},
        {"404 with non-zero exit", "404 22", {}, 601, kCoverTransport},
        {"server error", "500 0", {}, 601, kCoverTransport},
        {"no status", "", {}, 601, kCoverTransport},
        {"status too long", "2000 0", png(64, 64), 601, kCoverTransport},
    };
    install_curl();
    for (const auto &c : cases) {
        // Without this, the picture from one case would still be served in a later case that sets
        // no body.
        fs::remove(dir_ / "ABCD-12345.body");
        answer("ABCD-12345", c.mode, c.body);
        // Rewritten for each case, so a case that damages the cover does not make the following
        // ones fail.
        write_file(dest_, old_cover);
        g_cover_fetch_max_polls = c.polls;
        char found[16] = "x";
        EXPECT_EQ(fetch({"ABCD-12345"}, found), c.result) << c.name;
        EXPECT_STREQ(found, "") << c.name;
        EXPECT_EQ(read_file(dest_), old_cover) << c.name;
        expect_no_leftovers();
    }
}

TEST_F(CoverDir, SequenceOverSeveralSerials) {
    install_curl();
    Bytes html(4096, ' ');
    answer("AAAA-00001", "404 0");
    answer("BBBB-00002", "500 0");
    answer("CCCC-00003", "200 0", html);
    answer("DDDD-00004", "200 0", png(64, 64));
    char found[16];
    // Two spellings of one serial are tried once.
    EXPECT_EQ(fetch({"AAAA-00001", "aaaa_000.01", nullptr, "junk"}, found), kCoverNotFound);
    EXPECT_EQ(attempts().size(), 1u);
    // The script appends to its log, so it is removed where the next count has to start from zero.
    fs::remove(dir_ / "args");
    EXPECT_EQ(fetch({"AAAA-00001", "BBBB-00002"}, found), kCoverTransport);
    // The most telling failure wins, not the last: "not a picture" outranks a transport error,
    // which outranks "not found". Here the bad picture is in the middle and a 404 comes after it.
    EXPECT_EQ(fetch({"BBBB-00002", "CCCC-00003", "AAAA-00001"}, found), kCoverNotPicture);
    EXPECT_FALSE(fs::exists(dest_));
    fs::remove(dir_ / "args");
    EXPECT_EQ(fetch({"AAAA-00001", "DDDD-00004", "BBBB-00002"}, found), kCoverSaved);
    EXPECT_STREQ(found, "DDDD-00004");
    EXPECT_EQ(attempts().size(), 2u);  // stops at the first saved cover
    EXPECT_EQ(fetch({"junk", nullptr}, found), kCoverNoSerial);
    EXPECT_EQ(fetch({}, found), kCoverNoSerial);
    expect_no_leftovers();
}

TEST_F(CoverDir, MissingCurlStopsAfterOneAttempt) {
    int calls = 0;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through `user`. The real fetcher is then called with a null user pointer.
    auto counting = [](void *user, const char *url, const char *out) {
        ++*static_cast<int *>(user);
        return launcher_cover_fetch_curl(nullptr, url, out);
    };
    const char *serials[] = {"AAAA-00001", "BBBB-00002"};
    char found[16];
    EXPECT_EQ(launcher_cover_fetch_sync("https://c.example/{serial}.jpg", serials, 2, dest_.c_str(),
                                        counting, &calls, found),
              kCoverNoTool);
    // Two serials are given but only one call is made: a missing tool would fail for each serial
    // alike, so the sequence ends there.
    EXPECT_EQ(calls, 1);
    char tool[1024];
    EXPECT_EQ(cover_tool_path(tool), 0);
    install_curl();
    chmod((dir_ / "bin" / "curl").c_str(), 0644);
    EXPECT_EQ(cover_tool_path(tool), 0);  // not executable
    chmod((dir_ / "bin" / "curl").c_str(), 0755);
    // A relative entry and an empty one come first; the lookup has to get past both and return the
    // absolute path.
    setenv("PATH", ("relative/bin::" + (dir_ / "bin").string()).c_str(), 1);
    ASSERT_EQ(cover_tool_path(tool), 1);
    EXPECT_EQ(std::string(tool), (dir_ / "bin" / "curl").string());
}

TEST_F(CoverDir, InputsRefusedBeforeAnyFetch) {
    int calls = 0;
    auto never = [](void *user, const char *, const char *) {
        ++*static_cast<int *>(user);
        return 0;
    };
    const char *one[] = {"ABCD-12345"};
    const std::string long_dest(1025, 'd');
    std::string long_template = "https://a/";
    // The template has 10 + 48 * 8 = 394 characters and passes the 399 limit. Each placeholder
    // grows to ten characters, which makes 490 and exceeds the URL limit, so no serial can be
    // used.
    for (int i = 0; i < 48; ++i) long_template += "{serial}";
    char found[16];
    EXPECT_EQ(launcher_cover_fetch_sync("https://a/{serial}", one, 1, "", never, &calls, found),
              kCoverCannotSave);
    EXPECT_EQ(launcher_cover_fetch_sync("https://a/{serial}", one, 1, long_dest.c_str(), never,
                                        &calls, found),
              kCoverCannotSave);
    EXPECT_EQ(
        launcher_cover_fetch_sync("http://a/{serial}", one, 1, dest_.c_str(), never, &calls, found),
        kCoverBadTemplate);
    EXPECT_EQ(launcher_cover_fetch_sync(long_template.c_str(), one, 1, dest_.c_str(), never, &calls,
                                        found),
              kCoverNoSerial);  // the URL would exceed 447 characters
    EXPECT_EQ(calls, 0);
    // The curl fetcher itself refuses a URL that would need quoting.
    install_curl();
    const std::string part = dest_ + ".part";
    EXPECT_EQ(launcher_cover_fetch_curl(nullptr, "https://a/b c;rm", part.c_str()), 2);
    EXPECT_EQ(launcher_cover_fetch_curl(nullptr, "https://", part.c_str()), 2);
    // The script writes this log as its first act, so its absence shows that curl was never
    // started.
    EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST_F(CoverDir, ThreadPublishesTheResult) {
    install_curl();
    answer("ABCD-12345", "200 0", png(64, 64));
    CoverJob job{};
    std::snprintf(job.template_text, sizeof job.template_text, "https://c.example/{serial}.jpg");
    std::snprintf(job.serials[0], sizeof job.serials[0], "ABCD-12345");
    job.serial_count = 1;
    std::snprintf(job.dest_path, sizeof job.dest_path, "%s", dest_.c_str());
    // Set by hand as for a running job, with a failure as the preset result, so the values checked
    // below must come from the thread function. It is called directly here, on a local job, and no
    // second thread is involved.
    job.state = 1;
    job.result = kCoverTransport;
    cover_thread_main(&job);
    EXPECT_EQ(job.state, 2);
    EXPECT_EQ(job.news, 1);
    EXPECT_EQ(job.result, kCoverSaved);
    EXPECT_STREQ(job.found_serial, "ABCD-12345");
    EXPECT_STREQ(launcher_cover_status_text(job.result), "Cover saved.");
}

TEST(CoverNews, TakenOnceWithTheLineForTheState) {
    const struct {
        int state;
        int result;
        const char *line;
    } cases[] = {
        {1, kCoverTransport, "Fetching the cover..."},
        {2, kCoverSaved, "Cover saved."},
        {2, kCoverNotPicture, "The file that came back is not a picture."},
        {2, kCoverBadTemplate, "This game does not name a place to fetch covers from."},
        {0, kCoverSaved, ""},
    };
    // Each round raises `news` under the lock, and the inner block releases the lock before the
    // news is taken. State 0 gives an empty line even though the result says saved, so the state
    // is looked at before the result.
    for (const auto &c : cases) {
        {
            std::lock_guard<std::mutex> lock(g_cover_lock);
            g_cover_job.state = c.state;
            g_cover_job.result = c.result;
            g_cover_job.news = 1;
        }
        const char *line = nullptr;
        int result = 0;
        ASSERT_TRUE(launcher_cover_take_news(&line, &result)) << c.state;
        EXPECT_STREQ(line, c.line);
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(launcher_cover_take_news(&line, &result)) << "news is taken once";
    }
    // The job is global; a later test expects to find it in state 0.
    g_cover_job = CoverJob{};
}

TEST_F(CoverDir, PanelStartRunsOneJobAndPublishesIt) {
    // The panel hands over the destination and candidate serials; the job
    // keeps each normal form once.
    EXPECT_FALSE(launcher_cover_start("https://c.example/{serial}.jpg", nullptr, 0, ""));
    // One character over the limit. Neither this nor the empty destination may start a job, so the
    // state has to stay 0.
    const std::string too_long(kCoverDestMaxLen + 1, 'd');
    EXPECT_FALSE(
        launcher_cover_start("https://c.example/{serial}.jpg", nullptr, 0, too_long.c_str()));
    EXPECT_EQ(g_cover_job.state, 0);

    install_curl();
    answer("WXYZ-00001", "200 0", png(64, 64));
    // Five entries give two serials: the first two share one normal form, and the null and "nope"
    // are dropped.
    const char *candidates[] = {"abcd_123.45", "ABCD-12345", nullptr, "nope", "WXYZ00001"};
    // The first answer waits for the test's go-ahead, so the job is surely
    // running while a second start is tried.
    answer("ABCD-12345", "wait 0");
    ASSERT_TRUE(
        launcher_cover_start("https://c.example/{serial}.jpg", candidates, 5, dest_.c_str()));
    EXPECT_EQ(g_cover_job.serial_count, 2);
    EXPECT_STREQ(g_cover_job.serials[0], "ABCD-12345");
    EXPECT_STREQ(g_cover_job.serials[1], "WXYZ-00001");
    EXPECT_FALSE(
        launcher_cover_start("https://c.example/{serial}.jpg", candidates, 5, dest_.c_str()));
    // Releases the first curl, which then answers 404, so the job moves on to WXYZ-00001 and saves
    // it. That accounts for the two attempts counted below.
    std::ofstream(dir_ / "go") << "\n";
    const char *line = nullptr;
    int result = 0;
    // The thread ends with curl; wait for its news without any clock.
    while (!launcher_cover_take_news(&line, &result)) std::this_thread::yield();
    EXPECT_STREQ(line, "Cover saved.");
    EXPECT_EQ(result, kCoverSaved);
    EXPECT_STREQ(g_cover_job.found_serial, "WXYZ-00001");
    EXPECT_EQ(attempts().size(), 2u);
    g_cover_job = CoverJob{};
}

TEST_F(CoverDir, DecodeOnlyAfterTheCheck) {
    const fs::path p = dir_ / "game" / "cover.png";
    write_file(p, png(63, 64));  // decodable, but below the smallest side
    LauncherImage image;
    EXPECT_FALSE(launcher_cover_decode(p.c_str(), &image));
    EXPECT_TRUE(image.rgba.empty());
    write_file(p, png_header(100, 100));  // passes the header check, no pixels
    EXPECT_FALSE(launcher_cover_decode(p.c_str(), &image));
    // The same file that just failed to decode passes here, because the check reads the header and
    // not the pixels. A pass therefore does not promise that a picture will decode.
    EXPECT_EQ(launcher_cover_check_file(p.c_str()), 1);
    EXPECT_EQ(launcher_cover_check_file((dir_ / "missing.png").c_str()), 0);
    EXPECT_EQ(launcher_cover_check_file(""), 0);
}

TEST_F(CoverDir, GalleryScanOrderAndFilters) {
    const fs::path game = dir_ / "art" / "GAME-1";
    fs::create_directories(game);
    for (const char *name : {"Disc.PNG", "back.jpg", "a_front.jpeg", "zz.tga", "Front2.png",
                             "backfront.png", "cover.JPG", "cover.webp", ".png", "notes.txt"})
        std::ofstream(game / name) << "x";
    // Neither a folder with a picture's name nor a link to a real picture may be listed.
    fs::create_directory(game / "folder.png");
    fs::create_symlink(game / "zz.tga", game / "link.png");
    {
        std::ofstream big(game / "big.png");
        // Seeking ahead and writing one byte makes a file of 40 MiB + 1 without writing all that
        // data. It is left out of the list for its size.
        big.seekp(40 * 1024 * 1024);
        big << 'x';
    }
    std::vector<std::string> names;
    // The root ends in "." and a slash; the paths returned must still have the plain folder as
    // their parent.
    for (const fs::path &p : launcher_artwork::scan(dir_ / "art" / "." / "", "GAME-1")) {
        EXPECT_EQ(p.parent_path(), game);
        names.push_back(p.filename().string());
    }
    // Front pictures come first, then back, disc and the rest; "backfront" counts as front. Inside
    // a group names sort by byte value, capitals before small letters, so "Front2.png" precedes
    // "a_front.jpeg".
    const std::vector<std::string> want = {"Front2.png", "a_front.jpeg", "backfront.png",
                                           "back.jpg",   "Disc.PNG",     "cover.JPG",
                                           "zz.tga"};
    EXPECT_EQ(names, want);

    EXPECT_EQ(launcher_artwork::rank("/x/backfront.png"), 0);
    EXPECT_EQ(launcher_artwork::rank("/x/BACK.tga"), 1);
    EXPECT_EQ(launcher_artwork::rank("/x/disc2.png"), 2);
    // The path ends in a slash and has no file name, so the folder's name must not count as
    // "front".
    EXPECT_EQ(launcher_artwork::rank("/front/"), 3);

    // A key must be a single plain folder name of 1 to 64 characters. A slash, a leading dot or
    // ".." could lead outside the artwork folder, and an empty key would name the folder itself.
    for (const std::string &key : {std::string(65, 'a'), std::string("a/b"), std::string(".a"),
                                   std::string(""), std::string("..")})
        EXPECT_TRUE(launcher_artwork::scan(dir_ / "art", key).empty()) << key;
    EXPECT_TRUE(launcher_artwork::scan(dir_ / "art", "missing").empty());
    fs::create_directories(dir_ / "art" / std::string(64, 'k'));
    std::ofstream(dir_ / "art" / std::string(64, 'k') / "f.png") << "x";
    EXPECT_EQ(launcher_artwork::scan(dir_ / "art", std::string(64, 'k')).size(), 1u);
}

TEST_F(CoverDir, FolderUrls) {
    // The bytes are UTF-8 for two accented letters around a "t". As "t" is not a hex digit, it
    // ends the first escape without splitting the literal.
    fs::create_directories(dir_ / "My Games" / "\xc3\xa9t\xc3\xa9");
    std::ofstream(dir_ / "file.txt") << "x";
    std::string url, error;
    ASSERT_TRUE(launcher_directory_url((dir_ / "My Games" / "." / "\xc3\xa9t\xc3\xa9").c_str(),
                                       &url, &error));
    // The "." step is gone, the space is %20, and each byte of an accented letter is escaped
    // separately with capital hex digits.
    EXPECT_EQ(url, "file://" + dir_.string() + "/My%20Games/%C3%A9t%C3%A9");
    EXPECT_EQ(error, "");

    EXPECT_FALSE(launcher_directory_url((dir_ / "file.txt").c_str(), &url, &error));
    EXPECT_EQ(error, "The selected folder does not exist.");
    // `url` still held the earlier success, so a failure has to clear it and not just return
    // false.
    EXPECT_EQ(url, "");
    EXPECT_FALSE(launcher_directory_url("", &url, &error));
    EXPECT_EQ(error, "No folder selected.");
    EXPECT_FALSE(launcher_directory_url(nullptr, &url, &error));
    EXPECT_FALSE(launcher_directory_url((dir_ / "missing").c_str(), &url, &error));
    EXPECT_FALSE(error.empty());

    // These calls turn text into a URL, so the folders need not exist. A leading "//" makes the
    // first part the host. The drive colon in "C:" stays, but a later colon becomes %3A.
    EXPECT_EQ(launcher_directory_path_url("/home/u/My Games"), "file:///home/u/My%20Games");
    EXPECT_EQ(launcher_directory_path_url("//server/share"), "file://server/share");
    EXPECT_EQ(launcher_directory_path_url("C:/Games/a:b"), "file:///C:/Games/a%3Ab");
    // Left as they are, "?" would begin a query, "#" a fragment and "%" an escape, and the path
    // would be cut short or misread.
    EXPECT_EQ(launcher_directory_path_url("/a?b#c%"), "file:///a%3Fb%23c%25");
}

}  // namespace
