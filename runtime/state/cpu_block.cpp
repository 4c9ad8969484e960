/*
 * Packs the CPU and timing block into one flat buffer and unpacks it again, each field a plain
 * copy in host byte order at a running pointer. Save and load must walk the fields in the same
 * order, since nothing in the block names them. Load reads the whole buffer before it changes
 * g_cpu, the counters or the latches, so a short read leaves those alone.
 */
#include "runtime/state/cpu_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/guest_time.h"
#include "runtime/schedule/scheduler_latches.h"

namespace {

constexpr size_t kCpuBlockSize = sizeof(CpuContext) + 8 + 4 + 4 + 1 + 1;

bool read_exact(std::FILE *f, void *dst, size_t n) { return std::fread(dst, 1, n, f) == n; }
bool write_exact(std::FILE *f, const void *src, size_t n) { return std::fwrite(src, 1, n, f) == n; }

}  // namespace

int machine_cpu_block_save(std::FILE *f) {
    uint8_t block[kCpuBlockSize];
    uint8_t *p = block;
    std::memcpy(p, &g_cpu, sizeof g_cpu);
    p += sizeof g_cpu;
    std::memcpy(p, &g_frame_count, 8);
    p += 8;
    std::memcpy(p, &g_cycle_accumulator, 4);
    p += 4;
    std::memcpy(p, &g_vblank_threshold, 4);
    p += 4;
    // Each latch is stored as exactly 0 or 1; load takes any nonzero byte as set.
    const SchedulerLatches latches = scheduler_own_latches();
    *p++ = latches.vint ? 1 : 0;
    *p++ = latches.hint ? 1 : 0;
    return write_exact(f, block, sizeof block) ? 1 : 0;
}

int machine_cpu_block_load(std::FILE *f) {
    g_machine_links.gvdp_hd_reset();
    uint8_t block[kCpuBlockSize];
    if (!read_exact(f, block, sizeof block)) return 0;
    const uint8_t *p = block;
    std::memcpy(&g_cpu, p, sizeof g_cpu);
    p += sizeof g_cpu;
    std::memcpy(&g_frame_count, p, 8);
    p += 8;
    std::memcpy(&g_cycle_accumulator, p, 4);
    p += 4;
    std::memcpy(&g_vblank_threshold, p, 4);
    p += 4;
    scheduler_set_own_latches({p[0] != 0, p[1] != 0});
    return 1;
}
