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
static_assert(sizeof(PsgSmsRegs) == kPsgSmsRegBlockSize);
static_assert(offsetof(PsgSmsRegs, noise_c) == 28);
static_assert(offsetof(PsgSmsRegs, gg_panning) == 36);
static_assert(offsetof(PsgSmsRegs, l_out) == 40);

}  // namespace

struct psg_sms_state {
    uint32_t initialised;
    uint32_t leftover;
    int16_t ring[kPsgRingSize * 2];
    uint64_t wpos;
    uint64_t rpos;
    PsgSmsRegs r;
    int32_t mix_l[16];
    int32_t mix_r[16];
    uint32_t audible;
    uint32_t mono;
};

namespace {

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
    PsgSmsRegs &r = s->r;
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < 3; ++i) {
        r.tone_p[i] = 1;
        r.tone_c[i] = 1;
    }
    for (int i = 0; i < 4; ++i) r.vol[i] = 15;
    r.noise_c = 16;
    r.lfsr = 0x8000;
    r.gg_panning = 0xFF;
    s->leftover = 0;
    s->wpos = s->rpos = 0;
    s->initialised = 1;
    sn_prepare_mix(s);
}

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
    PsgSmsRegs &r = s->r;
    if (b & 0x80) r.latch = (b >> 4) & 7;
    unsigned c = r.latch >> 1;
    if (r.latch & 1) {
        uint8_t v = b & 0x0F;
        bool changed = SN_VOL[r.vol[c]] != SN_VOL[v];
        r.vol[c] = v;
        if (changed) sn_prepare_mix(s);
    } else if (c < 3) {
        if (b & 0x80)
            r.tone_p[c] = uint16_t((r.tone_p[c] & 0x3F0) | (b & 0x0F));
        else
            r.tone_p[c] = uint16_t(((b & 0x3F) << 4) | (r.tone_p[c] & 0x0F));
    } else {
        r.noise_ctrl = b & 7;
        r.lfsr = 0x8000;
    }
}

int sms_stereo(void *inst, uint8_t value) {
    psg_sms_state *s = sms(inst);
    s->r.gg_panning = value;
    sn_prepare_mix(s);
    return 1;
}

inline unsigned out_index(const PsgSmsRegs &r) {
    return unsigned(r.tone_o[0] | (r.tone_o[1] << 1) | (r.tone_o[2] << 2) | (r.noise_o << 3));
}

// Moves every counter by n samples in closed form (no output produced).
void sms_jump(PsgSmsRegs &r, uint64_t n) {
    for (int c = 0; c < 3; ++c)
        r.tone_o[c] ^= uint8_t(counter_jump(r.tone_c[c], reload_of(r.tone_p[c]), n) & 1);
    uint64_t e = counter_jump(r.noise_c, noise_reload(r.noise_ctrl, r.tone_p[2]), n);
    for (uint64_t i = 0; i < e; ++i) r.lfsr = lfsr_shift(r.lfsr, r.noise_ctrl & 4);
    if (e) r.noise_o = r.lfsr & 1;
}

void sms_emit(psg_sms_state *s, uint64_t at, unsigned idx) {
    PsgSmsRegs &r = s->r;
    int32_t l = filter_step(r.l_in, r.l_out, s->mix_l[idx]);
    int32_t rr = s->mono ? l : filter_step(r.r_in, r.r_out, s->mix_r[idx]);
    s->ring[2 * at] = int16_t(l);
    s->ring[2 * at + 1] = int16_t(rr);
}

void sms_advance(void *inst, uint32_t m) {
    psg_sms_state *s = sms(inst);
    PsgSmsRegs &r = s->r;
    uint64_t total = uint64_t(s->leftover) + m;
    s->leftover = uint32_t(total & 15);
    uint64_t n = total >> 4;
    uint64_t room = kPsgRingSize - s->wpos;
    if (n > room) n = room;
    uint64_t done = 0;
    while (done < n) {
        // Samples before the next expiry of an audible channel keep the index.
        uint64_t run = n - done;
        for (int c = 0; c < 4; ++c) {
            if (!(s->audible & (1u << c))) continue;
            uint64_t d = counter_distance(c < 3 ? r.tone_c[c] : r.noise_c) - 1;
            if (d < run) run = d;
        }
        if (run > 0) {
            unsigned idx = out_index(r);
            for (uint64_t i = 0; i < run; ++i) sms_emit(s, s->wpos + done + i, idx);
            sms_jump(r, run);
            done += run;
            if (done >= n) break;
        }
        for (int c = 0; c < 3; ++c)
            if (counter_step(r.tone_c[c], reload_of(r.tone_p[c]))) r.tone_o[c] ^= 1;
        if (counter_step(r.noise_c, noise_reload(r.noise_ctrl, r.tone_p[2]))) {
            r.lfsr = lfsr_shift(r.lfsr, r.noise_ctrl & 4);
            r.noise_o = r.lfsr & 1;
        }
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
    if (s->rpos >= s->wpos) s->rpos = s->wpos = 0;
    return k;
}

void sms_clock_reset(void *inst) { sms(inst)->leftover = 0; }
int sms_audition(void *, uint32_t) { return 0; }
uint32_t sms_peek(void *, int16_t *, int16_t *, uint32_t) { return 0; }

void sms_regs_store(const PsgSmsRegs &r, uint8_t *p) {
    std::memset(p, 0, kPsgSmsRegBlockSize);
    for (int i = 0; i < 3; ++i) put16(p + 2 * i, r.tone_p[i]);
    for (int i = 0; i < 3; ++i) put32(p + 8 + 4 * i, uint32_t(r.tone_c[i]));
    for (int i = 0; i < 3; ++i) p[20 + i] = r.tone_o[i];
    for (int i = 0; i < 4; ++i) p[23 + i] = r.vol[i];
    p[27] = r.noise_ctrl;
    put32(p + 28, uint32_t(r.noise_c));
    put16(p + 32, r.lfsr);
    p[34] = r.noise_o;
    p[35] = r.latch;
    p[36] = r.gg_panning;
    put32(p + 40, uint32_t(r.l_out));
    put32(p + 44, uint32_t(r.l_in));
    put32(p + 48, uint32_t(r.r_out));
    put32(p + 52, uint32_t(r.r_in));
}

void sms_regs_fetch(PsgSmsRegs &r, const uint8_t *p) {
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < 3; ++i) r.tone_p[i] = get16(p + 2 * i);
    for (int i = 0; i < 3; ++i) r.tone_c[i] = int32_t(get32(p + 8 + 4 * i));
    for (int i = 0; i < 3; ++i) r.tone_o[i] = p[20 + i];
    for (int i = 0; i < 4; ++i) r.vol[i] = p[23 + i];
    r.noise_ctrl = p[27];
    r.noise_c = int32_t(get32(p + 28));
    r.lfsr = get16(p + 32);
    r.noise_o = p[34];
    r.latch = p[35];
    r.gg_panning = p[36];
    r.l_out = int32_t(get32(p + 40));
    r.l_in = int32_t(get32(p + 44));
    r.r_out = int32_t(get32(p + 48));
    r.r_in = int32_t(get32(p + 52));
}

int sms_save(void *inst, FILE *f) {
    psg_sms_state *s = sms(inst);
    if (!f) return 0;
    uint8_t block[kPsgSmsSaveSize];
    sms_regs_store(s->r, block);
    put32(block + 56, s->leftover);
    return std::fwrite(block, 1, sizeof block, f) == sizeof block;
}

bool range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

int sms_load(void *inst, FILE *f) {
    psg_sms_state *s = sms(inst);
    if (!f) return 0;
    uint8_t block[kPsgSmsSaveSize];
    if (std::fread(block, 1, sizeof block, f) != sizeof block) return 0;
    PsgSmsRegs r;
    sms_regs_fetch(r, block);
    uint32_t leftover = get32(block + 56);
    bool ok = r.noise_ctrl <= 7 && range(r.noise_c, 1, 1023) && r.noise_o < 2 && r.latch <= 7 &&
              leftover <= 15 && range(r.l_out, -32768, 32767) && range(r.r_out, -32768, 32767) &&
              range(r.l_in, -32764, 32764) && range(r.r_in, -32764, 32764);
    for (int i = 0; i < 3 && ok; ++i)
        ok = r.tone_p[i] < 1024 && range(r.tone_c[i], 1, 1023) && r.tone_o[i] <= 1;
    for (int i = 0; i < 4 && ok; ++i) ok = r.vol[i] <= 15;
    if (!ok) return 0;
    s->r = r;
    s->leftover = leftover;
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
    if (k < 0 || size_t(k) >= size) {
        text[0] = 0;
        return 0;
    }
    return size_t(k);
}

}  // namespace

extern "C" const sega_psg_ops sega_psg_sms_ops = {
    sms_create, sms_destroy, sms_reset, sms_write, sms_advance, sms_available,
    sms_render, sms_stereo,  sms_save,  sms_load,  sms_audition, sms_peek,
    nullptr,    sms_clock_reset, nullptr, nullptr, nullptr, sms_dump,
};
