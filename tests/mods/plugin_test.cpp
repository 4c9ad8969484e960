// Plugins, engine callbacks, re-entrant callbacks, the handle rules of the
// C interface, plan binding and patch application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "mods/runtime.h"
#include "tests/mods/mod_fixture.h"

using namespace modtest;

namespace {

// What the callbacks below saw, in order.
std::vector<std::string> g_log;
// Plugin and engine callbacks are plain function pointers without user data, so they reach the
// handle and folder under test through these globals. A test that switches to another handle must
// set g_handle before the callbacks run.
rmod_context g_handle = nullptr;
rmod_context g_other = nullptr;
const ModFolder *g_folder = nullptr;

// Turns a lookup into text for the log: "<0>" when the call reports failure, else the buffer. A
// call that reports success without writing would show up as "untouched". The capacity passed must
// not exceed the 256 bytes of the buffer.
std::string query(int32_t (*fn)(const char *, char *, uint32_t), const char *id,
                  uint32_t cap = 256) {
    char buf[256] = "untouched";
    if (!fn(id, buf, cap)) return "<0>";
    return buf;
}

void on_reset() { g_log.push_back("reset"); }
void on_frame() { g_log.push_back("frame"); }
// Runs inside rmod_activate, where the internal_mod_ calls need no handle because they refer to
// the activation in progress. The optional resource has no file chosen, so its lookup gives "<0>".
void activate_hud() {
    g_log.push_back("hud mode=" + query(internal_mod_option, "mode") +
                    " res=" + query(internal_mod_resource, "opt"));
    // Registered twice on purpose: a later frame tick must still log a single "frame".
    internal_mod_register_frame_callback(on_frame);
    internal_mod_register_frame_callback(on_frame);
    internal_mod_register_reset_callback(on_reset);
    char path[512];
    // The name is relative to the package folder, and the answer is the full path with links
    // resolved.
    EXPECT_EQ(rmod_asset_get(g_handle, "textures/logo.png", path, sizeof path), 1);
    EXPECT_EQ(std::string(path),
              fs::canonical(g_folder->root / "packages/hud/1/textures/logo.png").native());
    // This path would lead to a file that exists inside the package, but a ".." part is refused
    // all the same.
    EXPECT_EQ(rmod_asset_get(g_handle, "textures/../manifest.toml", path, sizeof path), 0);
    // Asset names use forward slashes on each platform; a backslash is not taken as a separator.
    EXPECT_EQ(rmod_asset_get(g_handle, "textures\\logo.png", path, sizeof path), 0);
    EXPECT_EQ(rmod_asset_get(g_handle, "outside", path, sizeof path), 0);   // link leading out
    EXPECT_EQ(rmod_asset_get(g_handle, "textures", path, sizeof path), 0);  // not a file
    // A text of length n - 1 fits a buffer of n, one of length n does not.
    EXPECT_EQ(query(internal_mod_option, "mode", 6), "<0>");
    EXPECT_EQ(query(internal_mod_option, "mode", 7), "normal");
}
void activate_cam() { g_log.push_back("cam"); }

// Two packages whose features are on by default, with one plugin each. The folder is declared
// before the handle, so the handle is destroyed first, while the files it may refer to still
// exist.
struct Plugins : ::testing::Test {
    ModFolder m;
    Handle h;
    void SetUp() override {
        g_log.clear();
        // Stores the raw handle through the conversion operator of Handle; the fixture keeps
        // ownership.
        g_handle = h;
        g_folder = &m;
        m.place(
            "hud", "1",
            feature("main", true) + plugin("main", "hud") +
                "[[option]]\nfeature = \"main\"\nid = \"mode\"\nlabel = \"Mode\"\n"
                "type = \"choice\"\ndefault = \"normal\"\n[[option.choice]]\nvalue = \"normal\"\n"
                "label = \"N\"\n" +
                resource("main", "opt", "required = false\n"));
        write_file(m.root / "packages/hud/1/textures/logo.png", "png");
        // The package name sorts after "hud", so an activation that runs "cam" first cannot be
        // following package order.
        m.place("zcam", "1", feature("main", true) + plugin("main", "cam"));
    }
    // Initialize comes first, as it names the catalog and the digest of the image that commit is
    // then given. The ASSERT macros need a function returning void, and a failure leaves this
    // helper, not the test that called it.
    void open_and_commit() {
        ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
        ASSERT_EQ(rmod_commit(h, m.rom.c_str()), 1) << rmod_error(h);
    }
};

TEST_F(Plugins, Registration) {
    // Lambdas without captures convert to function pointers; two of them are needed to tell a
    // repeated registration from a conflicting one.
    void (*f)() = [] {};
    void (*g)() = [] {};
    EXPECT_EQ(rmod_register_plugin(h, "hud", nullptr, f), 1);
    // An empty exclusive name means the same as null, and repeating a registration with the same
    // function is accepted.
    EXPECT_EQ(rmod_register_plugin(h, "hud", "", f), 1);
    // An id that is already taken cannot be moved to another function.
    EXPECT_EQ(rmod_register_plugin(h, "hud", nullptr, g), 0);
    // A plugin without an exclusive name may gain one later, but once it has "camera" it cannot
    // change to "lens".
    EXPECT_EQ(rmod_register_plugin(h, "hud", "camera", f), 1);
    EXPECT_EQ(rmod_register_plugin(h, "hud", "lens", f), 0);
    // The id and function are fine here, so the refusal comes from the exclusive name.
    EXPECT_EQ(rmod_register_plugin(h, "cam", "Camera", f), 0);
    EXPECT_EQ(rmod_register_plugin(h, "Bad", nullptr, f), 0);
    EXPECT_EQ(rmod_register_plugin(h, "x", nullptr, nullptr), 0);
    EXPECT_EQ(rmod_register_plugin(nullptr, "x", nullptr, f), 0);
    // Registrations survive a re-initialize; the exclusive name stays.
    ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
    // Passing null does not clear the stored exclusive name: the next line is still refused for
    // asking for another one.
    EXPECT_EQ(rmod_register_plugin(h, "hud", nullptr, f), 1);
    EXPECT_EQ(rmod_register_plugin(h, "hud", "lens", f), 0);
}

TEST_F(Plugins, ActivationOrderQueriesAndCallbacks) {
    rmod_register_plugin(h, "hud", nullptr, activate_hud);
    rmod_register_plugin(h, "cam", "camera", activate_cam);
    EXPECT_EQ(rmod_activate(h), 0);  // nothing committed
    char buf[64];
    // With no activation running there is no package to look the option up in.
    EXPECT_EQ(rmod_option_get(h, "mode", buf, sizeof buf), 0);
    open_and_commit();
    // Placed after the commit, since the identity refuses links in a package.
    write_file(m.dir / "secret", "s");
    // Gives activate_hud a link inside the package whose target lies outside it; the asset lookup
    // there must refuse it.
    fs::create_symlink(m.dir / "secret", m.root / "packages/hud/1/outside");
    ASSERT_EQ(rmod_activate(h), 1);
    // "exclusive:camera" sorts before "plugin:hud".
    EXPECT_EQ(g_log, (std::vector<std::string>{"cam", "hud mode=normal res=<0>"}));
    EXPECT_EQ(rmod_option_get(h, "mode", buf, sizeof buf), 0);  // outside an activation
    g_log.clear();
    ASSERT_EQ(rmod_frame_tick(h), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame"}));
    g_log.clear();
    ASSERT_EQ(rmod_activate(h), 1);
    // A second activation first runs the reset callbacks left by the previous one, then activates
    // the plugins afresh.
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset", "cam", "hud mode=normal res=<0>"}));
    g_log.clear();
    // Initialize runs the reset callbacks and drops the frame callbacks.
    ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
    // The tick finds no frame callback left, so the log below holds just the "reset" from
    // initialize.
    rmod_frame_tick(h);
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset"}));
    // Destroying the handle calls no callback.
    g_log.clear();
    rmod_destroy(h.h);
    // Handle's destructor will call rmod_destroy again. With null that call does nothing; with the
    // old pointer it would free the handle twice.
    h.h = nullptr;
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Plugins, ReentrantCallbacksNeverTouchFreedState) {
    // An activation function that re-initializes and commits the runtime
    // walking it, installs into it, and calls another handle.
    static Handle *other;
    Handle second;
    other = &second;
    // The plugin function must convert to a plain pointer and so cannot capture the second handle;
    // it reads it from this global.
    g_other = second;
    // With no exclusive names, "plugin:cam" sorts before "plugin:hud". The change therefore
    // happens while the walk still has an entry ahead of it.
    rmod_register_plugin(h, "cam", nullptr, [] {
        g_log.push_back("cam");
        EXPECT_EQ(
            rmod_initialize(g_handle, g_folder->root.c_str(), "tvxq77", g_folder->rom_hex.c_str()),
            1);
        EXPECT_EQ(rmod_commit(g_handle, g_folder->rom.c_str()), 1);
        // The second handle has nothing committed, so the nested call fails. It must also put back
        // the outer activation, which the registration on the next line relies on.
        EXPECT_EQ(rmod_activate(g_other), 0);
        EXPECT_EQ(internal_mod_register_frame_callback(on_frame), 1);  // A is active again
    });
    // Must not run: it belongs to the plan that "cam" replaced during the walk.
    rmod_register_plugin(h, "hud", nullptr, [] { g_log.push_back("hud"); });
    open_and_commit();
    // Stopping early is not an error, so the outer call still reports 1.
    ASSERT_EQ(rmod_activate(h), 1);
    // The walk stopped when the runtime changed under it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"cam"}));

    // A reset callback that destroys its own handle: the call returns and
    // the handle is freed afterwards (under the sanitizers this would show a
    // use after free otherwise).
    rmod_context doomed = rmod_create();
    // Held as a raw handle rather than in a Handle, because the reset callback destroys it and a
    // destructor would do so again. The global now points the callbacks at this handle.
    g_handle = doomed;
    // The plugin function destroys nothing itself; it leaves a reset callback that will run at the
    // start of the next activation.
    rmod_register_plugin(doomed, "cam", nullptr, [] {
        internal_mod_register_reset_callback([] {
            rmod_destroy(g_handle);
            EXPECT_EQ(rmod_activate(g_handle), 0);  // refused: the handle is going
        });
    });
    // The "hud" feature is on by default too, and a plugin that is not registered raises a
    // diagnostic.
    rmod_register_plugin(doomed, "hud", nullptr, [] {});
    ASSERT_EQ(rmod_initialize(doomed, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
    ASSERT_EQ(rmod_commit(doomed, m.rom.c_str()), 1);
    // This call only installs the reset callback, and the handle is still whole when it returns.
    EXPECT_EQ(rmod_activate(doomed), 1);
    EXPECT_EQ(rmod_activate(doomed), 1);  // the reset callback destroys it here
    (void)other;
}

TEST_F(Plugins, HandleRules) {
    EXPECT_STREQ(rmod_error(nullptr), "Null mod context");
    EXPECT_STREQ(rmod_error(h), "");
    EXPECT_EQ(rmod_feature_count(nullptr), 0u);
    EXPECT_EQ(rmod_diagnostic_count(nullptr), 0u);
    rmod_identity(nullptr, nullptr);
    rmod_destroy(nullptr);
    uint8_t id[32];
    // Filled with ones first, so the zero read back proves that identity wrote the buffer even
    // though nothing is committed.
    std::memset(id, 1, 32);
    rmod_identity(h, id);
    EXPECT_EQ(id[0], 0);
    ASSERT_EQ(rmod_initialize(h, m.root.c_str(), "tvxq77", m.rom_hex.c_str()), 1);
    EXPECT_EQ(rmod_feature_count(h), 2u);
    rmod_feature_info info{};
    ASSERT_EQ(rmod_feature_at(h, 0, &info), 1);
    EXPECT_EQ(info.enabled, 1);  // default on, never touched
    // Two features mean indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(rmod_feature_at(h, 2, &info), 0);
    EXPECT_EQ(rmod_feature_at(h, 0, nullptr), 0);
    EXPECT_EQ(rmod_enable(h, "ghost", "main", 1), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown package feature.");
    // A null package id gets the same answer as an unknown one.
    EXPECT_EQ(rmod_enable(h, nullptr, "main", 1), 0);
    EXPECT_STREQ(rmod_error(h), "Unknown package feature.");
    EXPECT_EQ(rmod_enable(h, "hud", "main", 1), 1);
    // A call that succeeds clears the message left by the failed one before it.
    EXPECT_STREQ(rmod_error(h), "");
    // Unregistered plugins: the executable must provide them.
    EXPECT_EQ(rmod_diagnostic_count(h), 2u);
    rmod_diagnostic_info d{};
    ASSERT_EQ(rmod_diagnostic_at(h, 0, &d), 1);
    EXPECT_STREQ(d.message, "The executable does not provide this trusted plugin.");
}

// A scripted engine: memory per region, and failures on chosen calls.
struct Engine {
    // Bytes by region name. Looking up an unknown region creates an empty one, so any read or
    // write of at least one byte there fails the bounds check.
    std::map<std::string, std::vector<uint8_t>> mem;
    std::vector<std::string> calls;
    int begin_result = 1;
    // The fail values are zero-based call numbers, and -1 matches no call. Restores arrive through
    // the same write callback as patches, so fail_write and fail_restore both count along the one
    // writes counter.
    int fail_write = -1, fail_claim = -1, fail_restore = -1, writes = 0, claims = 0;
    // Hands out pointers to this engine and to the caller's strings without copying them, so both
    // must outlive the transaction.
    rmod_engine_transaction tx(const char *game, const char *rom) {
        rmod_engine_transaction t{};
        t.user_data = this;
        t.game_id = game;
        t.rom_sha256 = rom;
        t.begin = [](void *u) {
            auto *e = static_cast<Engine *>(u);
            e->calls.push_back("begin");
            return e->begin_result;
        };
        t.read = [](void *u, const char *r, uint64_t a, uint8_t *out, uint64_t n) {
            auto *e = static_cast<Engine *>(u);
            e->calls.push_back("read " + std::to_string(a));
            // Comparing n with the room left after a avoids computing a + n, which could wrap for
            // addresses near the top of the 64-bit range.
            if (a > e->mem[r].size() || n > e->mem[r].size() - a) return 0;
            std::memcpy(out, e->mem[r].data() + a, n);
            return 1;
        };
        t.write = [](void *u, const char *r, uint64_t a, const uint8_t *b, uint64_t n) {
            auto *e = static_cast<Engine *>(u);
            // Counted before the checks, so a refused write uses up a number as well.
            int k = e->writes++;
            e->calls.push_back("write " + std::to_string(a));
            if (k == e->fail_write || k == e->fail_restore) return 0;
            if (a > e->mem[r].size() || n > e->mem[r].size() - a) return 0;
            std::memcpy(e->mem[r].data() + a, b, n);
            return 1;
        };
        t.claim_hook = [](void *u, const char *hook) {
            auto *e = static_cast<Engine *>(u);
            e->calls.push_back(std::string("claim ") + hook);
            return e->claims++ == e->fail_claim ? 0 : 1;
        };
        t.end = [](void *u, int commit) {
            static_cast<Engine *>(u)->calls.push_back("end " + std::to_string(commit));
        };
        return t;
    }
};

const std::string kRom(64, 'c');
// As hex digits this is 32 bytes of 0xdd, the value the identity checks look for.
const std::string kPlan(64, 'd');

struct Apply : ::testing::Test {
    Handle h;
    Engine e;
    // Expected and replacement bytes that the patches point to. They hold 4 bytes, so a longer
    // patch is usable only where it is refused before they are read.
    const uint8_t old4[4] = {1, 2, 3, 4}, new4[4] = {9, 9, 9, 9};
    void SetUp() override {
        e.mem["ram"] = std::vector<uint8_t>(1024, 0);
        // Three neighbouring slots at 256, 260 and 264 hold the expected bytes, so a 4-byte patch
        // on each one touches the next without overlapping it.
        std::memcpy(e.mem["ram"].data() + 256, old4, 4);
        std::memcpy(e.mem["ram"].data() + 260, old4, 4);
        std::memcpy(e.mem["ram"].data() + 264, old4, 4);
        // Binding commits a plan by its digest alone, with no catalog or package files behind it.
        ASSERT_EQ(rmod_bind_plan(h, "tvxq77", kRom.c_str(), kPlan.c_str()), 1);
    }
    // The engine describes the same game and image as the bound plan, so a refusal comes from the
    // patches, the hooks or the engine. Returns 1 when applied, 0 when refused or rolled back, and
    // -1 when a restore failed.
    int32_t apply(std::vector<rmod_patch> patches, std::vector<const char *> hooks = {},
                  uint8_t *digest = nullptr) {
        rmod_engine_transaction t = e.tx("tvxq77", kRom.c_str());
        return rmod_apply(h, patches.data(), patches.size(), hooks.data(), hooks.size(), &t,
                          digest);
    }
    rmod_patch p(uint64_t address, uint64_t size = 4, const char *region = "ram") {
        return {region, address, old4, new4, size};
    }
};

TEST_F(Apply, BindingAndEmptyPlan) {
    Handle fresh;
    // The right length and valid hex, but in upper case, which is refused for the plan digest.
    std::string upper(64, 'D');
    EXPECT_EQ(rmod_bind_plan(fresh, "tvxq77", kRom.c_str(), upper.c_str()), 0);
    EXPECT_STREQ(rmod_error(fresh), "Invalid resolved-plan identity");
    EXPECT_EQ(rmod_bind_plan(fresh, "", kRom.c_str(), kPlan.c_str()), 0);
    uint8_t id[32];
    rmod_identity(h, id);
    EXPECT_EQ(id[0], 0xdd);
    EXPECT_EQ(rmod_activate(h), 1);  // bound without a catalog: nothing runs
    uint8_t digest[32];
    ASSERT_EQ(apply({}, {}, digest), 1);
    // A plan without patches still opens and commits a transaction.
    EXPECT_EQ(e.calls, (std::vector<std::string>{"begin", "end 1"}));
    // Rebuilds the expected digest by hand: the plan's 32 bytes, then game id and image digest,
    // each added by identity_text. With no patches or hooks nothing follows.
    std::vector<uint8_t> s(32, 0xdd);
    RevazeRov::identity_text(s, "tvxq77");
    RevazeRov::identity_text(s, kRom);
    uint8_t want[32];
    rmod_sha256_compute(s.data(), s.size(), want);
    EXPECT_EQ(std::memcmp(digest, want, 32), 0);
    // An engine for another image is refused before any callback.
    e.calls.clear();
    const std::string other_rom(64, 'b');
    rmod_engine_transaction t = e.tx("tvxq77", other_rom.c_str());
    EXPECT_EQ(rmod_apply(h, nullptr, 0, nullptr, 0, &t, nullptr), 0);
    EXPECT_STREQ(rmod_error(h), "Invalid or uncommitted activation plan");
    EXPECT_EQ(rmod_apply(fresh, nullptr, 0, nullptr, 0, &t, nullptr), 0);
    EXPECT_TRUE(e.calls.empty());
}

TEST_F(Apply, PlanChecks) {
    std::vector<rmod_patch> many(4097, p(0, 1));
    // Distinct one-byte addresses keep the patches from overlapping, so their number is the one
    // thing wrong.
    for (size_t i = 0; i < many.size(); ++i) many[i].address = i;
    // These names are duplicates too, yet the expected message is the one for the count, which is
    // therefore checked first.
    std::vector<const char *> hooks(4097, "h");
    rmod_patch null_region = p(0);
    null_region.region = nullptr;
    // Refused before its bytes are read.
    rmod_patch huge = p(0, 0x10000001);
    // Two cases sit on an edge. UINT64_MAX - 3 plus 4 is 2^64, which wraps to 0. The patch at 256
    // covers 256 to 259, so a single byte at 259 already overlaps it.
    struct Case {
        std::vector<rmod_patch> patches;
        std::vector<const char *> hooks;
        const char *error;
    } cases[] = {
        {many, {}, "Invalid or uncommitted activation plan"},
        {{}, hooks, "Invalid or uncommitted activation plan"},
        {{null_region}, {}, "Invalid patch extent"},
        {{p(0, 4, "Bad")}, {}, "Invalid patch extent"},
        {{p(0, 0)}, {}, "Invalid patch extent"},
        {{p(UINT64_MAX - 3, 4)}, {}, "Invalid patch extent"},
        {{huge}, {}, "Invalid patch extent"},
        {{p(256), p(259, 1)}, {}, "Overlapping patch claims"},
        {{p(256)}, {"h1", "h1"}, "Invalid or duplicate hook claim"},
        {{p(256)}, {"H"}, "Invalid or duplicate hook claim"},
    };
    for (const Case &c : cases) {
        e.calls.clear();
        EXPECT_EQ(apply(c.patches, c.hooks), 0) << c.error;
        EXPECT_STREQ(rmod_error(h), c.error);
        // No engine callback has run, not even begin: a bad plan is refused before a transaction
        // is opened.
        EXPECT_TRUE(e.calls.empty()) << c.error;
    }
    // Accepted shapes: touching ranges, overlap in different regions, the
    // top of the address space, exactly 256 MiB in all.
    e.mem["rom"] = std::vector<uint8_t>(1024, 0);
    std::memcpy(e.mem["rom"].data() + 257, old4, 4);
    EXPECT_EQ(apply({p(256), p(260), p(257, 4, "rom")}), 1) << rmod_error(h);
    // UINT64_MAX - 3 plus 3 is UINT64_MAX, which still fits. The engine's read then fails, since
    // the region has 1024 bytes.
    EXPECT_EQ(apply({p(UINT64_MAX - 3, 3)}), 0);
    EXPECT_STREQ(rmod_error(h), "Expected-byte guard failed");  // passes the checks
    e.begin_result = 0;
    // Uses the slot at 264 because the successful apply above has already replaced the bytes at
    // 256 and 260.
    EXPECT_EQ(apply({p(264)}), 0);
    EXPECT_STREQ(rmod_error(h), "Engine transaction unavailable");
}

TEST_F(Apply, GuardWritesAndRollback) {
    // The third patch finds other bytes: nothing is written.
    e.mem["ram"][264] = 7;
    EXPECT_EQ(apply({p(256), p(260), p(264)}), 0);
    EXPECT_STREQ(rmod_error(h), "Expected-byte guard failed");
    // Reads for the whole plan come before the first write, so a mismatch in the last patch leaves
    // memory unchanged.
    EXPECT_EQ(e.calls,
              (std::vector<std::string>{"begin", "read 256", "read 260", "read 264", "end 0"}));
    e.mem["ram"][264] = 1;

    // The second write fails: restores go to patch 2, then patch 1.
    e.calls.clear();
    // Nothing has been written so far, so write 0 goes to 256 and write 1, the one that fails, to
    // 260.
    e.fail_write = 1;
    EXPECT_EQ(apply({p(256), p(260), p(264)}), 0);
    EXPECT_STREQ(rmod_error(h), "Activation rolled back");
    // The patch whose write failed is restored as well, since a failed write may have changed part
    // of its bytes.
    EXPECT_EQ(e.calls,
              (std::vector<std::string>{"begin", "read 256", "read 260", "read 264", "write 256",
                                        "write 260", "write 260", "write 256", "end 0"}));
    EXPECT_EQ(std::memcmp(e.mem["ram"].data() + 256, old4, 4), 0);

    // A hook claim fails: every patch is restored, last first.
    e.calls.clear();
    // Call numbers start again from 0 for this apply; the previous one used up four writes.
    e.writes = 0;
    e.fail_write = -1;
    e.fail_claim = 0;
    EXPECT_EQ(apply({p(256), p(260)}, {"input"}), 0);
    // Hooks are claimed after the patches are written, so a failed claim has both patches to undo.
    EXPECT_EQ(e.calls,
              (std::vector<std::string>{"begin", "read 256", "read 260", "write 256", "write 260",
                                        "claim input", "write 260", "write 256", "end 0"}));

    // A restore fails: the others still run, and the host must stop.
    e.calls.clear();
    e.writes = 0;
    e.claims = 0;
    // Writes 0 and 1 succeed and write 2, to 264, fails. Restores then start at 264 as write 3,
    // which fails too, and go on with 260 and 256 as writes 4 and 5.
    e.fail_write = 2;
    e.fail_claim = -1;
    e.fail_restore = 3;
    EXPECT_EQ(apply({p(256), p(260), p(264)}), -1);
    EXPECT_STREQ(rmod_error(h), "Byte restoration failed; stop guest execution");
    EXPECT_EQ(e.calls.back(), "end 0");
    // Once for the patch and once for its restore, which shows that the failed restore did not
    // stop the rest.
    EXPECT_EQ(std::count(e.calls.begin(), e.calls.end(), "write 256"), 2);
}

TEST_F(Apply, DigestNamesThePlan) {
    auto digest_of = [&](std::vector<rmod_patch> patches) {
        for (const char *r : {"ram", "io"}) {
            // Puts the expected bytes back in both regions, since the apply before this one
            // replaced them and the guard would refuse a second run.
            e.mem[r].resize(1024);
            for (uint64_t a : {256, 260, 264}) std::memcpy(e.mem[r].data() + a, old4, 4);
        }
        uint8_t d[32];
        EXPECT_EQ(apply(patches, {}, d), 1) << rmod_error(h);
        return std::string(reinterpret_cast<char *>(d), 32);
    };
    std::string base = digest_of({p(256), p(260)});
    EXPECT_EQ(digest_of({p(256), p(260)}), base);
    // The same two patches in another order give another digest, so the order of the list is part
    // of the plan.
    EXPECT_NE(digest_of({p(260), p(256)}), base);
    EXPECT_NE(digest_of({p(256), p(264)}), base);
    rmod_patch other = p(260);
    // Differs from the usual replacement in its last byte alone.
    const uint8_t alt[4] = {9, 9, 9, 8};
    other.replacement = alt;
    EXPECT_NE(digest_of({p(256), other}), base);
    EXPECT_NE(digest_of({p(256), p(260, 4, "io")}), base);
}

}  // namespace
