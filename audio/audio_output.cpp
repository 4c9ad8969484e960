/*
 * Plays the mixed stream through an SDL device whose callback pulls resampled stereo from one
 * bridge, and can write the same kind of stream to a WAV file. The callback and the feeding side
 * share that bridge, so resets, statistics and changes of the ready flag happen under the SDL
 * device lock. Opening builds the bridge before the device is unpaused; closing withdraws the
 * flag, closes the device and only then frees the bridge. The WAV capture keeps its own state and
 * needs no device: blocks are appended between start and stop, and stop completes the header.
 */
#include "audio/audio_output.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "audio/audio_internal.h"
#include "audio/audio_mixer.h"
#include "audio/rab.h"
#include "base/byte_order.h"
#include "base/file_open.h"

namespace {

SDL_AudioDeviceID s_dev = 0;
rab_bridge s_bridge = {};
bool s_bridge_ready = false;
bool s_playback_enabled = false;
int s_output_rate = 0;
uint64_t s_perf_freq = 0;
uint32_t s_callback_peak_us = 0;
// Set when audio_open_device itself started SDL's audio subsystem, so that audio_close does not
// shut down one that was started elsewhere.
bool s_owns_audio_subsystem = false;

bool s_buffer_trace = false;
bool s_buffer_trace_read = false;
AudioBufferTrace s_trace = {};

const AudioHostStreamOps *s_stream_ops = nullptr;
FILE *s_wav_file = nullptr;
void *s_wav_stream = nullptr;
uint32_t s_wav_data_bytes = 0;
bool s_wav_write_failed = false;

// Looks at the environment once and caches the answer until audio_output_debug_reload clears the
// cache. Unset, empty and exactly "0" mean off, so "00" counts as on. The callback reads
// s_buffer_trace directly, which keeps getenv off the audio thread.
bool trace_on() {
    if (!s_buffer_trace_read) {
        s_buffer_trace_read = true;
        const char *v = std::getenv("GENESIS_AUDIO_BUFFER_TRACE");
        s_buffer_trace = v && v[0] && std::strcmp(v, "0") != 0;
    }
    return s_buffer_trace;
}

// Gives 0 until audio_open_device has stored the counter frequency, which avoids a division by
// zero. At 10,000,000 ticks per second, 25,000 ticks become 2,500 us.
uint64_t ticks_to_us(uint64_t ticks) { return s_perf_freq ? ticks * 1000000ull / s_perf_freq : 0; }

}  // namespace

// --- links used by the mixer ---------------------------------------------------

bool audio_output_bridge_ready() { return s_dev != 0 && s_bridge_ready; }
bool audio_output_playback_enabled() { return s_playback_enabled; }
rab_bridge *audio_output_bridge() { return &s_bridge; }
// Does nothing without a device, when there is no callback to exclude.
void audio_output_lock() {
    if (s_dev) SDL_LockAudioDevice(s_dev);
}
void audio_output_unlock() {
    if (s_dev) SDL_UnlockAudioDevice(s_dev);
}
int audio_bridge_stats(rab_stats *out) {
    if (!out || !audio_output_bridge_ready()) return 0;
    audio_output_lock();
    rab_get_stats(&s_bridge, out);
    audio_output_unlock();
    return 1;
}

// Reading clears the peak, so a caller gets the longest callback since the previous take or the
// last device open.
uint32_t audio_output_take_callback_peak() {
    uint32_t v = s_callback_peak_us;
    s_callback_peak_us = 0;
    return v;
}
AudioBufferTrace *audio_output_trace() { return trace_on() ? &s_trace : nullptr; }

void audio_output_debug_reload() {
    s_buffer_trace_read = false;
    std::memset(&s_trace, 0, sizeof s_trace);
}

// A capture with an attached stream writes and destroys through this pointer, so the table has to
// stay installed until audio_wav_stop has run.
void audio_set_host_stream_ops(const AudioHostStreamOps *ops) { s_stream_ops = ops; }

// --- device --------------------------------------------------------------------

int audio_requested_rate(int frequency) {
    return frequency >= 8000 && frequency <= 192000 ? frequency : kAudioDefaultRate;
}

extern "C" void genesis_audio_callback(void *, uint8_t *buffer, int bytes) {
    // SDL plays whatever the buffer holds on return, so it must be filled with silence when there
    // is no bridge to pull from.
    if (!s_bridge_ready) {
        std::memset(buffer, 0, size_t(bytes));
        return;
    }
    uint64_t t0 = SDL_GetPerformanceCounter();
    // A stereo frame is two 16-bit samples, or 4 bytes: a request of 4,096 bytes pulls 1,024
    // frames.
    rab_pull(&s_bridge, reinterpret_cast<int16_t *>(buffer), bytes / 4);
    uint64_t us = ticks_to_us(SDL_GetPerformanceCounter() - t0);
    if (us > s_callback_peak_us) s_callback_peak_us = uint32_t(us);
    if (s_buffer_trace) {
        ++s_trace.callbacks;
        if (us > s_trace.callback_peak_us) s_trace.callback_peak_us = us;
    }
}

int audio_open_device(int frequency_setting, int volume_setting) {
    s_perf_freq = SDL_GetPerformanceFrequency();
    // Evaluated before the device exists, so the cached flag is settled by the time the callback
    // reads it.
    const bool tracing = trace_on();
    int result = -1;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
            audio_mixer_set_master_volume(volume_setting);
            return -1;
        }
        s_owns_audio_subsystem = true;
    }
    if (s_dev) audio_close();

    SDL_AudioSpec want = {}, have = {};
    want.freq = audio_requested_rate(frequency_setting);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = genesis_audio_callback;
    s_output_rate = want.freq;
    // Only the rate may differ from the request; SDL converts format and channel count itself. The
    // callback can therefore count on 16-bit stereo, while the bridge must be configured with
    // have.freq, or the pitch would be off.
    s_dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!s_dev) {
        std::fprintf(stderr, "audio: SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
    } else {
        if (tracing)
            std::fprintf(stderr,
                         "[audio device] driver=%s rate=%d samples=%u channels=%u format=%u\n",
                         SDL_GetCurrentAudioDriver(), have.freq, unsigned(have.samples),
                         unsigned(have.channels), unsigned(have.format));
        rab_config cfg;
        rab_config_defaults(&cfg);
        cfg.channels = 2;
        cfg.input_rate = kAudioMixRateHz;
        cfg.output_rate = have.freq;
        cfg.conceal = 1;
        cfg.preroll_ms = kAudioPrerollMs;
        if (rab_init(&s_bridge, &cfg) != RAB_OK) {
            std::fprintf(stderr, "audio: rab_init (DRC bridge) failed\n");
            SDL_CloseAudioDevice(s_dev);
            s_dev = 0;
        } else {
            s_output_rate = have.freq;
            // SDL holds this lock while it runs the callback, so a callback sees the flag either
            // before or after the change, with rab_init already complete.
            SDL_LockAudioDevice(s_dev);
            s_bridge_ready = true;
            SDL_UnlockAudioDevice(s_dev);
            s_playback_enabled = true;
            s_callback_peak_us = 0;
            audio_mixer_reset_delivery_baselines();
            audio_mixer_reset_min_fill();
            // SDL opens devices paused, so the callback starts here, after the bridge, the flag
            // and the baselines are in place.
            SDL_PauseAudioDevice(s_dev, 0);
            std::fprintf(stderr,
                         "[audio] DRC bridge: %d Hz internal -> %d Hz device (preroll %.0f ms, "
                         "conceal %s)\n",
                         kAudioMixRateHz, have.freq, kAudioPrerollMs, "on");
            result = 0;
        }
    }
    // The volume setting is applied even when no device plays; the early return above does the
    // same for itself.
    audio_mixer_set_master_volume(volume_setting);
    return result;
}

bool audio_device_open() { return s_dev != 0; }
int audio_device_rate() { return s_dev ? s_output_rate : 0; }

void audio_set_playback_enabled(int on) {
    // Asking for the current state again returns here and leaves the bridge's contents alone.
    if (!s_dev || bool(on) == s_playback_enabled) return;
    if (on) {
        SDL_LockAudioDevice(s_dev);
        // The reset comes before the unpause, so playback resumes from an empty start and not from
        // audio queued before the pause.
        rab_reset(&s_bridge);
        audio_mixer_reset_delivery_baselines();
        SDL_UnlockAudioDevice(s_dev);
        s_playback_enabled = true;
        SDL_PauseAudioDevice(s_dev, 0);
    } else {
        SDL_PauseAudioDevice(s_dev, 1);
        SDL_LockAudioDevice(s_dev);
        rab_reset(&s_bridge);
        audio_mixer_reset_delivery_baselines();
        SDL_UnlockAudioDevice(s_dev);
        s_playback_enabled = false;
    }
}

void audio_bridge_reset() {
    if (!s_dev) return;
    SDL_LockAudioDevice(s_dev);
    if (s_bridge_ready) rab_reset(&s_bridge);
    audio_mixer_reset_delivery_baselines();
    SDL_UnlockAudioDevice(s_dev);
}

void audio_close() {
    const bool tracing = trace_on();
    if (s_dev) {
        SDL_LockAudioDevice(s_dev);
        // The statistics are copied while the bridge still exists, because rab_free runs before
        // the trace is printed.
        if (tracing && s_bridge_ready) {
            rab_stats st;
            rab_get_stats(&s_bridge, &st);
            s_trace.conceals = st.conceals;
            s_trace.repeated = st.repeated;
            s_trace.underruns = st.underruns;
            s_trace.overflows = st.overflows;
            s_trace.fill_us = uint64_t(rab_fill_ms(&s_bridge) * 1000);
        }
        // From here a late callback writes silence. The lock is released before the close because
        // SDL waits there for its audio thread, which may itself be waiting for this lock.
        s_bridge_ready = false;
        SDL_UnlockAudioDevice(s_dev);
        SDL_CloseAudioDevice(s_dev);
        s_dev = 0;
        // Comes after the close, when no callback can still be using the bridge.
        rab_free(&s_bridge);
        s_playback_enabled = false;
    }
    if (s_owns_audio_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s_owns_audio_subsystem = false;
    }
    if (tracing && s_perf_freq) {
        // Sums are averaged over both kinds of publish; with none, the divisor 1 prevents a
        // division by zero. The maximum is a peak and is not divided.
        uint64_t pubs = s_trace.prepared_publishes + s_trace.s16_publishes;
        double div = pubs ? double(pubs) : 1.0;
        auto us = [](uint64_t ticks) { return double(ticks) * 1e6 / double(s_perf_freq); };
        std::fprintf(stderr,
                     "[audio buffer ownership] prepared=%llu fallback=%llu prepare_us=%.3f "
                     "publish_body_us=%.3f publish_max_us=%.3f exclusion_us=%.3f\n",
                     (unsigned long long)s_trace.prepared_publishes,
                     (unsigned long long)s_trace.s16_publishes, us(s_trace.prepare_ticks) / div,
                     us(s_trace.publish_ticks) / div, us(s_trace.publish_max_ticks),
                     us(s_trace.exclusion_ticks) / div);
        std::fprintf(stderr,
                     "[audio callback ownership] callbacks=%llu callback_peak_us=%llu "
                     "wait_peak_us=%llu conceals=%llu repeated=%llu underruns=%llu overflows=%llu "
                     "fill_us=%llu\n",
                     (unsigned long long)s_trace.callbacks,
                     (unsigned long long)s_trace.callback_peak_us,
                     (unsigned long long)s_trace.wait_peak_us, (unsigned long long)s_trace.conceals,
                     (unsigned long long)s_trace.repeated, (unsigned long long)s_trace.underruns,
                     (unsigned long long)s_trace.overflows, (unsigned long long)s_trace.fill_us);
    }
}

// The 16 compared characters include the equals sign, so any value after it matches, but the bare
// option without one does not.
int audio_obsolete_backend_option(const char *arg) {
    if (!arg || std::strncmp(arg, "--audio-backend=", 16) != 0) return 0;
    std::fprintf(stderr, "[audio] --audio-backend is obsolete (one backend)\n");
    return 1;
}

// --- WAV capture -----------------------------------------------------------------

namespace {

// Builds a 44-byte PCM header with little-endian fields on any host. The RIFF size leaves out its
// own first 8 bytes, hence data + 36: 1,000 frames give 4,000 data bytes and a RIFF size of 4,036.
// The byte rate is 223,721 * 4 = 894,884.
void wav_header(uint8_t h[kWavHeaderSize], uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    le::put32(h + 4, data_bytes + 36);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    le::put32(h + 16, 16);
    le::put16(h + 20, 1);
    le::put16(h + 22, 2);
    le::put32(h + 24, uint32_t(kAudioMixRateHz));
    le::put32(h + 28, uint32_t(kAudioMixRateHz) * 4);
    le::put16(h + 32, 4);
    le::put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    le::put32(h + 40, data_bytes);
}

}  // namespace

// A running capture is ended first, even if the new path then turns out to be unusable.
int audio_wav_start(const char *path) {
    audio_wav_stop();
    if (!path || !*path) return -1;
    FILE *f = base_fopen_regular_or_say("[WAV]", path, "wb");
    if (!f) return -1;
    uint8_t h[kWavHeaderSize];
    // Holds the first 44 bytes with zero sizes; audio_wav_stop rewrites them once the length is
    // known.
    wav_header(h, 0);
    if (std::fwrite(h, 1, sizeof h, f) != sizeof h) {
        std::fclose(f);
        return -1;
    }
    s_wav_file = f;
    s_wav_data_bytes = 0;
    s_wav_write_failed = false;
    // Attached only after the header went out, so the stream's data begins at byte 44.
    s_wav_stream = (s_stream_ops && s_stream_ops->attach) ? s_stream_ops->attach(f) : nullptr;
    std::fprintf(stderr, "[audio] WAV capture started: %s\n", path);
    return 0;
}

bool audio_wav_active() { return s_wav_file != nullptr; }
void audio_wav_debug_set_data_bytes(uint32_t bytes) { s_wav_data_bytes = bytes; }

void audio_wav_append(const int16_t *frames, size_t n) {
    if (!s_wav_file || n == 0) return;
    // Counted in 64 bits so the sum cannot wrap before it is compared. The limit of 4,294,967,256
    // bytes is 1,073,741,814 frames, about 80 minutes; a block that would pass it is dropped
    // whole.
    uint64_t bytes = uint64_t(n) * 4;
    // The format's sizes are 32-bit: a capture that would pass them ends
    // here with a valid header instead of wrapping it.
    if (uint64_t(s_wav_data_bytes) + bytes > kWavMaxDataBytes) {
        std::fprintf(stderr,
                     "[audio] WAV capture reached the 4 GiB size limit of the WAV format; "
                     "stopping it at %u bytes\n",
                     s_wav_data_bytes);
        audio_wav_stop();
        return;
    }
    // Holds 16,384 frames, so longer input goes out in pieces: 20,000 frames are written as 16,384
    // and 3,616.
    uint8_t block[kMixOutFrames * 4];
    size_t done = 0;
    while (done < n) {
        size_t k = n - done < kMixOutFrames ? n - done : kMixOutFrames;
        for (size_t i = 0; i < 2 * k; ++i) le::put16(block + 2 * i, uint16_t(frames[2 * done + i]));
        bool ok = s_wav_stream ? s_stream_ops->write(s_wav_stream, block, k * 4) != 0
                               : std::fwrite(block, 1, k * 4, s_wav_file) == k * 4;
        // A failure is only remembered here; later blocks are still tried, and audio_wav_stop
        // prints the message.
        if (!ok) s_wav_write_failed = true;
        done += k;
    }
    s_wav_data_bytes += uint32_t(bytes);
}

void audio_wav_stop() {
    if (!s_wav_file) return;
    bool failed = s_wav_write_failed;
    // The stream must write out its buffers before the seek, or its remaining data would land at
    // the position of the header.
    if (s_wav_stream) {
        if (s_stream_ops->destroy(s_wav_stream)) failed = true;
        s_wav_stream = nullptr;
    }
    if (std::fseek(s_wav_file, 0, SEEK_SET) == 0) {
        uint8_t h[kWavHeaderSize];
        wav_header(h, s_wav_data_bytes);
        if (std::fwrite(h, 1, sizeof h, s_wav_file) != sizeof h) failed = true;
    } else {
        failed = true;
    }
    if (std::ferror(s_wav_file)) failed = true;
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(s_wav_file) != 0) failed = true;
    s_wav_file = nullptr;
    if (failed) std::fprintf(stderr, "[audio] WAV capture write failed\n");
    std::fprintf(stderr, "[audio] WAV capture stopped: %u bytes\n", s_wav_data_bytes);
}
