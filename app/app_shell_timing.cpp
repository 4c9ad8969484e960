// The frame's timing: the hitch ring that keeps slow frames, and the pacer
// that holds presentation to the target rate.

#include "app/app_shell_run.h"

#include "audio/audio_mixer.h"

namespace app_shell {

// --- timing of one frame --------------------------------------------------------

HitchRing s_hitches;

void host_timing_dump(FILE *o) {
    uint32_t kept = s_hitches.events < 128 ? s_hitches.events : 128;
    std::fprintf(o,
                 "[HOST-TIMING] events=%u retained=%u max_frame_us=%u "
                 "phases=input,simulation,reserved,post,audio,persistence,present,layout,pacer\n",
                 s_hitches.events, kept, s_hitches.max_frame_us);
    for (uint32_t i = 0; i < kept; i++) {
        // Starts events - kept entries in and wraps: with 130 events, i = 0 reads slot 2 and i =
        // 127 reads slot 1.
        const HostHitch &h = s_hitches.e[(s_hitches.events - kept + i) % 128];
        std::fprintf(o, "[HOST-HITCH] frame=%u total_us=%u phase_us=", h.frame, h.total_us);
        for (int k = 0; k < kFramePhases; k++) std::fprintf(o, "%s%u", k ? "," : "", h.phase_us[k]);
        std::fprintf(o, " lock_us=%u callback_us=%u fill_us=%u conceals=%llu repeated=%llu\n",
                     h.lock_us, h.callback_us, h.fill_us, (unsigned long long)h.conceals,
                     (unsigned long long)h.repeated);
    }
}

uint64_t audio_conceals() {
    const AudioHostTiming *t = audio_host_timing();
    return t ? t->conceals : 0;
}

}  // namespace app_shell

using namespace app_shell;

extern "C" {

void app_pacer_setup(FramePacer *p, uint64_t freq, double rate) {
    *p = {};
    // A rate that fails this test leaves whole_ticks at 0, which retro_frame_pacer_deadline takes
    // as pacing off.
    if (freq && rate > 0 && (double)freq >= rate) {
        double tpf = (double)freq / rate;
        p->whole_ticks = (uint64_t)tpf;
        // The part of a tick lost by truncation: 1000 ticks at rate 60 give 16 whole and about
        // 0.667 here.
        p->frac_ticks = tpf - (double)p->whole_ticks;
    }
}

uint64_t retro_frame_pacer_deadline(FramePacer *p, uint64_t now) {
    if (!p->whole_ticks) {
        p->started = 0;
        return now;
    }
    uint64_t base;
    // More than one whole period late restarts the schedule at now instead of rushing out the
    // missed frames. With 16 ticks and a deadline of 100, now = 116 keeps 100 but 117 restarts.
    // The first comparison keeps the unsigned subtraction from wrapping.
    if (!p->started || (p->next_deadline < now && now - p->next_deadline > p->whole_ticks)) {
        p->frac_acc = 0;
        p->rational_acc = 0;
        p->started = 1;
        base = now;
    } else {
        base = p->next_deadline;
    }
    p->next_deadline = base + p->whole_ticks;
    // Integer carry without rounding drift: 2/3 adds a tick on two of three frames. A zero
    // denominator, as app_pacer_setup leaves it, selects the floating fraction.
    if (p->rational_den) {
        p->rational_acc += p->rational_num;
        if (p->rational_acc >= p->rational_den) {
            p->next_deadline++;
            p->rational_acc -= p->rational_den;
        }
    } else {
        p->frac_acc += p->frac_ticks;
        if (p->frac_acc >= 1.0) {
            p->next_deadline++;
            p->frac_acc -= 1.0;
        }
    }
    // The caller gets this frame's deadline, not the one just stored; after a restart that is now,
    // so there is no wait.
    return base;
}

void genesis_host_wait_until(uint64_t deadline, uint64_t frequency) {
    if (!frequency) return;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    uint64_t ms = (deadline - now) * 1000 / frequency;
    if (ms > 2) {
        // SDL_Delay can oversleep, so it stops a millisecond short and the loop below spins out
        // the rest.
        SDL_Delay((Uint32)(ms - 1));
        if (SDL_GetPerformanceCounter() >= deadline) return;
    }
    while (SDL_GetPerformanceCounter() < deadline) {}
}

}  // extern "C"
