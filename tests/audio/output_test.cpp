/*
 * Checks the audio output path from the shell sink to its two ends, a WAV file and an SDL device.
 * A typical test puts a square tone in the sink, calls audio_flush to mix one block, and then
 * reads back the file, the bridge counters or the messages on stderr. The fixture resets the mixer
 * and the environment before a test and closes capture, device and SDL after it, because that
 * state belongs to the whole process. Device tests pick the SDL driver through the environment
 * first, then call SDL_Init, audio_open_device and audio_flush in that order.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_internal.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/rab.h"
#include "tests/audio/audio_test_util.h"

using tvxq_audio_test::le16;
using tvxq_audio_test::le32;

namespace {

// A failed ASSERT leaves a test at once, perhaps with a capture or device still open. The cleanup
// therefore sits in TearDown, which runs in that case too.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("GENESIS_AUDIO_BUFFER_TRACE");
        // The reload comes after the unsetenv so that a trace setting from an earlier test is
        // dropped.
        audio_debug_reload_env();
        audio_mixer_set_fm_ops(nullptr);
        audio_mixer_init(0);
        // With divisor 8 and master volume 100, a sink sample of 24000 shows up in the WAV file as
        // 3000.
        audio_mixer_set_psg_vol_div(8);
        audio_mixer_set_master_volume(100);
        audio_shell_sink_clear();
    }
    void TearDown() override {
        // Swallows whatever stopping and closing print, so the test log stays readable.
        testing::internal::CaptureStderr();
        // The capture stops before the host stream ops are removed, so one that began through them
        // also ends through them. The device is closed before SDL_Quit takes down the audio
        // subsystem it runs on.
        audio_wav_stop();
        audio_close();
        audio_set_host_stream_ops(nullptr);
        testing::internal::GetCapturedStderr();
        SDL_Quit();
        unsetenv("GENESIS_AUDIO_BUFFER_TRACE");
    }
    // A frame's worth of PSG tone in the shell sink.
    static void fill_tone(uint32_t n = 3732) {
        SimAudioSink *s = audio_shell_sink();
        // Half a wave is 100 samples: 0 to 99 are -24000 and 100 to 199 are +24000. Each call
        // starts low again, which makes the samples at the start of a capture predictable.
        for (uint32_t i = 0; i < n; ++i) s->psg[i] = int16_t(((i / 100) & 1) ? 24000 : -24000);
    }
};

// The fields of a 44-byte PCM header, already decoded from little endian so that tests can compare
// plain numbers.
struct WavHeader {
    std::string riff, wave, fmt, data;
    uint32_t riff_size, fmt_size, rate, byte_rate, data_size;
    uint16_t format, channels, align, bits;
};

WavHeader read_header(const std::string &path) {
    std::vector<uint8_t> b = tvxq_audio_test::read_bytes(path);
    WavHeader h{};
    // A file too short for a header gives empty strings and zeros, so a chunk name comparison
    // fails instead of the reads running past the end.
    if (b.size() < 44) return h;
    h.riff.assign(b.begin(), b.begin() + 4);
    h.riff_size = le32(&b[4]);
    h.wave.assign(b.begin() + 8, b.begin() + 12);
    h.fmt.assign(b.begin() + 12, b.begin() + 16);
    h.fmt_size = le32(&b[16]);
    h.format = le16(&b[20]);
    h.channels = le16(&b[22]);
    h.rate = le32(&b[24]);
    h.byte_rate = le32(&b[28]);
    h.align = le16(&b[32]);
    h.bits = le16(&b[34]);
    // The fixed offset holds for a 16-byte format chunk only: 12 bytes of RIFF head, 8 of chunk
    // head and 16 of format put "data" at 36.
    h.data.assign(b.begin() + 36, b.begin() + 40);
    h.data_size = le32(&b[40]);
    return h;
}

}  // namespace

TEST(AudioDeviceRate, SettingOutsideTheRangeFallsBackTo48k) {
    // Both ends of the range 8000 to 192000 are allowed, so the pairs sit on each edge and one
    // step outside it. Zero and negative settings take the same fallback.
    const std::pair<int, int> cases[] = {{7999, 48000},    {8000, 8000},    {44100, 44100},
                                         {192000, 192000}, {192001, 48000}, {0, 48000},
                                         {-44100, 48000}};
    for (auto [setting, rate] : cases) EXPECT_EQ(audio_requested_rate(setting), rate) << setting;
}

TEST(AudioDeviceRate, ObsoleteBackendOptionIsAcceptedAndIgnored) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio_obsolete_backend_option("--audio-backend=sdl"), 1);
    EXPECT_EQ(audio_obsolete_backend_option("--audio-backend"), 0);
    EXPECT_EQ(audio_obsolete_backend_option(nullptr), 0);
    // The whole text is compared, so this also proves that the form without '=' and the null
    // argument print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[audio] --audio-backend is obsolete (one backend)\n");
}

TEST_F(AudioOutput, WavCaptureOf100FramesHasTheHeaderFields) {
    std::string path = tvxq_audio_test::temp_path("capture100.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(path.c_str()), 0);
    EXPECT_EQ(read_header(path).data_size, 0u) << "an interrupted capture has size 0";
    for (uint32_t f = 0; f < 100; ++f) {
        fill_tone();
        audio_flush(f, 1, 0, 3732);
    }
    audio_wav_stop();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[audio] WAV capture started: " + path + "\n"), std::string::npos);
    // 100 flushes of 3732 stereo frames with 4 bytes each: 100 x 3732 x 4 = 1492800.
    EXPECT_NE(err.find("[audio] WAV capture stopped: 1492800 bytes\n"), std::string::npos);
    EXPECT_EQ(err.find("write failed"), std::string::npos);

    WavHeader h = read_header(path);
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.fmt, "fmt ");
    EXPECT_EQ(h.data, "data");
    EXPECT_EQ(h.fmt_size, 16u);
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.rate, 223721u);
    // 223721 frames per second x 4 bytes per frame = 894884.
    EXPECT_EQ(h.byte_rate, 894884u);
    EXPECT_EQ(h.align, 4);
    EXPECT_EQ(h.bits, 16);
    EXPECT_EQ(h.data_size, 100u * 3732 * 4);
    // The RIFF size leaves out the first 8 bytes of the file, so it is 44 - 8 = 36 more than the
    // data.
    EXPECT_EQ(h.riff_size, h.data_size + 36);
    EXPECT_EQ(tvxq_audio_test::file_size(path), long(44 + h.data_size));
    std::vector<int16_t> s = tvxq_audio_test::wav_samples(path);
    EXPECT_EQ(s[0], -3000);  // -24000 / 8
    // Left and right alternate, so index 300 is the left sample of frame 150, which lies in the
    // second, positive half wave.
    EXPECT_EQ(s[2 * 150], 3000);
}

TEST_F(AudioOutput, WavStartRefusesBadPathsAndASecondStartClosesTheFirst) {
    // The cast on the null entry is needed: a bare nullptr has its own type, and the list would
    // then have no single element type to deduce.
    for (const char *bad :
         {"/nonexistent-dir/for/sure/x.wav", "", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(audio_wav_start(bad), -1);
        EXPECT_FALSE(audio_wav_active());
    }
    std::string a = tvxq_audio_test::temp_path("first.wav"),
                b = tvxq_audio_test::temp_path("second.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(a.c_str()), 0);
    fill_tone(500);
    audio_flush(0, 0, 0, 500);
    ASSERT_EQ(audio_wav_start(b.c_str()), 0);
    fill_tone(200);
    audio_flush(1, 0, 0, 200);
    audio_wav_stop();
    testing::internal::GetCapturedStderr();
    // 500 frames x 4 bytes. No stop was called for this file, so its sizes can only be right if
    // the second start finished it.
    EXPECT_EQ(read_header(a).data_size, 2000u);
    EXPECT_EQ(read_header(a).riff_size, 2036u);
    EXPECT_EQ(read_header(b).data_size, 800u);
    audio_wav_stop();  // nothing running: no-op
}

// The WAV sizes are 32-bit: a capture that would pass 4 GiB stops with a
// message and a correct header instead of wrapping its sizes.
TEST_F(AudioOutput, WavCaptureStopsBeforeTheSizesWrap) {
    std::string path = tvxq_audio_test::temp_path("limit.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(path.c_str()), 0);
    fill_tone();
    audio_flush(0, 0, 0, 3732);
    // A block is 3732 x 4 = 14928 bytes, so adding one to this count would end 4 bytes above
    // kWavMaxDataBytes.
    const uint32_t near = kWavMaxDataBytes - 3732 * 4 + 4;  // one more block does not fit
    // Moves only the byte counter, which reaches the limit without writing gigabytes. The file
    // itself still holds just the first block.
    audio_wav_debug_set_data_bytes(near);
    audio_flush(1, 0, 0, 3732);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio_wav_active());
    EXPECT_NE(
        err.find(
            "[audio] WAV capture reached the 4 GiB size limit of the WAV format; stopping it at " +
            std::to_string(near) + " bytes"),
        std::string::npos);
    EXPECT_NE(err.find("[audio] WAV capture stopped: " + std::to_string(near) + " bytes\n"),
              std::string::npos);
    WavHeader h = read_header(path);
    EXPECT_EQ(h.data_size, near);
    EXPECT_EQ(h.riff_size, near + 36);
    EXPECT_GT(h.riff_size, h.data_size) << "no wrap";
    EXPECT_EQ(tvxq_audio_test::file_size(path), 44 + 3732 * 4)
        << "the refused block was not written";
}

TEST_F(AudioOutput, WavThroughAHostStreamAndItsFailure) {
    struct Stream {
        size_t bytes = 0;
        bool fail = false;
    };
    // Static because the lambdas below become plain function pointers and cannot capture a local.
    // It is reset on the next line since a static keeps its values when the test is repeated in
    // one process.
    static Stream stream;
    stream = Stream();
    static const AudioHostStreamOps ops = {
        [](FILE *) -> void * { return &stream; },
        [](void *s, const void *, size_t n) {
            static_cast<Stream *>(s)->bytes += n;
            return 1;
        },
        [](void *s) { return static_cast<Stream *>(s)->fail ? 1 : 0; },
    };
    audio_set_host_stream_ops(&ops);
    std::string path = tvxq_audio_test::temp_path("stream.wav");
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_wav_start(path.c_str()), 0);
    fill_tone(1000);
    audio_flush(0, 0, 0, 1000);
    stream.fail = true;
    audio_wav_stop();
    std::string err = testing::internal::GetCapturedStderr();
    // 1000 frames x 4 bytes. The 44 header bytes are not in this count, so only sample data goes
    // through the stream, while the header is read from the file.
    EXPECT_EQ(stream.bytes, 4000u);
    EXPECT_EQ(read_header(path).data_size, 4000u);
    EXPECT_NE(
        err.find("[audio] WAV capture write failed\n[audio] WAV capture stopped: 4000 bytes\n"),
        std::string::npos);
}

// The capture target is a regular file (devices are refused at start); a file
// size limit well below the capture's size makes the later writes fail as a full disk
// would.
TEST_F(AudioOutput, WavWriteFailureIsReportedAtStop) {
    char tmpl[] = "/tmp/tvxq_wav_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    // The descriptor is not needed, as the capture opens the path itself; mkstemp is used to get a
    // unique regular file.
    close(fd);
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the capture can report.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 65536;  // also bounds the captured stderr file: keep it roomy
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    // EXPECT and not ASSERT: leaving here would skip the lines that restore the limit and the
    // signal handler for the rest of the process.
    EXPECT_EQ(audio_wav_start(tmpl), 0);
    for (uint32_t f = 0; f < 40; ++f) {
        fill_tone();
        audio_flush(f, 0, 0, 3732);
    }
    audio_wav_stop();
    std::string err = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    unlink(tmpl);
    // 40 x 14928 = 597120, so the reported count includes the blocks past the 65536-byte limit.
    // The failure has to be read from the message, not from the count.
    EXPECT_NE(
        err.find("[audio] WAV capture write failed\n[audio] WAV capture stopped: 597120 bytes\n"),
        std::string::npos)
        << err;
}

// A device, FIFO or folder is refused at start with the path, never opened.
TEST_F(AudioOutput, WavTargetMustBeARegularFile) {
    for (const char *path : {"/dev/full", "/dev/null", "/tmp"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(audio_wav_start(path), -1) << path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("[WAV] cannot open '") + path + "'"), std::string::npos)
            << err;
    }
}

TEST_F(AudioOutput, CallbackWithoutABridgeOutputsSilence) {
    // Filled with a nonzero byte so that the zeros found afterwards must have been written by the
    // callback.
    std::vector<uint8_t> buf(4096, 0xAB);
    genesis_audio_callback(nullptr, buf.data(), int(buf.size()));
    for (uint8_t b : buf) ASSERT_EQ(b, 0);
    testing::internal::CaptureStderr();
    audio_close();  // no device, no tracing: silent
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AudioOutput, DummyDriverOpensPublishesPausesAndCloses) {
    // SDL picks its audio driver in SDL_Init, so the variable has to be set before that call.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_open_device(44100, 55), 0);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(audio_device_open());
    // The message is compared with the rate the device reports, which need not be the requested
    // 44100.
    const int rate = audio_device_rate();
    EXPECT_NE(err.find("[audio] DRC bridge: 223721 Hz internal -> " + std::to_string(rate) +
                       " Hz device (preroll 200 ms, conceal on)\n"),
              std::string::npos);
    EXPECT_EQ(audio_mixer_master_volume(), 140);

    // Compared as a difference, so the check holds whatever the counter stood at before.
    const uint32_t flushes0 = audio_delivery_stats()->flushes;
    for (uint32_t f = 0; f < 20; ++f) {
        fill_tone();
        audio_flush(f, 1, 0, 3732);
    }
    EXPECT_EQ(audio_delivery_stats()->flushes, flushes0 + 20);
    rab_stats st;
    ASSERT_EQ(audio_bridge_stats(&st), 1);
    EXPECT_EQ(st.frames_pushed, 20u * 3732);

    // Pausing and resuming restarts from an empty bridge and a fresh preroll.
    audio_set_playback_enabled(0);
    // The three values are read under one lock, so the device thread cannot change the bridge
    // between them.
    audio_output_lock();
    rab_get_stats(audio_output_bridge(), &st);
    double fill = rab_fill_ms(audio_output_bridge());
    int playing = audio_output_bridge()->playing;
    audio_output_unlock();
    EXPECT_EQ(st.frames_pushed, 0u);
    EXPECT_EQ(fill, 0.0);
    EXPECT_EQ(playing, 0);
    fill_tone();
    audio_flush(20, 1, 0, 3732);  // paused: nothing is pushed
    ASSERT_EQ(audio_bridge_stats(&st), 1);
    EXPECT_EQ(st.frames_pushed, 0u);
    audio_set_playback_enabled(1);
    // The sink is not refilled here: the bridge counts frames, whatever they contain.
    audio_flush(21, 1, 0, 3732);
    ASSERT_EQ(audio_bridge_stats(&st), 1);
    EXPECT_EQ(st.frames_pushed, 3732u);

    // Once 30 flushes have been counted, a change of the bridge's underrun
    // count is reported as one delivery event.
    for (uint32_t f = 22; f < 60; ++f) audio_flush(f, 1, 0, 3732);
    audio_output_lock();
    // The device thread also works on these statistics, hence the lock. A jump of 3 must still
    // give one event, reported by the next flush.
    audio_output_bridge()->stats.underruns += 3;
    audio_output_unlock();
    testing::internal::CaptureStderr();
    audio_flush(60, 1, 0, 3732);
    err = testing::internal::GetCapturedStderr();
    const uint32_t events = audio_delivery_stats()->underrun_events;
    EXPECT_GE(events, 1u);
    EXPECT_NE(err.find("[AUDIO-DELIVERY] UNDERRUN frame=60 flush="), std::string::npos) << err;
    EXPECT_NE(err.find("(event " + std::to_string(events) + ")\n"), std::string::npos) << err;
    EXPECT_NE(audio_delivery_stats()->min_fill_ms, 0xFFFFFFFFu);

    audio_close();
    EXPECT_FALSE(audio_device_open());
    EXPECT_EQ(audio_bridge_stats(&st), 0);  // no device: nothing to read
    audio_flush(61, 1, 0, 3732);            // no bridge any more: statistics only
    testing::internal::CaptureStderr();
    audio_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AudioOutput, BufferTraceReportsTheDeviceAndTheOwnershipLines) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GENESIS_AUDIO_BUFFER_TRACE", "1", 1);
    audio_debug_reload_env();
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    testing::internal::CaptureStderr();
    ASSERT_EQ(audio_open_device(48000, 100), 0);
    for (uint32_t f = 0; f < 3; ++f) {
        fill_tone();
        audio_flush(f, 1, 0, 3732);
    }
    audio_close();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[audio device] driver=dummy rate="), std::string::npos);
    // One prepared buffer per flush, so 3. The time after prepare_us varies from run to run and is
    // left out of the comparison.
    EXPECT_NE(err.find("[audio buffer ownership] prepared=3 fallback=0 prepare_us="),
              std::string::npos);
    EXPECT_NE(err.find("[audio callback ownership] callbacks="), std::string::npos);
}

TEST_F(AudioOutput, DiskDriverReceivesTheToneAfterThePreroll) {
    std::string out = tvxq_audio_test::temp_path("disk_audio.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // drain fast instead of in real time
    // SDL can be built without the disk driver, so a failed init skips the test.
    if (SDL_Init(SDL_INIT_AUDIO) != 0)
        GTEST_SKIP() << "disk audio driver not available: " << SDL_GetError();
    testing::internal::CaptureStderr();
    // The result is kept until the capture has ended, so that a failure can show what was printed
    // while opening.
    int opened = audio_open_device(48000, 100);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 0) << err;
    // 30 frames (about 500 ms of input) get past the 200 ms preroll.
    for (uint32_t f = 0; f < 30; ++f) {
        fill_tone();
        audio_flush(f, 1, 0, 3732);
    }
    // Wait (bounded) for the device thread to write sound to the file.
    bool heard = false;
    for (int i = 0; i < 500 && !heard; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The device thread is still appending, so the file is read anew each round. The bound k +
        // 1 guards against an odd length caught in the middle of a write.
        std::vector<uint8_t> b = tvxq_audio_test::read_bytes(out);
        for (size_t k = 0; k + 1 < b.size(); k += 2)
            if (std::abs(int(int16_t(le16(&b[k])))) > 2000) {
                heard = true;
                break;
            }
    }
    audio_close();
    EXPECT_TRUE(heard) << "no sound reached the disk driver's file";
    std::vector<uint8_t> b = tvxq_audio_test::read_bytes(out);
    ASSERT_GE(b.size(), 4u);
    // Playback starts with a 3 ms fade-in from silence.
    EXPECT_LT(std::abs(int(int16_t(le16(&b[0])))), 100);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}
