// Media sources on synthetic hosts: ROM sources, save import, discs, system
// media keys, MSU-1 packs and the password record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// The ops table is backed by this object's own vector, and `ops.user` holds `this`. A copied or
// moved instance would still answer from the old address, so each test builds one in place, hands
// out `&s.ops`, and declares it before the Model so that it is destroyed after it.
struct Sources {
    std::vector<RecompLauncherCRomSource> rows;
    std::vector<std::pair<int, std::string>> sets;
    int refuse = 0;
    RecompLauncherCRomSourceOps ops{};
    Sources() {
        ops.user = this;
        ops.count = [](void *u) {
            return static_cast<int>(static_cast<Sources *>(u)->rows.size());
        };
        // There is no range check here: `rows[i]` is undefined for an index outside the vector, so
        // callers have to stay below what `count` reports.
        ops.get = [](void *u, int i, RecompLauncherCRomSource *out) {
            *out = static_cast<Sources *>(u)->rows[i];
            return 1;
        };
        // The call is recorded before `refuse` is looked at, so refused paths show up in `sets`
        // too. The row itself is left as `add` stored it, which lets a test tell a status worked
        // out by the model from one read back from the host.
        ops.set = [](void *u, int i, const char *path) {
            auto *s = static_cast<Sources *>(u);
            s->sets.push_back({i, path});
            return s->refuse ? 0 : 1;
        };
        ops.last_error = [](void *) { return ""; };
    }
    // Call order matters: the first row added is index 0, the index later passed to
    // `launcher_model_set_rom_source`.
    void add(const char *path, int status, bool primary, bool required) {
        RecompLauncherCRomSource r{};
        copy_str(r.path, sizeof r.path, path);
        r.status = status;
        r.primary = primary;
        r.required = required;
        rows.push_back(r);
    }
};

// Each case gets a fresh Sources and Model, and readiness is asked directly after `init`, with no
// file choice in between. Together the cases ask for a single primary, a valid status and a path
// for each required row.
TEST(LauncherMedia, RomSourcesReadiness) {
    struct Case {
        const char *what;
        std::function<void(Sources &)> fill;
        bool ready;
    } cases[] = {
        {"one primary, companion optional",
         [](Sources &s) {
             // The companion has status 0, but it is not required, so it does not hold readiness
             // back.
             s.add("/g/a", 1, true, true);
             s.add("", 0, false, false);
         },
         true},
        {"two primaries",
         [](Sources &s) {
             // Both rows carry a path and status 1, so the second primary flag is what makes this
             // set not ready.
             s.add("/g/a", 1, true, true);
             s.add("/g/b", 1, true, false);
         },
         false},
        {"required companion without path",
         [](Sources &s) {
             // The companion reports status 1 just like the primary, so a good status does not
             // make up for a required row without a path.
             s.add("/g/a", 1, true, true);
             s.add("", 1, false, true);
         },
         false},
        {"invalid status", [](Sources &s) { s.add("/g/a", 3, true, true); }, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Sources s;
        k.fill(s);
        RecompLauncherCConfig c{};
        c.rom_source_ops = &s.ops;
        Model m;
        m.init(c);
        EXPECT_EQ(launcher_model_rom_sources_ready(m.get()), k.ready);
    }
}

TEST(LauncherMedia, PrimarySourceFollowsTheVerdict) {
    TempDir dir;
    auto rom = image_bytes(0x200000);
    write_bytes(dir.file("g.bin"), rom);
    // Same size as g.bin but built with a different second argument, so the size cannot be what
    // tells the two images apart.
    write_bytes(dir.file("wrong.bin"), image_bytes(0x200000, 4));
    Sources s;
    s.add(dir.file("g.bin").c_str(), 1, true, true);
    s.add("/g/extra", 0, false, false);
    // The expected CRC is computed from the very bytes written to g.bin, which is why that file is
    // accepted and wrong.bin ends in verdict 4.
    RecompLauncherCConfig c = genesis_config(base_crc32(0, rom.data(), rom.size()));
    c.rom_source_ops = &s.ops;
    Model m;
    m.init(c);
    EXPECT_EQ(std::string(m->image_path), dir.file("g.bin"));
    EXPECT_TRUE(s.sets.empty());  // the host's own path, accepted: nothing to hand back
    EXPECT_TRUE(launcher_model_can_launch(m.get()));
    // Choosing a file for the primary source goes through adoption, never
    // straight to the host's setter.
    s.sets.clear();
    launcher_model_set_rom_source(m.get(), 0, dir.file("wrong.bin").c_str());
    EXPECT_EQ(m->verdict, 4);
    // This has to be an ASSERT: the next line indexes `sets[0]`, which would be undefined on an
    // empty vector.
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_EQ(s.sets[0].second, dir.file("wrong.bin"));
    RecompLauncherCRomSource got;
    ASSERT_TRUE(launcher_model_rom_source_get(m.get(), 0, &got));
    // The host row still says status 1, since the fake setter never edits `rows`. A 2 here shows
    // that for the primary source the model reports its own verdict instead of the host's status.
    EXPECT_EQ(got.status, 2);
    EXPECT_FALSE(launcher_model_can_launch(m.get()));
    // A companion goes to the host; its refusal reads as a sentence.
    s.refuse = 1;
    // Index 1 is the non-primary row, so the path goes to `ops.set`, which now returns 0 because
    // `refuse` is set.
    launcher_model_set_rom_source(m.get(), 1, "/g/extra2");
    EXPECT_STREQ(m->message, "The game image was not accepted.");
}

// Two pointers lead back into the object: `ops.user` and `record.slots`. A copy would keep using
// the first object's data, so tests change the fields of a named instance before calling `init`.
struct SaveHost {
    RecompLauncherCSaveImport record{};
    // Slot id 1 can be selected and slot id 2 cannot. The flow test picks slots by these ids, not
    // by array position.
    RecompLauncherCSaveImportSlot slots[2] = {{1, 1, "Slot 1", ""}, {2, 0, "Slot 2", ""}};
    RecompLauncherCSaveImportOps ops{};
    SaveHost() {
        record.offered = 1;
        record.state = 2;
        copy_str(record.file, sizeof record.file, "/s/game.srm");
        record.slot_count = 2;
        record.slots = slots;
        ops.user = this;
        // The copy is shallow: `out->slots` still points at this host's array, so a later edit
        // such as `dup.slots[1].id = 1` is seen by whoever reads the record next.
        ops.get = [](void *u, int, RecompLauncherCSaveImport *out) {
            *out = static_cast<SaveHost *>(u)->record;
            return 1;
        };
        ops.import_file = [](void *, int, const char *) { return 1; };
        ops.import_slot = [](void *, int, int) { return 1; };
    }
};

// The import runs in three steps that must keep their order: select a slot's file, request
// confirmation, which arms the import, then confirm. The second half uses separate hosts and
// models, so no state from the finished import leaks into it.
TEST(LauncherMedia, SaveImportFlow) {
    Sources s;
    s.add("/g/a", 1, true, true);
    SaveHost h;
    RecompLauncherCConfig c{};
    c.rom_source_ops = &s.ops;
    c.save_import_ops = &h.ops;
    Model m;
    m.init(c);
    EXPECT_FALSE(launcher_model_save_import_select_file(m.get(), 0, 2));  // not selectable
    EXPECT_FALSE(launcher_model_save_import_select_file(m.get(), 0, 7));  // no such slot
    ASSERT_TRUE(launcher_model_save_import_select_file(m.get(), 0, 1));
    EXPECT_FALSE(launcher_model_save_import_confirm(m.get(), 0));  // not armed yet
    ASSERT_TRUE(launcher_model_save_import_request_confirm(m.get(), 0));
    EXPECT_TRUE(m->save_import_armed);
    ASSERT_TRUE(launcher_model_save_import_confirm(m.get(), 0));
    EXPECT_EQ(m->save_import_state, 2);
    EXPECT_STREQ(m->save_import_file, "/s/game.srm");

    // Broken host records read as not offered.
    SaveHost dup;
    // Both slots now have id 1, so an id no longer names one slot, and the whole record is turned
    // down instead of the first match being used.
    dup.slots[1].id = 1;
    c.save_import_ops = &dup.ops;
    Model broken;
    broken.init(c);
    RecompLauncherCSaveImport r;
    EXPECT_FALSE(launcher_model_save_import_get(broken.get(), 0, &r));

    SaveHost fresh;
    // Starting from state 0 makes the later checks meaningful: a rejected preview stays at 0 and
    // an accepted one moves to 1.
    fresh.record.state = 0;
    c.save_import_ops = &fresh.ops;
    Model preview;
    preview.init(c);
    // 1024 characters need 1025 bytes with the terminator. The path is refused outright with a
    // note rather than cut short, because a truncated path would name another file.
    std::string too_long(1024, 'f');
    launcher_model_save_import_preview(preview.get(), 0, too_long.c_str());
    EXPECT_STREQ(preview->save_import_note, "The save path is too long.");
    EXPECT_EQ(preview->save_import_state, 0);
    // The test never creates this file, so a preview records the path and moves to state 1 without
    // needing it on disk.
    launcher_model_save_import_preview(preview.get(), 0, "/s/new.srm");
    EXPECT_EQ(preview->save_import_state, 1);
    EXPECT_TRUE(preview->save_import_has_file);
}

TEST(LauncherMedia, DiscPathsAndSbi) {
    // `sbi_combine` has no user pointer, so the lambda must be captureless to convert to a
    // function pointer. It can reach a static local but not an ordinary one.
    static std::string s_combined_from;
    RecompLauncherCDisc discs[] = {{1, 0, "/d/1.cue", nullptr}, {2, 0, "/d/2.cue", nullptr}};
    RecompLauncherCConfig c = disc_config(discs);
    Model no_combiner;
    no_combiner.init(c);
    // The upper-case extension is deliberate: `.SBI` here and `.sbi` below must both be taken as
    // SBI files and not as disc images. Without a combiner the disc path has to stay untouched.
    launcher_model_set_disc_path(no_combiner.get(), 0, "/d/fix.SBI");
    EXPECT_STREQ(no_combiner->message,
                 "Select a supported disc first, then select its matching SBI file.");
    EXPECT_STREQ(no_combiner->disc_paths[0], "");

    c.sbi_combine = [](const char *disc, const char *, char *out, size_t n, char *, size_t) {
        s_combined_from = disc;
        copy_str(out, n, "/d/1-with-sbi.cue");
        return 1;
    };
    Model m;
    m.init(c);
    launcher_model_select_disc(m.get(), 0);  // already current: nothing
    // The combiner receives the current disc's path, /d/1.cue, and what it writes to `out`
    // replaces both the stored path of disc 0 and the active image path.
    launcher_model_set_disc_path(m.get(), 0, "/d/fix.sbi");
    EXPECT_EQ(s_combined_from, "/d/1.cue");
    EXPECT_STREQ(m->disc_paths[0], "/d/1-with-sbi.cue");
    EXPECT_STREQ(m->image_path, "/d/1-with-sbi.cue");
    // The combined path belongs to disc 0 alone, so switching to index 1 brings back that disc's
    // own configured path.
    launcher_model_select_disc(m.get(), 1);
    EXPECT_EQ(m->disc_index, 1);
    EXPECT_STREQ(m->image_path, "/d/2.cue");
    EXPECT_EQ(m->disc_verify.disc_verdict, 1);  // the fixed reference disc
}

// The verification fields are filled in by hand after `init`, so only the wording is tested and no
// disc is read. Serial state 2 is the same in all three cases; the sentence varies with which of
// the two serials is present.
TEST(LauncherMedia, DiscNotes) {
    struct Case {
        const char *serial, *required;
        const char *note;
    } cases[] = {
        {"SLUS-1", "SLUS-2", "This disc is SLUS-1. This build needs SLUS-2."},
        {"SLUS-1", "", "This disc is SLUS-1. This build is made for another disc."},
        {"", "SLUS-2", "No serial was found on this disc. This build needs SLUS-2."},
    };
    for (const Case &k : cases) {
        Model m;
        m.init(RecompLauncherCConfig{});
        m->has_image = true;
        m->disc_verify.serial_state = 2;
        copy_str(m->disc_verify.serial, 16, k.serial);
        copy_str(m->disc_verify.required_serial, 96, k.required);
        char buf[256];
        // Starts false so that the check below proves the call itself raised it.
        bool flag = false;
        EXPECT_STREQ(launcher_model_disc_note(m.get(), buf, &flag), k.note);
        EXPECT_TRUE(flag);
    }
}

TEST(LauncherMedia, SystemMediaKeyKeepsTheSourcePending) {
    static const char *s_key = "";
    static int s_prepares;
    static RecompLauncherCSystemMedia media{};
    media.needs_key = 1;
    // The model is given the address of `s_key`, not the string, so assigning `s_key` later
    // changes the key path it can read without another `init`.
    media.key_path = &s_key;
    RecompLauncherCConfig c{};
    c.system_media = &media;
    c.sidecars_disabled = 1;  // a finished prepare saves the set-up
    c.prepare_image = [](const char *, char *out, size_t n, char *, size_t) {
        ++s_prepares;
        copy_str(out, n, "/p/out.iso");
        return 1;
    };
    // Statics outlive the test body, so a repeated run in the same process would carry on from the
    // old count. `s_key` is put back at the end for the same reason.
    s_prepares = 0;
    Model m;
    m.init(c);
    // With the key absent no job starts, but the path is kept as pending, and launching stays
    // blocked meanwhile.
    launcher_model_start_prepare_disc(m.get(), "/s/system.img");
    EXPECT_FALSE(m->job_busy);
    EXPECT_STREQ(m->system_media_pending_path, "/s/system.img");
    EXPECT_FALSE(launcher_model_can_launch(m.get()));
    s_key = "/k/keys.bin";
    // Setting the key is enough to resume: the pending path is prepared without a second start
    // call.
    launcher_model_set_system_media_key_path(m.get());
    EXPECT_TRUE(m->job_busy);
    // The count and the image path are read only after this wait, because they are results of the
    // job.
    launcher_model_wait_for_job(m.get());
    EXPECT_EQ(s_prepares, 1);
    EXPECT_STREQ(m->image_path, "/p/out.iso");
    s_key = "";
}

// Packs are chosen by display name, not by folder. A name outside the table, such as "Jazz",
// leaves the earlier choice in place.
TEST(LauncherMedia, Msu1Packs) {
    RecompLauncherCMsu1Pack packs[] = {{"Orchestral", "/m/o"}, {"Rock", "/m/r"}};
    RecompLauncherCConfig c{};
    c.msu1_supported = 1;
    c.msu1_packs = packs;
    c.msu1_pack_count = 2;
    Model m;
    m.init(c);
    launcher_model_set_msu1_pack(m.get(), "Rock");
    EXPECT_STREQ(m->settings.Msu1Pack, "Rock");
    launcher_model_set_msu1_pack(m.get(), "Jazz");
    EXPECT_STREQ(m->settings.Msu1Pack, "Rock");
    launcher_model_set_msu1_pack(m.get(), "");
    EXPECT_STREQ(m->settings.Msu1Pack, "");
}

// Builds a fixed 9-byte head, the digits and one check byte, so 12 digits give 22 bytes. The check
// folds the digits in order: with digits 1, 2 it starts as 0x9A ^ 1 = 0x9B, then 0x9B * 33 ^ 2 =
// 0x13F9, and the low byte 0xF9 is stored. `digits` must not be empty, as `digits[0]` is read
// first.
std::vector<uint8_t> password_record(std::vector<uint8_t> digits, int check_delta = 0) {
    static const uint8_t kHead[] = {'K', 'Z', 'V', 'P', 'A', 'S', 'S', 0, 1};
    uint32_t h = 0x9Au ^ digits[0];
    for (size_t i = 1; i < digits.size(); ++i) h = (h * 33u) ^ digits[i];
    std::vector<uint8_t> r(sizeof kHead + digits.size() + 1);
    std::copy(std::begin(kHead), std::end(kHead), r.begin());
    std::copy(digits.begin(), digits.end(), r.begin() + sizeof kHead);
    // A `check_delta` of 1 shifts the stored byte by one modulo 256, so it is certain to differ
    // from the right value.
    r.back() = static_cast<uint8_t>((h + check_delta) & 0xFF);
    return r;
}

TEST(LauncherMedia, PasswordRecord) {
    TempDir dir;
    std::vector<uint8_t> good = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4};
    std::vector<uint8_t> nine = good;
    // The check byte is computed over the changed digits and is therefore correct, so this record
    // can only be turned down for the digit itself.
    nine[5] = 9;
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int offset;
        const char *password;
    } cases[] = {
        {"valid", password_record(good), 0, "1234-5678-1234"},
        {"at an offset",
         [&] {
             // Ten filler bytes put the record's first byte at index 10, matching the offset given
             // for this case.
             std::vector<uint8_t> b(10, 0xEE);
             auto r = password_record(good);
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }(),
         10, "1234-5678-1234"},
        {"check byte off", password_record(good, 1), 0, ""},
        {"digit 9", password_record(nine), 0, ""},
        {"short", {'K', 'Z'}, 0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        write_bytes(dir.file("save.dat"), k.bytes);
        // The config stores only the `c_str()` pointer, so the string needs a named variable that
        // lives as long as the model. A temporary would leave it dangling.
        std::string path = dir.file("save.dat");
        RecompLauncherCConfig c{};
        c.password_record_path = path.c_str();
        c.password_record_offset = k.offset;
        Model m;
        m.init(c);
        EXPECT_STREQ(m->password, k.password);
    }
    // Only the text before the line break may end up in the password; the CR and the following
    // line must be dropped.
    write_text(dir.file("pw.txt"), "4444-1111-2222\r\nrest");
    std::string text = dir.file("pw.txt");
    RecompLauncherCConfig c{};
    c.password_text_path = text.c_str();
    Model m;
    m.init(c);
    EXPECT_STREQ(m->password, "4444-1111-2222");
}

}  // namespace
