/*
 * Searches the executable's PT_NOTE segments for its GNU build-id, keeps the copied result for the
 * life of the process, and separately formats identity bytes as hex text.
 */
#include "base/build_id.h"

#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace {

// The first object dl_iterate_phdr reports is the executable itself.
int find_note(struct dl_phdr_info *info, size_t, void *user) {
    auto *id = static_cast<BaseBuildId *>(user);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto *p = reinterpret_cast<const uint8_t *>(info->dlpi_addr + ph.p_vaddr);
        size_t left = ph.p_memsz;
        while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) n;
            std::memcpy(&n, p, sizeof n);
            // Name and descriptor are each padded to 4 bytes: a size of 5 advances 8.
            const size_t name = (n.n_namesz + 3u) & ~size_t(3);
            const size_t desc = (n.n_descsz + 3u) & ~size_t(3);
            // The loop condition and the short-circuit keep both subtractions from going below
            // zero; a note that overruns ends only this segment's scan.
            if (left - sizeof n < name || left - sizeof n - name < desc) break;
            const uint8_t *nm = p + sizeof n;
            // The name length of 4 counts its terminating zero; an oversized descriptor is
            // skipped, not truncated.
            if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(nm, "GNU", 4) == 0 &&
                n.n_descsz > 0 && n.n_descsz <= kBuildIdMax) {
                std::memcpy(id->bytes, nm + name, n.n_descsz);
                id->size = n.n_descsz;
                return 1;
            }
            p += sizeof n + name + desc;
            left -= sizeof n + name + desc;
        }
    }
    return 1;  // only the executable is asked
}

}  // namespace

const BaseBuildId &base_build_id() {
    static const BaseBuildId id = [] {
        // Zeroed so that size stays 0 when no note matches.
        BaseBuildId b{};
        dl_iterate_phdr(find_note, &b);
        return b;
    }();
    return id;
}

void base_build_id_text(const uint8_t *bytes, size_t size, size_t max_bytes, char *out,
                        size_t out_size) {
    if (!out_size) return;
    if (size == 0) {
        std::snprintf(out, out_size, "none");
        return;
    }
    size_t at = 0;
    out[0] = 0;
    // Each byte needs two digits plus the terminator: out_size 8 fits three bytes, then 6 + 3
    // exceeds 8.
    for (size_t i = 0; i < size && i < max_bytes && at + 3 <= out_size; ++i, at += 2)
        std::snprintf(out + at, out_size - at, "%02x", bytes[i]);
}
