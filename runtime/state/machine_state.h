// The stored machine image, the "machine" rollback section and the machine
// part of a save state. Every load validates a staging copy and commits it
// whole, or changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/machine.h"
#include "runtime/state/cpu_block.h"

constexpr size_t kMachineSectionSize = 90656;
constexpr size_t kMachineBlockSize = kMachineImageSize + 8 + 48;  // image, g_snd_frame, g_z80

struct HostMachineHeader {
    uint32_t cpu_bytes;
    uint32_t ram_bytes;
    uint32_t machine_bytes;
    uint32_t fm_bytes;
    uint32_t psg_bytes;
};

size_t machine_rb_save(void *dst, size_t capacity);
// The bytes machine_rb_save writes, in order, as runs of the live record
// and of zeros: a digest of the section without a copy of it.
typedef void (*MachineBytesFn)(const void *data, size_t size, void *user);
void machine_rb_visit(MachineBytesFn emit, void *user);
// The same in two parts: the image (kMachineImageSize bytes) as runs of
// the live record and of zeros, the zeros with data null, then the
// kMachineTrailerSize bytes after it as machine_rb_store_trailer stores
// them. The image's runs depend on the layout alone.
constexpr size_t kMachineTrailerSize = kMachineSectionSize - kMachineImageSize;
void machine_rb_visit_image(MachineBytesFn emit, void *user);
void machine_rb_store_trailer(uint8_t *out);
int machine_rb_load(const void *src, size_t size);
// XXH64 of the section as machine_rb_save writes it.
uint64_t machine_rb_digest();

// The machine block of a state file (kMachineBlockSize bytes): the stored
// image, g_snd_frame as 8 little-endian bytes and g_z80 (its 16-bit
// registers and cycle count little-endian). machine_load_state reads what
// machine_save_state writes; a short read or a refused image changes nothing.
int machine_save_state(std::FILE *stream);
int machine_load_state(std::FILE *stream);
int host_machine_write(std::FILE *stream, HostMachineHeader *header);
int host_machine_read(std::FILE *stream);

// The stored image of g_machine: the record with its host pointer and
// reserved fields zero (kMachineImageSize bytes).
void machine_store_image(uint8_t *out);

// Null when the image may be loaded, else why it is refused.
const char *machine_image_check(const MachineState &image);
