// Plain C interface over the resampling audio bridge for other hosts: an
// opaque, heap-allocated bridge and calls that tolerate null arguments.
#pragma once

#include <cstdint>

#include "audio/rab.h"

extern "C" {

typedef struct rab_bridge recomp_audio;

// Allocates and initialises a bridge; null on any failure.
recomp_audio *recomp_audio_create(const rab_config *config);
void recomp_audio_destroy(recomp_audio *bridge);
void recomp_audio_reset(recomp_audio *bridge);
void recomp_audio_push(recomp_audio *bridge, const int16_t *frames, int n);
void recomp_audio_pull(recomp_audio *bridge, int16_t *out, int n);
double recomp_audio_fill_ms(const recomp_audio *bridge);
// Zeroes the record for a null bridge.
void recomp_audio_stats(const recomp_audio *bridge, rab_stats *stats);

}  // extern "C"
