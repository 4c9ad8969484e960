// The process's one audio output: an SDL audio device in callback mode fed
// by the resampling bridge, and the optional WAV capture of the mixed
// 223,721 Hz stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kAudioDefaultRate = 48000;
constexpr int kAudioMixRateHz = 223721;
constexpr double kAudioPrerollMs = 200.0;
constexpr uint32_t kWavHeaderSize = 44;
// Largest data size whose RIFF size (data + 36) still fits 32 bits, kept
// to whole stereo frames.
constexpr uint32_t kWavMaxDataBytes = (0xFFFFFFFFu - 36u) & ~3u;

// Background writer for capture files (the host streams). A null table, or
// attach returning null, makes the capture write straight to its file.
struct AudioHostStreamOps {
    void *(*attach)(FILE *file);
    int (*write)(void *stream, const void *data, size_t bytes);  // 0 on failure
    int (*destroy)(void *stream);  // writes out the buffers; nonzero when a write failed
};
void audio_set_host_stream_ops(const AudioHostStreamOps *ops);

// Requested device rate for a frequency setting: the setting inside
// 8,000..192,000 Hz, else 48,000.
int audio_requested_rate(int frequency_setting);

// Opens the default output device and starts the bridge; then sets the
// master volume from the volume setting. Returns 0 when a device plays,
// -1 when the run goes on silent (the reason has been printed).
int audio_open_device(int frequency_setting, int volume_setting);
bool audio_device_open();
int audio_device_rate();

extern "C" void genesis_audio_callback(void *user, uint8_t *buffer, int bytes);

void audio_set_playback_enabled(int on);
void audio_close();
// Restarts the bridge after the machine jumped in time (a rewind): the
// bridge and the mixer's underrun and flush baselines reset under the
// device lock. Nothing without an open device.
void audio_bridge_reset();
// The bridge's running statistics, read under the audio-device lock; 0 and
// nothing filled when no device or no started bridge exists.
int audio_bridge_stats(struct rab_stats *out);

// Accepts and ignores "--audio-backend=..." (returns 1 when arg is one).
int audio_obsolete_backend_option(const char *arg);

// WAV capture. start returns -1 when the path cannot be opened (the caller
// reports it) and 0 once the capture runs.
int audio_wav_start(const char *path);
void audio_wav_stop();
// A capture is running (also before its first block).
bool audio_wav_active();
