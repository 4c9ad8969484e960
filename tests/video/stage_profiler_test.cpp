// Stage profiler: charging, banks, fine redistribution and the report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/video/vdp_scene.h"
#include "video/gvdp_render.h"
#include "video/stage_profiler.h"

namespace {

// Both clock readings are plain variables, so a test moves time by adding to them and can expect
// exact tick counts instead of measured ones. The profiler reads them through fake_tsc and
// fake_ns.
uint64_t s_fake_tsc;
uint64_t s_fake_ns;
uint64_t fake_tsc() { return s_fake_tsc; }
uint64_t fake_ns() { return s_fake_ns; }

// How this build made the program, as the report must name it (the build
// hands the test the values it hands the profiler).
std::string built_as() {
    // The switches are put in as values, since the expected words differ between builds and a
    // fixed string would fit only one of them.
    return std::string("ipo=") + (TVXQ77_BUILT_IPO ? "on" : "off") +
           " pgo=" + (TVXQ77_BUILT_PGO ? "on" : "off");
}

// Collects the report through a temporary stream, because gstage_report_to writes to a FILE. The
// rewind is needed before reading: after the write the position is at the end, and C requires
// repositioning between writing and reading one stream.
std::string report(uint32_t frames) {
    FILE *f = tmpfile();
    gstage_report_to(f, frames);
    std::string out;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

// Starts the profiler on the fake clock for each test. The tests write the profiler's global
// counters directly and expect exact totals, so they rely on counters that begin at zero.
class Profiler : public ::testing::Test {
protected:
    void SetUp() override {
        s_fake_tsc = 1000;
        s_fake_ns = 0;
        // The clock must be in place before gstage_begin, so that the run is measured from the
        // fake readings: 1000 ticks and 0 ns.
        gstage_set_clock(fake_tsc, fake_ns);
        gstage_set_report_sources(nullptr);
        // The capture spans gstage_begin alone, so startup_line holds just what starting prints.
        testing::internal::CaptureStderr();
        gstage_begin();
        startup_line = testing::internal::GetCapturedStderr();
    }
    // This also takes out a clock that a test installed for itself, as the row test does.
    void TearDown() override { gstage_set_clock(nullptr, nullptr); }
    std::string startup_line;
};

}  // namespace

TEST_F(Profiler, StartupLineAndCharging) {
    EXPECT_EQ(startup_line,
              "[PATH-AUDIT] startup profile=release execution=hle; interpreter fallback linked\n");
    // Elapsed time is charged to the stage being left. The switch to present books these 50 ticks
    // on host, and the switch back books the next 30 on present.
    s_fake_tsc += 50;
    uint32_t prev = gstage_switch(kGstagePresent);
    EXPECT_EQ(prev, kGstageHost);
    s_fake_tsc += 30;
    // gstage_switch returned the stage that was current, so handing that value back restores it.
    gstage_switch(prev);
    EXPECT_EQ(g_gstage_ticks[0][kGstageHost], 50u);
    EXPECT_EQ(g_gstage_ticks[0][kGstagePresent], 30u);
    // Hot stages switch only in fine frames.
    EXPECT_EQ(gstage_enter(kGstageVdp), int(kGstageHost));
    EXPECT_EQ(g_gstage_cur, kGstageHost);
    // The argument picks the bank, and the token goes to the matching gstage_frame_end, which
    // closes the fine frame and, further down, returns to bank 0.
    int token = gstage_frame_begin(0);  // ticks 0: a fine frame
    EXPECT_EQ(g_gstage_fine, 1u);
    s_fake_tsc += 10;
    gstage_enter(kGstageVdp);
    s_fake_tsc += 20;
    gstage_enter(kGstageHost);
    gstage_frame_end(token);
    EXPECT_EQ(g_gstage_fine, 0u);
    // Time in a fine frame is booked twice, in the fine table and in the ordinary one, so the same
    // 20 ticks show in both.
    EXPECT_EQ(g_gstage_fine_ticks[0][kGstageVdp], 20u);
    EXPECT_EQ(g_gstage_ticks[0][kGstageVdp], 20u);
    token = gstage_frame_begin(0);  // ticks 1: coarse
    EXPECT_EQ(g_gstage_fine, 0u);
    gstage_frame_end(token);
    // Bank 1 counts its own ticks.
    token = gstage_frame_begin(1);
    EXPECT_EQ(g_gstage_bank, 1u);
    // Units go to the bank of the open frame: the 3 rows land in g_gunit[1] and leave bank 0
    // alone.
    gstage_unit_add(kGunitVdpEvalRows, 3);
    gstage_frame_end(token);
    EXPECT_EQ(g_gstage_bank, 0u);
    EXPECT_EQ(g_gunit[1][kGunitVdpEvalRows], 3u);
    // Bank 0 saw two frames, the fine one and the coarse one; bank 1 saw one.
    EXPECT_EQ(g_gunit[0][kGunitTicks], 2u);
    EXPECT_EQ(g_gunit[1][kGunitTicks], 1u);
}

TEST_F(Profiler, ZeroFramesAndLiveOnly) {
    // No stage switch follows, so the report itself has to charge these 100 open ticks to host,
    // which gives host=100.00. The 5,000,000 ns become wall_ms=5.0.
    s_fake_tsc += 100;
    s_fake_ns += 5000000;
    const std::string r = report(0);
    EXPECT_NE(r.find("[STAGES] frames=0 unpresented_ticks=0 wall_ms=5.0 ms_per_frame=0.0000 "
                     "clock=rdtsc (exclusive; "
                     "stages sum to the run; per-scanline split from every 8th tick)\n"),
              std::string::npos)
        << r;
    // With zero frames the per-frame figures print as 0 instead of dividing by zero, while the
    // shares of the run still come out.
    EXPECT_NE(r.find("[STAGES] live us_per_frame host=0.00 sim=0.00"), std::string::npos);
    EXPECT_NE(r.find("[STAGES] live pct_of_run host=100.00 sim=0.00"), std::string::npos);
    // Nothing was booked in bank 1, so its lines are left out altogether.
    EXPECT_EQ(r.find("unpresented pct_of_run"), std::string::npos);
    EXPECT_EQ(r.find("[UNITS] unpresented"), std::string::npos);
    EXPECT_NE(r.find("[UNITS] live per_frame ticks=0.00"), std::string::npos);
    EXPECT_NE(
        r.find("[PATH-AUDIT] build profile=release execution=hle config=release " + built_as() +
               " trace_server=0 "
               "dev_trace=0 netplay_built=0 vdp=BATCHED z80=recompiled "
               "rb_digest=XXH64-v0.8.3\n"),
        std::string::npos)
        << r;
    EXPECT_NE(r.find("[PATH-AUDIT] video mode=native renderer=? hd_scale=0"), std::string::npos);
    EXPECT_NE(r.find("[Z80-AOT] cycles=0 native_steps=0 fallback_steps=0 fallback_unique_pcs=0\n"),
              std::string::npos);
}

TEST_F(Profiler, FineVdpTakesTheWholeCoarseTime) {
    g_gstage_ticks[0][kGstageSim] = 600;
    g_gstage_ticks[0][kGstageM68k] = 300;
    g_gstage_ticks[0][kGstageVdp] = 100;
    // The fine sample holds vdp alone, 40 of 40 ticks, so vdp receives all of 600 + 300 + 100 =
    // 1000 coarse ticks: 1000 / 1100 = 90.91 %. The 40 sets the proportion and adds nothing to the
    // total. Bank 1 has no fine sample, so z80 keeps its 100 ticks, 9.09 %.
    g_gstage_fine_ticks[0][kGstageVdp] = 40;
    g_gstage_ticks[1][kGstageZ80] = 100;  // unpresented bank shows, zero stages left out
    g_gunit[1][kGunitTicks] = 4;
    // The audit line adds up both banks: the 2 misses here and the 9 instructions in bank 1 appear
    // together on it.
    g_gunit[0][kGunitMisses] = 2;
    g_gunit[1][kGunitFloorInsns] = 9;
    s_fake_ns = 1000000000;
    const std::string r = report(10);
    // 1100 ticks over 1 s; vdp gets all 1000 coarse ticks of the six stages.
    EXPECT_NE(r.find("[STAGES] live pct_of_run host=0.00 sim=0.00 m68k=0.00 z80=0.00 vdp=90.91"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("[STAGES] unpresented pct_of_run z80=9.09\n"), std::string::npos) << r;
    EXPECT_NE(r.find("[UNITS] unpresented totals ticks=4"), std::string::npos);
    EXPECT_NE(r.find("misses=2 skipped=0 floor_runs=0 floor_insns=9"), std::string::npos);
    EXPECT_NE(r.find("  GAP: guest code was interpreted\n"), std::string::npos);
}

TEST_F(Profiler, SourcesFillThePathAudit) {
    // Value initialisation makes every member that is not assigned below null.
    GstageReportSources src{};
    src.replay_recording = [] { return 1; };
    src.rewind_enabled = [] { return 1; };
    src.rewind_interval = [] { return 4; };
    src.widescreen = [] { return 1; };
    src.renderer_name = [] { return "opengl"; };
    src.hd_scale = [] { return 3; };
    // The return type is spelled out because a lambda converts only to a function pointer with the
    // same return type, and a bare 12 would make it int.
    src.rewind_captures = []() -> uint64_t { return 12; };
    src.z80_cycles = []() -> uint64_t { return 1234; };
    gstage_set_report_sources(&src);
    g_gunit[0][kGunitRamFailures] = 1;
    const std::string r = report(1);
    EXPECT_NE(r.find("[PATH-AUDIT] services replay_recording=1 replay_ticks=0 replay_unpresented=0 "
                     "rewind=1 interval=4 "
                     "captures=12 netplay_active=0\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("[PATH-AUDIT] video mode=widescreen renderer=opengl hd_scale=3"),
              std::string::npos);
    EXPECT_NE(r.find("  GAP: guest code was not executed\n"), std::string::npos);
    // The members left null read as their defaults.
    EXPECT_NE(
        r.find("[Z80-AOT] cycles=1234 native_steps=0 fallback_steps=0 fallback_unique_pcs=0\n"),
        std::string::npos)
        << r;
    // The sources are taken out while src still exists, since it is a local of this test.
    gstage_set_report_sources(nullptr);
}

// Row preparation and the ARGB conversion of a fetch are VDP time in a
// finely profiled frame and stay in the enclosing stage otherwise.
TEST_F(Profiler, RowWorkIsChargedToVdpInFineFrames) {
    // Each reading moves this clock on by 10, so any stage switch inside the row code charges a
    // nonzero time. The variable is static so that the lambda can use it without a capture and
    // still convert to a function pointer.
    static uint64_t clock;
    gstage_set_clock([]() -> uint64_t { return clock += 10; }, fake_ns);
    // Needed for its constructor, which resets g_machine.vdp and sets up its registers; the rows
    // below work on that same g_machine.
    vtest::Scene s;
    static uint8_t idx[kLineMax + kLinePad];
    static uint32_t argb[kLineMax + kLinePad];
    for (int fine = 1; fine >= 0; fine--) {
        // The flag and the stage are set by hand in place of gstage_frame_begin, so the round is
        // fine or coarse whatever the tick count says.
        g_gstage_fine = uint32_t(fine);
        g_gstage_cur = kGstageSim;
        // The vdp total carries over from the fine round to the coarse one, so each round compares
        // with its own starting value.
        const uint64_t vdp_before = g_gstage_ticks[0][kGstageVdp];
        NativeRow row{&g_machine, 5, 0, 0, 0, idx, argb, nullptr};
        native_row_prepare(&row);
        const uint64_t after_prepare = g_gstage_ticks[0][kGstageVdp];
        native_row_fetch(&row);
        const uint64_t after_fetch = g_gstage_ticks[0][kGstageVdp];
        // The row calls must give the stage back, or later time would be charged to vdp.
        EXPECT_EQ(g_gstage_cur, kGstageSim);
        if (fine) {
            EXPECT_GT(after_prepare, vdp_before);
            EXPECT_GT(after_fetch, after_prepare) << "conversion of a prepared row";
            // The two totals can be equal only because the fine round runs first, before any
            // coarse vdp time could exist.
            EXPECT_EQ(g_gstage_fine_ticks[0][kGstageVdp], after_fetch);
        } else {
            EXPECT_EQ(after_fetch, vdp_before);
        }
    }
    // Rows are counted in both rounds, one each: unit counts do not depend on the fine flag.
    EXPECT_EQ(g_gunit[0][kGunitVdpRows], 2u);
    g_gstage_fine = 0;
}

// The whole report for a run with both banks, word for word: every stage
// and unit name in its order, the number formats and which lines appear.
TEST_F(Profiler, WholeReportText) {
    // Bank 0 gets 600 ticks and bank 1 gets 400, 1000 in all, so 100 ticks are 10 %. With no fine
    // ticks set, the stages keep these amounts.
    g_gstage_ticks[0][kGstageHost] = 100;
    g_gstage_ticks[0][kGstageSim] = 200;
    g_gstage_ticks[0][kGstageM68k] = 100;
    g_gstage_ticks[0][kGstageVdp] = 100;
    g_gstage_ticks[0][kGstagePresent] = 100;
    g_gstage_ticks[1][kGstageSim] = 300;
    g_gstage_ticks[1][kGstageZ80] = 100;
    g_gunit[0][kGunitTicks] = 4;
    g_gunit[0][kGunitVdpRows] = 896;
    g_gunit[0][kGunitPresents] = 4;
    g_gunit[1][kGunitTicks] = 2;
    g_gunit[1][kGunitVdpEvalRows] = 448;
    // One tick is now 1 ms, or 250 us per frame over 4 frames, so host's 100 ticks print as
    // 25000.00. Bank 1 is divided by the same 4 frames: 2 ticks give 0.50 and 448 rows give
    // 112.00.
    s_fake_ns = 1000000000;  // 1000 ticks over one second
    // Adjacent literals join into one string, so only \n ends a report line and the breaks in the
    // source mean nothing. Live lines list zero stages too, while unpresented stage lines skip
    // them.
    const std::string want =
        "[STAGES] frames=4 unpresented_ticks=2 wall_ms=1000.0 ms_per_frame=250.0000 clock=rdtsc "
        "(exclusive; stages "
        "sum to the run; per-scanline split from every 8th tick)\n"
        "[STAGES] live pct_of_run host=10.00 sim=20.00 m68k=10.00 z80=0.00 vdp=10.00 "
        "title_video=0.00 "
        "audio_synth=0.00 replay=0.00 audio_out=0.00 present=10.00 pacer=0.00 rewind=0.00 "
        "netplay=0.00 "
        "m68k_floor=0.00\n"
        "[STAGES] live us_per_frame host=25000.00 sim=50000.00 m68k=25000.00 z80=0.00 vdp=25000.00 "
        "title_video=0.00 audio_synth=0.00 replay=0.00 audio_out=0.00 present=25000.00 pacer=0.00 "
        "rewind=0.00 "
        "netplay=0.00 m68k_floor=0.00\n"
        "[STAGES] unpresented pct_of_run sim=30.00 z80=10.00\n"
        "[STAGES] unpresented us_per_frame sim=75000.00 z80=25000.00\n"
        "[UNITS] live per_frame ticks=1.00 z80_insns=0.00 z80_cycles=0.00 vdp_rows=224.00 "
        "vdp_eval_rows=0.00 "
        "producer_rows=0.00 fm_samples=0.00 psg_samples=0.00 replay_ticks=0.00 "
        "rewind_captures=0.00 "
        "audio_flushes=0.00 mix_frames=0.00 presents=1.00 ram_calls=0.00 ram_insns=0.00 "
        "ram_failures=0.00 "
        "misses=0.00 misses_skipped=0.00 floor_runs=0.00 floor_insns=0.00\n"
        "[UNITS] live totals ticks=4 z80_insns=0 z80_cycles=0 vdp_rows=896 vdp_eval_rows=0 "
        "producer_rows=0 "
        "fm_samples=0 psg_samples=0 replay_ticks=0 rewind_captures=0 audio_flushes=0 mix_frames=0 "
        "presents=4 "
        "ram_calls=0 ram_insns=0 ram_failures=0 misses=0 misses_skipped=0 floor_runs=0 "
        "floor_insns=0\n"
        "[UNITS] unpresented per_frame ticks=0.50 z80_insns=0.00 z80_cycles=0.00 vdp_rows=0.00 "
        "vdp_eval_rows=112.00 producer_rows=0.00 fm_samples=0.00 psg_samples=0.00 "
        "replay_ticks=0.00 "
        "rewind_captures=0.00 audio_flushes=0.00 mix_frames=0.00 presents=0.00 ram_calls=0.00 "
        "ram_insns=0.00 "
        "ram_failures=0.00 misses=0.00 misses_skipped=0.00 floor_runs=0.00 floor_insns=0.00\n"
        "[UNITS] unpresented totals ticks=2 z80_insns=0 z80_cycles=0 vdp_rows=0 vdp_eval_rows=448 "
        "producer_rows=0 "
        "fm_samples=0 psg_samples=0 replay_ticks=0 rewind_captures=0 audio_flushes=0 mix_frames=0 "
        "presents=0 "
        "ram_calls=0 ram_insns=0 ram_failures=0 misses=0 misses_skipped=0 floor_runs=0 "
        "floor_insns=0\n"
        "[PATH-AUDIT] build profile=release execution=hle config=release " +
        built_as() +
        " trace_server=0 dev_trace=0 "
        "netplay_built=0 vdp=BATCHED z80=recompiled rb_digest=XXH64-v0.8.3\n"
        "[PATH-AUDIT] code floor=always-on misses=0 skipped=0 floor_runs=0 floor_insns=0 "
        "ram_calls=0 ram_insns=0 "
        "ram_failures=0\n"
        "[PATH-AUDIT] services replay_recording=0 replay_ticks=0 replay_unpresented=0 rewind=0 "
        "interval=0 "
        "captures=0 netplay_active=0\n"
        "[PATH-AUDIT] video mode=native renderer=? hd_scale=0 native_rows=896 producer_rows=0 "
        "eval_only_rows=448 "
        "presents=4\n"
        "[Z80-AOT] cycles=0 native_steps=0 fallback_steps=0 fallback_unique_pcs=0\n";
    EXPECT_EQ(report(4), want);
}

// Each case runs in its own process under ctest, so this one sees a profiler
// nothing has started; run together with the others it has nothing to show.
TEST(ProfilerNotStarted, ReportPrintsNothing) {
    // The fixture's SetUp starts the profiler, so any Profiler test run earlier in this process
    // makes the check below meaningless.
    if (gstage_begun()) GTEST_SKIP() << "profiler already started in this process";
    // The frame count is nonzero, so the empty result comes from the profiler not being started; a
    // started one prints a report even for 0 frames.
    EXPECT_EQ(report(5), "");
}
