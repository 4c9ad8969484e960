// Genesis PSG backend: mono, one sample per 240 master clocks, a filtered
// and a raw stream, and the audition streams of a channel subset.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/psg_common.h"
#include "audio/sega_psg.h"

using namespace psg;

namespace {

constexpr uint32_t kDivider = 240;

// Register block; the in-memory layout is the stored one (48 bytes).
struct PsgGenRegs {
    uint16_t tone_p[3];
    uint16_t spare0;
    int32_t tone_c[3];
    uint8_t tone_o[3];
    uint8_t vol[4];
    uint8_t noise_ctrl;
    int32_t noise_c;
    uint16_t lfsr;
    uint8_t noise_ff;
    uint8_t noise_o;
    uint8_t latch;
    uint8_t spare1[3];
    int32_t filt_out;
    int32_t filt_in;
};
static_assert(sizeof(PsgGenRegs) == kPsgGenesisRegBlockSize);
static_assert(offsetof(PsgGenRegs, tone_c) == 8);
static_assert(offsetof(PsgGenRegs, tone_o) == 20);
static_assert(offsetof(PsgGenRegs, vol) == 23);
static_assert(offsetof(PsgGenRegs, noise_ctrl) == 27);
static_assert(offsetof(PsgGenRegs, noise_c) == 28);
static_assert(offsetof(PsgGenRegs, lfsr) == 32);
static_assert(offsetof(PsgGenRegs, latch) == 36);
static_assert(offsetof(PsgGenRegs, filt_out) == 40);

// The filter's output on a held input is a function of where it starts
// (previous input, previous output) and the input alone, and a tone held for
// a while brings the same starts back at every half period: the outputs of
// runs already made are kept by their start and served again. An entry
// holds the first outputs of its start (up to kRunKeep) and whether they
// reached the point where the output stops moving.
constexpr uint32_t kRunSlots = 64;
constexpr uint32_t kRunKeep = 256;
struct FilterRun {
    int32_t x_prev, y_prev, x;
    uint16_t len;  // 0: empty
    uint16_t settled;
    int16_t out[kRunKeep];
};
// Where few runs come back (several tones and noise at once), keeping them
// costs more than it saves: after a window of kRunWindow looks that found
// less than a quarter, only every eighth run goes through them until a
// window finds more again.
constexpr uint32_t kRunWindow = 128;
constexpr uint64_t kRunShort = 16;
struct FilterRuns {
    FilterRun slot[kRunSlots];
    uint32_t looked, found, calls;
    uint32_t sparse;  // 1: the last window found few
};

}  // namespace

struct psg_genesis_state {
    uint32_t initialised;
    uint32_t leftover;
    int16_t ring[kPsgRingSize];
    int16_t raw[kPsgRingSize];
    int16_t aud_ring[kPsgRingSize];
    int16_t aud_raw[kPsgRingSize];
    uint32_t aud_mask;
    int32_t aud_in;
    int32_t aud_out;
    uint64_t wpos;
    uint64_t rpos;
    uint32_t separate;
    uint32_t aud_history;
    PsgGenRegs r;
    LfsrMatrices mats;
    uint32_t mats_built;
    FilterRuns runs;
};

namespace {

void gen_reset_state(psg_genesis_state *s) {
    regs_power_on(s->r);
    s->aud_in = s->aud_out = 0;
    s->aud_history = 0;
    s->leftover = 0;
    s->wpos = s->rpos = 0;
    s->separate = s->aud_mask != 15;
    s->initialised = 1;
}

inline psg_genesis_state *gen(void *inst) {
    auto *s = static_cast<psg_genesis_state *>(inst);
    if (!s->initialised) {
        if (s->aud_mask > 15) s->aud_mask = 15;
        gen_reset_state(s);
    }
    return s;
}

void *gen_create(uint32_t master_clock) {
    auto *s = static_cast<psg_genesis_state *>(std::calloc(1, sizeof(psg_genesis_state)));
    if (!s) return nullptr;
    s->aud_mask = 15;
    gen_reset_state(s);
    return s;
}

void gen_destroy(void *inst) { std::free(inst); }

void gen_reset(void *inst) { gen_reset_state(static_cast<psg_genesis_state *>(inst)); }

void gen_write(void *inst, uint8_t b) { port_write(gen(inst)->r, b); }

inline int32_t channel_sum(const PsgGenRegs &r, uint32_t mask) {
    int32_t sum = 0;
    for (int c = 0; c < 4; ++c) {
        if (!(mask & (1u << c))) continue;
        int32_t v = SN_VOL[r.vol[c]];
        uint8_t bit = c < 3 ? r.tone_o[c] : r.noise_o;
        sum += bit ? v : -v;
    }
    return sum;
}

// The noise register shifts on every other expiry of its counter.
void gen_step_counters(PsgGenRegs &r) {
    tones_step(r);
    if (noise_counter_step(r)) {
        uint8_t before = r.noise_ff;
        r.noise_ff ^= 1;
        if (before == 0) noise_shift(r);
    }
}

constexpr uint64_t kLfsrStepwise = 16;

// Moves counters, outputs, flip-flop and LFSR forward by n samples exactly
// as n single steps would.
void gen_jump_counters(psg_genesis_state *s, uint64_t n) {
    PsgGenRegs &r = s->r;
    tones_jump(r, n);
    uint64_t e = noise_counter_jump(r, n);
    if (e) {
        uint64_t shifts = r.noise_ff == 0 ? (e + 1) / 2 : e / 2;
        r.noise_ff ^= uint8_t(e & 1);
        if (shifts) {
            bool white = r.noise_ctrl & 4;
            if (shifts <= kLfsrStepwise) {
                // A few shifts (runs reach past the shifts that leave the
                // output as it is) cost less one by one than through the
                // jump tables.
                for (uint64_t i = 0; i < shifts; ++i) r.lfsr = lfsr_shift(r.lfsr, white);
            } else {
                if (white && !s->mats_built) {
                    lfsr_build(s->mats);
                    s->mats_built = 1;
                }
                r.lfsr = lfsr_jump(r.lfsr, shifts, white, &s->mats);
            }
            r.noise_o = r.lfsr & 1;
        }
    }
}

// Steps before the next expiry of a counter whose channel sounds and whose
// output it changes (counting the expiring step); no limit when every
// channel is off.
uint64_t steps_to_audible_change(const PsgGenRegs &r) {
    uint64_t d = UINT64_MAX;
    for (int c = 0; c < 3; ++c)
        if (SN_VOL[r.vol[c]] && counter_distance(r.tone_c[c]) < d)
            d = counter_distance(r.tone_c[c]);
    if (SN_VOL[r.vol[3]]) {
        // Only an expiry that shifts the register (the flip-flop was 0)
        // can change the noise output, and the k-th shift from now gives
        // the register's present bit k: the first heard expiry is the
        // shift that brings a bit other than the present output (or the
        // 15th shift, past which the bits are the feedback's).
        uint32_t k = 1;
        while (k < 15 && ((r.lfsr >> k) & 1) == r.noise_o) ++k;
        const uint64_t expiries = 2 * uint64_t(k) - (r.noise_ff == 0 ? 1 : 0);
        const uint64_t reload = noise_reload(r.noise_ctrl, r.tone_p[2]);
        const uint64_t noise = counter_distance(r.noise_c) + (expiries - 1) * reload;
        if (noise < d) d = noise;
    }
    return d;
}

// Steady steps of the filter on an input of the sign of its output (or 0), once
// its previous input is that input: with z the output's size and c the
// input's share ((x + x) x 2517, in size), each step is
// z = (c + z x 60504) >> 16, as the rule's truncation toward zero gives it
// for either sign. With |x| <= kSteadyInput and |z| <= 32767 the sum stays
// below 2,143,683,073, so the rule's clamps never act and z stays in range.
constexpr int32_t kSteadyInput = 32000;

inline bool steady_ready(int32_t x_prev, int32_t y, int32_t x) {
    return x_prev == x && x >= -kSteadyInput && x <= kSteadyInput && y >= -32767 && y <= 32767 &&
           (x > 0   ? y >= 0
            : x < 0 ? y <= 0
                    : true);
}

// k samples of the filter on a steady input. Once input and output stop
// moving every further sample is the same, so the rest is filled.
void filter_steady(int32_t &x_prev, int32_t &y_prev, int32_t x, int16_t *out, uint64_t k) {
    uint64_t i = 0;
    for (; i < k && !steady_ready(x_prev, y_prev, x); ++i) {
        const bool settled = x_prev == x;
        const int32_t before = y_prev;
        const int32_t y = filter_step(x_prev, y_prev, x);
        out[i] = int16_t(y);
        if (settled && y == before) {
            std::fill(out + i + 1, out + k, int16_t(y));
            return;
        }
    }
    if (i == k) return;
    const int32_t sign = x > 0 || (x == 0 && y_prev >= 0) ? 1 : -1;
    const uint32_t c = uint32_t(sign * x) * 2 * 2517;
    uint32_t z = uint32_t(sign * y_prev);
    for (; i < k; ++i) {
        const uint32_t next = (c + z * 60504) >> 16;
        out[i] = int16_t(sign * int32_t(next));
        if (next == z) {
            std::fill(out + i + 1, out + k, int16_t(sign * int32_t(next)));
            break;
        }
        z = next;
    }
    y_prev = sign * int32_t(z);
}

// filter_steady through the kept runs: a start seen before gives its kept
// outputs (all of them when they settled, else as many as were kept, the
// rest made from where they end); a new start's outputs are kept.
void filter_kept(FilterRuns &runs, int32_t &x_prev, int32_t &y_prev, int32_t x, int16_t *out,
                 uint64_t k) {
    // A short run costs less made than looked up and kept.
    if (k < kRunShort || (runs.sparse && (++runs.calls & 7) != 0)) {
        filter_steady(x_prev, y_prev, x, out, k);
        return;
    }
    if (++runs.looked == kRunWindow) {
        runs.sparse = runs.found * 4 < kRunWindow;
        runs.looked = runs.found = 0;
    }
    const uint32_t h = (uint32_t(x_prev) * 0x9E3779B1u ^ uint32_t(y_prev) * 0x85EBCA77u ^
                        uint32_t(x) * 0xC2B2AE3Du) >>
                       26;
    FilterRun &e = runs.slot[h % kRunSlots];
    if (e.len && e.x_prev == x_prev && e.y_prev == y_prev && e.x == x) {
        ++runs.found;
        const uint64_t have = e.len;
        if (k <= have) {
            std::memcpy(out, e.out, k * sizeof(int16_t));
        } else {
            std::memcpy(out, e.out, have * sizeof(int16_t));
            const int16_t last = e.out[have - 1];
            if (e.settled) {
                std::fill(out + have, out + k, last);
            } else {
                // Go on from where the kept outputs end, and keep more.
                int32_t xp = x, yp = last;
                filter_steady(xp, yp, x, out + have, k - have);
                const uint64_t keep = std::min<uint64_t>(k, kRunKeep);
                if (keep > have) {
                    std::memcpy(e.out + have, out + have, (keep - have) * sizeof(int16_t));
                    e.len = uint16_t(keep);
                    e.settled = keep >= 2 && e.out[keep - 1] == e.out[keep - 2];
                }
            }
        }
        x_prev = x;
        y_prev = out[k - 1];
        return;
    }
    const int32_t x0 = x_prev, y0 = y_prev;
    filter_steady(x_prev, y_prev, x, out, k);
    const uint64_t keep = std::min<uint64_t>(k, kRunKeep);
    e.x_prev = x0;
    e.y_prev = y0;
    e.x = x;
    std::memcpy(e.out, out, keep * sizeof(int16_t));
    e.len = uint16_t(keep);
    // Two equal outputs in a row on a held input: every later one is the same.
    e.settled = keep >= 2 && out[keep - 1] == out[keep - 2];
}

// One sample stepped and mixed in full.
void gen_step_sample(psg_genesis_state *s, uint64_t at, uint32_t mask, bool audition) {
    PsgGenRegs &r = s->r;
    gen_step_counters(r);
    int32_t raw = channel_sum(r, 15);
    int32_t y = filter_step(r.filt_in, r.filt_out, raw);
    s->ring[at] = int16_t(y);
    s->raw[at] = int16_t(raw);
    if (audition) {
        int32_t araw = channel_sum(r, mask);
        int32_t ay = filter_step(s->aud_in, s->aud_out, araw);
        s->aud_ring[at] = int16_t(ay);
        s->aud_raw[at] = int16_t(araw);
    } else if (s->separate) {
        s->aud_ring[at] = int16_t(y);
        s->aud_raw[at] = int16_t(raw);
    }
}

void gen_advance(void *inst, uint32_t m) {
    psg_genesis_state *s = gen(inst);
    PsgGenRegs &r = s->r;
    const uint64_t n = samples_due(s->leftover, m, kDivider, kPsgRingSize - s->wpos);
    const uint32_t mask = s->aud_mask;
    const bool audition = mask != 15;
    const uint64_t w0 = s->wpos;

    bool silent = r.vol[0] == 15 && r.vol[1] == 15 && r.vol[2] == 15 && r.vol[3] == 15 &&
                  r.filt_in == 0 && r.filt_out == 0 &&
                  (!audition || (s->aud_in == 0 && s->aud_out == 0));
    if (silent) {
        std::memset(s->ring + w0, 0, n * sizeof(int16_t));
        std::memset(s->raw + w0, 0, n * sizeof(int16_t));
        if (audition || s->separate) {
            std::memset(s->aud_ring + w0, 0, n * sizeof(int16_t));
            std::memset(s->aud_raw + w0, 0, n * sizeof(int16_t));
        }
        gen_jump_counters(s, n);
    } else {
        uint64_t done = 0;
        while (done < n) {
            // The samples before the next audible expiry share one level:
            // counters jumped, the filter run on that level.
            const uint64_t d = steps_to_audible_change(r) - 1;
            const uint64_t run = d < n - done ? d : n - done;
            if (run) {
                gen_jump_counters(s, run);
                const uint64_t at = w0 + done;
                const int32_t raw = channel_sum(r, 15);
                std::fill(s->raw + at, s->raw + at + run, int16_t(raw));
                filter_kept(s->runs, r.filt_in, r.filt_out, raw, s->ring + at, run);
                if (audition) {
                    const int32_t araw = channel_sum(r, mask);
                    std::fill(s->aud_raw + at, s->aud_raw + at + run, int16_t(araw));
                    filter_kept(s->runs, s->aud_in, s->aud_out, araw, s->aud_ring + at, run);
                } else if (s->separate) {
                    std::copy(s->ring + at, s->ring + at + run, s->aud_ring + at);
                    std::fill(s->aud_raw + at, s->aud_raw + at + run, int16_t(raw));
                }
                done += run;
                if (done == n) break;
            }
            gen_step_sample(s, w0 + done, mask, audition);
            ++done;
        }
    }
    s->wpos = w0 + n;
    s->aud_history = mask == 15;
}

uint32_t gen_available(void *inst) {
    psg_genesis_state *s = gen(inst);
    return uint32_t(s->wpos - s->rpos);
}

void gen_consume(psg_genesis_state *s, uint32_t n) {
    s->rpos += n;
    if (s->rpos >= s->wpos) {
        s->rpos = s->wpos = 0;
        s->separate = s->aud_mask != 15;
    }
}

uint32_t gen_pair(void *inst, int16_t *filtered, int16_t *raw, uint32_t n) {
    psg_genesis_state *s = gen(inst);
    if (!filtered && !raw) return 0;
    uint64_t avail = s->wpos - s->rpos;
    uint32_t k = uint32_t(n < avail ? n : avail);
    if (filtered) std::memcpy(filtered, s->ring + s->rpos, k * sizeof(int16_t));
    if (raw) std::memcpy(raw, s->raw + s->rpos, k * sizeof(int16_t));
    gen_consume(s, k);
    return k;
}

uint32_t gen_render(void *inst, int16_t *dst, uint32_t n) {
    if (!dst) return 0;
    return gen_pair(inst, dst, nullptr, n);
}

uint32_t gen_peek(void *inst, int16_t *filtered, int16_t *raw, uint32_t n) {
    psg_genesis_state *s = gen(inst);
    uint64_t avail = s->wpos - s->rpos;
    uint32_t k = uint32_t(n < avail ? n : avail);
    const int16_t *f = s->separate ? s->aud_ring : s->ring;
    const int16_t *w = s->separate ? s->aud_raw : s->raw;
    if (filtered) std::memcpy(filtered, f + s->rpos, k * sizeof(int16_t));
    if (raw) std::memcpy(raw, w + s->rpos, k * sizeof(int16_t));
    return k;
}

int gen_audition(void *inst, uint32_t mask) {
    psg_genesis_state *s = gen(inst);
    if (s->aud_history) {
        s->aud_in = s->r.filt_in;
        s->aud_out = s->r.filt_out;
    }
    s->aud_history = 0;
    mask &= 15;
    if (s->aud_mask == 15 && mask != 15 && !s->separate) {
        size_t k = size_t(s->wpos - s->rpos);
        std::memcpy(s->aud_ring + s->rpos, s->ring + s->rpos, k * sizeof(int16_t));
        std::memcpy(s->aud_raw + s->rpos, s->raw + s->rpos, k * sizeof(int16_t));
        s->separate = 1;
    }
    s->aud_mask = mask;
    return 1;
}

void gen_clock_reset(void *inst) { gen(inst)->leftover = 0; }

int gen_stereo(void *inst, uint8_t value) { return 0; }

// --- stored forms ---------------------------------------------------------

void regs_store(const PsgGenRegs &r, uint8_t *p) {
    regs_store_common(r, p);
    p[34] = r.noise_ff;
    p[35] = r.noise_o;
    p[36] = r.latch;
    filter_store(p + 40, r.filt_out, r.filt_in);
}

void regs_fetch(PsgGenRegs &r, const uint8_t *p) {
    regs_fetch_common(r, p);
    r.noise_ff = p[34];
    r.noise_o = p[35];
    r.latch = p[36];
    filter_fetch(p + 40, r.filt_out, r.filt_in);
}

// Header shared by the save block and the rewind section (64 bytes).
void header_store(const psg_genesis_state *s, uint8_t *p) {
    regs_store(s->r, p);
    le::put32(p + 48, s->leftover);
    le::put32(p + 52, s->aud_mask);
    int32_t ain = s->aud_history ? s->r.filt_in : s->aud_in;
    int32_t aout = s->aud_history ? s->r.filt_out : s->aud_out;
    le::put32(p + 56, uint32_t(ain));
    le::put32(p + 60, uint32_t(aout));
}

void header_fetch(psg_genesis_state *s, const uint8_t *p) {
    regs_fetch(s->r, p);
    s->leftover = le::get32(p + 48);
    s->aud_mask = le::get32(p + 52);
    s->aud_in = int32_t(le::get32(p + 56));
    s->aud_out = int32_t(le::get32(p + 60));
}

bool gen_valid(const psg_genesis_state *s) {
    const PsgGenRegs &r = s->r;
    return regs_valid(r) && r.noise_ff <= 1 && s->leftover < kDivider &&
           filter_valid(r.filt_out, r.filt_in) && filter_valid(s->aud_out, s->aud_in) &&
           s->aud_mask <= 15;
}

// Validates the copy and then replaces the live instance whole.
int gen_commit(psg_genesis_state *live, psg_genesis_state *copy) {
    if (!gen_valid(copy)) {
        std::free(copy);
        return 0;
    }
    copy->initialised = 1;
    copy->mats = live->mats;
    copy->mats_built = live->mats_built;
    std::memcpy(live, copy, sizeof *live);
    std::free(copy);
    return 1;
}

int gen_save(void *inst, FILE *f) {
    psg_genesis_state *s = gen(inst);
    if (!f) return 0;
    uint8_t block[kPsgGenesisSaveSize];
    header_store(s, block);
    return std::fwrite(block, 1, sizeof block, f) == sizeof block;
}

int gen_load(void *inst, FILE *f) {
    psg_genesis_state *s = gen(inst);
    if (!f) return 0;
    uint8_t block[kPsgGenesisSaveSize];
    if (std::fread(block, 1, sizeof block, f) != sizeof block) return 0;
    if (le::get32(block + 48) >= kDivider || le::get32(block + 52) > 15) return 0;
    auto *copy = static_cast<psg_genesis_state *>(std::calloc(1, sizeof(psg_genesis_state)));
    if (!copy) return 0;
    header_fetch(copy, block);
    copy->aud_history = 0;
    copy->wpos = copy->rpos = 0;
    copy->separate = copy->aud_mask != 15;
    return gen_commit(s, copy);
}

size_t gen_rb_save(void *inst, uint8_t *buf, size_t cap) {
    psg_genesis_state *s = gen(inst);
    uint32_t n = uint32_t(s->wpos - s->rpos);
    size_t size = kPsgGenesisRewindHeader + 8 * size_t(n);
    if (!buf) return size;
    if (cap < size) return 0;
    header_store(s, buf);
    le::put32(buf + 64, n);
    const int16_t *src[4] = {s->ring, s->raw, s->separate ? s->aud_ring : s->ring,
                             s->separate ? s->aud_raw : s->raw};
    uint8_t *p = buf + kPsgGenesisRewindHeader;
    for (const int16_t *ring : src)
        for (uint32_t i = 0; i < n; ++i, p += 2) le::put16(p, uint16_t(ring[s->rpos + i]));
    return size;
}

int gen_rb_load(void *inst, const uint8_t *buf, size_t len) {
    psg_genesis_state *s = gen(inst);
    if (!buf || len <= 67) return 0;
    uint32_t mask = le::get32(buf + 52);
    uint32_t n = le::get32(buf + 64);
    if (mask > 15 || n > kPsgRingSize || len != kPsgGenesisRewindHeader + 8 * size_t(n)) return 0;
    auto *copy = static_cast<psg_genesis_state *>(std::calloc(1, sizeof(psg_genesis_state)));
    if (!copy) return 0;
    header_fetch(copy, buf);
    int16_t *dst[4] = {copy->ring, copy->raw, copy->aud_ring, copy->aud_raw};
    const uint8_t *p = buf + kPsgGenesisRewindHeader;
    for (int16_t *ring : dst)
        for (uint32_t i = 0; i < n; ++i, p += 2) ring[i] = int16_t(le::get16(p));
    copy->wpos = n;
    copy->rpos = 0;
    copy->separate = n > 0 || mask != 15;
    copy->aud_history = 0;
    return gen_commit(s, copy);
}

uint64_t gen_hash(void *inst) {
    psg_genesis_state *s = gen(inst);
    const PsgGenRegs &r = s->r;
    uint64_t h = 0x14650FB0739D0383ull;
    auto byte = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    auto u32 = [&byte](uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(uint8_t(v >> (8 * i)));
    };
    for (int i = 0; i < 3; ++i) {
        byte(uint8_t(r.tone_p[i]));
        byte(uint8_t(r.tone_p[i] >> 8));
    }
    for (int i = 0; i < 3; ++i) u32(uint32_t(r.tone_c[i]));
    for (int i = 0; i < 3; ++i) byte(r.tone_o[i]);
    for (int i = 0; i < 4; ++i) byte(r.vol[i]);
    byte(r.noise_ctrl);
    u32(uint32_t(r.noise_c));
    byte(uint8_t(r.lfsr));
    byte(uint8_t(r.lfsr >> 8));
    byte(r.noise_ff);
    byte(r.noise_o);
    byte(r.latch);
    u32(uint32_t(r.filt_out));
    u32(uint32_t(r.filt_in));
    u32(s->leftover);
    return h;
}

size_t gen_dump(void *inst, char *text, size_t size) {
    psg_genesis_state *s = gen(inst);
    if (!text || size == 0) return 0;
    const PsgGenRegs &r = s->r;
    int k =
        std::snprintf(text, size,
                      "tone_p %u %u %u tone_c %d %d %d tone_o %u %u %u vol %u %u %u %u "
                      "noise_ctrl %u noise_c %d lfsr %u noise_ff %u noise_o %u latch %u "
                      "leftover %u",
                      r.tone_p[0], r.tone_p[1], r.tone_p[2], r.tone_c[0], r.tone_c[1], r.tone_c[2],
                      r.tone_o[0], r.tone_o[1], r.tone_o[2], r.vol[0], r.vol[1], r.vol[2], r.vol[3],
                      r.noise_ctrl, r.noise_c, r.lfsr, r.noise_ff, r.noise_o, r.latch, s->leftover);
    return dump_length(k, text, size);
}

}  // namespace

extern "C" const sega_psg_ops sega_psg_genesis_ops = {
    gen_create, gen_destroy,     gen_reset,   gen_write,   gen_advance,  gen_available,
    gen_render, gen_stereo,      gen_save,    gen_load,    gen_audition, gen_peek,
    gen_pair,   gen_clock_reset, gen_rb_save, gen_rb_load, gen_hash,     gen_dump,
};
