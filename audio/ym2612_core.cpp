// YM2612 (OPN2) FM synthesis core; see ym2612_core.h.
//
// Numeric model (public OPN/OPN2 chip facts; the sample-level details agree
// bit for bit with the recorded reference output of the test data):
// - Operators work in the log domain: a quarter-wave log-sine ROM
//   (256 entries, 4.8 fixed point of -log2(sin)) plus the envelope
//   attenuation (10 bits, 0.09375 dB steps, scaled by 4 into the same unit)
//   is turned back into a linear 13-bit magnitude by a 256-entry 2^x ROM and
//   a right shift by the integer part; the sign comes from the phase.
// - Phase: 20-bit accumulator per operator; step = ((fnum*2 + pm) << block)
//   >> 2, plus or minus the detune of the key code, kept to 17 bits, then
//   times the multiple (or halved for multiple 0), kept to 20 bits.
// - Envelope: clocked every third sample by a global 12-bit counter; a rate r
//   below 48 updates when the counter is a multiple of 2^(11 - r/4); the
//   step size comes from an 8-entry pattern per r mod 4, doubled per four
//   rates from 48 up. Attack moves by (~att * step) >> 4, the others add.
// - LFO: a 7-bit position. Its divider counts samples up to 109, 78, 72,
//   68, 63, 45, 9 or 6 and then restarts from 2, so after the first step the
//   position moves one sample sooner than the published rates suggest. AM is
//   a triangle of the position (full depth at position 0, also while the LFO
//   is stopped), PM uses its top five bits and adds shifted copies of the
//   top seven fnum bits.
//
// The per-sample interface (clock, output_4op) is the plain model; the run
// renderer in ym2612_run.cpp gives the same samples faster and is held to
// it by the tests.
#include "audio/ym2612_core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/ym2612_tables.h"

namespace ymfm {
namespace detail {

Tables::Tables() {
    uint16_t quarter[256], rom[256];
    for (int i = 0; i < 256; i++) {
        double s = std::sin((2.0 * i + 1.0) * std::numbers::pi / 1024.0);
        quarter[i] = uint16_t(std::lround(-std::log2(s) * 256.0));
        rom[i] = uint16_t(std::lround((std::pow(2.0, i / 256.0) - 1.0) * 1024.0));
    }
    for (int i = 0; i < 256; i++) {
        logsin[i] = quarter[i];
        logsin[i + 256] = quarter[i ^ 0xFF];
        exp[i] = uint16_t((rom[i ^ 0xFF] | 0x400) << 2);
    }
    for (int i = 0; i < 1024; i++) signed_logsin[i] = uint16_t(logsin[i & 0x1FF] | (i >> 9) << 13);
    for (int x = -k_clamp9_reach; x < k_clamp9_reach; x++)
        clamp9[x + k_clamp9_reach] = int16_t(std::clamp(x, -257, 256));
    for (int t = 0; t < (1 << 14); t++) {
        const int total = t & 0x1FFF;
        const int shift = total >> 8;
        const int value = shift < 16 ? exp[total & 0xFF] >> shift : 0;
        signed_pow[t] = int16_t((t >> 13) ? -value : value);
    }
}

const Tables k_tables;

namespace {

// Detune in phase-step units per key code (0..31) for DT 1..3; DT 0 is 0.
constexpr uint8_t k_detune[3][32] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
     2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2,  2,  3,  3,  3,  4,  4,  4,  5,
     5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,
     8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// Envelope step patterns: bit i of the entry for (rate & 3) is set where
// step i of the 8-step cycle is the larger value.
constexpr uint8_t k_eg_low_pattern[4] = {0xAA, 0xBA, 0xEE, 0xFE};   // 0 or 1
constexpr uint8_t k_eg_high_pattern[4] = {0x00, 0x88, 0xAA, 0xEE};  // base or 2*base

uint32_t eg_increment(uint32_t rate, uint32_t index) {
    if (rate == 0) return 0;
    if (rate < 48) return (k_eg_low_pattern[rate & 3] >> index) & 1;
    if (rate >= 60) return 8;
    uint32_t base = 1u << ((rate >> 2) - 12);
    return ((k_eg_high_pattern[rate & 3] >> index) & 1) ? base * 2 : base;
}

// LFO PM: for each PM sensitivity and LFO step (0..7 within a quarter
// wave) two right shifts applied to the top 7 fnum bits and summed;
// a shift of 7 contributes nothing.
constexpr uint8_t k_pm_shift1[8][8] = {
    {7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 1, 1},
    {7, 7, 7, 7, 1, 1, 1, 1}, {7, 7, 7, 1, 1, 1, 1, 0}, {7, 7, 1, 1, 0, 0, 0, 0},
    {7, 7, 1, 1, 0, 0, 0, 0}, {7, 7, 1, 1, 0, 0, 0, 0},
};
constexpr uint8_t k_pm_shift2[8][8] = {
    {7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 2, 2, 2, 2}, {7, 7, 7, 2, 2, 2, 7, 7},
    {7, 7, 2, 2, 7, 7, 2, 2}, {7, 7, 2, 7, 7, 7, 2, 7}, {7, 7, 7, 2, 7, 7, 2, 1},
    {7, 7, 7, 2, 7, 7, 2, 1}, {7, 7, 7, 2, 7, 7, 2, 1},
};

// AM depth per AMS: right shift of the 0..126 LFO attenuation.
constexpr uint8_t k_am_shift[4] = {8, 3, 1, 0};

// Register offset of operators 1..4 inside a channel's register group.
constexpr uint32_t k_op_offset[4] = {0x0, 0x8, 0x4, 0xC};

uint32_t keycode_of(uint32_t block_fnum) {
    static constexpr uint8_t k_note[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
    return ((block_fnum >> 11) & 7) << 2 | k_note[(block_fnum >> 7) & 15];
}

uint32_t effective_rate(uint32_t raw, uint32_t ksr) {
    return raw == 0 ? 0 : std::min<uint32_t>(raw + ksr, 63);
}

}  // namespace

uint32_t phase_step_of(uint32_t block_fnum, uint32_t keycode, uint32_t dt, uint32_t mul,
                       uint32_t pms, uint32_t pm) {
    uint32_t fnum = (block_fnum & 0x7FF) << 1;
    uint32_t block = (block_fnum >> 11) & 7;
    if (pms != 0) {
        uint32_t idx = (pm & 8) ? (~pm & 7) : (pm & 7);
        uint32_t top = (block_fnum & 0x7FF) >> 4;
        int32_t adjust = int32_t((top >> k_pm_shift1[pms][idx]) + (top >> k_pm_shift2[pms][idx]));
        if (pms > 5) adjust <<= pms - 5;
        adjust >>= 2;
        if (pm & 0x10) adjust = -adjust;
        fnum = uint32_t(int32_t(fnum) + adjust) & 0xFFF;
    }
    uint32_t step = (fnum << block) >> 2;
    if (dt & 3) {
        uint32_t d = k_detune[(dt & 3) - 1][keycode];
        step = (dt & 4) ? step - d : step + d;
    }
    step &= 0x1FFFF;
    step = mul ? step * mul : step >> 1;
    return step & 0xFFFFF;
}

}  // namespace detail

using namespace detail;

ym2612::ym2612(ymfm_interface &intf) : m_intf(intf) { reset(); }

void ym2612::reset() {
    std::memset(m_regs, 0, sizeof m_regs);
    for (uint32_t part = 0; part < 2; part++)
        for (uint32_t c = 0; c < 3; c++) m_regs[part * 0x100 + 0xB4 + c] = 0xC0;
    m_addr[0] = m_addr[1] = 0;
    std::memset(m_fnum_latch, 0, sizeof m_fnum_latch);
    std::memset(m_block_fnum, 0, sizeof m_block_fnum);
    std::memset(m_ch3_block_fnum, 0, sizeof m_ch3_block_fnum);
    m_dac = 0;
    m_dac_enable = 0;
    m_eg_counter = 0;
    m_eg_divider = 0;
    m_lfo_divider = 0;
    m_lfo_step = 0;
    m_lfo_am = 126;
    m_lfo_pm = 0;
    m_active = 0;
    m_parked = 0;
    m_key_pending = 0;
    m_status_dirty = ALL_CHANNELS;
    m_cache_dirty = ALL_CHANNELS;
    for (auto &ch : m_op)
        for (auto &o : ch) o = Operator{0, 0x3FF, EG_RELEASE, 0, 0, 0};
    for (auto &c : m_ch) c = Channel{{0, 0}, 0};
    std::memset(m_voice, 0, sizeof m_voice);
    refresh_cache();
}

// A data write to part I (0) or II (1) at the address latched for it.
void ym2612::write_data(uint32_t part, uint8_t data) {
    uint32_t addr = m_addr[part];
    if (part == 0) {
        if (addr == 0x2A) {
            m_regs[addr] = data;
            m_dac = uint16_t((m_dac & 1) | (uint32_t(data ^ 0x80) << 1));
            return;
        }
        if (addr == 0x2B) {
            m_regs[addr] = data;
            m_dac_enable = data >> 7;
            return;
        }
        if (addr == 0x2C) {
            m_regs[addr] = data;
            m_dac = uint16_t((m_dac & 0x1FE) | ((data >> 3) & 1));
            return;
        }
    }
    write_reg(part << 8 | addr, data);
}

// Each write marks what it can change: the caches of the channel whose
// registers it set, every channel's clock for the LFO switch.
void ym2612::write_reg(uint32_t addr, uint8_t data) {
    uint32_t part = addr >> 8;
    uint32_t index = addr & 0xFF;
    if (index < 0x30) {
        if (part != 0) return;  // part II has no global registers
        m_regs[addr] = data;
        if (index == 0x28) {
            uint32_t sel = data & 7;
            if ((sel & 3) == 3) return;
            uint32_t ch = (sel & 3) + (sel >> 2) * 3;
            for (uint32_t op = 0; op < 4; op++) m_op[ch][op].key_live = (data >> (4 + op)) & 1;
            m_parked &= ~(1u << ch);
            m_key_pending |= 1u << ch;
        } else if (index == 0x27) {
            m_cache_dirty |= 1u << 2;  // channel 3's special mode
            m_intf.ymfm_sync_mode_write(data);
        } else if (index == 0x22) {
            m_status_dirty |= ALL_CHANNELS;
        }
        return;
    }
    if ((index & 3) == 3 || index > 0xB6) return;
    uint32_t c = index & 3;
    if ((index & 0xF0) == 0xA0) {
        // Frequencies are written high byte first: the high byte waits in
        // a latch (one per part for A4h-A6h, one for ACh-AEh) and the
        // low-byte write commits both. A low byte with no high byte latched
        // since the last commit changes nothing.
        uint8_t &latch = m_fnum_latch[part][(index >> 3) & 1];
        if (index & 4) {
            latch = uint8_t(0x80 | (data & 0x3F));
            return;
        }
        if ((latch & 0x80) == 0) return;
        m_regs[addr] = data;
        m_regs[addr | 4] = latch & 0x3F;
        uint16_t block_fnum = uint16_t((latch & 0x3F) << 8 | data);
        latch = 0;
        if (index < 0xA8) {
            m_block_fnum[part * 3 + c] = block_fnum;
            m_cache_dirty |= 1u << (part * 3 + c);
        } else if (part == 0) {
            m_ch3_block_fnum[c] = block_fnum;
            m_cache_dirty |= 1u << 2;
        }
        return;
    }
    m_regs[addr] = data;
    m_cache_dirty |= 1u << (part * 3 + c);
}

uint32_t ym2612::op_reg(uint32_t ch, uint32_t op, uint32_t base) const {
    return m_regs[(ch / 3) << 8 | (base + k_op_offset[op] + ch % 3)];
}

uint32_t ym2612::op_block_fnum(uint32_t ch, uint32_t op) const {
    // Channel 3 in special (or CSM) mode: operators 1, 2 and 3 take their
    // frequencies from A9h/ADh, AAh/AEh and A8h/ACh.
    if (ch == 2 && op < 3 && (m_regs[0x27] & 0xC0) != 0) {
        static constexpr uint8_t k_slot[3] = {1, 2, 0};
        return m_ch3_block_fnum[k_slot[op]];
    }
    return m_block_fnum[ch];
}

void ym2612::refresh_cache() {
    for (uint32_t dirty = m_cache_dirty; dirty; dirty &= dirty - 1)
        refresh_channel(uint32_t(std::countr_zero(dirty)));
}

void ym2612::refresh_channel(uint32_t ch) {
    uint32_t part = ch / 3, c = ch % 3;
    uint32_t b0 = m_regs[part << 8 | (0xB0 + c)];
    uint32_t b4 = m_regs[part << 8 | (0xB4 + c)];
    ChannelCache &cc = m_cch[ch];
    cc.alg = uint8_t(b0 & 7);
    cc.fb = uint8_t((b0 >> 3) & 7);
    cc.am_shift = k_am_shift[(b4 >> 4) & 3];
    cc.pan = uint8_t(b4 >> 6);
    cc.pms = uint8_t(b4 & 7);
    for (uint32_t op = 0; op < 4; op++) {
        OperatorCache &p = m_opc[ch][op];
        uint32_t bf = op_block_fnum(ch, op);
        uint32_t r30 = op_reg(ch, op, 0x30), r50 = op_reg(ch, op, 0x50);
        uint32_t r60 = op_reg(ch, op, 0x60), r70 = op_reg(ch, op, 0x70);
        uint32_t r80 = op_reg(ch, op, 0x80);
        p.block_fnum = uint16_t(bf);
        p.keycode = uint8_t(keycode_of(bf));
        p.dt = uint8_t((r30 >> 4) & 7);
        p.mul = uint8_t(r30 & 15);
        uint32_t ksr = p.keycode >> (3 - (r50 >> 6));
        p.rate[EG_ATTACK] = uint8_t(effective_rate((r50 & 31) * 2, ksr));
        p.rate[EG_DECAY] = uint8_t(effective_rate((r60 & 31) * 2, ksr));
        p.rate[EG_SUSTAIN] = uint8_t(effective_rate((r70 & 31) * 2, ksr));
        p.rate[EG_RELEASE] = uint8_t(effective_rate((r80 & 15) * 4 + 2, ksr));
        uint32_t sl = r80 >> 4;
        p.sl = uint16_t(sl == 15 ? 0x3E0 : sl << 5);
        p.tl = uint16_t((op_reg(ch, op, 0x40) & 0x7F) << 3);
        p.ssg = uint8_t(op_reg(ch, op, 0x90) & 15);
        p.am = uint8_t(r60 >> 7);
        p.step = phase_step_of(bf, p.keycode, p.dt, p.mul, 0, 0);
    }
    cc.pm_key = 0;
    m_cache_dirty &= ~(1u << ch);
    // A new total level or AM depth is heard at the next output even before
    // the next clock; the rest of the voice follows at that clock.
    m_voice[ch].am = uint8_t(m_lfo_am >> cc.am_shift);
    update_att4(ch);
    m_status_dirty |= 1u << ch;
}

void ym2612::key_transition(Operator &o, const OperatorCache &p) {
    if (o.key_live == o.key) return;
    o.key = o.key_live;
    if (o.key) {
        o.phase = 0;
        o.state = EG_ATTACK;
        o.ssg_inv = (p.ssg & 8) ? (p.ssg >> 2) & 1 : 0;
        if (p.rate[EG_ATTACK] >= 62) o.att = 0;
    } else if (o.state != EG_RELEASE) {
        // An inverted SSG-EG level is made the real one, so the release
        // starts from what was heard.
        if (o.ssg_inv) o.att = (0x200 - o.att) & 0x3FF;
        o.ssg_inv = 0;
        o.state = EG_RELEASE;
    }
}

void ym2612::clock_ssg(Operator &o, const OperatorCache &p) {
    if ((o.att & 0x200) == 0) return;
    uint32_t mode = p.ssg & 7;
    if (mode & 1) {
        // Hold: stay at the end level; bit 1 (alternate) flips the final
        // direction, bit 2 (attack) starts inverted.
        o.ssg_inv = ((mode >> 2) ^ (mode >> 1)) & 1;
        if (o.state != EG_ATTACK) o.att = o.ssg_inv ? 0x200 : 0x3FF;
    } else {
        o.ssg_inv ^= (mode >> 1) & 1;
        if (o.state == EG_DECAY || o.state == EG_SUSTAIN) {
            o.state = EG_ATTACK;
            if (p.rate[EG_ATTACK] >= 62) o.att = 0;
        }
        if ((mode & 2) == 0) o.phase = 0;
    }
    if (o.state == EG_RELEASE) o.att = 0x3FF;
}

// One envelope clock for an operator whose rate is due at this count (see
// clock()): the step for the rate's place in its 8-step pattern. Returns
// whether the attenuation moved.
bool ym2612::step_envelope(Operator &o, const OperatorCache &p, uint32_t rate,
                           uint32_t eg_counter) {
    uint32_t shift = rate >> 2;
    uint32_t index = shift < 11 ? (eg_counter >> (11 - shift)) & 7 : eg_counter & 7;
    uint32_t inc = eg_increment(rate, index);
    if (inc == 0) return false;
    const uint16_t before = o.att;
    if (o.state == EG_ATTACK) {
        if (rate < 62) o.att = uint16_t(int32_t(o.att) + ((~int32_t(o.att) * int32_t(inc)) >> 4));
        return o.att != before;
    }
    uint32_t att = o.att;
    if (p.ssg & 8) {
        if (att < 0x200) att += 4 * inc;
    } else {
        att += inc;
    }
    o.att = uint16_t(std::min<uint32_t>(att, 0x3FF));
    return o.att != before;
}

ym2612::Tick ym2612::tick_counters() {
    Tick t;
    t.eg_due = 16;
    if (++m_eg_divider == 3) {
        m_eg_divider = 0;
        // The counter is 12 bits: the slowest rates read its top bits for
        // their step pattern, so the wrap is heard on long notes.
        m_eg_counter = (m_eg_counter + 1) & 0xFFF;
        // A rate r below 48 is due when the counter is a multiple of
        // 2^(11 - r/4): at this count, the rates r with r/4 >= eg_due are.
        uint32_t zeros = m_eg_counter ? uint32_t(std::countr_zero(m_eg_counter)) : 11;
        t.eg_due = uint8_t(zeros >= 11 ? 0 : 11 - zeros);
    }
    if (lfo_on()) {
        if (m_lfo_divider++ >= k_lfo_period[m_regs[0x22] & 7]) {
            m_lfo_divider = 2;
            m_lfo_step = (m_lfo_step + 1) & 127;
        }
        uint32_t tri = (m_lfo_step & 0x40) ? (m_lfo_step & 0x3F) : (~m_lfo_step & 0x3F);
        m_lfo_am = tri << 1;
        m_lfo_pm = m_lfo_step >> 2;
    } else {
        m_lfo_divider = 0;
        // A stopped LFO sits at position 0, which is full AM depth.
        m_lfo_step = 0;
        m_lfo_am = 126;
        m_lfo_pm = 0;
    }
    t.eg_counter = uint16_t(m_eg_counter);
    t.lfo_am = uint8_t(m_lfo_am);
    t.lfo_pm = uint8_t(m_lfo_pm);
    return t;
}

// The output attenuations for the operators' present envelopes and the
// channel's AM in force.
void ym2612::update_att4(uint32_t ch) {
    Voice &v = m_voice[ch];
    for (uint32_t op = 0; op < 4; op++) {
        const Operator &o = m_op[ch][op];
        const OperatorCache &p = m_opc[ch][op];
        if (o.att > 0x380) {
            v.att4[op] = ATT4_SILENT;
            continue;
        }
        uint32_t att = o.att;
        if (o.ssg_inv) att = (0x200 - att) & 0x3FF;
        att += p.tl + (v.am & -uint32_t(p.am));
        v.att4[op] = uint16_t(std::min<uint32_t>(att, 0x3FF) << 2);
    }
}

void ym2612::update_steps(uint32_t ch, uint32_t pm_key) {
    Voice &v = m_voice[ch];
    for (uint32_t op = 0; op < 4; op++) {
        const OperatorCache &p = m_opc[ch][op];
        v.step[op] = ((v.frozen >> op) & 1) ? 0 : (pm_key ? p.pm_step : p.step) << 12;
    }
}

// The start of a clock of channel ch after its operators changed: its
// active and parked bits, which operators are frozen, and what its next
// clocks can skip. Returns true when the channel parks.
bool ym2612::update_status(uint32_t ch) {
    const uint32_t bit = 1u << ch;
    Operator *ops = m_op[ch];
    const OperatorCache *pc = m_opc[ch];
    Voice &v = m_voice[ch];
    m_status_dirty &= ~bit;
    bool active = false;
    uint32_t parked = 0, frozen = 0;
    for (uint32_t op = 0; op < 4; op++) {
        const Operator &o = ops[op];
        active |= o.state != EG_RELEASE || o.att < 0x380;
        parked += o.state == EG_RELEASE && o.att == 0x3FF;
        frozen |= uint32_t(o.state == EG_RELEASE && o.att > 0x380) << op;
    }
    if (active) m_active |= bit;
    else m_active &= ~bit;
    // Released to the maximum attenuation, nothing of the four operators
    // changes (nor is heard) before a key-on.
    if (parked == 4) {
        m_parked |= bit;
        return true;
    }
    v.frozen = uint8_t(frozen);
    // Switching SSG-EG off drops the inversion at once; switched on again,
    // the operator is inverted only once an SSG-EG step (or the next key-on)
    // says so. (Nothing else can leave an inversion with SSG-EG off, so this
    // is needed only here, after a write or a restore.)
    bool cleared = false;
    for (uint32_t op = 0; op < 4; op++) {
        Operator &o = ops[op];
        if (((frozen >> op) & 1) == 0 && (pc[op].ssg & 8) == 0 && o.ssg_inv) {
            o.ssg_inv = 0;
            cleared = true;
        }
    }
    if (cleared) update_att4(ch);
    // What the coming clocks must not skip: the highest due value at which
    // an envelope tick changes something, and whether one changes at every
    // clock (SSG-EG at its turning level).
    int32_t need = -1;
    bool every = false;
    for (uint32_t op = 0; op < 4; op++) {
        const Operator &o = ops[op];
        const OperatorCache &p = pc[op];
        if ((frozen >> op) & 1) {
            if (o.att == 0x3FF) continue;
            if (p.ssg & 8) every = true;
            else need = std::max<int32_t>(need, p.rate[EG_RELEASE] >> 2);
            continue;
        }
        if ((p.ssg & 8) && (o.att & 0x200)) every = true;
        if ((o.state == EG_ATTACK && o.att == 0) || (o.state == EG_DECAY && o.att >= p.sl)) {
            need = 15;
            continue;
        }
        const uint32_t rate = p.rate[o.state];
        if (rate != 0 && !(o.state == EG_ATTACK && rate >= 62))
            need = std::max<int32_t>(need, int32_t(rate >> 2));
    }
    v.need = int8_t(need);
    v.every = every;
    const ChannelCache &cc = m_cch[ch];
    bool am = false;
    for (uint32_t op = 0; op < 4; op++) am |= pc[op].am != 0;
    v.lfo = lfo_on() && (cc.pms != 0 || (am && cc.am_shift < 8));
    return false;
}

// The LFO's share of a clock of channel ch: the operators' phase steps for
// its PM position (worked out again only when that position changes) and
// the channel's AM. Returns whether the AM moved (the attenuations are
// then to be worked out again).
bool ym2612::apply_lfo(uint32_t ch, const Tick &t) {
    Voice &v = m_voice[ch];
    ChannelCache &cc = m_cch[ch];
    OperatorCache *pc = m_opc[ch];
    // With vibrato every operator takes the step for the LFO's PM position.
    uint32_t pms = lfo_on() ? cc.pms : 0;
    uint32_t pm_key = pms ? ((pms << 5) | t.lfo_pm) + 1 : 0;
    if (pm_key != 0 && cc.pm_key != pm_key) {
        cc.pm_key = uint16_t(pm_key);
        for (uint32_t op = 0; op < 4; op++) {
            OperatorCache &p = pc[op];
            p.pm_step = phase_step_of(p.block_fnum, p.keycode, p.dt, p.mul, pms, t.lfo_pm);
        }
    }
    update_steps(ch, pm_key);
    const uint8_t am = uint8_t(t.lfo_am >> cc.am_shift);
    if (am == v.am) return false;
    v.am = am;
    return true;
}

// One clock of channel ch with the chip-wide counters of this clock.
void ym2612::clock_channel(uint32_t ch, const Tick &t) {
    const uint32_t bit = 1u << ch;
    Channel &c = m_ch[ch];
    c.fb[0] = c.fb[1];
    c.fb[1] = c.fb_in;
    if (m_parked & bit) return;
    Operator *ops = m_op[ch];
    OperatorCache *pc = m_opc[ch];
    bool att_moved = false;
    if (m_key_pending & bit) {
        m_key_pending &= ~bit;
        for (uint32_t op = 0; op < 4; op++) key_transition(ops[op], pc[op]);
        m_status_dirty |= bit;
        att_moved = true;
    }
    if ((m_status_dirty & bit) && update_status(ch)) return;
    Voice &v = m_voice[ch];
    att_moved |= apply_lfo(ch, t);
    const uint32_t due = t.eg_due;
    bool env_moved = false;
    for (uint32_t op = 0; op < 4; op++) {
        Operator &o = ops[op];
        OperatorCache &p = pc[op];
        if ((v.frozen >> op) & 1) {
            // Released past the quiet threshold the operator is not heard
            // until the next key-on, which restarts its phase and sets its
            // inversion afresh; only the attenuation the attack will start
            // from goes on (SSG-EG sends it to the maximum).
            if (o.att != 0x3FF) {
                if (p.ssg & 8) {
                    o.att = 0x3FF;
                    env_moved = true;
                } else if ((p.rate[EG_RELEASE] >> 2) >= due) {
                    env_moved |= step_envelope(o, p, p.rate[EG_RELEASE], t.eg_counter);
                }
            }
            continue;
        }
        if ((p.ssg & 8) && (o.att & 0x200)) {
            clock_ssg(o, p);
            env_moved = true;
        }
        if (due < 16) {
            if (o.state == EG_ATTACK && o.att == 0) {
                o.state = EG_DECAY;
                env_moved = true;
            }
            if (o.state == EG_DECAY && o.att >= p.sl) {
                o.state = EG_SUSTAIN;
                env_moved = true;
            }
            uint32_t rate = p.rate[o.state];
            if ((rate >> 2) >= due) env_moved |= step_envelope(o, p, rate, t.eg_counter);
        }
        o.phase = (o.phase + (v.step[op] >> 12)) & 0xFFFFF;
    }
    if (env_moved) {
        m_status_dirty |= bit;
        att_moved = true;
    }
    if (att_moved) update_att4(ch);
}

void ym2612::clock(uint32_t chanmask) {
    if (m_cache_dirty) refresh_cache();
    const Tick t = tick_counters();
    for (uint32_t ch = 0; ch < CHANNELS; ch++)
        if ((chanmask >> ch) & 1) clock_channel(ch, t);
}

inline int32_t ym2612::op_volume(const Operator &o, const OperatorCache &p, uint32_t phase,
                                 uint32_t am) {
    // Past the quiet threshold the operator is off, even where SSG-EG
    // inversion would turn its attenuation into an audible level.
    if (o.att > 0x380) return 0;
    uint32_t att = o.att;
    if (o.ssg_inv) att = (0x200 - att) & 0x3FF;
    att += p.tl + (am & -uint32_t(p.am));
    att = std::min<uint32_t>(att, 0x3FF);
    uint32_t total = k_tables.logsin[phase & 0x1FF] + (att << 2);
    int32_t value = int32_t(k_tables.exp[total & 0xFF] >> (total >> 8));
    int32_t sign = -int32_t((phase >> 9) & 1);
    return (value ^ sign) - sign;
}

void ym2612::output_4op(uint32_t ch, int32_t out[2], uint32_t rshift, int32_t clipmax) {
    if (m_cache_dirty) refresh_cache();
    Channel &c = m_ch[ch];
    const ChannelCache &cc = m_cch[ch];
    const Operator *o = m_op[ch];
    const OperatorCache *p = m_opc[ch];
    uint32_t am = m_lfo_am >> cc.am_shift;
    auto op_out = [&](uint32_t op, int32_t modulation) {
        return op_volume(o[op], p[op], (o[op].phase >> 10) + uint32_t(modulation), am);
    };
    // The carriers are accumulated, each already shifted down, into a
    // saturating accumulator in the order 4, 1, 2, 3: a sum that overflows
    // before operator 3 is added stays clipped there.
    int32_t result = 0;
    auto carrier = [&](int32_t v) {
        result = std::clamp(result + (v >> rshift), -clipmax - 1, clipmax);
    };

    int32_t fb = cc.fb ? (int32_t(c.fb[0]) + int32_t(c.fb[1])) >> (10 - cc.fb) : 0;
    int32_t o1 = op_out(0, fb);
    c.fb_in = int16_t(o1);
    // A modulator adds half its output to the phase of the operators it
    // feeds.
    switch (cc.alg) {
        case 0: {  // 1 > 2 > 3 > 4
            int32_t o2 = op_out(1, o1 >> 1);
            int32_t o3 = op_out(2, o2 >> 1);
            carrier(op_out(3, o3 >> 1));
            break;
        }
        case 1: {  // (1 + 2) > 3 > 4
            int32_t o2 = op_out(1, 0);
            int32_t o3 = op_out(2, (o1 + o2) >> 1);
            carrier(op_out(3, o3 >> 1));
            break;
        }
        case 2: {  // (1 + (2 > 3)) > 4
            int32_t o2 = op_out(1, 0);
            int32_t o3 = op_out(2, o2 >> 1);
            carrier(op_out(3, (o1 + o3) >> 1));
            break;
        }
        case 3: {  // ((1 > 2) + 3) > 4
            int32_t o2 = op_out(1, o1 >> 1);
            int32_t o3 = op_out(2, 0);
            carrier(op_out(3, (o2 + o3) >> 1));
            break;
        }
        case 4: {  // (1 > 2) + (3 > 4)
            int32_t o2 = op_out(1, o1 >> 1);
            int32_t o3 = op_out(2, 0);
            carrier(op_out(3, o3 >> 1));
            carrier(o2);
            break;
        }
        case 5: {  // 1 > (2 + 3 + 4)
            int32_t o2 = op_out(1, o1 >> 1);
            int32_t o3 = op_out(2, o1 >> 1);
            carrier(op_out(3, o1 >> 1));
            carrier(o2);
            carrier(o3);
            break;
        }
        case 6: {  // (1 > 2) + 3 + 4
            int32_t o2 = op_out(1, o1 >> 1);
            int32_t o3 = op_out(2, 0);
            carrier(op_out(3, 0));
            carrier(o2);
            carrier(o3);
            break;
        }
        default: {  // 1 + 2 + 3 + 4
            int32_t o2 = op_out(1, 0);
            int32_t o3 = op_out(2, 0);
            carrier(op_out(3, 0));
            carrier(o1);
            carrier(o2);
            carrier(o3);
            break;
        }
    }
    if (cc.pan & 2) out[0] += result;
    if (cc.pan & 1) out[1] += result;
}

// ---- state ----------------------------------------------------------------
//
// Layout, little-endian, version 1:
//   0   u32 magic 'Y','M','2','6' and u16 version, u16 size
//   8   512 register bytes
//   520 address latches (2), fnum latches (2 parts x 2), block/fnum (6 x u16),
//       channel 3 block/fnum (3 x u16), DAC (u16), DAC enable (u8),
//       EG counter, EG divider, LFO divider, LFO step, LFO AM, active (u32)
//   then per operator (24): phase u32, att u16, state, ssg_inv, key, key_live
//   then per channel (6): fb[0], fb[1], fb_in (i16)

namespace {
constexpr uint32_t k_state_magic = 0x36324D59;  // "YM26"
constexpr uint16_t k_state_version = 1;
constexpr size_t k_state_size = 8 + 512 + 2 + 4 + 12 + 6 + 2 + 1 + 6 * 4 + 24 * 10 + 6 * 6;

// Stores into a buffer already sized to the image (the replay saves the
// section every frame, so no byte is appended one at a time).
struct Writer {
    uint8_t *p;
    void u8(uint32_t v) { *p++ = uint8_t(v); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void bytes(const uint8_t *data, size_t n) {
        std::memcpy(p, data, n);
        p += n;
    }
};
struct Reader {
    const uint8_t *p;
    uint32_t u8() { return *p++; }
    uint32_t u16() {
        uint32_t v = u8();
        return v | u8() << 8;
    }
    uint32_t u32() {
        uint32_t v = u16();
        return v | u16() << 16;
    }
};
}  // namespace

size_t ym2612::state_size() { return k_state_size; }

void ym2612::save_state(std::vector<uint8_t> &out) const {
    const size_t at = out.size();
    out.resize(at + k_state_size);
    save_state_to(out.data() + at);
}

void ym2612::save_state_to(uint8_t *out) const {
    Writer w{out};
    w.u32(k_state_magic);
    w.u16(k_state_version);
    w.u16(uint32_t(k_state_size));
    w.bytes(m_regs, sizeof m_regs);
    w.u8(m_addr[0]);
    w.u8(m_addr[1]);
    for (const auto &part : m_fnum_latch)
        for (uint8_t v : part) w.u8(v);
    for (uint16_t v : m_block_fnum) w.u16(v);
    for (uint16_t v : m_ch3_block_fnum) w.u16(v);
    w.u16(m_dac);
    w.u8(m_dac_enable);
    w.u32(m_eg_counter);
    w.u32(m_eg_divider);
    w.u32(m_lfo_divider);
    w.u32(m_lfo_step);
    w.u32(m_lfo_am);
    w.u32(m_active);
    for (const auto &ch : m_op)
        for (const auto &o : ch) {
            w.u32(o.phase);
            w.u16(o.att);
            w.u8(o.state);
            w.u8(o.ssg_inv);
            w.u8(o.key);
            w.u8(o.key_live);
        }
    for (const auto &c : m_ch) {
        w.u16(uint16_t(c.fb[0]));
        w.u16(uint16_t(c.fb[1]));
        w.u16(uint16_t(c.fb_in));
    }
}

bool ym2612::restore_state(const uint8_t *data, size_t length) {
    if (data == nullptr || length != k_state_size) return false;
    Reader r{data};
    if (r.u32() != k_state_magic || r.u16() != k_state_version || r.u16() != k_state_size)
        return false;
    // Validate every bounded field before anything is taken over.
    {
        Reader v{data + 8 + 512 + 6 + 12 + 6 + 3};
        uint32_t eg_div = (v.u32(), v.u32());
        uint32_t lfo_div = v.u32();
        uint32_t lfo_step = v.u32();
        uint32_t lfo_am = v.u32();
        uint32_t active = v.u32();
        if (eg_div > 2 || lfo_div > 109 || lfo_step > 127 || lfo_am > 126 || active > ALL_CHANNELS)
            return false;
        for (int i = 0; i < 24; i++) {
            uint32_t phase = v.u32();
            uint32_t att = v.u16();
            uint32_t state = v.u8();
            uint32_t inv = v.u8();
            uint32_t key = v.u8();
            uint32_t live = v.u8();
            if (phase > 0xFFFFF || att > 0x3FF || state > EG_RELEASE || inv > 1 || key > 1 ||
                live > 1)
                return false;
        }
    }
    std::memcpy(m_regs, r.p, sizeof m_regs);
    r.p += sizeof m_regs;
    m_addr[0] = uint8_t(r.u8());
    m_addr[1] = uint8_t(r.u8());
    for (auto &part : m_fnum_latch)
        for (uint8_t &v : part) v = uint8_t(r.u8() & 0xBF);
    for (uint16_t &v : m_block_fnum) v = uint16_t(r.u16() & 0x3FFF);
    for (uint16_t &v : m_ch3_block_fnum) v = uint16_t(r.u16() & 0x3FFF);
    m_dac = uint16_t(r.u16() & 0x1FF);
    m_dac_enable = uint8_t(r.u8() & 1);
    // Images from before the counter was kept to its 12 bits may hold a
    // larger count; its low 12 bits are what the chip goes on from.
    m_eg_counter = r.u32() & 0xFFF;
    m_eg_divider = r.u32();
    m_lfo_divider = r.u32();
    m_lfo_step = r.u32();
    m_lfo_am = r.u32();
    m_active = r.u32();
    m_parked = 0;
    m_key_pending = ALL_CHANNELS;
    m_status_dirty = ALL_CHANNELS;
    m_cache_dirty = ALL_CHANNELS;
    for (auto &ch : m_op)
        for (auto &o : ch) {
            o.phase = r.u32();
            o.att = uint16_t(r.u16());
            o.state = uint8_t(r.u8());
            o.ssg_inv = uint8_t(r.u8());
            o.key = uint8_t(r.u8());
            o.key_live = uint8_t(r.u8());
        }
    for (auto &c : m_ch) {
        c.fb[0] = int16_t(r.u16());
        c.fb[1] = int16_t(r.u16());
        c.fb_in = int16_t(r.u16());
    }
    refresh_cache();
    return true;
}

}  // namespace ymfm
