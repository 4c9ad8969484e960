// Whole-machine snapshots of the running process. The machine's state is cut
// into ten sections, walked in one fixed table; each section knows its size,
// how to write itself, how to check and restore itself and how to fold
// itself into a digest. The sections that hold listed variables are built
// from the runtime's state records (runtime_state_visit), so a variable added
// to a list is saved, restored and digested without touching this module.
//
// A rollback blob is the sections framed behind a 16-byte header:
//   0   "GRB2"
//   4   u32 section count (10)
//   8   u64 checkpoint id (0, or the feedback replay's checkpoint)
//   16  per section: u32 length, then the bytes
// Blobs hold addresses of this process (the parked fiber's stack) and are
// restored only into the process that wrote them.
//
// Main thread only, between frame steps, while the game fiber is parked.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kRbMagic = 0x32425247;  // "GRB2" as stored
constexpr uint32_t kRbSectionCount = 10;
constexpr size_t kRbHeaderSize = 16;
constexpr int kRbDigestWords = 13;
constexpr uint64_t kRbSeed = 0x14650FB0739D0383ull;

typedef size_t (*RbSaveFn)(void *dst, size_t capacity);
typedef int (*RbLoadFn)(const void *src, size_t length);
struct rb_digest {
    uint64_t w[kRbDigestWords];  // 0 combined, 1-12 the parts of k_part_names
};
typedef void (*RbDigestFn)(uint32_t id, const uint8_t *data, size_t length, rb_digest *record);

struct rb_section {
    const char *name;
    uint32_t id;  // part word id + 1 of the digest record
    RbSaveFn save;
    RbLoadFn load;
    RbDigestFn digest;
};

extern const rb_section k_sections[kRbSectionCount];

// The exec section's layout, every field little-endian: the first 12 bytes
// always, the rest (from magic on: the payload header, then the copy of the
// stack from copy_start up to stack_high) only while the game fiber is
// parked. The struct gives the offsets; the bytes are stored one by one.
#pragma pack(push, 4)
struct RbExecHeader {
    uint64_t native_frame;  // the open dispatch frame, 0 for none
    uint32_t payload;       // bytes behind the first 12: 0, or the header's rest and the copy
    uint32_t magic;         // kRbExecMagic
    uint32_t version;       // kRbExecVersion
    uint64_t stack_low;     // the game fiber's stack
    uint64_t stack_high;
    uint64_t copy_start;    // the copied part of it, up to stack_high
    uint64_t copy_length;   // stack_high - copy_start
    uint32_t context_size;  // sizeof context
    uint32_t reserved;      // 0
    uint8_t context[64];    // the parked context: its stack pointer at +8, the rest 0
};
#pragma pack(pop)
constexpr uint32_t kRbExecMagic = 0x46534E50;
constexpr uint32_t kRbExecVersion = 1;
constexpr size_t kRbExecFrameSize = offsetof(RbExecHeader, magic);
constexpr size_t kRbExecSavedSp = offsetof(RbExecHeader, context) + 8;
static_assert(offsetof(RbExecHeader, payload) == 8);
static_assert(kRbExecFrameSize == 12);
static_assert(offsetof(RbExecHeader, stack_low) == 12 + 8);
static_assert(offsetof(RbExecHeader, stack_high) == 12 + 16);
static_assert(offsetof(RbExecHeader, copy_start) == 12 + 24);
static_assert(offsetof(RbExecHeader, copy_length) == 12 + 32);
static_assert(offsetof(RbExecHeader, context_size) == 12 + 40);
static_assert(offsetof(RbExecHeader, reserved) == 12 + 44);
static_assert(offsetof(RbExecHeader, context) == 12 + 48);
static_assert(kRbExecSavedSp == 12 + 56);
static_assert(sizeof(RbExecHeader) == 12 + 112, "the stack copy follows at 124");
extern const char *const k_part_names[12];

// The feedback replay's view of snapshots: every blob of the live machine
// takes its checkpoint id from checkpoint (0: not recorded) and every
// complete restore reports its id to restored. Defaults: no replay.
struct RbReplayLinks {
    uint64_t (*checkpoint)(void);
    void (*restored)(uint64_t checkpoint_id);
};
extern RbReplayLinks g_rb_replay_links;
void rb_replay_links_reset_defaults();

// The sound side the psg and evq sections save: the shared Genesis PSG and
// the audio event queue's stored form. The shell installs the mixer's PSG
// and queue; the defaults are a PSG of this module's own and an always
// empty queue (it saves as four zero bytes and takes only that back).
struct sega_psg;
struct RbAudioLinks {
    sega_psg *(*shared_psg)(void);
    size_t (*evq_save)(uint8_t *buffer, size_t capacity);
    int (*evq_load)(const uint8_t *buffer, size_t length);
    // Drops what the sound output still holds from before a restore.
    void (*bridge_reset)(void);
};
extern RbAudioLinks g_rb_audio_links;
void rb_audio_links_reset_defaults();

// The sections. save(null, _) returns the size needed now; a short capacity
// returns 0; load requires the section's exact framing and changes nothing
// when it refuses.
size_t glue_rb_exec_save(void *dst, size_t capacity);
int glue_rb_exec_load(const void *src, size_t length);
size_t sec_cpu_save(void *dst, size_t capacity);
int sec_cpu_load(const void *src, size_t length);
size_t glue_rb_sched_save(void *dst, size_t capacity);
int glue_rb_sched_load(const void *src, size_t length);
size_t sec_ram_save(void *dst, size_t capacity);
int sec_ram_load(const void *src, size_t length);
size_t sec_machine_save(void *dst, size_t capacity);
int sec_machine_load(const void *src, size_t length);
size_t sec_fm_save(void *dst, size_t capacity);
int sec_fm_load(const void *src, size_t length);
size_t sec_psg_save(void *dst, size_t capacity);
int sec_psg_load(const void *src, size_t length);
size_t sec_evq_save(void *dst, size_t capacity);
int sec_evq_load(const void *src, size_t length);
size_t sec_input_save(void *dst, size_t capacity);
int sec_input_load(const void *src, size_t length);
size_t sec_game_save(void *dst, size_t capacity);
int sec_game_load(const void *src, size_t length);

// Bytes a blob of the machine needs now.
size_t genesis_rb_bound();
// A blob with checkpoint id 0; its size, or 0 (buffer too small, a section failed).
size_t genesis_rb_save_untracked(void *buffer, size_t capacity);
// A blob of the live machine stamped with the replay's checkpoint id.
size_t genesis_rb_save(void *buffer, size_t capacity);
// The snapshot ring's capture: fills *buffer_slot (grown or shrunk to the
// bound when too small or more than 4 KiB too large), stamps the checkpoint.
int genesis_rb_capture(void *user, uint32_t tick, uint8_t **buffer_slot, size_t *capacity_slot,
                       size_t *length_out);
// 1 when the machine was restored; a refused blob (malformed, or a section
// out of range) changes nothing.
int genesis_rb_load(const void *blob, size_t size);
// 1 when size bytes at blob are a well-formed blob (framing only).
int genesis_rb_framing_ok(const void *blob, size_t size);
// All zero when the digest cannot be computed.
void genesis_rb_digest(rb_digest *out);

// The four partition hashes of the live machine (cpu/scheduler, work RAM,
// machine/audio/input, game), computed without a blob; 0 with out untouched
// when a blob of the machine would exceed limit.
int genesis_rb_replay_hashes(uint32_t out[4], size_t limit);
// 1 when the live machine's partition hashes equal the blob's own.
int replay_hash_matches_blob(const void *blob, size_t length, size_t limit);

// Whole-state fingerprint, independent of layout and process addresses;
// parts receives the ten part values (cpu, timing, ram, z80, z80 ram, bus,
// vdp, fm, psg, evq) when not null.
uint64_t cosim_state_hash(uint64_t parts[10]);
uint64_t cosim_fnv_u64(uint64_t h, uint64_t v);
