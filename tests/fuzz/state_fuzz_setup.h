// Shared by the state loaders' targets: a reset machine whose sound sections
// reach the mixer's PSG and event queue, and the whole-machine digest.
#pragma once

#include <cstring>

#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "runtime/machine_links.h"
#include "runtime/state/runtime_state.h"
#include "state/rb_state.h"

namespace fuzz {

inline void state_machine_once() {
    static const bool ready = [] {
        machine_links_reset_defaults();
        runtime_reset_all();
        g_machine_links.audio_event_push = audio_event_push;
        g_rb_audio_links = {get_psg, audio_event_queue_save, audio_event_queue_load, [] {}};
        return true;
    }();
    (void)ready;
}

inline rb_digest state_digest() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

inline bool same_digest(const rb_digest &a, const rb_digest &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace fuzz
