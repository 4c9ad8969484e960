// The catalog scan, install, validation, the state file, the identity and
// initialize/commit, through the runtime record and the C interface.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "mods/runtime.h"
#include "tests/mods/mod_fixture.h"

using namespace RevazeRov;
using namespace modtest;

namespace {

// Flattens the diagnostics into "package/feature key message" lines, in the order the context
// reports them, so a test can compare the whole list and thereby its order and length.
std::vector<std::string> messages(rmod_context h) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < rmod_diagnostic_count(h); ++i) {
        rmod_diagnostic_info d{};
        rmod_diagnostic_at(h, i, &d);
        out.push_back(std::string(d.package) + "/" + d.feature + " " + d.key + " " + d.message);
    }
    return out;
}

// Opens the fixture's folder for a fixed game id and the digest of the fixture's own image, so
// packages placed for that digest match the target.
bool open_catalog(rmod_context h, const ModFolder &m) {
    return rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()) == 1;
}

TEST(ModCatalog, ScanSkipsAndRefuses) {
    ModFolder m;
    Runtime rt;
    rt.root = m.root;
    std::string e;
    ASSERT_TRUE(scan(rt, &e)) << e;  // creates the folders
    EXPECT_TRUE(fs::is_directory(m.root / "packages"));
    // Stray files beside packages and versions, and a version folder without a manifest, are
    // passed over without an error. "pkg" therefore gets no entry, and the catalog size below is
    // 1.
    write_file(m.root / "packages/loose.txt", "x");
    write_file(m.root / "packages/pkg/loose.txt", "x");
    fs::create_directories(m.root / "packages/pkg/1.0/empty");
    m.place("hud", "1.9.0", feature("main"));
    m.place("hud", "1.10.0", feature("main"));
    ASSERT_TRUE(scan(rt, &e)) << e;
    ASSERT_EQ(rt.packages.size(), 1u);
    EXPECT_EQ(rt.packages["hud"].size(), 2u);
    // The byte order of version texts decides, as the catalog defines it:
    // "1.9.0" sorts after "1.10.0", so it counts while nothing is chosen.
    EXPECT_EQ(selected_package(rt, "hud")->version, "1.9.0");
    rt.selections["hud"].version = "1.10.0";
    EXPECT_EQ(selected_package(rt, "hud")->version, "1.10.0");
    // A chosen version that is not installed falls back to the same default as no choice at all.
    rt.selections["hud"].version = "2.0.0";
    EXPECT_EQ(selected_package(rt, "hud")->version, "1.9.0");
    EXPECT_EQ(selected_package(rt, "none"), nullptr);

    // resource_path creates the selection with the counting version.
    rt.selections.clear();
    Package p = *selected_package(rt, "hud");
    Resource r;
    r.id = "x";
    // No file has been chosen for the resource, so the path is empty. The call still leaves a
    // package and a feature entry in the selections, but no resource entry.
    EXPECT_EQ(resource_path(rt, p, p.features[0], r), "");
    EXPECT_EQ(rt.selections["hud"].version, "1.9.0");
    EXPECT_EQ(rt.selections["hud"].features.count("main"), 1u);
    EXPECT_TRUE(rt.selections["hud"].features["main"].resources.empty());

    // Each setup breaks the catalog in one way, and the scan then has to fail with that one error.
    struct Case {
        std::function<void()> setup;
        std::string error;
    } cases[] = {
        {[&] {
             m.place("hud2", "1.0", feature("main"));
             fs::rename(m.root / "packages/hud2", m.root / "packages/hudx");
         },
         "package directory does not match manifest: " +
             (m.root / "packages/hudx/1.0/manifest.toml").native()},
        {[&] { write_file(m.root / "packages/bad/1.0/manifest.toml", "junk\n"); },
         "invalid manifest line 1"},
        {[&] { fs::create_directory_symlink(m.dir, m.root / "packages/linked"); },
         "package directories cannot be links"},
        {[&] { fs::create_directory_symlink(m.dir, m.root / "packages/hud/9.9"); },
         "package versions cannot be links"},
        {[&] {
             fs::create_directories(m.root / "packages/hud/3.0");
             fs::create_symlink(m.root / "packages/hud/1.9.0/manifest.toml",
                                m.root / "packages/hud/3.0/manifest.toml");
         },
         "manifest cannot be a link"},
    };
    for (const Case &c : cases) {
        // The catalog is moved aside and the setup works on a copy, so each case starts from the
        // same two hud versions and no damage carries over to the next.
        fs::path saved = m.dir / "saved";
        fs::rename(m.root / "packages", saved);
        fs::create_directories(m.root / "packages");
        // Without copy_symlinks the copy would replace links by what they point to.
        fs::copy(saved, m.root / "packages",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        c.setup();
        EXPECT_FALSE(scan(rt, &e));
        EXPECT_EQ(e, c.error);
        // Links planted by a setup are removed themselves; their targets, such as m.dir, stay
        // untouched.
        fs::remove_all(m.root / "packages");
        fs::rename(saved, m.root / "packages");
    }
    // A catalog folder that is a link to elsewhere is refused before reading.
    fs::rename(m.root / "packages", m.dir / "real");
    fs::create_directory_symlink(m.dir / "real", m.root / "packages");
    EXPECT_FALSE(scan(rt, &e));
    EXPECT_EQ(e, "package catalog must be inside the mods directory");
    // A refused scan leaves no packages behind, not even those the earlier successful scan had
    // found.
    EXPECT_TRUE(rt.packages.empty());
}

TEST(ModCatalog, NoActiveRuntime) {
    EXPECT_THROW(state(), std::logic_error);
    // EXPECT_THROW does not hand over the exception, so the text is compared in a handler. FAIL()
    // ends the test if the call returns normally.
    try {
        internal_mod_enable("a", "b", 1);
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "no active mod context");
    }
}

TEST(ModInstall, RefusalsAndSideBySideVersions) {
    ModFolder m;
    Handle h;
    EXPECT_EQ(rmod_install(h, "x.rmod"), 0);  // never initialized: nothing happens
    EXPECT_STREQ(rmod_error(h), "");
    ASSERT_TRUE(open_catalog(h, m));
    // Folds the result and the error text into one string, so that success and a particular
    // refusal are checked in the same way.
    auto install_error = [&](const fs::path &p) {
        return rmod_install(h, p.c_str()) ? std::string("ok") : std::string(rmod_error(h));
    };
    // These files are empty, yet the first two are refused for their extension and not as broken
    // archives: the name is judged before the content, and upper case does not count as .rmod.
    // empty.rmod passes that check and fails as a ZIP.
    write_file(m.dir / "pack.RMOD", "");
    write_file(m.dir / "pack.zip", "");
    write_file(m.dir / "empty.rmod", "");
    EXPECT_EQ(install_error(m.dir / "pack.RMOD"),
              "Recomp mod archives must use the .rmod extension");
    EXPECT_EQ(install_error(m.dir / "pack.zip"),
              "Recomp mod archives must use the .rmod extension");
    EXPECT_EQ(install_error(m.dir / "missing.rmod"),
              "cannot open " + (m.dir / "missing.rmod").string());
    EXPECT_EQ(install_error(m.dir / "empty.rmod"), "not a ZIP archive");
    // The manifest has to be at the top of the archive; one inside a folder is not searched for.
    write_file(m.dir / "nested.rmod", build_zip({{"pack/manifest.toml", manifest("a", "1")}}));
    EXPECT_EQ(install_error(m.dir / "nested.rmod"), "archive has no root manifest.toml");
    EXPECT_EQ(install_error(m.archive("bad.rmod", "junk\n")), "invalid manifest line 1");
    EXPECT_EQ(install_error(m.archive("esc.rmod", manifest("a", "1"), {{"../evil", "x"}})),
              "unsafe ZIP path: ../evil");
    ZipItem bomb{"bomb.bin", std::string(1 << 20, '\0')};
    // Declares 255 MiB for 1 MiB of data. That is just below the 256 MiB limit of the listing, so
    // the refusal has to come from inflating, where the data ends too early.
    bomb.uncompressed_size = 0x0FF00000;
    EXPECT_EQ(install_error(m.archive("bomb.rmod", manifest("a", "1"), {bomb})),
              "cannot inflate ZIP entry: bomb.bin");
    // Nothing of the failures is left behind.
    for (const auto &e : fs::directory_iterator(m.root))
        EXPECT_EQ(e.path().filename().string().rfind(".staging-", 0), std::string::npos)
            << e.path();
    // No package folder appears either, so a failed install does not leave a half-filled entry for
    // the next scan to trip over.
    EXPECT_TRUE(fs::is_empty(m.root / "packages"));

    fs::path v1 = m.archive("hud1.rmod", manifest("hud", "1.0.0", feature("main"), m.rom_hex),
                            {{"textures/logo.png", "png"}});
    fs::path v2 = m.archive("hud2.rmod", manifest("hud", "1.1.0", feature("main"), m.rom_hex));
    ASSERT_EQ(install_error(v1), "ok");
    EXPECT_EQ(read_file(m.root / "packages/hud/1.0.0/textures/logo.png"), "png");
    // An installed version is not overwritten, even by the same archive.
    EXPECT_EQ(install_error(v1), "hud 1.0.0 is already installed");
    ASSERT_EQ(install_error(v2), "ok");
    EXPECT_TRUE(fs::exists(m.root / "packages/hud/1.0.0/manifest.toml"));
    // Both versions are on disk, but one feature is listed, since only the chosen version of a
    // package contributes its features.
    EXPECT_EQ(rmod_feature_count(h), 1u);
    // The installed version becomes the chosen one.
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1) << rmod_error(h);
    EXPECT_NE(read_file(m.root / "state.toml").find("version = \"1.1.0\""), std::string::npos);
    for (const auto &e : fs::directory_iterator(m.root))
        EXPECT_EQ(e.path().filename().string().rfind(".staging-", 0), std::string::npos)
            << e.path();

    // A catalog folder that became a link, or vanished, is not published into.
    fs::path v3 = m.archive("hud3.rmod", manifest("hud", "1.2.0", feature("main"), m.rom_hex));
    // With the folder gone the install has to fail rather than create a new one. The next step
    // puts a link in its place, pointing at the real catalog, which is refused as well.
    fs::rename(m.root / "packages", m.dir / "moved");
    EXPECT_EQ(install_error(v3), "package destination escapes the catalog");
    fs::create_directory_symlink(m.dir / "moved", m.root / "packages");
    EXPECT_EQ(install_error(v3), "package destination escapes the catalog");
    // Looked up in the link's target, because that is where a publish through the link would have
    // ended up.
    EXPECT_FALSE(fs::exists(m.dir / "moved/hud/1.2.0"));
}

TEST(ModValidation, FindingsAndPlan) {
    ModFolder m;
    // Has the form of a SHA-256 digest but is not that of the fixture's image, so "alien" belongs
    // to another target.
    std::string other_rom(64, 'e');
    m.place("alien", "1", feature("main", true, "") + resource("main", "r"), other_rom);
    // One byte short of the 1024 that the "sized" resource demands, while "good" below asks for
    // 1023 and the real digest and must yield no finding.
    write_file(m.dir / "small.bin", std::string(1023, 'x'));
    std::string digest;
    sha256_file(m.dir / "small.bin", digest, nullptr);
    // "core" is on by default and "off" is not, so of hud's three requirements base/core is met,
    // base/off is disabled and none/x does not exist.
    m.place("base", "1", feature("core", true) + feature("off", false));
    // One feature that carries a fault of each kind. Naming the plugin "cam" twice makes the
    // feature conflict with itself.
    m.place("hud", "1",
            feature("main", false, "requires = \"base/core, base/off, none/x\"\n") +
                resource("main", "need") + resource("main", "opt", "required = false\n") +
                resource("main", "dir", "format = \"folder\"\n") +
                resource("main", "sized", "size = 1024\n") +
                resource("main", "hashed", "sha256 = \"" + std::string(64, '0') + "\"\n") +
                resource("main", "good", "size = 1023\nsha256 = \"" + digest + "\"\n") +
                plugin("main", "missing") + plugin("main", "cam") + plugin("main", "cam"));
    Handle h;
    // Registered before the catalog is opened; "missing" is left out on purpose, so its finding
    // can be told from the conflict over "cam".
    rmod_register_plugin(h, "cam", nullptr, [] {});
    ASSERT_TRUE(open_catalog(h, m));
    // An enabled feature of a package for another image gets only the target
    // finding; a disabled feature with a missing resource gets nothing.
    EXPECT_EQ(
        messages(h),
        (std::vector<std::string>{
            "alien/main target:tvxq77 This feature does not support the selected stock ROM."}));
    // Switching the feature off removes its target finding, so the list below is about hud alone.
    ASSERT_EQ(rmod_enable(h, "alien", "main", 0), 1);
    ASSERT_EQ(rmod_enable(h, "hud", "main", 1), 1);
    // An optional resource may be left unset, but once a path is given the file has to exist.
    rmod_resource_set(h, "hud", "main", "opt", (m.dir / "nothing").c_str());
    // Gives a regular file where the manifest asks for a folder.
    rmod_resource_set(h, "hud", "main", "dir", m.rom.c_str());
    rmod_resource_set(h, "hud", "main", "sized", (m.dir / "small.bin").c_str());
    rmod_resource_set(h, "hud", "main", "hashed", (m.dir / "small.bin").c_str());
    rmod_resource_set(h, "hud", "main", "good", (m.dir / "small.bin").c_str());
    // Setting a path does not validate again. Enabling the feature once more does, and brings the
    // findings up to date with the five paths.
    ASSERT_EQ(rmod_enable(h, "hud", "main", 1), 1);
    const char *conflict = "Two enabled features claim the same plugin or exclusive resource.";
    // Requirements come first, then resources, then plugins, each group in the order of the
    // manifest. The met requirement base/core and the resource "good" are absent.
    EXPECT_EQ(messages(h),
              (std::vector<std::string>{
                  "hud/main requires:base/off Required feature is not enabled.",
                  "hud/main requires:none/x Required feature is not enabled.",
                  "hud/main resource:need Required: select a file",
                  "hud/main resource:opt File not found",
                  "hud/main resource:dir Folder not found",
                  "hud/main resource:sized File size does not match",
                  "hud/main resource:hashed Resource SHA-256 does not match",
                  "hud/main plugin:missing The executable does not provide this trusted plugin.",
                  std::string("hud/main plugin:cam ") + conflict,
                  std::string("hud/main plugin:cam ") + conflict,
              }));
    rmod_diagnostic_info d{};
    // Index 8 is the first conflict: two requirements, five resources and the missing plugin take
    // 0 to 7. As the claim is doubled within one feature, the other side is hud/main too. There
    // are ten findings, so index 10 is out of range.
    ASSERT_EQ(rmod_diagnostic_at(h, 8, &d), 1);
    EXPECT_STREQ(d.other_package, "hud");
    EXPECT_STREQ(d.other_feature, "main");
    EXPECT_EQ(rmod_diagnostic_at(h, 10, &d), 0);
    // The user switching a default-on requirement off breaks it.
    ASSERT_EQ(rmod_enable(h, "base", "core", 0), 1);
    EXPECT_EQ(messages(h)[0], "hud/main requires:base/core Required feature is not enabled.");
    // An unknown package makes the call itself fail with an error text, unlike a broken
    // requirement, which is reported as a diagnostic.
    EXPECT_EQ(rmod_enable(h, "nope", "main", 1), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown package feature.");
}

TEST(ModValidation, ClaimsAndExclusiveNames) {
    ModFolder m;
    // aaa and bbb claim the same plugin. ccc and ddd use different plugins, which collide through
    // the exclusive name "camera" they are registered with.
    m.place("aaa", "1", feature("f", true) + plugin("f", "hud"));
    m.place("bbb", "1", feature("f", true) + plugin("f", "hud"));
    m.place("ccc", "1", feature("f", false) + plugin("f", "lens"));
    m.place("ddd", "1", feature("f", false) + plugin("f", "zoom"));
    Handle h;
    ASSERT_EQ(rmod_register_plugin(h, "hud", nullptr, [] {}), 1);
    ASSERT_EQ(rmod_register_plugin(h, "lens", "camera", [] {}), 1);
    ASSERT_EQ(rmod_register_plugin(h, "zoom", "camera", [] {}), 1);
    ASSERT_TRUE(open_catalog(h, m));
    const std::string c = " Two enabled features claim the same plugin or exclusive resource.";
    // The package whose id sorts first keeps the plugin; the later side first.
    EXPECT_EQ(messages(h),
              (std::vector<std::string>{"bbb/f plugin:hud" + c, "aaa/f plugin:hud" + c}));
    rmod_diagnostic_info d{};
    // Index 0 is the finding of bbb, so its other side is the package that holds the plugin.
    rmod_diagnostic_at(h, 0, &d);
    EXPECT_STREQ(d.other_package, "aaa");
    // With bbb off the claim on "hud" is undisputed, and both earlier findings vanish. What
    // remains is keyed by the exclusive name instead of the plugin.
    rmod_enable(h, "bbb", "f", 0);
    rmod_enable(h, "ccc", "f", 1);
    rmod_enable(h, "ddd", "f", 1);
    EXPECT_EQ(messages(h), (std::vector<std::string>{"ddd/f exclusive:camera" + c,
                                                     "ccc/f exclusive:camera" + c}));
}

TEST(ModStateFile, RoundTripAndReading) {
    Selections sel;
    sel["p"].version = "1";
    FeatureSelection &f = sel["p"].features["f"];
    f.enabled = true;
    f.enabled_set = true;
    // A quote has to be escaped, and a # inside quotes must not start a comment when the text is
    // read back.
    f.values["mode"] = "a \"b\" # c";
    // Paths are plain bytes on this platform, so control characters, line breaks, backslashes and
    // a byte that is not valid UTF-8 have to survive unchanged.
    f.resources["rom"] = "/x/y #1 \"q\"\t\r\n\\z\x01\xFF";
    f.resources["none"] = "";
    // "g" has the mark but is not switched on, so the round trip shows that enabled_set is kept
    // independently of enabled.
    sel["p"].features["g"].enabled_set = true;
    // A package without version or features must come back as well, or the comparison below fails.
    sel["q"];
    std::string text = write_state_text(sel);
    EXPECT_EQ(text.find("id = \"none\""), std::string::npos);  // empty paths are not written
    Runtime rt;
    read_state_text(rt, text);
    // The writer drops the empty path, so it is taken out of the expected value before comparing.
    sel["p"].features["f"].resources.erase("none");
    EXPECT_EQ(rt.selections, sel);

    // Indentation, comments, CRLF; headers with spaces inside are ignored;
    // an older resource block without feature_id finds its feature.
    rt = Runtime();
    rt.root = "/nonexistent";
    // The block without feature_id can be resolved only through the catalog, so a package is built
    // by hand in which "rom" belongs to feature "b" and not to the first one.
    Package pkg;
    pkg.id = "p";
    pkg.version = "1";
    pkg.features.resize(2);
    pkg.features[0].id = "a";
    pkg.features[1].id = "b";
    pkg.resources.resize(1);
    pkg.resources[0].feature = "b";
    pkg.resources[0].id = "rom";
    rt.packages["p"]["1"] = pkg;
    // The text mixes both line endings and states a format_version of 2, which does not stop the
    // reading. "ghost" is not a resource of the package, so its block has no feature to go to.
    read_state_text(rt,
                    "format_version = 2\r\n  [[feature]]  # x\r\n package_id = \"p\"\r\n"
                    "id = \"a\"\nenabled = true # on\n[ [feature] ]\nid = \"zz\"\n"
                    "[[resource]]\npackage_id = \"p\"\nid = \"rom\"\npath = \"/r\"\n"
                    "[[resource]]\npackage_id = \"p\"\nid = \"ghost\"\npath = \"/g\"\n");
    EXPECT_TRUE(rt.selections["p"].features["a"].enabled);
    EXPECT_TRUE(rt.selections["p"].features["a"].enabled_set);
    // The spaced header is ignored, so its id line still belongs to the
    // feature block before it.
    EXPECT_EQ(rt.selections["p"].features.count("zz"), 1u);
    EXPECT_EQ(rt.selections["p"].features["b"].resources["rom"], "/r");
    EXPECT_EQ(rt.selections["p"].features.size(), 3u);  // a, b and zz; no feature for ghost
}

TEST(ModStateFile, WriteIsDurableAndRefusesLinks) {
    ModFolder m;
    Runtime rt;
    rt.root = m.root;
    rt.selections["p"].version = "1";
    // The exact text is compared next: a package with no features writes its block alone, and the
    // version line is all that follows the id.
    ASSERT_TRUE(write_state(rt)) << rt.error;
    EXPECT_EQ(read_file(m.root / "state.toml"),
              "format_version = 1\n\n[[package]]\nid = \"p\"\nversion = \"1\"\n");
    for (const auto &e : fs::directory_iterator(m.root))
        EXPECT_EQ(e.path().filename(), "state.toml");  // no temporary left
    write_file(m.dir / "other.txt", "keep");
    fs::remove(m.root / "state.toml");
    // Replaces the state file by a link to a file outside the mods folder. A write that followed
    // it would overwrite "keep".
    fs::create_symlink(m.dir / "other.txt", m.root / "state.toml");
    EXPECT_FALSE(write_state(rt));
    EXPECT_EQ(rt.error, "Mod state paths cannot be links");
    EXPECT_EQ(read_file(m.dir / "other.txt"), "keep");
}

TEST(ModIdentity, ItemsAndContent) {
    std::vector<uint8_t> s;
    // An item is its length as 8 bytes, lowest first, then its bytes: "ab" gives 2, seven zeros,
    // 'a', 'b'. The length keeps neighbours apart, as "a" + "bc" would otherwise equal "ab" + "c".
    identity_text(s, "ab");
    EXPECT_EQ(s, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}));
    ModFolder m;
    fs::path d = m.dir / "tree";
    write_file(d / "a.bin", "1");
    write_file(d / "B.bin", "2");
    fs::create_directories(d / "empty");
    std::string e;
    std::vector<uint8_t> one;
    ASSERT_TRUE(identity_content(d, one, &e)) << e;
    std::string text(one.begin(), one.end());
    // Entries are ordered by byte value, where 'B' ($42) precedes 'a' ($61). A fixed order is
    // needed because the order in which a folder is read is unspecified.
    EXPECT_LT(text.find("B.bin"), text.find("a.bin"));
    fs::remove(d / "empty");
    std::vector<uint8_t> two;
    ASSERT_TRUE(identity_content(d, two, &e));
    EXPECT_EQ(one, two);  // empty folders leave no trace
    const std::string bad =
        "Active mod contents are linked, unsupported, unreadable or exceed package limits";
    // The link points to a file in the same tree and is refused all the same: being a link is
    // enough.
    fs::create_symlink(d / "a.bin", d / "link");
    EXPECT_FALSE(identity_content(d, two, &e));
    EXPECT_EQ(e, bad);
    fs::remove(d / "link");
    // An empty path, the root folder and a missing folder share the one error text with links and
    // exceeded limits.
    EXPECT_FALSE(identity_content("", two, &e));
    EXPECT_FALSE(identity_content("/", two, &e));
    EXPECT_FALSE(identity_content(m.dir / "missing", two, &e));
    EXPECT_EQ(e, bad);
    // 4096 entries pass, 4097 fail; 17 levels of depth fail.
    fs::path many = m.dir / "many";
    fs::create_directories(many);
    // Empty files suffice, since the limit tested here is on the number of entries and not on
    // their size.
    for (int i = 0; i < 4096; ++i) write_file(many / std::to_string(i), "");
    EXPECT_TRUE(identity_content(many, two, &e)) << e;
    write_file(many / "extra", "");
    EXPECT_FALSE(identity_content(many, two, &e));
    fs::path deep = m.dir / "deep";
    fs::path at = deep;
    // Builds deep/d/d/... with 17 folders and puts one file at the bottom, so depth and not count
    // is what fails.
    for (int i = 0; i < 17; ++i) at /= "d";
    write_file(at / "f", "");
    EXPECT_FALSE(identity_content(deep, two, &e));
}

TEST(ModLifecycle, InitializeAndCommit) {
    ModFolder m;
    Handle h;
    std::string upper = m.rom_hex;
    // The digest has to be in lower case; the same digits in upper case are refused as an
    // identity.
    for (char &c : upper) c = char(std::toupper(c));
    EXPECT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", upper.c_str()), 0);
    EXPECT_STREQ(rmod_error(h), "Invalid mod target identity");
    // The failed initialize leaves the handle without a target, so a commit is refused before
    // anything else. The handle stays usable, as the successful open below shows.
    EXPECT_EQ(rmod_commit(h, m.rom.c_str()), 0);
    EXPECT_STREQ(rmod_error(h), "A verified original ROM is required before activating mods.");
    ASSERT_TRUE(open_catalog(h, m));
    EXPECT_TRUE(fs::is_directory(m.root / "packages"));
    EXPECT_EQ(rmod_diagnostic_count(h), 0u);

    // An empty commit: the identity of the domain text, game id and digest.
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1) << rmod_error(h);
    // Rebuilds the expected digest by hand from length-prefixed items. Their order is part of the
    // identity, so changing it or the domain text changes the result for any set of mods.
    std::vector<uint8_t> s;
    identity_text(s, "vb-active-mods-v1");
    identity_text(s, "tvxq77");
    identity_text(s, m.rom_hex);
    uint8_t want[32], got[32];
    rmod_sha256_compute(s.data(), s.size(), want);
    rmod_identity(h, got);
    EXPECT_EQ(std::memcmp(want, got, 32), 0);

    // A readable file with another digest and a file that cannot be read fail with different
    // messages.
    write_file(m.dir / "other.bin", "other image");
    EXPECT_EQ(rmod_commit(h, (m.dir / "other.bin").c_str()), 0);
    EXPECT_STREQ(rmod_error(h), "The selected ROM does not match this mod catalog target.");
    EXPECT_EQ(rmod_commit(h, (m.dir / "missing.bin").c_str()), 0);
    EXPECT_STREQ(rmod_error(h), "Cannot read original image or resource");
    EXPECT_EQ(rmod_commit(h, ""), 0);

    m.place("hud", "1",
            feature("main", false, "") + resource("main", "need") +
                "[[option]]\nfeature = \"main\"\nid = \"mode\"\nlabel = \"Mode\"\n");
    // The successful commit above wrote the state file. It is removed so that its absence after
    // the refused commit proves that a refusal writes nothing.
    fs::remove(m.root / "state.toml");
    // The package was placed behind the handle's back, so the catalog is opened again to have it
    // scanned.
    ASSERT_TRUE(open_catalog(h, m));
    rmod_feature_info info{};
    ASSERT_EQ(rmod_feature_at(h, 0, &info), 1);
    EXPECT_STREQ(info.package_id, "hud");
    EXPECT_EQ(info.enabled, 0);
    EXPECT_EQ(rmod_feature_at(h, 1, &info), 0);
    // Enabling succeeds although a required resource has no file yet. The problem becomes a
    // diagnostic, and the commit is the step that refuses.
    ASSERT_EQ(rmod_enable(h, "hud", "main", 1), 1);
    EXPECT_EQ(rmod_commit(h, m.rom.c_str()), 0);
    EXPECT_STREQ(rmod_error(h), "Resolve the highlighted mod conflicts before Play.");
    EXPECT_FALSE(fs::exists(m.root / "state.toml"));
    // A resource path is stored without revalidating.
    EXPECT_EQ(rmod_resource_set(h, "hud", "main", "nope", "x"), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown feature resource");
    EXPECT_EQ(rmod_resource_set(h, "ghost", "main", "need", "x"), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown feature resource");  // left as it was
    ASSERT_EQ(rmod_resource_set(h, "hud", "main", "need", m.rom.c_str()), 1);
    // The count still shows the old finding, because nothing has validated since the path was
    // stored. The accepted option change below does, and the count drops to 0.
    EXPECT_EQ(rmod_diagnostic_count(h), 1u);
    EXPECT_EQ(rmod_option_set(h, "hud", "main", "mode", "yes"), 0);
    // The message names the option by its label "Mode", not by its id "mode".
    EXPECT_STREQ(rmod_error(h), "Mode must be true or false");
    EXPECT_EQ(rmod_option_set(h, "hud", "main", "other", "true"), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown feature option.");
    ASSERT_EQ(rmod_option_set(h, "hud", "main", "mode", "true"), 1);
    EXPECT_EQ(rmod_diagnostic_count(h), 0u);
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1) << rmod_error(h);
    // Kept as the reference with which the identity after the detour below is compared.
    uint8_t first[32];
    rmod_identity(h, first);

    // Off and on again, an option changed and back: the same identity. A
    // renamed file in the package changes it.
    rmod_enable(h, "hud", "main", 0);
    rmod_enable(h, "hud", "main", 1);
    rmod_option_set(h, "hud", "main", "mode", "false");
    rmod_option_set(h, "hud", "main", "mode", "true");
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1);
    rmod_identity(h, got);
    EXPECT_EQ(std::memcmp(first, got, 32), 0);
    write_file(m.root / "packages/hud/1/a.txt", "x");
    // No new scan is needed for the added file: the commit reads the package contents from disk
    // again. The reference is then taken anew, with a.txt included.
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1);
    rmod_identity(h, first);
    fs::rename(m.root / "packages/hud/1/a.txt", m.root / "packages/hud/1/b.txt");
    ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1);
    rmod_identity(h, got);
    // The content of the file is the same as before, so the difference comes from its name alone.
    EXPECT_NE(std::memcmp(first, got, 32), 0);

    // The choices survive a re-open.
    Handle again;
    ASSERT_TRUE(open_catalog(again, m));
    ASSERT_EQ(rmod_feature_at(again, 0, &info), 1);
    EXPECT_EQ(info.enabled, 1);
    // The resource path has been restored too; without it the required "need" would be reported.
    EXPECT_EQ(rmod_diagnostic_count(again), 0u);

    // A link anywhere in an active package fails the commit.
    fs::create_symlink("/etc/passwd", m.root / "packages/hud/1/peek");
    EXPECT_EQ(rmod_commit(h, m.rom.c_str()), 0);
    EXPECT_STREQ(
        rmod_error(h),
        "Active mod contents are linked, unsupported, unreadable or exceed package limits");
}

}  // namespace
