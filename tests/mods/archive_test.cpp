/*
 * Builds ZIP archives in memory, many with header fields that contradict their data, and checks
 * that listing, name checks and extraction accept or refuse them with the exact error text. Faults
 * visible in the directory go through parse, which runs the listing alone. Faults in payloads, and
 * what reaches the disk, go through extract, which lists and then unpacks into a TempDir. The last
 * test checks the path helpers that decide whether a path stays in a folder and whether it is a
 * link.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "mods/archive.h"
#include "mods/rmod.h"
#include "tests/mods/zip_builder.h"

namespace fs = std::filesystem;
using namespace recomp::mods;
using modtest::ZipItem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, which tmpl
        // provides.
        std::string tmpl = (fs::temp_directory_path() / "mods_archive_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    // remove_all deletes links themselves and does not follow them, which matters for the tests
    // that plant links here.
    ~TempDir() { fs::remove_all(path); }
};

struct Parsed {
    bool ok;
    std::string error;
    std::vector<ZipEntry> entries;
};

Parsed parse(const std::string &zip) {
    Parsed p;
    std::vector<uint8_t> b = modtest::bytes(zip);
    p.ok = parse_zip(b, p.entries, &p.error);
    return p;
}

// Returns an empty string on success. A listing failure gets the prefix "parse: ", so an expected
// error without it also proves that the listing had accepted the archive.
std::string extract(const std::string &zip, const fs::path &dest) {
    std::vector<uint8_t> b = modtest::bytes(zip);
    std::vector<ZipEntry> entries;
    std::string error;
    if (!parse_zip(b, entries, &error)) return "parse: " + error;
    if (!extract_zip(b, entries, dest, &error)) return error;
    return "";
}

TEST(ModArchive, EndRecordSearch) {
    // The end record takes 22 bytes, so 21 are too short for any archive. The 100 bytes further
    // down are long enough but hold no record, hence the other message.
    EXPECT_EQ(parse(std::string(21, '\0')).error, "not a ZIP archive");
    Parsed empty = parse(modtest::build_zip({}));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.entries.empty());
    modtest::ZipOptions longest;
    // The comment length is a 16-bit field, so 65535 is the longest. Record and comment then span
    // 65557 bytes, and the extra "j" puts the record one byte beyond that.
    longest.comment = std::string(65535, 'c');
    EXPECT_TRUE(parse(modtest::build_zip({{"a", "x"}}, longest)).ok);
    EXPECT_EQ(parse(modtest::build_zip({{"a", "x"}}, longest) + "j").error,
              "ZIP end record is missing");
    EXPECT_EQ(parse(std::string(100, 'x')).error, "ZIP end record is missing");
}

TEST(ModArchive, DirectoryRefusals) {
    auto with = [](auto change) {
        modtest::ZipOptions o;
        change(o);
        return modtest::build_zip({{"a", "x"}}, o);
    };
    ZipItem encrypted{"a", "x"};
    // Bit 0 of the ZIP flags marks an encrypted entry.
    encrypted.flags = 1;
    ZipItem method{"a", "x"};
    method.method = 12;
    ZipItem link{"a", "x"};
    // Unix modes sit in the upper 16 bits of the attributes; type 0120000 is a symbolic link.
    link.attributes = 0120777u << 16;
    ZipItem reparse{"a", "x"};
    // In Windows attributes $400 is a reparse point and $10 a directory, the counterpart of the
    // Unix link above.
    reparse.attributes = 0x410;
    ZipItem huge{"a", "x"};
    huge.uncompressed_size = 0x10000000;
    std::string truncated_name = modtest::build_zip({{"abc", "x", 0}});
    // Counted from the end: 22 bytes of end record, 3 of name and 46 of fixed entry lead back to
    // the directory entry, whose name length is at offset 28. The low byte becomes 255 while 3
    // bytes of name exist.
    truncated_name[truncated_name.size() - 22 - 3 - 46 + 28] = char(0xFF);  // name length
    // Duplicates are found without regard to case or a trailing slash. The last row shows that
    // backslashes become slashes before the name is judged.
    struct Case {
        std::string zip, error;
    } cases[] = {
        {with([](auto &o) { o.count = 4097; }), "ZIP central directory is invalid"},
        {with([](auto &o) { o.count = 65535; }), "ZIP central directory is invalid"},
        {with([](auto &o) { o.cd_size = 0xFFFFFFF0u; }), "ZIP central directory is invalid"},
        {with([](auto &o) { o.cd_offset = 0xFFFFFFF0u; }), "ZIP central directory is invalid"},
        {with([](auto &o) { o.count = 2; }), "ZIP entry record is invalid"},
        {with([](auto &o) { o.cd_offset = 0; }), "ZIP entry record is invalid"},
        {modtest::build_zip({encrypted}), "encrypted ZIP entries are not supported"},
        {modtest::build_zip({method}), "ZIP compression method is not supported"},
        {truncated_name, "ZIP entry name is truncated"},
        {modtest::build_zip({link}), "unsafe ZIP path: a"},
        {modtest::build_zip({reparse}), "unsafe ZIP path: a"},
        {modtest::build_zip({{"Readme.txt", "1"}, {"README.TXT", "2"}}),
         "duplicate ZIP path: README.TXT"},
        {modtest::build_zip({{"dir/", ""}, {"dir", "2"}}), "duplicate ZIP path: dir"},
        {modtest::build_zip({{"x", "1"}, huge}), "expanded archive exceeds the size limit"},
        {modtest::build_zip({{"a\\..\\..\\b", "1"}}), "unsafe ZIP path: a/../../b"},
    };
    for (const Case &c : cases) EXPECT_EQ(parse(c.zip).error, c.error);
    // Exactly the limit in total passes the listing.
    ZipItem half{"b", "x"};
    // Two entries of 128 MiB make exactly 256 MiB. The huge entry above declares 256 MiB by
    // itself, so the one byte beside it is what exceeds the limit.
    half.uncompressed_size = 0x8000000;
    ZipItem other = half;
    other.name = "c";
    EXPECT_TRUE(parse(modtest::build_zip({half, other})).ok);
}

TEST(ModArchive, NameSafety) {
    // Besides absolute and climbing paths, these are names Windows treats specially: devices with
    // or without extension, trailing dots or spaces, and reserved characters. The accepted list
    // below holds near misses such as "com0" and "lpt10".
    for (const char *bad :
         {"../x",    "/x",       "\\x",  "c:x",  "Z:",   "a/./b",   "x.",  "x ",  "con",
          "aux.txt", "LPT1.dat", "a\tb", "a/..", "a\\b", "a:b",     "a*b", "a?b", "a|b",
          "a<b",     "a>b",      "a\"b", "",     "/",    "a/con/b", "./a"})
        EXPECT_FALSE(safe_archive_name(bad)) << bad;
    for (const char *ok : {"com0", "console.txt", "a//b", "a/", "dir/file.bin", "\xC3\xA9t\xC3\xA9",
                           "lpt10", "a b", "a/b/"})
        EXPECT_TRUE(safe_archive_name(ok)) << ok;
    EXPECT_TRUE(safe_archive_name(std::string(512, 'a')));
    EXPECT_FALSE(safe_archive_name(std::string(513, 'a')));
}

// Every accepted name, however built, lands strictly inside the base.
TEST(ModArchive, AcceptedNamesStayInside) {
    // A fixed seed yields the same names on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    const char alphabet[] = "ab./\\:~ -_%\x01\xC3";
    const fs::path base = "/srv/mods/staging";
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string name(1 + rng() % 12, 'a');
        for (char &c : name) c = alphabet[rng() % (sizeof alphabet - 1)];
        if (!safe_archive_name(name)) continue;
        ++accepted;
        // Purely lexical, nothing needs to exist. "a/b" yields "a/b", while a name that climbed
        // out would begin with "..", and one that named the base itself would yield ".".
        fs::path rel = (base / name).lexically_normal().lexically_relative(base);
        ASSERT_FALSE(rel.empty()) << name;
        ASSERT_NE(*rel.begin(), "..") << name;
        ASSERT_NE(rel, ".") << name;
    }
    // Guards against a check that refuses nearly everything and so leaves the loop with nothing to
    // prove.
    EXPECT_GT(accepted, 1000);
}

TEST(ModArchive, ExtractsFilesAndFolders) {
    TempDir t;
    ZipItem script{"bin/run.sh", "#!/bin/sh\n", 0};
    script.attributes = 0100777u << 16;
    // An empty file can still be deflated: this two-byte stream is valid and yields no output.
    const uint8_t empty_fixed[] = {0x03, 0x00};
    ZipItem empty_deflated{"empty.bin", ""};
    empty_deflated.payload = std::string(reinterpret_cast<const char *>(empty_fixed), 2);
    std::string big(300000, 'q');
    std::string zip = modtest::build_zip({{"data/", "", 0},
                                          {"data/a.txt", "hello"},
                                          script,
                                          {"deep\\x\\y.bin", big},
                                          empty_deflated});
    ASSERT_EQ(extract(zip, t.path / "out"), "");
    EXPECT_EQ(modtest::read_file(t.path / "out/data/a.txt"), "hello");
    EXPECT_EQ(modtest::read_file(t.path / "out/deep/x/y.bin"), big);
    EXPECT_TRUE(fs::is_regular_file(t.path / "out/empty.bin"));
    EXPECT_EQ(fs::file_size(t.path / "out/empty.bin"), 0u);
    struct stat st;
    ASSERT_EQ(stat((t.path / "out/bin/run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);  // archive mode bits are never applied
    EXPECT_EQ(rmod_crc32_compute(nullptr, 0), 0u);
}

TEST(ModArchive, ExtractionRefusals) {
    TempDir t;
    ZipItem stored_sizes{"a", "abc", 0};
    // A stored payload is not compressed, so both sizes have to agree; here they are 3 and 4.
    stored_sizes.uncompressed_size = 4;
    ZipItem truncated{"a", std::string(5000, 'x')};
    truncated.payload = modtest::deflate_raw(std::string(5000, 'x')).substr(0, 8);
    ZipItem longer{"a", std::string(100, 'x')};
    // The stream yields 100 bytes where 99 are declared. The expected error concerns inflating,
    // not the checksum; the next item tests the opposite case with 101.
    longer.uncompressed_size = 99;
    longer.crc = 0;
    ZipItem shorter{"a", std::string(100, 'x')};
    shorter.uncompressed_size = 101;
    ZipItem bad_crc{"a", "abc"};
    bad_crc.crc = 1;
    ZipItem bad_local{"a", "abc"};
    bad_local.local_offset = 3;
    ZipItem past_end{"a", "abc", 0};
    // One byte below 256 MiB, so the listing accepts it, and equal sizes satisfy the stored check.
    // What remains wrong is that the payload runs past the end of the archive.
    past_end.compressed_size = 0x0FFFFFFF;
    past_end.uncompressed_size = 0x0FFFFFFF;
    ZipItem first{"one", "shared payload", 0};
    ZipItem overlap{"two", "shared payload", 0};
    // Points the second entry at the local header of the first, so both claim the same bytes.
    overlap.local_offset = 0;
    // The overlap case has to stay last: the check after the loop looks into folder n - 1.
    struct Case {
        std::string zip, error;
    } cases[] = {
        {modtest::build_zip({stored_sizes}), "stored ZIP entry has inconsistent size"},
        {modtest::build_zip({truncated}), "cannot inflate ZIP entry: a"},
        {modtest::build_zip({longer}), "cannot inflate ZIP entry: a"},
        {modtest::build_zip({shorter}), "cannot inflate ZIP entry: a"},
        {modtest::build_zip({bad_crc}), "ZIP entry checksum failed: a"},
        {modtest::build_zip({bad_local}), "ZIP local entry is invalid"},
        {modtest::build_zip({past_end}), "ZIP entry payload is invalid"},
        {modtest::build_zip({first, overlap}), "ZIP entries overlap: two"},
    };
    int n = 0;
    for (const Case &c : cases) EXPECT_EQ(extract(c.zip, t.path / std::to_string(n++)), c.error);
    // The overlap is found before anything is written.
    EXPECT_FALSE(fs::exists(t.path / std::to_string(n - 1) / "one"));
}

TEST(ModArchive, NeverWritesThroughALink) {
    TempDir t;
    fs::create_directories(t.path / "dest");
    fs::create_directories(t.path / "elsewhere");
    fs::create_directory_symlink(t.path / "elsewhere", t.path / "dest/sub");
    // The target does not exist, so following this link while creating the file would make
    // elsewhere/file, which the emptiness check at the end would reveal.
    fs::create_symlink(t.path / "elsewhere/file", t.path / "dest/file");
    EXPECT_EQ(extract(modtest::build_zip({{"sub/x", "1"}}), t.path / "dest"),
              "cannot create archive parent directory: Not a directory");
    EXPECT_EQ(extract(modtest::build_zip({{"sub/", ""}}), t.path / "dest"),
              "cannot create archive directory: Not a directory");
    EXPECT_EQ(extract(modtest::build_zip({{"file", "1"}}), t.path / "dest"),
              "cannot extract archive entry: file");
    EXPECT_TRUE(fs::is_empty(t.path / "elsewhere"));
}

TEST(ModPaths, InsideAndLinks) {
    TempDir t;
    fs::create_directories(t.path / "base/sub");
    fs::create_directories(t.path / "other");
    // "out" leads out of the base and "in" leads back into it, so the checks show that links are
    // resolved rather than refused outright. A path that does not exist yet may be inside, but the
    // base has to exist.
    fs::create_directory_symlink(t.path / "other", t.path / "base/out");
    fs::create_directory_symlink(t.path / "base/sub", t.path / "base/in");
    EXPECT_FALSE(inside(t.path / "base", t.path / "base"));
    EXPECT_FALSE(inside(t.path / "base", t.path / "base/."));
    EXPECT_TRUE(inside(t.path / "base", t.path / "base/sub"));
    EXPECT_TRUE(inside(t.path / "base", t.path / "base/not/yet"));
    EXPECT_FALSE(inside(t.path / "base", t.path / "base/../other"));
    EXPECT_FALSE(inside(t.path / "base", t.path / "base/out/x"));
    EXPECT_TRUE(inside(t.path / "base", t.path / "base/in/x"));
    EXPECT_FALSE(inside(t.path / "missing", t.path / "missing/x"));
    EXPECT_TRUE(is_link(t.path / "base/out"));
    EXPECT_FALSE(is_link(t.path / "base/sub"));
    EXPECT_FALSE(is_link(t.path / "nothing"));
}

}  // namespace
