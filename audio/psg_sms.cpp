// Master System / Game Gear PSG backend: stereo through the Game Gear
// panning register, one sample per 16 clocks. Runs of samples in which no
// audible channel changes its output bit are produced in one step.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/psg_common.h"
#include "audio/sega_psg.h"

using namespace psg;

namespace {

constexpr uint32_t kDivider = 16;

// Register block; the in-memory layout is the stored one (56 bytes).
struct PsgSmsRegs {
    uint16_t tone_p[3];
    uint16_t spare0;
    int32_t tone_c[3];
    uint8_t tone_o[3];
    uint8_t vol[4];
    uint8_t noise_ctrl;
    int32_t noise_c;
    uint16_t lfsr;
    uint8_t noise_o;
    uint8_t latch;
    uint8_t gg_panning;
    uint8_t spare1[3];
    int32_t l_out, l_in, r_out, r_in;
};
// The asserts pin the compiler's layout to the byte offsets that sms_regs_store and sms_regs_fetch
// use as literals. Moving, adding or resizing a field shifts those offsets and breaks saved
// states.
static_assert(sizeof(PsgSmsRegs) == kPsgSmsRegBlockSize);
static_assert(offsetof(PsgSmsRegs, noise_c) == 28);
static_assert(offsetof(PsgSmsRegs, gg_panning) == 36);
static_assert(offsetof(PsgSmsRegs, l_out) == 40);

}  // namespace

struct psg_sms_state {
    uint32_t initialised;
    // Input clocks not yet turned into a sample; sms_load accepts only values below kDivider.
    uint32_t leftover;
    int16_t ring[kPsgRingSize * 2];
    // wpos and rpos count stereo frames from the start of ring and do not wrap. Both return to 0
    // once the reader catches up.
    uint64_t wpos;
    uint64_t rpos;
    PsgSmsRegs r;
    int32_t mix_l[16];
    int32_t mix_r[16];
    // Bit c is set when channel c has a non-zero level and is panned to at least one side.
    uint32_t audible;
    uint32_t mono;
};

namespace {

// Rebuilds the data derived from volumes and panning. It must run after every change to either, or
// sms_advance keeps mixing with stale tables.
void sn_prepare_mix(psg_sms_state *s) {
    const PsgSmsRegs &r = s->r;
    s->audible = 0;
    s->mono = 1;
    for (int c = 0; c < 4; ++c) {
        bool panned = r.gg_panning & ((0x10u << c) | (1u << c));
        if (SN_VOL[r.vol[c]] != 0 && panned) s->audible |= 1u << c;
    }
    for (int idx = 0; idx < 16; ++idx) {
        int32_t l = 0, rr = 0;
        for (int c = 0; c < 4; ++c) {
            // A channel swings between plus and minus its level. Index 5 (binary 0101) adds
            // channels 0 and 2 and subtracts 1 and 3, before panning picks the sides.
            int32_t v = (idx & (1 << c)) ? SN_VOL[r.vol[c]] : -SN_VOL[r.vol[c]];
            if (r.gg_panning & (0x10u << c)) l += v;
            if (r.gg_panning & (1u << c)) rr += v;
        }
        s->mix_l[idx] = l;
        s->mix_r[idx] = rr;
        if (l != rr) s->mono = 0;
    }
}

void sms_reset_state(psg_sms_state *s) {
    regs_power_on(s->r);
    s->r.gg_panning = 0xFF;
    s->leftover = 0;
    s->wpos = s->rpos = 0;
    s->initialised = 1;
    sn_prepare_mix(s);
}

// Entry points that fetch the state through here reset it first if initialised is still zero, so a
// zero-filled block works as an instance.
inline psg_sms_state *sms(void *inst) {
    auto *s = static_cast<psg_sms_state *>(inst);
    if (!s->initialised) sms_reset_state(s);
    return s;
}

void *sms_create(uint32_t) {
    auto *s = static_cast<psg_sms_state *>(std::calloc(1, sizeof(psg_sms_state)));
    if (s) sms_reset_state(s);
    return s;
}

void sms_destroy(void *inst) { std::free(inst); }
void sms_reset(void *inst) { sms_reset_state(static_cast<psg_sms_state *>(inst)); }

void sms_write(void *inst, uint8_t b) {
    psg_sms_state *s = sms(inst);
    if (port_write(s->r, b)) sn_prepare_mix(s);
}

int sms_stereo(void *inst, uint8_t value) {
    psg_sms_state *s = sms(inst);
    s->r.gg_panning = value;
    sn_prepare_mix(s);
    return 1;
}

// Packs the four output bits into an index for mix_l and mix_r. Each output must be 0 or 1,
// otherwise the index leaves the 16-entry tables.
inline unsigned out_index(const PsgSmsRegs &r) {
    return unsigned(r.tone_o[0] | (r.tone_o[1] << 1) | (r.tone_o[2] << 2) | (r.noise_o << 3));
}

// Moves every counter by n samples in closed form (no output produced).
void sms_jump(PsgSmsRegs &r, uint64_t n) {
    tones_jump(r, n);
    uint64_t e = noise_counter_jump(r, n);
    // The shift register has to be stepped once per noise expiry. The output bit is taken after
    // the last shift and stays as it was when nothing expired.
    for (uint64_t i = 0; i < e; ++i) r.lfsr = lfsr_shift(r.lfsr, r.noise_ctrl & 4);
    if (e) r.noise_o = r.lfsr & 1;
}

void sms_emit(psg_sms_state *s, uint64_t at, unsigned idx) {
    PsgSmsRegs &r = s->r;
    // The filter carries state from sample to sample, so even a run with a constant index needs
    // one call per sample.
    int32_t l = filter_step(r.l_in, r.l_out, s->mix_l[idx]);
    int32_t rr = s->mono ? l : filter_step(r.r_in, r.r_out, s->mix_r[idx]);
    s->ring[2 * at] = int16_t(l);
    s->ring[2 * at + 1] = int16_t(rr);
}

void sms_advance(void *inst, uint32_t m) {
    psg_sms_state *s = sms(inst);
    PsgSmsRegs &r = s->r;
    // The last argument is the room left after wpos. Positions are not wrapped, so writing more
    // frames than that would run past the ring.
    const uint64_t n = samples_due(s->leftover, m, kDivider, kPsgRingSize - s->wpos);
    uint64_t done = 0;
    while (done < n) {
        // Samples before the next expiry of an audible channel keep the index.
        uint64_t run = n - done;
        for (int c = 0; c < 4; ++c) {
            // A silent channel adds 0 to both sides, so it may flip inside a run without being
            // heard; sms_jump still keeps its counter and output current.
            if (!(s->audible & (1u << c))) continue;
            // The run stops one sample short of the expiry. With a distance of 5 and 100 samples
            // due, 4 are emitted with one index and the fifth goes through the single step below.
            uint64_t d = counter_distance(c < 3 ? r.tone_c[c] : r.noise_c) - 1;
            if (d < run) run = d;
        }
        if (run > 0) {
            unsigned idx = out_index(r);
            for (uint64_t i = 0; i < run; ++i) sms_emit(s, s->wpos + done + i, idx);
            sms_jump(r, run);
            done += run;
            // Without this exit the single step would move the counters and write one sample
            // beyond n.
            if (done >= n) break;
        }
        // Here the counters step before the output is read, so the new bit is heard in the very
        // sample in which it flips.
        tones_step(r);
        if (noise_counter_step(r)) noise_shift(r);
        sms_emit(s, s->wpos + done, out_index(r));
        ++done;
    }
    s->wpos += n;
}

uint32_t sms_available(void *inst) {
    psg_sms_state *s = sms(inst);
    return uint32_t(s->wpos - s->rpos);
}

uint32_t sms_render(void *inst, int16_t *dst, uint32_t n) {
    psg_sms_state *s = sms(inst);
    if (!dst) return 0;
    uint64_t avail = s->wpos - s->rpos;
    uint32_t k = uint32_t(n < avail ? n : avail);
    std::memcpy(dst, s->ring + 2 * s->rpos, size_t(k) * 2 * sizeof(int16_t));
    s->rpos += k;
    // Draining the ring makes its whole length writable again. After a partial read, the space
    // before rpos stays out of use until the rest is taken.
    if (s->rpos >= s->wpos) s->rpos = s->wpos = 0;
    return k;
}

void sms_clock_reset(void *inst) { sms(inst)->leftover = 0; }
int sms_audition(void *, uint32_t) { return 0; }
uint32_t sms_peek(void *, int16_t *, int16_t *, uint32_t) { return 0; }

void sms_regs_store(const PsgSmsRegs &r, uint8_t *p) {
    regs_store_common(r, p);
    p[34] = r.noise_o;
    p[35] = r.latch;
    p[36] = r.gg_panning;
    filter_store(p + 40, r.l_out, r.l_in);
    filter_store(p + 48, r.r_out, r.r_in);
}

void sms_regs_fetch(PsgSmsRegs &r, const uint8_t *p) {
    regs_fetch_common(r, p);
    r.noise_o = p[34];
    r.latch = p[35];
    r.gg_panning = p[36];
    filter_fetch(p + 40, r.l_out, r.l_in);
    filter_fetch(p + 48, r.r_out, r.r_in);
}

int sms_save(void *inst, FILE *f) {
    psg_sms_state *s = sms(inst);
    if (!f) return 0;
    uint8_t block[kPsgSmsSaveSize];
    sms_regs_store(s->r, block);
    le::put32(block + 56, s->leftover);
    return std::fwrite(block, 1, sizeof block, f) == sizeof block;
}

int sms_load(void *inst, FILE *f) {
    psg_sms_state *s = sms(inst);
    if (!f) return 0;
    uint8_t block[kPsgSmsSaveSize];
    if (std::fread(block, 1, sizeof block, f) != sizeof block) return 0;
    // Decoding goes into a local copy, so a short read or a rejected value leaves the running chip
    // untouched.
    PsgSmsRegs r;
    sms_regs_fetch(r, block);
    uint32_t leftover = le::get32(block + 56);
    if (!regs_valid(r) || leftover >= kDivider || !filter_valid(r.l_out, r.l_in) ||
        !filter_valid(r.r_out, r.r_in))
        return 0;
    s->r = r;
    s->leftover = leftover;
    // Unread samples belong to the old state and are dropped. The mix tables are not stored, so
    // they are rebuilt next.
    s->wpos = s->rpos = 0;
    sn_prepare_mix(s);
    return 1;
}

size_t sms_dump(void *inst, char *text, size_t size) {
    psg_sms_state *s = sms(inst);
    if (!text || size == 0) return 0;
    const PsgSmsRegs &r = s->r;
    int k = std::snprintf(text, size,
                          "tone0_period=%u\ntone1_period=%u\ntone2_period=%u\ntone0_vol=%u\n"
                          "tone1_vol=%u\ntone2_vol=%u\nnoise_vol=%u\nnoise_ctrl=%u\nlfsr=%u\n"
                          "gg_panning=%u\n",
                          r.tone_p[0], r.tone_p[1], r.tone_p[2], r.vol[0], r.vol[1], r.vol[2],
                          r.vol[3], r.noise_ctrl, r.lfsr, r.gg_panning);
    return dump_length(k, text, size);
}

}  // namespace

// The entries are matched by position and must follow the member order of sega_psg_ops.
extern "C" const sega_psg_ops sega_psg_sms_ops = {
    sms_create, sms_destroy,     sms_reset, sms_write, sms_advance,  sms_available,
    sms_render, sms_stereo,      sms_save,  sms_load,  sms_audition, sms_peek,
    nullptr,    sms_clock_reset, nullptr,   nullptr,   nullptr,      sms_dump,
};
