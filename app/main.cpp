// tvxq77: the composition root. Installs the neighbouring layers linked into
// this build into the shell's service table, then runs the shell. A service
// whose layer is not part of the build yet keeps the shell's least default.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_shell.h"
#include "app/crash_report.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "app/wire_input.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"

namespace {

int audio_open(int frequency, int volume) { return audio_open_device(frequency, volume) == 0; }
int audio_is_open() { return audio_device_open() ? 1 : 0; }
int wav_start(const char *path) { return audio_wav_start(path) == 0; }
int wav_open() { return audio_wav_data_bytes() > 0 ? 1 : 0; }
void audio_stats(AppAudioStats *out) {
    const AudioDeliveryStats *s = audio_delivery_stats();
    if (!s) return;
    out->flushes = s->flushes;
    out->mixed_fm_frames = s->fm_frames_total;
    out->mixed_psg_frames = s->out_frames_total;
}

void set_master_volume(int volume_256) { audio_mixer_set_master_volume(volume_256 * 100 / 256); }

void install_services() {
    app_wire_input();

    AppShellOps &o = g_app_ops;

    o.sound_init = audio_mixer_init;
    o.audio_sink = audio_shell_sink;
    o.audio_sink_clear = audio_shell_sink_clear;
    o.audio_open = audio_open;
    o.audio_device_open = audio_is_open;
    o.audio_close = audio_close;
    o.audio_set_playback_enabled = audio_set_playback_enabled;
    o.audio_flush = audio_flush;
    o.wav_start = wav_start;
    o.wav_stop = audio_wav_stop;
    o.wav_open = wav_open;
    o.audio_stats = audio_stats;
    o.chip_trace_dump = chip_trace_dump;

    g_runtime_ui_services.set_master_volume = set_master_volume;
    g_runtime_ui_services.set_filter_bypass = audio_mixer_set_filter_bypass;

    g_machine_links.crash_report_dump_persistent = crash_report_dump_persistent;
    g_machine_links.evidence_frame_end = runtime_evidence_frame;
}

}  // namespace

int main(int argc, char **argv) {
    install_services();
    return app_main(argc, argv);
}
