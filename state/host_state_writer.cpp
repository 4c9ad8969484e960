/*
 * Finishes a partly written state file on a background thread and reports the outcome later from
 * the collecting thread. host_state_writer_start takes ownership of the record and launches
 * host_state_write_finish, which seals the file and raises the done flag; host_state_collect joins
 * the thread, reports and frees the record. The single global pointer stays set until that
 * collection, so a further start is refused even when the write itself has ended.
 */
#include "state/host_state_writer.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/crc32.h"

HostStateWriter *host_state_writer;
int s_pending_slot;
std::string s_pending_path;
uint32_t s_pending_thumb[kThumbPixels];

namespace {

void no_title(const char *) {}
uint64_t zero_clock() { return 0; }
uint64_t unit_frequency() { return 1; }
constexpr HostStateLinks kDefaultLinks = {no_title, zero_clock, unit_frequency};

}  // namespace

HostStateLinks g_host_state_links = kDefaultLinks;

namespace {

// Called on the writer's thread as well, so the installed clock must work from there.
uint64_t now() { return g_host_state_links.now(); }

// CRC-32 of exactly length bytes from the stream's position, in chunks.
bool crc_file(std::FILE *f, uint32_t length, uint32_t *out) {
    std::vector<uint8_t> chunk(65536);
    uint32_t crc = 0;
    // A length of 70000 is read as 65536 and then 4464 bytes. A file shorter than the header
    // claims fails here and never gets its final name.
    for (uint32_t left = length; left;) {
        const size_t n = left < chunk.size() ? left : chunk.size();
        if (std::fread(chunk.data(), 1, n, f) != n) return false;
        crc = base_crc32(crc, chunk.data(), n);
        left -= static_cast<uint32_t>(n);
    }
    if (std::ferror(f)) return false;
    *out = crc;
    return true;
}

}  // namespace

int host_state_write_finish(HostStateWriter *w) {
    uint32_t length, crc = 0;
    std::memcpy(&length, w->header + 80, 4);
    bool ok = std::fseek(w->file, 112, SEEK_SET) == 0 && crc_file(w->file, length, &crc);
    if (ok) {
        std::memcpy(w->header + 84, &crc, 4);
        // Besides finding the header, this seek is what permits writing after reading on the same
        // stream.
        ok = std::fseek(w->file, 0, SEEK_SET) == 0 &&
             std::fwrite(w->header, 1, sizeof w->header, w->file) == sizeof w->header;
    }
    // Durable before it takes the name: a crash after the rename must not
    // leave a file the previous state was given up for.
    ok = ok && std::fflush(w->file) == 0 && fsync(fileno(w->file)) == 0;
    w->t[3] = now();
    // fclose stands first so that the file is closed even after an earlier failure.
    ok = std::fclose(w->file) == 0 && ok;
    w->file = nullptr;
    w->t[4] = now();
    ok = ok && std::rename(w->temporary_path.c_str(), w->destination_path.c_str()) == 0;
    if (!ok) std::remove(w->temporary_path.c_str());
    w->t[5] = now();
    w->result = ok ? 1 : 0;
    // Release pairs with the acquire load in host_state_collect; the result must be stored before
    // it.
    w->done.store(1, std::memory_order_release);
    return 0;
}

int host_state_writer_start(HostStateWriter *w) {
    if (!w) return 0;
    if (!host_state_writer) {
        try {
            w->thread = std::thread([w] { host_state_write_finish(w); });
            host_state_writer = w;
            return 1;
        } catch (const std::system_error &) {}
    }
    if (w->file) std::fclose(w->file);
    std::remove(w->temporary_path.c_str());
    delete w;
    return 0;
}

int host_state_collect(int wait) {
    HostStateWriter *w = host_state_writer;
    if (!w) return 1;
    if (!wait && !w->done.load(std::memory_order_acquire)) return 0;
    // Must precede the delete below: destroying a thread that is still joinable terminates the
    // process.
    w->thread.join();
    const int result = w->result;
    if (std::getenv("GENESIS_STATE_TIMING")) {
        const double f = static_cast<double>(g_host_state_links.frequency());
        auto us = [&](int a, int b) { return static_cast<double>(w->t[b] - w->t[a]) * 1e6 / f; };
        std::fprintf(stderr,
                     "[SAVE-TIMING] capture_us=%.1f serialize_us=%.1f checksum_us=%.1f "
                     "close_us=%.1f commit_us=%.1f\n",
                     us(0, 1), us(1, 2), us(2, 3), us(3, 4), us(4, 5));
    }
    std::fprintf(stderr, "[SAVE] %s %s\n", result ? "saved" : "failed (previous state retained)",
                 w->destination_path.c_str());
    // The path must match too, so the outcome of another file's write leaves a waiting thumbnail
    // alone. A failed save drops the new thumbnail.
    if (s_pending_slot && s_pending_path == w->destination_path) {
        if (result && s_pending_slot >= 1 && s_pending_slot <= kQuickSlots)
            save_slot_thumb(s_pending_slot, s_pending_thumb);
        s_pending_slot = 0;
    }
    host_state_notice(result ? "State saved" : "Save failed: previous state retained");
    delete w;
    host_state_writer = nullptr;
    return result;
}

int host_state_shutdown() { return host_state_collect(1); }

void host_state_notice(const char *text) { g_host_state_links.set_title_notice(text); }
