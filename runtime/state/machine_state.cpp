// Stored machine image (90,584 bytes, the in-memory MachineState on a
// little-endian 64-bit host) and the "machine" rollback section (90,656):
//   0      90,584  image, pointer fields zeroed (65,792-65,831, 90,496-90,535)
//   90,584      8  g_snd_frame
//   90,592      4  g_snd_line
//   90,596      4  s_pending_68k_stall
//   90,600      4  s_unlimited_sprites
//   90,604      4  zero
//   90,608     48  g_z80
// The machine block of a state file (90,640): the image, g_snd_frame (8
// bytes) and g_z80, its wide fields little-endian like the image's.
#include "runtime/state/machine_state.h"

#include "runtime/idle/idle_skip.h"

#include <xxhash.h>

#include <cstring>
#include <memory>

#include "runtime/bus/gbus.h"
#include "runtime/bus/z80_state.h"
#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/state_vars.h"

// machine_store_image copies g_machine byte for byte, so the wide fields of the image have the
// host's byte order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the stored image is the little-endian record");

namespace {

// The trailer after the image holds the machine list's variables in list
// order (g_snd_frame, g_snd_line, s_pending_68k_stall), then the sprite
// switch, a zero word and g_z80.
#define TVXQ_TRAILER_FIELD(section, type, name, init) type name;
// Staging copy of the trailer variables: machine_rb_load fills it first and assigns the globals
// only once every check has passed. The fields are copied one by one, so padding in this struct
// does not matter to the stored layout.
struct MachineTrailer {
    TVXQ_STATE_MACHINE(TVXQ_TRAILER_FIELD)
};
#undef TVXQ_TRAILER_FIELD
#define TVXQ_TRAILER_SIZE(section, type, name, init) +sizeof(type)
// Each list entry expands to +sizeof(type), giving 0 + 8 + 4 + 4 = 16. A variable added to the
// machine list moves everything after it and trips the assertion on kOffSprites.
constexpr size_t kTrailerBytes = 0 TVXQ_STATE_MACHINE(TVXQ_TRAILER_SIZE);
#undef TVXQ_TRAILER_SIZE

constexpr size_t kOffTrailer = kMachineImageSize;
// The offsets follow from each other: 90,584 + 16 = 90,600 for the switch, 90,604 for the zero
// word, 90,608 for g_z80, which ends at 90,656.
constexpr size_t kOffSprites = kOffTrailer + kTrailerBytes;
static_assert(kOffSprites == 90600, "g_snd_frame, g_snd_line and the DMA stall take 16 bytes");
constexpr size_t kOffZero = kOffSprites + 4;
constexpr size_t kOffZ80 = kOffZero + 4;
static_assert(kOffZ80 + sizeof(Z80Regs) == kMachineSectionSize);

constexpr uint32_t kLastLine = kLinesPerFrame - 1;
// Largest carry a loaded image may hold in either direction, 1,048,576, both ends included.
constexpr int32_t kCarryBound = 1 << 20;

// Pointers mean nothing in a stored image; reserved bytes are stored as 0.
// Cleared by offset: the section may sit at any alignment inside a caller's
// buffer (a snapshot frames each section behind a 4-byte length).
struct StoredRange {
    size_t offset, size;
};
#define TVXQ_VDP_FIELD(f) \
    { offsetof(MachineState, vdp) + offsetof(GvdpState, f), sizeof(GvdpState::f) }
#define TVXQ_BUS_FIELD(f) \
    { offsetof(MachineState, bus) + offsetof(GbusState, f), sizeof(GbusState::f) }
#define TVXQ_Z80_FIELD(f) \
    { offsetof(MachineState, z80) + offsetof(Z80Core, f), sizeof(Z80Core::f) }
// Rows must stay in ascending order of offset, because machine_rb_visit_image walks the table once
// from front to back. A new host pointer in MachineState needs a row here; without one, its
// address would enter stored images and make digests differ between runs with equal state.
constexpr StoredRange kClearedInStorage[] = {
    TVXQ_VDP_FIELD(reserved0),
    TVXQ_VDP_FIELD(reserved1),
    TVXQ_VDP_FIELD(reserved2),
    TVXQ_VDP_FIELD(dma_read),
    TVXQ_VDP_FIELD(dma_read_user),
    TVXQ_VDP_FIELD(cram_write),
    TVXQ_VDP_FIELD(cram_write_user),
    TVXQ_BUS_FIELD(vdp),
    TVXQ_BUS_FIELD(reserved0),
    TVXQ_BUS_FIELD(reserved1),
    TVXQ_BUS_FIELD(reserved2),
    TVXQ_BUS_FIELD(reserved3),
    TVXQ_Z80_FIELD(read),
    TVXQ_Z80_FIELD(write),
    TVXQ_Z80_FIELD(port_in),
    TVXQ_Z80_FIELD(port_out),
    TVXQ_Z80_FIELD(user),
};
#undef TVXQ_VDP_FIELD
#undef TVXQ_BUS_FIELD
#undef TVXQ_Z80_FIELD

// Returns null to accept, else a literal that the caller prints. Only the flags (0 or 1) and the
// interrupt mode (0 to 2) are bounded; the other registers are taken as they come.
const char *z80_regs_check(const Z80Regs &r) {
    if (r.iff1 > 1 || r.iff2 > 1 || r.halted > 1 || r.ei_delay > 1)
        return "Z80 flag byte out of range";
    if (r.im > 2) return "Z80 interrupt mode out of range";
    return nullptr;
}

// Puts an accepted image into g_machine, keeping what describes the running
// cartridge and the host, and rebuilds what derives from it.
void commit_image(const MachineState &image, const Z80Regs &z80, bool reinstall_vdp_callbacks) {
    idle_skip_forget();
    g_machine_links.gvdp_hd_reset();
    GbusState &live = g_machine.bus;
    // Read out before the copy below overwrites them: the battery window belongs to the running
    // cartridge, and the callbacks are zero in a stored image.
    const uint32_t start = live.sram_start, end = live.sram_end, size = live.sram_size;
    const uint8_t present = live.sram_present, beyond = live.sram_beyond_rom;
    GvdpDmaReadFn dma_read = g_machine.vdp.dma_read;
    void *dma_user = g_machine.vdp.dma_read_user;
    GvdpCramWriteFn cram_write = g_machine.vdp.cram_write;
    void *cram_user = g_machine.vdp.cram_write_user;

    std::memcpy(&g_machine, &image, sizeof(MachineState));
    // The copy replaces video memory behind the back of the VDP's own write path, so all of it is
    // reported as changed.
    gvdp_vram_changed_all();

    // live refers into g_machine, so these lines overwrite what the image has just brought in.
    live.sram_start = start;
    live.sram_end = end;
    live.sram_size = size;
    live.sram_present = present;
    live.sram_beyond_rom = beyond;
    // A state file load passes true and gets the standard bus callbacks; a rollback load passes
    // false and keeps whatever was installed before the copy.
    if (reinstall_vdp_callbacks) {
        g_machine.vdp.dma_read = vdp_bus_read;
        g_machine.vdp.dma_read_user = nullptr;
        g_machine.vdp.cram_write = gvdp_colour_cb;
        g_machine.vdp.cram_write_user = nullptr;
    } else {
        g_machine.vdp.dma_read = dma_read;
        g_machine.vdp.dma_read_user = dma_user;
        g_machine.vdp.cram_write = cram_write;
        g_machine.vdp.cram_write_user = cram_user;
    }
    // The Z80 core's callback pointers are stored as zero, so they have to be linked again before
    // the core can run.
    machine_install_z80_links();
    g_z80 = z80;
    // The INT line stays as the image has it; everything else follows g_z80.
    z80_regs_to_core(g_z80, g_machine.z80);
    // Left to the end, when the loaded CRAM and the VDP callbacks are both in place.
    g_machine_links.colour_cache_rebuild();
}

bool read_exact(std::FILE *f, void *dst, size_t n) { return std::fread(dst, 1, n, f) == n; }
bool write_exact(std::FILE *f, const void *src, size_t n) { return std::fwrite(src, 1, n, f) == n; }

// Lowest byte first: v = 0x1234 with n = 2 writes 34 12. n may be at most 8, as a larger shift
// would exceed the width of v.
void put_le(uint8_t *p, uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Starts at the highest byte, so 34 12 gives 0x12 and then 0x1234. The test i-- > 0 lets the
// unsigned index reach 0 and stop without wrapping.
uint64_t get_le(const uint8_t *p, size_t n) {
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
}

// g_z80 as a state file holds it: the byte registers and flags as they
// are, the 16-bit registers and the cycle count little-endian.
void z80_regs_store(const Z80Regs &r, uint8_t *out) {
    // The whole record goes first to carry the byte-sized fields; the wide fields are then written
    // over it at their own offsets. A new field wider than a byte needs a line here and one in
    // z80_regs_fetch.
    std::memcpy(out, &r, sizeof r);
    put_le(out + offsetof(Z80Regs, ix), r.ix, 2);
    put_le(out + offsetof(Z80Regs, iy), r.iy, 2);
    put_le(out + offsetof(Z80Regs, sp), r.sp, 2);
    put_le(out + offsetof(Z80Regs, pc), r.pc, 2);
    put_le(out + offsetof(Z80Regs, memptr), r.memptr, 2);
    put_le(out + offsetof(Z80Regs, cycles), r.cycles, 8);
}
Z80Regs z80_regs_fetch(const uint8_t *in) {
    Z80Regs r;
    std::memcpy(&r, in, sizeof r);
    r.ix = static_cast<uint16_t>(get_le(in + offsetof(Z80Regs, ix), 2));
    r.iy = static_cast<uint16_t>(get_le(in + offsetof(Z80Regs, iy), 2));
    r.sp = static_cast<uint16_t>(get_le(in + offsetof(Z80Regs, sp), 2));
    r.pc = static_cast<uint16_t>(get_le(in + offsetof(Z80Regs, pc), 2));
    r.memptr = static_cast<uint16_t>(get_le(in + offsetof(Z80Regs, memptr), 2));
    r.cycles = get_le(in + offsetof(Z80Regs, cycles), 8);
    return r;
}

// Where g_snd_frame and g_z80 sit in a state file's machine block.
constexpr size_t kBlockFrame = kMachineImageSize;
// 90,584 + 8 = 90,592, and 48 bytes of g_z80 end the block at 90,640. Unlike the rollback section,
// the block has no place for g_snd_line, the DMA stall or the sprite switch.
constexpr size_t kBlockZ80 = kBlockFrame + 8;
static_assert(kBlockZ80 + sizeof(Z80Regs) == kMachineBlockSize);

// The section's bytes after the image: the trailer variables, the sprite
// limits switch, four zero bytes and g_z80.
void store_section_tail(uint8_t *out) {
    size_t at = 0;
#define TVXQ_TRAILER_SAVE(section, type, name, init) \
    std::memcpy(out + at, &name, sizeof name);       \
    at += sizeof name;
    TVXQ_STATE_MACHINE(TVXQ_TRAILER_SAVE)
#undef TVXQ_TRAILER_SAVE
    uint32_t sprites = g_machine_links.unlimited_sprites_get();
    // out points at the trailer and not at the section, so kOffTrailer is taken off: the switch
    // lands at 16, the zero word at 20 and g_z80 at 24, for 72 bytes in all.
    std::memcpy(out + kOffSprites - kOffTrailer, &sprites, 4);
    std::memset(out + kOffZero - kOffTrailer, 0, 4);
    std::memcpy(out + kOffZ80 - kOffTrailer, &g_z80, sizeof(Z80Regs));
}

// The visitor hands out the live record between the cleared ranges, which
// must therefore come in order of offset without overlapping.
constexpr bool cleared_ranges_ascend() {
    // at is the end of the previous range. A range may start exactly there, as neighbouring
    // pointer fields do; one that starts earlier overlaps or is out of order and stops the build.
    size_t at = 0;
    for (const StoredRange &r : kClearedInStorage) {
        if (r.offset < at) return false;
        at = r.offset + r.size;
    }
    return at <= sizeof(MachineState);
}
static_assert(cleared_ranges_ascend());

}  // namespace

void machine_store_image(uint8_t *out) {
    std::memcpy(out, &g_machine, sizeof(MachineState));
    for (const StoredRange &r : kClearedInStorage) std::memset(out + r.offset, 0, r.size);
}

// Emits the live bytes before each cleared range, then the range itself with null data.
// Neighbouring ranges produce no empty run between them. The five Z80 pointers at 90,496 to
// 90,535, for instance, come as five null runs of 8 bytes, followed by one live run of the last
// 48. The pointers handed out lead into g_machine, so their bytes are good only until it changes.
void machine_rb_visit_image(MachineBytesFn emit, void *user) {
    const auto *live = reinterpret_cast<const uint8_t *>(&g_machine);
    size_t at = 0;
    for (const StoredRange &r : kClearedInStorage) {
        if (r.offset > at) emit(live + at, r.offset - at, user);
        emit(nullptr, r.size, user);
        at = r.offset + r.size;
    }
    if (at < sizeof(MachineState)) emit(live + at, sizeof(MachineState) - at, user);
}

void machine_rb_store_trailer(uint8_t *out) { store_section_tail(out); }

void machine_rb_visit(MachineBytesFn emit, void *user) {
    static constexpr uint8_t kZeros[64] = {};
    // The lambda has to convert to a plain function pointer and so cannot capture; the caller's
    // emit and user travel through its user argument instead.
    struct Pass {
        MachineBytesFn emit;
        void *user;
    } pass{emit, user};
    machine_rb_visit_image(
        [](const void *data, size_t size, void *u) {
            const Pass &p = *static_cast<const Pass *>(u);
            if (data) return p.emit(data, size, p.user);
            // Null runs become real zeros in pieces of at most 64 bytes: a run of 100 would go out
            // as 64 and 36.
            for (size_t left = size; left;) {
                const size_t n = left < sizeof kZeros ? left : sizeof kZeros;
                p.emit(kZeros, n, p.user);
                left -= n;
            }
        },
        &pass);
    uint8_t tail[kMachineTrailerSize];
    store_section_tail(tail);
    emit(tail, sizeof tail, user);
}

// Reports the first field found out of range and changes nothing. Both loaders call it on their
// staged copy before commit_image.
const char *machine_image_check(const MachineState &m) {
    const GvdpState &v = m.vdp;
    if (v.ctrl_pending > 1 || v.vblank > 1 || v.hblank_toggle > 1 || v.dma_busy > 1 ||
        v.sprite_overflow > 1 || v.sprite_collision > 1 || v.vint_pending > 1 ||
        v.dma_fill_armed > 1)
        return "VDP flag byte out of range";
    if (v.code > 0x3F) return "VDP access code out of range";
    if (v.line > kLastLine) return "VDP line out of range";
    if (v.hint_counter > 0xFF) return "H-interrupt counter out of range";
    // A colour has three bits per component, in bits 1 to 3 of its nibble: 0x0EEE passes, 0x0001
    // is refused.
    for (uint16_t c : v.cram)
        if (c & ~0x0EEE) return "CRAM word out of range";
    for (uint16_t s : v.vsram)
        if (s & ~0x03FF) return "VSRAM word out of range";
    const GbusState &b = m.bus;
    if (b.z80_bank > 0x1FF) return "Z80 bank out of range";
    if (b.busreq_held > 1 || b.reset_released > 1 || b.z80_reset_armed > 1)
        return "Z80 bus line out of range";
    if (b.ym_timer_a_lo > 3 || b.ym_status > 3 || b.ym_timer_a_running > 1 ||
        b.ym_timer_b_running > 1)
        return "YM2612 timer field out of range";
    // Timer B counts up to 256 ticks, so a period of exactly 256 is accepted. The ull suffix makes
    // the product 64 bits wide.
    if (b.ym_timer_b_period > 256ull * kYmTimerBTick) return "YM2612 timer B period out of range";
    for (int p = 0; p < 2; ++p) {
        if (b.six_button[p] > 1) return "six-button flag out of range";
        // The level is kept as bit 6 of the pad port, so high is 0x40 and not 1.
        if (b.th_level[p] != 0 && b.th_level[p] != 0x40) return "TH level out of range";
    }
    if (b.sram_enabled > 1) return "battery window flag out of range";
    const Z80Core &z = m.z80;
    if (z.im > 2) return "Z80 interrupt mode out of range";
    if (z.state & 0xF0) return "Z80 state byte out of range";
    if (z.ei_delay > 1) return "Z80 EI delay out of range";
    if (m.z80_line_carry < -kCarryBound || m.z80_line_carry > kCarryBound)
        return "Z80 line carry out of range";
    return nullptr;
}

// A null dst asks for the size. A buffer that is too small returns 0 with nothing written.
size_t machine_rb_save(void *dst, size_t capacity) {
    if (!dst) return kMachineSectionSize;
    if (capacity < kMachineSectionSize) return 0;
    auto *out = static_cast<uint8_t *>(dst);
    machine_store_image(out);
    store_section_tail(out + kOffTrailer);
    return kMachineSectionSize;
}

int machine_rb_load(const void *src, size_t size) {
    if (!src || size != kMachineSectionSize) return 0;
    // The copy gives the checks a properly aligned record, whatever the alignment of src, and
    // leaves g_machine untouched if the section is refused.
    auto staged = std::make_unique<MachineState>();
    const auto *in = static_cast<const uint8_t *>(src);
    std::memcpy(staged.get(), in, sizeof(MachineState));
    MachineTrailer trailer;
    size_t at = kOffTrailer;
#define TVXQ_TRAILER_READ(section, type, name, init)          \
    std::memcpy(&trailer.name, in + at, sizeof trailer.name); \
    at += sizeof trailer.name;
    TVXQ_STATE_MACHINE(TVXQ_TRAILER_READ)
#undef TVXQ_TRAILER_READ
    uint32_t sprites;
    Z80Regs z80;
    std::memcpy(&sprites, in + kOffSprites, 4);
    std::memcpy(&z80, in + kOffZ80, sizeof(Z80Regs));
    const char *why = machine_image_check(*staged);
    // Each further check runs only while why is still null, so the message names the first
    // failure.
    if (!why && trailer.g_snd_line > kLastLine) why = "line out of range";
    if (!why && trailer.s_pending_68k_stall < 0) why = "pending DMA stall out of range";
    if (!why) why = z80_regs_check(z80);
    if (why) {
        std::fprintf(stderr, "[rb_state] machine section refused: %s\n", why);
        return 0;
    }
    commit_image(*staged, z80, false);
// Nothing can fail from here on, so the globals may be assigned one after another.
#define TVXQ_TRAILER_COMMIT(section, type, name, init) name = trailer.name;
    TVXQ_STATE_MACHINE(TVXQ_TRAILER_COMMIT)
#undef TVXQ_TRAILER_COMMIT
    g_machine_links.unlimited_sprites_set(sprites ? 1 : 0);
    return 1;
}

// Host pointers are zeroed by the save, so equal machine states give equal digests in different
// processes.
uint64_t machine_rb_digest() {
    auto buf = std::make_unique<uint8_t[]>(kMachineSectionSize);
    machine_rb_save(buf.get(), kMachineSectionSize);
    return XXH64(buf.get(), kMachineSectionSize, 0);
}

int machine_save_state(std::FILE *f) {
    if (!f) return 0;
    auto block = std::make_unique<uint8_t[]>(kMachineBlockSize);
    machine_store_image(block.get());
    // Overwrites nothing of the image: the frame count starts right behind it.
    put_le(block.get() + kBlockFrame, g_snd_frame, 8);
    z80_regs_store(g_z80, block.get() + kBlockZ80);
    return write_exact(f, block.get(), kMachineBlockSize) ? 1 : 0;
}

int machine_load_state(std::FILE *f) {
    // Staged whole: a short read or a refused image leaves the machine as it was.
    auto block = std::make_unique<uint8_t[]>(kMachineBlockSize);
    if (!f || !read_exact(f, block.get(), kMachineBlockSize)) return 0;
    auto staged = std::make_unique<MachineState>();
    std::memcpy(staged.get(), block.get(), sizeof(MachineState));
    const uint64_t frame = get_le(block.get() + kBlockFrame, 8);
    const Z80Regs z80 = z80_regs_fetch(block.get() + kBlockZ80);
    const char *why = machine_image_check(*staged);
    if (!why) why = z80_regs_check(z80);
    if (why) {
        std::fprintf(stderr, "[LOAD] machine image refused: %s\n", why);
        return 0;
    }
    // Passing true installs the standard VDP callbacks in place of the live ones.
    commit_image(*staged, z80, true);
    g_snd_frame = frame;
    return 1;
}

// Writes CPU, RAM, machine, FM and PSG in that order, which host_machine_read must follow. Parts
// written through the links are measured by stream position: from 100 to 194 counts as 94 bytes.
// The header is filled only after all five parts have been written.
int host_machine_write(std::FILE *f, HostMachineHeader *header) {
    if (!f) return 0;
    HostMachineHeader h = {};
    long at = std::ftell(f);
    if (!g_machine_links.glue_save_state(f)) return 0;
    long cpu_end = std::ftell(f);
    h.cpu_bytes = static_cast<uint32_t>(cpu_end - at);
    if (!write_exact(f, g_ram, kRamSize)) return 0;
    h.ram_bytes = static_cast<uint32_t>(kRamSize);
    if (!machine_save_state(f)) return 0;
    h.machine_bytes = static_cast<uint32_t>(kMachineBlockSize);
    long fm_at = std::ftell(f);
    if (!g_machine_links.ym2612_save_state(f)) return 0;
    long psg_at = std::ftell(f);
    h.fm_bytes = static_cast<uint32_t>(psg_at - fm_at);
    if (!g_machine_links.sega_psg_save(f)) return 0;
    long end = std::ftell(f);
    h.psg_bytes = static_cast<uint32_t>(end - psg_at);
    if (header) *header = h;
    // A negative position means ftell failed, so the measured sizes cannot be relied on and the
    // result is 0.
    return end >= 0 && !std::ferror(f) ? 1 : 0;
}

// Parts take effect as they are read. A 0 can therefore come after earlier parts have already
// replaced the live state; only the machine block is all or nothing in itself.
int host_machine_read(std::FILE *f) {
    if (!f) return 0;
    if (!g_machine_links.glue_load_state(f)) return 0;
    // Marked before the read, so a short read that has changed part of the RAM is covered too.
    ram_mark_all();
    if (!read_exact(f, g_ram, kRamSize)) return 0;
    if (!machine_load_state(f)) return 0;
    if (!g_machine_links.ym2612_load_state(f)) return 0;
    if (!g_machine_links.sega_psg_load(f)) return 0;
    return std::ferror(f) ? 0 : 1;
}
