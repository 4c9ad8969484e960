// Patches (IPS, IPS32, BPS) with capped outputs, the patched-image cache,
// and the import of a file over another with a backup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "base/crc32.h"
#include "base/durable_file.h"
#include "base/sha256.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_patch.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, highest byte first, as IPS stores its numbers: put_be(b, 0x100, 3)
// adds 00 01 00. With n = 3 the top byte of v is dropped, so an offset for a plain IPS record must
// fit in 24 bits.
void put_be(Bytes &b, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lowest byte first, the order of the three CRCs in a BPS footer.
void put_le32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds an IPS or IPS32 patch by chained calls. b holds the magic and the records so far, without
// an end marker; reading b directly instead of calling end() therefore gives an unterminated
// patch, which one of the cases below relies on.
struct Ips {
    bool wide;
    Bytes b;
    explicit Ips(bool ips32 = false) : wide(ips32) {
        const char *magic = ips32 ? "IPS32" : "PATCH";
        b.assign(magic, magic + 5);
    }
    // The size field has two bytes, so d may hold at most 65535 bytes. It must not be empty
    // either: a size of 0 is what marks a run record in run().
    Ips &data(uint32_t off, Bytes d) {
        put_be(b, off, wide ? 4 : 3);
        put_be(b, static_cast<uint32_t>(d.size()), 2);
        b.insert(b.end(), d.begin(), d.end());
        return *this;
    }
    // A run is a record of size 0 followed by a two-byte count and the fill byte. run(6, 3, 0xAB)
    // in a plain patch gives 00 00 06, 00 00, 00 03, AB.
    Ips &run(uint32_t off, uint16_t n, uint8_t fill) {
        put_be(b, off, wide ? 4 : 3);
        put_be(b, 0, 2);
        put_be(b, n, 2);
        b.push_back(fill);
        return *this;
    }
    // Appends the marker to a copy, so the builder itself stays open for more records.
    Bytes end() {
        const char *m = wide ? "EEOF" : "EOF";
        Bytes r = b;
        r.insert(r.end(), m, m + std::strlen(m));
        return r;
    }
};

// Writes a BPS number: seven bits per byte, lowest group first, with 0x80 set on the last byte.
void bps_num(Bytes &b, uint64_t v) {
    for (;;) {
        uint8_t x = v & 0x7F;
        v >>= 7;
        if (v == 0) {
            b.push_back(0x80 | x);
            return;
        }
        b.push_back(x);
        // Taking one off after each continued byte gives every number a single encoding. For 129
        // the first byte is 01 and v becomes 1, then 0, so the second byte is 80; without the step
        // a reader would get a different number.
        --v;
    }
}

// A BPS writer: actions in order, then the footer of the three CRCs.
struct Bps {
    Bytes b;
    Bytes src;
    uint64_t target_size;
    // Writes the header: magic, source size, target size and a metadata length of 0. The target
    // size is only what the patch claims; nothing here compares it with the actions added later,
    // so tests can declare a size that the actions do not fill.
    Bps(Bytes source, uint64_t target) : src(std::move(source)), target_size(target) {
        const char *magic = "BPS1";
        b.assign(magic, magic + 4);
        bps_num(b, src.size());
        bps_num(b, target);
        bps_num(b, 0);
    }
    Bps &source_read(uint64_t n) {
        // The length is stored less one above a two-bit action code, here 0. source_read(2)
        // becomes (1 << 2) | 0 = 4, the single byte 84. n must be at least 1, because n - 1 would
        // wrap for 0.
        bps_num(b, ((n - 1) << 2) | 0);
        return *this;
    }
    Bps &target_read(Bytes d) {
        bps_num(b, ((d.size() - 1) << 2) | 1);
        b.insert(b.end(), d.begin(), d.end());
        return *this;
    }
    // Action 2 copies from the source and 3 from the target already written. delta moves that
    // action's own read position, which otherwise continues where its previous copy ended.
    Bps &copy(int action, uint64_t n, int64_t delta) {
        bps_num(b, ((n - 1) << 2) | static_cast<uint64_t>(action));
        uint64_t mag = static_cast<uint64_t>(delta < 0 ? -delta : delta);
        // The sign goes in the lowest bit: -5 becomes (5 << 1) | 1 = 11.
        bps_num(b, (mag << 1) | (delta < 0 ? 1 : 0));
        return *this;
    }
    // The CRCs go source, target, patch. The last one covers all the bytes before it, including
    // the first two CRCs, so it has to be computed after they are appended. target is taken as
    // given and not derived from the actions.
    Bytes finish(const Bytes &target) {
        Bytes r = b;
        put_le32(r, base_crc32(0, src.data(), src.size()));
        put_le32(r, base_crc32(0, target.data(), target.size()));
        put_le32(r, base_crc32(0, r.data(), r.size()));
        return r;
    }
};

struct Applied {
    bool ok;
    Bytes out;
};

// Runs one of the two appliers and turns its malloc'd result into a Bytes. A refusal gives an
// empty out, so the cases can compare ok and out alike. The default cap is 1 MiB.
Applied apply(bool bps, const Bytes &image, const Bytes &patch, size_t cap = 1 << 20) {
    uint8_t *out = nullptr;
    size_t n = 0;
    bool ok =
        bps ? bps_apply(image.data(), image.size(), patch.data(), patch.size(), cap, &out, &n)
            : ips_apply(image.data(), image.size(), patch.data(), patch.size(), cap, &out, &n);
    // The bytes are copied before the buffer is freed. out starts as null, so the free below does
    // nothing if a refusal leaves it untouched.
    Applied a{ok, ok ? Bytes(out, out + n) : Bytes{}};
    std::free(out);
    return a;
}

TEST(LauncherPatch, IpsRecords) {
    Bytes image = {1, 2, 3, 4};
    struct Case {
        const char *what;
        Bytes patch;
        bool ok;
        Bytes out;
    } cases[] = {
        {"data", Ips().data(1, {9, 9}).end(), true, {1, 9, 9, 4}},
        {"run past the end",
         Ips().run(6, 3, 0xAB).end(),
         true,
         {1, 2, 3, 4, 0, 0, 0xAB, 0xAB, 0xAB}},
        {"no end marker", Ips().data(0, {7}).b, true, {7, 2, 3, 4}},
        {"ips32", Ips(true).data(3, {5, 6}).end(), true, {1, 2, 3, 5, 6}},
        {"record past the patch",
         [] {
             // Written by hand because data() always states the true length: this record promises
             // ten bytes and only one follows.
             Bytes p = Ips().b;
             put_be(p, 0, 3);
             put_be(p, 10, 2);
             p.push_back(1);
             return p;
         }(),
         false,
         {}},
        {"wrong magic", {'P', 'A', 'T', 'C', 'X', 'E', 'O', 'F'}, false, {}},
        {"too short", {'P', 'A', 'T', 'C', 'H', 'E', 'O'}, false, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Applied a = apply(false, image, k.patch);
        EXPECT_EQ(a.ok, k.ok);
        EXPECT_EQ(a.out, k.out);
    }
}

// An IPS32 offset can name any of 4 GiB; the output stops at the cap
// instead of growing the buffer that far.
TEST(LauncherPatch, OutputsAreCapped) {
    Bytes image(16, 0);
    EXPECT_FALSE(apply(false, image, Ips(true).data(0xF0000000u, {1}).end(), 1 << 20).ok);
    // The offset alone, 0xFFFF00, is already far past the 1 MiB cap although it fits a plain
    // 24-bit record.
    EXPECT_FALSE(apply(false, image, Ips().run(0xFFFF00, 0xFFFF, 1).end(), 1 << 20).ok);
    // The boundary that must still pass: one byte at offset 1048575 makes the output exactly
    // 1048576 bytes long.
    EXPECT_TRUE(apply(false, image, Ips().data((1 << 20) - 1, {1}).end(), 1 << 20).ok);
    Bytes target(64, 7);
    // The header claims a target of 2^40 bytes and no action follows, so the claimed size must not
    // lead to an allocation of that size.
    Bytes big = Bps(image, 1ull << 40).finish(target);
    EXPECT_FALSE(apply(true, image, big).ok);
}

TEST(LauncherPatch, BpsActions) {
    Bytes src = {10, 20, 30, 40, 50};
    Bytes target = {10, 20, 99, 99, 99, 99, 40, 50, 10};
    Bps p(src, target.size());
    // Step by step: two source bytes give 10 20, then a literal 99. The target copy starts at
    // offset 2, the byte just written, and overlaps its own output, giving 99 three times; a block
    // copy would read bytes not yet there. The source copy from offset 3 gives 40 50 and leaves
    // its position at 5, so -5 returns to offset 0 for the final 10.
    p.source_read(2).target_read({99}).copy(3, 3, 2).copy(2, 2, 3).copy(2, 1, -5);
    Bytes patch = p.finish(target);
    Applied a = apply(true, src, patch);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.out, target);

    struct Case {
        const char *what;
        Bytes image;
        Bytes patch;
    } bad[] = {
        {"too short", src, {'B', 'P', 'S', '1'}},
        {"other source", Bytes{1, 2, 3, 4, 5}, patch},
        {"other size", Bytes{10, 20, 30, 40}, patch},
        {"patch crc", src,
         [&] {
             Bytes q = patch;
             // The last byte belongs to the patch's own CRC, so the actions and the other two CRCs
             // stay valid.
             q[q.size() - 1] ^= 1;
             return q;
         }()},
        {"target copy ahead", src,
         [&] {
             Bps q(src, 4);
             // After one byte of output, offset 1 is the position about to be written, so the copy
             // has nothing to read there.
             q.target_read({1}).copy(3, 3, 1);
             return q.finish({1, 1, 1, 1});
         }()},
        {"source read past the image", src,
         [&] {
             Bps q(src, 6);
             // The source has five bytes. The declared target size of six agrees with the action,
             // which leaves the read past the source as the thing to catch.
             q.source_read(6);
             return q.finish(Bytes(6, 0));
         }()},
    };
    for (const Case &k : bad) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(apply(true, k.image, k.patch).ok);
    }
}

// A model with a verified 2 MiB image and an empty cache folder. The member order matters: c's
// initialiser hashes rom, so rom must be declared before it.
struct PatchFixture {
    TempDir dir;
    Bytes rom = image_bytes(0x200000);
    RecompLauncherCConfig c = genesis_config(base_crc32(0, rom.data(), rom.size()));
    Model m;
    std::string cache;
    PatchFixture() {
        write_bytes(dir.file("game.md"), rom);
        cache = dir.file("cache");
        std::filesystem::create_directory(cache);
        c.rom_patch_offered = 1;
        // c holds a raw pointer into cache, so cache must not be reassigned after this.
        c.rom_patch_cache_dir = cache.c_str();
        m.init(c, dir.file("game.md").c_str());
    }
    // Sets the patch on a model that is already initialised by writing its settings directly. The
    // file is named fix.ips whatever format its bytes have.
    void use_patch(const Bytes &patch) {
        write_bytes(dir.file("fix.ips"), patch);
        copy_str(m->settings.RomPatchPath, sizeof m->settings.RomPatchPath,
                 dir.file("fix.ips").c_str());
        m->settings.RomPatchEnabled = 1;
    }
};

TEST(LauncherPatch, PreparedImageGoesToTheCache) {
    PatchFixture f;
    Bytes patch = Ips().data(0x100, {1, 2, 3}).end();
    f.use_patch(patch);
    ASSERT_EQ(launcher_model_prepare_rom_patch(f.m.get()), 1);
    char sha1[41];
    base_sha1_hex(patch.data(), patch.size(), sha1);
    // The cache name joins the image's file name, the SHA-1 of the patch file and the extension,
    // so a different patch gets a different cache file.
    std::string name = f.cache + "/game.md-" + sha1 + ".md";
    EXPECT_EQ(std::string(f.m->prepared_path), name);
    EXPECT_EQ(std::string(launcher_model_effective_rom_path(f.m.get())), name);
    EXPECT_STREQ(f.m->rom_patch_message, "Patch prepared and checksum-verified.");
    std::string body = read_text(name);
    ASSERT_EQ(body.size(), f.rom.size());
    // The record put 1, 2, 3 at 0x100, so 0x101 holds 2. It lies inside the image, hence the
    // unchanged size above.
    EXPECT_EQ(static_cast<uint8_t>(body[0x101]), 2);
    Bytes patched(body.begin(), body.end());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", base_crc32(0, patched.data(), patched.size()));
    EXPECT_STREQ(f.m->settings.RomPatchCrc32, crc);
    // No temporary is left beside the cache file.
    int files = 0;
    for (auto &e : std::filesystem::directory_iterator(f.cache)) (void)e, ++files;
    EXPECT_EQ(files, 1);
    // A new adoption drops the prepared image.
    launcher_model_set_rom(f.m.get(), f.dir.file("game.md").c_str());
    EXPECT_STREQ(f.m->prepared_path, "");
}

TEST(LauncherPatch, RefusalsLeaveThePreparedImage) {
    struct Case {
        const char *what;
        std::function<void(PatchFixture &)> setup;
        const char *message;
    } cases[] = {
        {"no patch enabled", [](PatchFixture &f) { f.m->settings.RomPatchEnabled = 0; }, nullptr},
        {"unverified image", [](PatchFixture &f) { f.m->verdict = 4; },
         "The source ROM must verify before applying a patch."},
        {"no path", [](PatchFixture &f) { f.m->settings.RomPatchPath[0] = 0; },
         "Patch file or cache directory is unavailable."},
        {"missing patch",
         [](PatchFixture &f) { copy_str(f.m->settings.RomPatchPath, 512, "/nonexistent.ips"); },
         "Could not read the source ROM or patch file."},
        {"bad patch",
         [](PatchFixture &f) {
             f.use_patch({'B', 'P', 'S', '1'});
         },
         "Patch rejected: wrong source, invalid data, or checksum failure."},
        {"other release", [](PatchFixture &f) { f.m->rom_patch_expected_sha1 = "0123"; },
         "This executable was built for a different patch release."},
        {"cache folder gone",
         [](PatchFixture &f) { f.m->rom_patch_cache_dir = "/nonexistent/cache"; },
         "Could not write the patched-ROM cache."},
        {"cache not published", [](PatchFixture &) { g_atomic_file_fail_fsync = 1; },
         "Could not publish the patched-ROM cache."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        PatchFixture f;
        f.use_patch(Ips().data(0, {1}).end());
        // A marker path that need not exist. It shows whether a call left the earlier result alone
        // or cleared it.
        copy_str(f.m->prepared_path, sizeof f.m->prepared_path, "/earlier");
        // The setup runs last, on a fixture that would otherwise succeed, so each case spoils one
        // thing only.
        k.setup(f);
        int r = launcher_model_prepare_rom_patch(f.m.get());
        // The flag is global; it is reset before the checks so that it cannot reach the next case
        // or another test.
        g_atomic_file_fail_fsync = 0;
        // A null message marks the case that is no refusal: with no patch enabled the call
        // succeeds and clears the prepared path.
        if (!k.message) {
            EXPECT_EQ(r, 1);
            EXPECT_STREQ(f.m->prepared_path, "");
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_STREQ(f.m->rom_patch_message, k.message);
        EXPECT_STREQ(f.m->prepared_path, "/earlier");
    }
}

TEST(LauncherImport, ReplacesWithABackup) {
    TempDir dir;
    write_text(dir.file("new.sav"), "new");
    // Neither saves nor saves/deep exists yet, so the import has to create both. With no earlier
    // file there is nothing to back up.
    std::string dest = dir.file("saves/deep/game.sav");
    ASSERT_TRUE(lm_import_file_atomic(dir.file("new.sav").c_str(), dest.c_str()));
    EXPECT_EQ(read_text(dest), "new");
    EXPECT_FALSE(exists(dest + ".bak"));
    EXPECT_FALSE(exists(dest + ".import.tmp"));

    write_text(dir.file("newer.sav"), "newer");
    ASSERT_TRUE(lm_import_file_atomic(dir.file("newer.sav").c_str(), dest.c_str()));
    EXPECT_EQ(read_text(dest), "newer");
    EXPECT_EQ(read_text(dest + ".bak"), "new");

    // An import already under way (its marker exists) refuses and touches
    // nothing.
    write_text(dest + ".import.tmp", "other");
    EXPECT_FALSE(lm_import_file_atomic(dir.file("new.sav").c_str(), dest.c_str()));
    EXPECT_EQ(read_text(dest), "newer");
    EXPECT_EQ(read_text(dest + ".import.tmp"), "other");
    EXPECT_FALSE(lm_import_file_atomic(dir.file("missing").c_str(), dir.file("x").c_str()));
    EXPECT_FALSE(exists(dir.file("x")));
}

TEST(LauncherImport, CopiesOpenFiles) {
    TempDir dir;
    // 24593 bytes, which is no multiple of 8192, so a copy in blocks of that size ends on a short
    // one.
    Bytes body = image_bytes(3 * 8192 + 17);
    write_bytes(dir.file("in.bin"), body);
    FILE *in = std::fopen(dir.file("in.bin").c_str(), "rb");
    FILE *out = std::fopen(dir.file("out.bin").c_str(), "wb");
    ASSERT_TRUE(in && out);
    ASSERT_EQ(std::fgetc(in), body[0]);  // the rest of the source is copied
    EXPECT_TRUE(lm_copy_open_files(in, out));
    // The file is read back by name with no fclose here, so the copy must already have flushed and
    // closed it.
    std::string got = read_text(dir.file("out.bin"));
    EXPECT_EQ(Bytes(got.begin(), got.end()), Bytes(body.begin() + 1, body.end()));
    // A destination that cannot take the bytes fails, and both are closed.
    FILE *full = std::fopen("/dev/full", "wb");
    // On Linux /dev/full opens normally and fails writes for lack of space, which buffered output
    // may notice only at the flush. Where it cannot be opened the check is skipped.
    if (full) {
        in = std::fopen(dir.file("in.bin").c_str(), "rb");
        EXPECT_FALSE(lm_copy_open_files(in, full));
    }
    EXPECT_FALSE(lm_copy_open_files(nullptr, nullptr));
}

}  // namespace
