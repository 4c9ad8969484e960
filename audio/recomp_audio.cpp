/*
 * Owns the heap block that holds a bridge and screens the arguments, then leaves the real work to
 * the rab_ functions. It adds no locking, so the caller must still serialise push, pull and reset.
 */
#include "audio/recomp_audio.h"

#include <cstdlib>
#include <cstring>

extern "C" {

recomp_audio *recomp_audio_create(const rab_config *config) {
    if (!config) return nullptr;
    auto *b = static_cast<rab_bridge *>(std::calloc(1, sizeof(rab_bridge)));
    if (!b) return nullptr;
    if (rab_init(b, config) != RAB_OK) {
        std::free(b);
        return nullptr;
    }
    return b;
}

void recomp_audio_destroy(recomp_audio *b) {
    if (!b) return;
    // Must come before the free below, as it works on the block that call releases.
    rab_free(b);
    std::free(b);
}

void recomp_audio_reset(recomp_audio *b) {
    if (b) rab_reset(b);
}

void recomp_audio_push(recomp_audio *b, const int16_t *frames, int n) {
    if (b && frames && n > 0) rab_push(b, frames, n);
}

// When a check fails, out is left untouched and not filled with silence.
void recomp_audio_pull(recomp_audio *b, int16_t *out, int n) {
    if (b && out && n > 0) rab_pull(b, out, n);
}

double recomp_audio_fill_ms(const recomp_audio *b) { return b ? rab_fill_ms(b) : 0; }

void recomp_audio_stats(const recomp_audio *b, rab_stats *stats) {
    if (!stats) return;
    if (!b) {
        std::memset(stats, 0, sizeof *stats);
        return;
    }
    rab_get_stats(b, stats);
}

}  // extern "C"
