// Adoption and identification of the game image: verdicts, texts, digests,
// and the size rule that keeps the launcher from accepting what start-up
// refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <iterator>

#include "base/crc32.h"
#include "base/sha256.h"
#include "launcher/model/launcher_digests.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "runtime/bus/rom_identity.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/support/synthetic_rom.h"

using namespace lm_test;

namespace {

// 2 MiB, or 2097152 bytes. genesis_config expects this size unless a second argument overrides it,
// so images of this length pass the size rule and are judged by their digest.
constexpr size_t kRom = 0x200000;

// Builds the part of a refusal text that names the wanted ROM, so the tests can compare whole
// sentences. The CRC is padded to eight upper-case digits: need_crc(1) ends in "(CRC32 00000001)".
// The text takes 42 characters plus the terminator, which fits the 64-byte buffer.
std::string need_crc(uint32_t crc) {
    char b[64];
    std::snprintf(b, sizeof b, "the ROM it was built from (CRC32 %08X)", crc);
    return b;
}

// Runs each kind of file through launcher_model_set_rom and compares everything the player would
// see. The configuration expects the CRC of good.bin, so other.bin, which has the same length, can
// fail on its content alone.
TEST(LauncherImage, VerdictsOfAGenesisBuild) {
    TempDir dir;
    auto rom = image_bytes(kRom);
    uint32_t crc = base_crc32(0, rom.data(), rom.size());
    auto other = image_bytes(kRom, 7);
    write_bytes(dir.file("good.bin"), rom);
    write_bytes(dir.file("other.bin"), other);
    write_bytes(dir.file("empty.bin"), {});
    // Four signature bytes and some padding are enough, because the archive is recognised by how
    // it begins and not by being a valid ZIP. Its 8 bytes round to "0.00 MB".
    std::vector<uint8_t> zip = {'P', 'K', 3, 4, 0, 0, 0, 0};
    write_bytes(dir.file("game.zip"), zip);
    // A pipe nobody writes to and a folder are not images; choosing one
    // must not stall the launcher.
    ASSERT_EQ(mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.bin"));
    std::string wrong =
        "This file matches no known dump: it may be another revision or region, a hack, a "
        "translation or a bad dump. Tovrik VXQ 77 needs " +
        need_crc(crc) + ".";
    // Verdict numbers as these tests use them: 1 accepted, 2 nothing to judge against, 3 another
    // known dump, 4 no match, 5 an archive, 6 empty or unreadable. A file with verdict 6 shows
    // "--" instead of a size.
    struct Case {
        const char *name;
        int verdict;
        std::string text;
        const char *size_text;
    } cases[] = {
        {"good.bin", 1, "", "2.00 MB (16 Mbit)"},
        {"other.bin", 4, wrong, "2.00 MB (16 Mbit)"},
        {"empty.bin", 6, "This file is empty.", "--"},
        {"missing.bin", 6, "This file could not be opened. It may have been moved or deleted.",
         "--"},
        {"pipe.bin", 6, "This file could not be opened: it is a FIFO, not a regular file.", "--"},
        {"folder.bin", 6, "This file could not be opened: it is a folder, not a regular file.",
         "--"},
        {"game.zip", 5,
         "This is a ZIP archive, not a ROM. Extract it first, then select the ROM file that was "
         "inside.",
         "0.00 MB (0 Mbit)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A new model for each file, so that no text or verdict left by the previous case can
        // satisfy a check.
        Model m;
        m.init(genesis_config(crc));
        launcher_model_set_rom(m.get(), dir.file(k.name).c_str());
        EXPECT_EQ(m->verdict, k.verdict);
        EXPECT_EQ(std::string(m->verdict_text), k.text);
        EXPECT_STREQ(m->image_size_text, k.size_text);
        // The name is shown even when the file could not be opened, so the player can tell which
        // choice the message is about.
        EXPECT_STREQ(m->image_name, k.name);
        // Play depends on verdict 1. A readable file with a known size, such as other.bin, is
        // still not enough.
        EXPECT_EQ(launcher_model_can_launch(m.get()), k.verdict == 1);
    }
}

// Compares the texts in the model with digests computed here from the bytes in memory. A read that
// stopped early or skipped a part would change all three. The verdict plays no part in this test.
TEST(LauncherImage, DigestsAreThoseOfTheWholeImage) {
    TempDir dir;
    auto rom = image_bytes(kRom);
    write_bytes(dir.file("g.md"), rom);
    Model m;
    m.init(genesis_config(0));
    launcher_model_set_rom(m.get(), dir.file("g.md").c_str());
    // Two hex digits per digest byte plus the terminator: 64, 40 and 8 digits.
    char sha256[65], sha1[41], crc[9];
    base_sha256_hex(rom.data(), rom.size(), sha256);
    base_sha1_hex(rom.data(), rom.size(), sha1);
    std::snprintf(crc, sizeof crc, "%08X", base_crc32(0, rom.data(), rom.size()));
    EXPECT_STREQ(m->sha256_text, sha256);
    EXPECT_STREQ(m->sha1_text, sha1);
    EXPECT_STREQ(m->crc32_text, crc);
}

// A copier header before a good image: without a size the header is skipped
// and the payload is judged; with the size start-up checks, the file is
// judged as start-up judges it, so Play is never offered for a file the
// game then refuses.
TEST(LauncherImage, HeaderedImageFollowsTheStartUpSize) {
    TempDir dir;
    auto rom = image_bytes(kRom);
    uint32_t crc = base_crc32(0, rom.data(), rom.size());
    // 512 header bytes and 2097152 image bytes give 2097664, the number that the strict refusal
    // below has to quote.
    std::vector<uint8_t> headered(512, 0);
    headered.insert(headered.end(), rom.begin(), rom.end());
    ASSERT_EQ(headered.size(), 2097664u);
    write_bytes(dir.file("h.smd"), headered);

    // An expected size of 0 means that no size is demanded. The header may then be skipped, and
    // the remaining bytes have the expected CRC.
    Model loose;
    loose.init(genesis_config(crc, 0));
    launcher_model_set_rom(loose.get(), dir.file("h.smd").c_str());
    EXPECT_EQ(loose->verdict, 1);

    Model strict;
    // Same file and same CRC, but now with the expected size of 2097152 bytes. The length alone
    // decides, and the text names both sizes instead of offering guesses about revisions or bad
    // dumps.
    strict.init(genesis_config(crc));
    launcher_model_set_rom(strict.get(), dir.file("h.smd").c_str());
    EXPECT_EQ(strict->verdict, 4);
    EXPECT_EQ(std::string(strict->verdict_text),
              "This file is 2097664 bytes; the game image is 2097152 bytes. Tovrik VXQ 77 needs " +
                  need_crc(crc) + ".");
    EXPECT_FALSE(launcher_model_can_launch(strict.get()));
}

// The configuration the app fills from the build's own identity (the CRC-32
// constant start-up checks and the 2 MiB it requires): the launcher offers
// Play exactly for the images start-up accepts.
TEST(LauncherImage, AgreesWithTheStartUpIdentity) {
    TempDir dir;
    tvxq_test::SyntheticRom rom;
    // Gives the synthetic image the CRC-32 that the build expects, so the test needs no real game
    // image.
    rom.match_build_identity();
    write_bytes(dir.file("match.bin"), rom.bytes());
    std::vector<uint8_t> headered(512, 0);
    headered.insert(headered.end(), rom.bytes().begin(), rom.bytes().end());
    write_bytes(dir.file("match.smd"), headered);
    std::vector<uint8_t> longer = rom.bytes();
    // One extra byte at the end checks that the size must be exact: the whole matching image is
    // still there at the front, yet Play must stay off.
    longer.push_back(0);
    write_bytes(dir.file("longer.bin"), longer);
    tvxq_test::SyntheticRom other;
    // Flipping the lowest bit gives a CRC that is certain to differ from the expected one while
    // the length stays right, so this case can be refused only by the CRC.
    other.force_crc32(g_expected_rom_crc32 ^ 1);
    write_bytes(dir.file("other.bin"), other.bytes());
    struct Case {
        const char *file;
        bool play;
    } cases[] = {
        {"match.bin", true}, {"match.smd", false}, {"longer.bin", false}, {"other.bin", false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        Model m;
        // The size is passed explicitly from the synthetic ROM's own constant and does not rely on
        // the default of genesis_config.
        m.init(genesis_config(g_expected_rom_crc32, tvxq_test::SyntheticRom::kSize));
        launcher_model_set_rom(m.get(), dir.file(k.file).c_str());
        EXPECT_EQ(launcher_model_can_launch(m.get()), k.play);
    }
}

// A file far above the image size is judged by its size and first bytes;
// it is never read whole, so it has no digests.
TEST(LauncherImage, HugeFileIsNotReadWhole) {
    TempDir dir;
    std::string path = dir.file("huge.bin");
    {
        // Seeking to the last offset and writing one byte makes the file exactly 1 GiB long. Where
        // the file system supports sparse files, this takes hardly any disk space or time.
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fseek(f, (1L << 30) - 1, SEEK_SET), 0);
        std::fputc(0, f);
        // Closing flushes the byte. Until then the file may not have its full length, so this has
        // to happen before the model looks at it.
        std::fclose(f);
    }
    std::string zip_path = dir.file("huge.zip");
    {
        FILE *f = std::fopen(zip_path.c_str(), "wb");
        std::fwrite("PK\x03\x04", 1, 4, f);
        // The byte at offset 3 MiB makes this file longer than the 2 MiB image. Verdict 5 below
        // therefore shows that the archive signature takes precedence over the wrong size.
        std::fseek(f, 3L << 20, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    // With and without an expected size: the limit on reading must hold even when the
    // configuration names no size to compare with.
    for (uint64_t size : {uint64_t{kRom}, uint64_t{0}}) {
        SCOPED_TRACE(size);
        Model m;
        m.init(genesis_config(1, size));
        launcher_model_set_rom(m.get(), path.c_str());
        EXPECT_EQ(m->verdict, 4);
        EXPECT_STREQ(m->image_size_text, "1024.00 MB (8192 Mbit)");
        // An empty digest text is the visible sign that the content was not hashed.
        EXPECT_EQ(m->sha256_text[0], 0);
        EXPECT_FALSE(launcher_model_can_launch(m.get()));
    }
    Model m;
    m.init(genesis_config(1));
    launcher_model_set_rom(m.get(), zip_path.c_str());
    EXPECT_EQ(m->verdict, 5);
}

// The expected CRC is that of the body without its 16-byte header, so verdict 1 can come about
// only if the header was skipped. "NINTENDO 3DS" begins with the other console's name, so matching
// the name by its prefix would wrongly skip the header there too.
TEST(LauncherImage, CopierHeadersOfTheLooseRule) {
    auto body = image_bytes(64 * 1024);
    uint32_t body_crc = base_crc32(0, body.data(), body.size());
    std::vector<uint8_t> nes = {'N', 'E', 'S', 0x1A};
    nes.resize(16, 0);
    nes.insert(nes.end(), body.begin(), body.end());
    struct Case {
        const char *console;
        bool skip;
    } cases[] = {{"NINTENDO", true}, {"NINTENDO 3DS", false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.console);
        // Zero-initialised, so no size is expected. With a size set, the header would count as
        // part of the file, as in HeaderedImageFollowsTheStartUpSize.
        RecompLauncherCConfig c{};
        c.console_name = k.console;
        c.expected_crc32 = body_crc;
        c.has_expected_crc32 = 1;
        Model m;
        m.init(c);
        // Judges bytes already in memory, which lets the test do without a file.
        lm_identify_rom(m.get(), nes.data(), nes.size());
        EXPECT_EQ(m->verdict == 1, k.skip);
    }
}

// Signatures are recognised from the first bytes alone. The entries cut one byte short must fall
// through to the ordinary "no match" verdict, and the check must not look past the given length to
// complete them. The gzip entry has 0 as its third byte, where real files have 8, so two bytes
// suffice.
TEST(LauncherImage, ArchiveMagic) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char *kind;
    } cases[] = {
        {{'P', 'K', 5, 6}, "ZIP"},
        {{'P', 'K', 7, 8}, "ZIP"},
        {{'P', 'K', 3}, nullptr},
        {{0x1F, 0x8B, 0}, "gzip"},
        {{0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}, "7-Zip"},
        {{'R', 'a', 'r', '!', 0x1A, 0x07}, "RAR"},
        {{'R', 'a', 'r', '!', 0x1A}, nullptr},
    };
    for (const Case &k : cases) {
        Model m;
        // No expected size, since inputs of a few bytes would otherwise all differ from the image
        // size as well.
        m.init(genesis_config(0x12345678, 0));
        lm_identify_rom(m.get(), k.bytes.data(), k.bytes.size());
        EXPECT_EQ(m->verdict, k.kind ? 5 : 4);
        if (k.kind) {
            // Looks just for the archive's name; the full sentence is compared in
            // VerdictsOfAGenesisBuild.
            EXPECT_NE(std::strstr(m->verdict_text, k.kind), nullptr);
        }
    }
}

// Covers how digest lists and known dumps lead to a verdict. A dump entry holds a name, SHA-256,
// SHA-1, CRC32, a flag for "accepted" and a hint for the player. Any digest may be null, and a
// single matching one identifies the dump.
TEST(LauncherImage, KnownDumpsAndDigestLists) {
    auto rom = image_bytes(4096);
    char sha1[41], crc[9];
    base_sha1_hex(rom.data(), rom.size(), sha1);
    std::snprintf(crc, sizeof crc, "%08X", base_crc32(0, rom.data(), rom.size()));
    std::string upper_sha1 = sha1;
    // Configured digests may be written in either case, while the computed SHA-1 text is passed on
    // unchanged elsewhere in this test.
    for (char &ch : upper_sha1) ch = static_cast<char>(std::toupper(ch));
    const char *sha1_list[] = {upper_sha1.c_str()};
    // The image matches both entries, the first by SHA-1 and the second by CRC32, but only the
    // second is accepted. A search that stopped at the first match would refuse it.
    RecompLauncherCKnownDump two[] = {
        {"Rev A", nullptr, sha1, nullptr, 0, nullptr},
        {"Rev B", nullptr, nullptr, crc, 1, nullptr},
    };
    // The image is Rev A, while the accepted entry is Rev C. The verdict text joins the name
    // found, the name and digest wanted, and the hint of the entry that matched.
    RecompLauncherCKnownDump wrong_rev[] = {
        {"Rev A", nullptr, sha1, nullptr, 0, "Use the European cartridge."},
        {"Rev C", "00", nullptr, nullptr, 1, nullptr},
    };
    // The image is recognised, but no entry is marked as accepted, so there is nothing to demand
    // instead: verdict 2 with no text.
    RecompLauncherCKnownDump lone[] = {{"Rev A", nullptr, sha1, nullptr, 0, nullptr}};
    struct Case {
        const char *what;
        RecompLauncherCConfig c;
        int verdict;
        const char *text_start;
    };
    RecompLauncherCConfig sha1_cfg{};
    sha1_cfg.console_name = "SEGA GENESIS";
    sha1_cfg.expected.sha1 = sha1_list;
    sha1_cfg.expected.sha1_count = 1;
    // Takes the array by reference, so that std::size still knows its length; the configuration
    // itself stores a pointer and a count. The arrays must therefore outlive the cases.
    auto dumps_cfg = [](auto &dumps, const char *title) {
        RecompLauncherCConfig c{};
        c.title = title;
        c.known_dumps = dumps;
        c.known_dump_count = static_cast<int>(std::size(dumps));
        return c;
    };
    Case cases[] = {
        {"upper-case SHA-1 matches", sha1_cfg, 1, ""},
        {"second dump accepted", dumps_cfg(two, nullptr), 1, ""},
        {"other known dump", dumps_cfg(wrong_rev, "Game"), 3,
         "This is Rev A. Game needs Rev C (SHA-256 00). Use the European cartridge."},
        {"nothing accepted", dumps_cfg(lone, nullptr), 2, ""},
        {"no references", RecompLauncherCConfig{}, 2, ""},
    };
    for (Case &k : cases) {
        SCOPED_TRACE(k.what);
        Model m;
        m.init(k.c);
        lm_identify_rom(m.get(), rom.data(), rom.size());
        EXPECT_EQ(m->verdict, k.verdict);
        EXPECT_STREQ(m->verdict_text, k.text_start);
    }
}

// Checks the order in which a refusal is put together: the finding, the host's description, the
// ROM needed, then the note. The description takes the place of the general guesses about
// revisions, hacks and bad dumps.
TEST(LauncherImage, DescribeAndVerdictNote) {
    auto rom = image_bytes(4096);
    // The size is left open because 4096 bytes would otherwise be refused for its length, with a
    // different text.
    RecompLauncherCConfig c = genesis_config(1, 0);
    c.verdict_note = "See the manual.";
    c.describe_image = [](void *, const uint8_t *, size_t, char *text, size_t n) {
        std::snprintf(text, n, "It looks like a prototype.");
        return 1;
    };
    Model m;
    m.init(c);
    lm_identify_rom(m.get(), rom.data(), rom.size());
    EXPECT_EQ(m->verdict, 4);
    EXPECT_EQ(std::string(m->verdict_text),
              "This file matches no known dump. It looks like a prototype. Tovrik VXQ 77 needs " +
                  need_crc(1) + ". See the manual.");
}

// The verify hook is told the accepted image; when it cannot read the image
// again the image is refused and the hook is told to forget it.
TEST(LauncherImage, VerifyHook) {
    TempDir dir;
    auto rom = image_bytes(kRom);
    uint32_t crc = base_crc32(0, rom.data(), rom.size());
    write_bytes(dir.file("good.bin"), rom);
    write_bytes(dir.file("bad.bin"), image_bytes(kRom, 3));
    // Static because the hook is a plain function pointer: its lambda cannot capture, so it can
    // reach only variables with static storage.
    static std::vector<std::string> s_calls;
    static int s_answer;
    RecompLauncherCConfig c = genesis_config(crc);
    c.verified_rom_changed = [](const char *p) {
        // A null path is the signal to forget the image. It is recorded as a word because a
        // std::string must not be built from a null pointer.
        s_calls.push_back(p ? p : "(null)");
        return s_answer;
    };
    // With answer 0 the hook hears the path first and then null, and the verdict drops from 1 to
    // 6. For bad.bin it hears just null: a refused image is not announced, so the answer has no
    // effect there.
    struct Case {
        const char *file;
        int answer;
        int verdict;
        std::vector<std::string> calls;
    } cases[] = {
        {"good.bin", 1, 1, {"good.bin"}},
        {"good.bin", 0, 6, {"good.bin", "(null)"}},
        {"bad.bin", 1, 4, {"(null)"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        Model m;
        m.init(c);
        // Cleared after init, so that the list holds only what the choice below causes.
        s_calls.clear();
        s_answer = k.answer;
        launcher_model_set_rom(m.get(), dir.file(k.file).c_str());
        EXPECT_EQ(m->verdict, k.verdict);
        // Stops the test on a different count, because the loop indexes s_calls by the expected
        // length.
        ASSERT_EQ(s_calls.size(), k.calls.size());
        for (size_t i = 0; i < k.calls.size(); ++i) {
            std::string want = k.calls[i] == "(null)" ? k.calls[i] : dir.file(k.calls[i]);
            EXPECT_EQ(s_calls[i], want);
        }
        if (k.verdict == 6) {
            EXPECT_STREQ(m->verdict_text, "The selected file could not be read again.");
        }
    }
}

// Three separate rules: a locked image cannot be replaced or cleared, an SBI file needs a disc
// first, and a model without an image shows placeholders and cannot launch.
TEST(LauncherImage, ChoosingRules) {
    TempDir dir;
    auto rom = image_bytes(kRom);
    write_bytes(dir.file("a.bin"), rom);
    // Same bytes as a.bin, so b.bin would be accepted too. If the path stays the same, the lock is
    // the reason and not a refusal.
    write_bytes(dir.file("b.bin"), rom);
    RecompLauncherCConfig c = genesis_config(base_crc32(0, rom.data(), rom.size()));
    c.image_locked = 1;
    Model m;
    // The lock does not apply to the initial path: a.bin is adopted and verified during init.
    m.init(c, dir.file("a.bin").c_str());
    EXPECT_EQ(m->verdict, 1);
    launcher_model_set_rom(m.get(), dir.file("b.bin").c_str());
    EXPECT_EQ(std::string(m->image_path), dir.file("a.bin"));
    launcher_model_set_rom(m.get(), nullptr);
    EXPECT_TRUE(m->has_image);

    Model sbi;
    sbi.init(genesis_config(0));
    // The path does not exist and its extension is in upper case. The message shows that the file
    // is recognised by name, without regard to case, and that has_image stays false.
    launcher_model_set_rom(sbi.get(), "/x/track.SBI");
    EXPECT_FALSE(sbi->has_image);
    EXPECT_STREQ(sbi->message, "Select a supported disc first, then select its matching SBI file.");

    Model none;
    none.init(genesis_config(0));
    EXPECT_STREQ(none->image_name, "(none)");
    EXPECT_STREQ(none->image_size_text, "--");
    EXPECT_FALSE(launcher_model_can_launch(none.get()));
}

// With prepare_on_select and a report callback, choosing a file just records the path as pending.
// Play stays off until the choice has been prepared.
TEST(LauncherImage, PendingChoiceInReportMode) {
    RecompLauncherCConfig c = genesis_config(0);
    c.prepare_on_select = 1;
    // A stub whose presence selects this mode; the test starts no job.
    c.prepare_image_report = [](const char *, char *, size_t, char *, size_t,
                                int (*)(void *, const char *, float), void *) { return 0; };
    Model m;
    m.init(c);
    // The longest path that fits and the first that does not: 1023 characters and a terminator
    // fill 1024 bytes.
    std::string ok(1023, 'a'), longer(1024, 'a');
    launcher_model_set_rom(m.get(), ok.c_str());
    EXPECT_TRUE(m->pending_prepare);
    EXPECT_EQ(std::string(m->pending_prepare_path), ok);
    EXPECT_FALSE(launcher_model_can_launch(m.get()));
    // Reset by hand, so that the next check shows whether the overlong path set it again.
    m->pending_prepare = false;
    launcher_model_set_rom(m.get(), longer.c_str());
    EXPECT_FALSE(m->pending_prepare);
    EXPECT_STREQ(m->message, "The game image path is too long.");
}

// The key identifies a file with its folder: slashes are unified and the last extension is
// removed, but case is kept. The stem is the lower-case file name alone. A dot in a folder name,
// or one that begins the file name, does not start an extension.
TEST(LauncherImage, PathKeysAndNames) {
    char key[512], stem[128];
    struct KeyCase {
        const char *path;
        const char *key;
        const char *stem;
    } cases[] = {
        {"C:\\Games\\Disc 1.CUE", "C:/Games/Disc 1", "disc 1"},
        {"/a.b/file", "/a.b/file", "file"},
        {"/g/.hidden", "/g/.hidden", ".hidden"},
        {"/g/Game.Name.bin", "/g/Game.Name", "game.name"},
    };
    for (const KeyCase &k : cases) {
        lm_path_key(k.path, key);
        lm_path_stem(k.path, stem);
        EXPECT_STREQ(key, k.key);
        EXPECT_STREQ(stem, k.stem);
    }
    // 512 characters leave no room for the terminator in the 512-byte key, so the result is 0 and
    // not a shortened key, which could equal that of another file.
    std::string too_long(512, 'x');
    EXPECT_EQ(lm_path_key(too_long.c_str(), key), 0u);
    // Compares the last part of the path, ignoring case; an empty path matches nothing.
    EXPECT_EQ(lm_same_cache_name("/a/ROM.CFG", "rom.cfg"), 1);
    EXPECT_EQ(lm_same_cache_name("", "rom.cfg"), 0);
    char buf[16];
    EXPECT_EQ(lm_cache_candidate_path("/d", "n", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "/d/n");
    // A name that already contains a folder is used as it stands instead of being joined to the
    // given one.
    EXPECT_EQ(lm_cache_candidate_path("/d", "x/n", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "x/n");
    // The joined path would need 22 characters and a terminator, more than the 16 bytes of buf.
    EXPECT_EQ(lm_cache_candidate_path("/very/long/folder", "name", buf, sizeof buf), 0);
}

TEST(LauncherImage, DiscSetMatching) {
    TempDir dir;
    // The second and third discs have the same file name in different folders, so the name alone
    // cannot tell them apart.
    RecompLauncherCDisc discs[] = {{1, 0, "/d/Game (Disc 1).cue", nullptr},
                                   {2, 0, "/d/Game (Disc 2).cue", nullptr},
                                   {3, 0, "/e/Game (Disc 2).cue", nullptr}};
    RecompLauncherCConfig c = disc_config(discs);
    Model m;
    m.init(c);
    ASSERT_EQ(m->disc_count, 3);
    // Folder and name fit the second disc once the extension is ignored, so it is chosen although
    // the third shares its name. disc_index counts from 0 and is 1 here, while the stored
    // DiscIndex is 2.
    launcher_model_set_rom(m.get(), "/d/Game (Disc 2).bin");
    EXPECT_EQ(m->disc_index, 1);
    EXPECT_EQ(m->settings.DiscIndex, 2);
    // Two discs share the stem: no switch, the path becomes the current
    // disc's own.
    launcher_model_set_rom(m.get(), "/x/game (disc 2).cue");
    EXPECT_EQ(m->disc_index, 1);
    EXPECT_STREQ(m->disc_paths[1], "/x/game (disc 2).cue");
}

// Checks the SHA functions against published values for "abc" and the empty message. The same hex
// buffer serves both lengths, so the 40-digit SHA-1 text must be terminated or the end of the
// earlier 64-digit text would show.
TEST(LauncherDigests, Fips180Examples) {
    uint8_t d256[32], d1[20];
    char hex[65];
    vessaui_sha256_compute("abc", 3, d256);
    base_hex_lower(d256, 32, hex);
    EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A null pointer is valid input when the length is 0.
    vessaui_sha256_compute(nullptr, 0, d256);
    base_hex_lower(d256, 32, hex);
    EXPECT_STREQ(hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    vessaui_sha1_compute("abc", 3, d1);
    base_hex_lower(d1, 20, hex);
    EXPECT_STREQ(hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
