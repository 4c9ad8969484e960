// The patched-image cache (IPS, IPS32 and BPS patches applied to the
// verified image before Play) and the import of a file over another with a
// backup. Every output is capped, and every file is written durably: a
// reader sees the old content or the whole new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "base/durable_file.h"
#include "base/sha256.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_patch.h"

namespace {

// Reads n bytes, most significant first. n may be at most 4, as higher bytes would be shifted out
// of the result, and the caller must have checked that the bytes exist. The bytes 01 02 with n = 2
// give 258.
uint32_t be(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// A growable output that refuses to grow above its cap.
struct CappedBuffer {
    // The buffer has no destructor: ips_apply either frees `data` or hands it to its caller, who
    // must then release it with free(). `size` is the length in use, `capacity` what is allocated,
    // `cap` the limit no request may pass.
    uint8_t *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    size_t cap = 0;

    bool reserve(size_t want) {
        if (want > cap) return false;
        if (want <= capacity) return true;
        // Doubling keeps the number of reallocations low, and the last step goes straight to the
        // cap, so the doubling can't overflow. With a cap of 10000 and a want of 9000, the size
        // goes 4096, 8192, 10000.
        size_t next = capacity ? capacity : 4096;
        while (next < want) next = (next > cap / 2) ? cap : next * 2;
        // The result goes into a separate pointer because a failed realloc leaves the old block
        // allocated. `data` then still points to it and the caller can free it.
        auto *grown = static_cast<uint8_t *>(std::realloc(data, next));
        if (!grown) return false;
        data = grown;
        capacity = next;
        return true;
    }
    // Raises the length to end, filling the gap with zeros.
    bool extend_to(size_t end) {
        // An end inside the current length changes nothing, so a patch record in the middle of the
        // image never shortens the output.
        if (end <= size) return true;
        if (!reserve(end)) return false;
        std::memset(data + size, 0, end - size);
        size = end;
        return true;
    }
};

// One BPS number: at most 10 bytes, refusing an overflow.
bool bps_number(const uint8_t *p, size_t end, size_t *pos, uint64_t *out) {
    // Seven bits per byte, lowest group first, and a set top bit marks the last byte. Each further
    // byte also adds its own `shift`, so no value has two spellings: 0x80 is 0, 0xFF is 127, and
    // 00 80 is 0 + 128 + 0 = 128.
    uint64_t data = 0, shift = 1;
    for (int i = 0; i < 10; ++i) {
        if (*pos >= end) return false;
        uint8_t x = p[(*pos)++];
        uint64_t add = (x & 0x7F) * shift;
        // Dividing back shows whether the multiplication wrapped. Zero bits are skipped, since
        // they would divide by zero.
        if ((x & 0x7F) && add / (x & 0x7F) != shift) return false;
        if (data + add < data) return false;
        data += add;
        if (x & 0x80) {
            *out = data;
            return true;
        }
        if (shift > (UINT64_MAX >> 7)) return false;
        shift <<= 7;
        if (data + shift < data) return false;
        data += shift;
    }
    return false;
}

// Gives the extension with its dot, looking only behind the last slash of either kind, so a dot in
// a folder name doesn't count. A missing extension, or one of 13 or more characters with the dot,
// becomes ".rom". The result points into `path` or to a literal and must not be freed.
const char *extension_of(const char *path) {
    const char *slash = std::strrchr(path, '/');
    const char *back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
    const char *name = slash ? slash + 1 : path;
    const char *dot = std::strrchr(name, '.');
    if (!dot || std::strlen(dot) >= 13) return ".rom";
    return dot;
}

}  // namespace

// Applies the records in order onto a copy of the image, so a later record overwrites an earlier
// one. On success the caller owns `*out` and frees it; on failure `*out` stays null and
// `*out_size` zero.
bool ips_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size) {
    *out = nullptr;
    *out_size = 0;
    if ((image_size && !image) || !patch || patch_size < 5) return false;
    bool ips32 = std::memcmp(patch, "IPS32", 5) == 0;
    if (!ips32 && std::memcmp(patch, "PATCH", 5) != 0) return false;
    const int off_len = ips32 ? 4 : 3;
    const char *marker = ips32 ? "EEOF" : "EOF";
    const size_t marker_len = ips32 ? 4 : 3;
    // The smallest patch is the five-byte header plus the end marker: 8 bytes for IPS, 9 for
    // IPS32.
    if (patch_size < (ips32 ? 9u : 8u) || image_size > max_out) return false;

    CappedBuffer b;
    b.cap = max_out;
    if (!b.reserve(image_size ? image_size : (max_out < 4096 ? max_out : 4096))) return false;
    if (image_size) std::memcpy(b.data, image, image_size);
    b.size = image_size;

    size_t pos = 5;
    bool ok = true;
    while (ok && patch_size - pos >= marker_len) {
        // The marker is tested before the bytes are read as an offset, because it stands where the
        // next record would begin.
        if (std::memcmp(patch + pos, marker, marker_len) == 0) break;
        if (patch_size - pos < static_cast<size_t>(off_len) + 2) {
            ok = false;
            break;
        }
        // A record is a big-endian offset and a two-byte length, then the data. In IPS, 00 01 00
        // 00 02 AA BB writes AA BB at offset 256.
        size_t offset = be(patch + pos, off_len);
        size_t len = be(patch + pos + off_len, 2);
        pos += off_len + 2;
        if (len > 0) {
            // A record may write beyond the end of the image, up to max_out. extend_to must run
            // before the copy and may move the buffer, so the address is taken from `b.data`
            // afterwards.
            if (patch_size - pos < len || offset + len > max_out || !b.extend_to(offset + len)) {
                ok = false;
                break;
            }
            std::memcpy(b.data + offset, patch + pos, len);
            pos += len;
        } else {
            if (patch_size - pos < 3) {
                ok = false;
                break;
            }
            // Length zero marks a run: a two-byte count and one fill byte. In IPS, 00 00 10 00 00
            // 00 08 FF sets bytes 16 to 23 to FF.
            size_t run = be(patch + pos, 2);
            uint8_t fill = patch[pos + 2];
            pos += 3;
            if (offset + run > max_out || !b.extend_to(offset + run)) {
                ok = false;
                break;
            }
            std::memset(b.data + offset, fill, run);
        }
    }
    if (!ok) {
        std::free(b.data);
        return false;
    }
    *out = b.data;
    *out_size = b.size;
    return true;
}

// Builds the target from front to back out of commands that copy from the image, the patch or the
// target itself. Checksums of the patch and the image are tested before anything is allocated,
// that of the target at the end. The caller frees `*out` on success.
bool bps_apply(const uint8_t *image, size_t image_size, const uint8_t *patch, size_t patch_size,
               size_t max_out, uint8_t **out, size_t *out_size) {
    *out = nullptr;
    *out_size = 0;
    if (!patch || patch_size <= 18 || std::memcmp(patch, "BPS1", 4) != 0) return false;
    if ((image_size && !image)) return false;
    // The last 12 bytes are three little-endian CRC32 values: image, target, patch. The patch's
    // own covers everything before it, including the other two. Commands and numbers may not read
    // past `footer`.
    const size_t footer = patch_size - 12;
    if (base_crc32(0, patch, patch_size - 4) != le::get32(patch + patch_size - 4)) return false;
    if (base_crc32(0, image, image_size) != le::get32(patch + footer)) return false;
    size_t pos = 4;
    uint64_t source_size, target_size, meta_size;
    if (!bps_number(patch, footer, &pos, &source_size) ||
        !bps_number(patch, footer, &pos, &target_size) ||
        !bps_number(patch, footer, &pos, &meta_size))
        return false;
    if (source_size != image_size || meta_size > footer - pos) return false;
    pos += meta_size;
    if (target_size > max_out) return false;
    // At least one byte is requested, so an empty target still gives a pointer that can be told
    // from a failed malloc.
    auto *target = static_cast<uint8_t *>(std::malloc(target_size ? target_size : 1));
    if (!target) return false;
    uint64_t outpos = 0;
    // Each copy source keeps its own running position across commands; the deltas in the patch are
    // relative to where the previous copy of that kind ended.
    int64_t source_rel = 0, target_rel = 0;
    bool ok = true;
    while (ok && outpos < target_size) {
        uint64_t number;
        if (!bps_number(patch, footer, &pos, &number)) {
            ok = false;
            break;
        }
        // The low two bits choose the command and the rest is the length minus one. The number 13
        // gives action 1 and length (13 >> 2) + 1 = 4: four bytes taken from the patch.
        uint64_t action = number & 3, length = (number >> 2) + 1;
        if (length > target_size - outpos) {
            ok = false;
            break;
        }
        // Action 0 copies from the image at the same offset as the output, so the image must reach
        // that far even where the target is longer.
        if (action == 0) {
            if (outpos + length > image_size) {
                ok = false;
                break;
            }
            std::memcpy(target + outpos, image + outpos, length);
        } else if (action == 1) {
            if (length > footer - pos) {
                ok = false;
                break;
            }
            std::memcpy(target + outpos, patch + pos, length);
            pos += length;
        } else {
            uint64_t data;
            if (!bps_number(patch, footer, &pos, &data) || (data >> 1) > INT64_MAX / 2) {
                ok = false;
                break;
            }
            // Bit 0 is the sign and the rest the distance: 4 means +2, 5 means -2. The limit
            // tested above keeps the value well inside int64_t.
            int64_t delta = static_cast<int64_t>(data >> 1) * ((data & 1) ? -1 : 1);
            if (action == 2) {
                source_rel += delta;
                if (source_rel < 0 || static_cast<uint64_t>(source_rel) + length > image_size) {
                    ok = false;
                    break;
                }
                std::memcpy(target + outpos, image + source_rel, length);
                source_rel += static_cast<int64_t>(length);
            } else {
                target_rel += delta;
                // Only the start must lie in bytes already written. With outpos 10, target_rel 9
                // and length 5, each step reads the byte written just before, so byte 9 is
                // repeated into bytes 10 to 14.
                if (target_rel < 0 || static_cast<uint64_t>(target_rel) >= outpos) {
                    ok = false;
                    break;
                }
                // Byte by byte: a copy may repeat what it has just written.
                for (uint64_t i = 0; i < length; ++i) target[outpos + i] = target[target_rel + i];
                target_rel += static_cast<int64_t>(length);
            }
        }
        outpos += length;
    }
    // The commands must end exactly at the footer; leftover bytes reject the patch even when the
    // target is full.
    if (ok &&
        (pos != footer || base_crc32(0, target, target_size) != le::get32(patch + footer + 4)))
        ok = false;
    if (!ok) {
        std::free(target);
        return false;
    }
    *out = target;
    *out_size = target_size;
    return true;
}

// Returns 1 when Play can go on, with or without a patch, and 0 when it can't, with the reason in
// `rom_patch_message`. It reads, patches and writes whole files before it returns.
int launcher_model_prepare_rom_patch(LauncherModel *m) {
    if (!m) return 1;
    LauncherSettings &s = m->settings;
    if (!m->rom_patch_offered || !s.RomPatchEnabled) {
        // Without a patch the prepared result is cleared, so that an earlier patched image isn't
        // taken for the current one, and the source path names the plain image.
        m->prepared_path[0] = 0;
        m->prepared_sha1[0] = 0;
        copy_str(s.RomPatchSourcePath, sizeof s.RomPatchSourcePath, m->image_path);
        s.RomPatchSha1[0] = 0;
        s.RomPatchCrc32[0] = 0;
        return 1;
    }
    if (!m->has_image || m->verdict != kVerdictAccepted || !m->image_name[0]) {
        copy_str(m->rom_patch_message, sizeof m->rom_patch_message,
                 "The source ROM must verify before applying a patch.");
        return 0;
    }
    if (!s.RomPatchPath[0] || !m->rom_patch_cache_dir || !m->rom_patch_cache_dir[0]) {
        copy_str(m->rom_patch_message, sizeof m->rom_patch_message,
                 "Patch file or cache directory is unavailable.");
        return 0;
    }
    uint8_t *image = nullptr, *patch = nullptr, *out = nullptr;
    size_t image_size = 0, patch_size = 0, out_size = 0;
    // A known expected size also limits how much is read; otherwise the general image limit
    // applies.
    uint64_t image_cap = m->expected.size ? m->expected.size : kLauncherMaxImageBytes;
    if (!lm_read_whole_file_capped(m->image_path, image_cap, &image, &image_size) ||
        !lm_read_whole_file_capped(s.RomPatchPath, kLauncherMaxPatchedBytes, &patch, &patch_size)) {
        std::free(image);
        std::free(patch);
        copy_str(m->rom_patch_message, sizeof m->rom_patch_message,
                 "Could not read the source ROM or patch file.");
        return 0;
    }
    bool ips = patch_size >= 5 &&
               (std::memcmp(patch, "PATCH", 5) == 0 || std::memcmp(patch, "IPS32", 5) == 0);
    bool bps = !ips && patch_size >= 4 && std::memcmp(patch, "BPS1", 4) == 0;
    // A file with none of the known headers goes to ips_apply, which refuses it.
    bool applied = bps ? bps_apply(image, image_size, patch, patch_size, kLauncherMaxPatchedBytes,
                                   &out, &out_size)
                       : ips_apply(image, image_size, patch, patch_size, kLauncherMaxPatchedBytes,
                                   &out, &out_size);
    char patch_sha1[41], out_sha1[41];
    // The digests are taken here because the patch buffer is freed below. They stay unset when
    // patching failed, and the `applied` test returns before either is read.
    if (applied) {
        base_sha1_hex(patch, patch_size, patch_sha1);
        base_sha1_hex(out, out_size, out_sha1);
    }
    uint32_t out_crc = applied ? base_crc32(0, out, out_size) : 0;
    std::free(image);
    std::free(patch);
    // Every failure from here on goes through this helper, which frees the patched output.
    auto fail = [&](const char *why) {
        std::free(out);
        copy_str(m->rom_patch_message, sizeof m->rom_patch_message, why);
        return 0;
    };
    if (!applied) return fail("Patch rejected: wrong source, invalid data, or checksum failure.");
    // The comparison is exact, letter case included. A null or empty expected digest accepts any
    // patch result.
    if (m->rom_patch_expected_sha1 && m->rom_patch_expected_sha1[0] &&
        std::strcmp(m->rom_patch_expected_sha1, out_sha1) != 0)
        return fail("This executable was built for a different patch release.");
    std::snprintf(s.RomPatchCrc32, sizeof s.RomPatchCrc32, "%08x", out_crc);
    const char *dir = m->rom_patch_cache_dir;
    size_t dl = std::strlen(dir);
    // `dl` is at least 1, since an empty cache folder was refused above.
    bool sep = dir[dl - 1] == '/' || dir[dl - 1] == '\\';
    char name[1024];
    // The patch digest in the name gives each patch of an image its own cache file, such as
    // "game-<digest>.bin". Preparing the same pair again writes to the same name.
    int n = std::snprintf(name, sizeof name, "%s%s%s-%s%s", dir, sep ? "" : "/", m->image_name,
                          patch_sha1, extension_of(m->image_path));
    // `prepared_path` holds 512 bytes, so 511 characters is the longest path that copy_str would
    // keep whole.
    if (n < 0 || n > 511) return fail("The patched-ROM cache path is too long.");
    // Written beside the cache name and renamed over it on commit: a reader
    // never sees half a patched image.
    recomp_atomic_file *w = recomp_atomic_file_begin(name, out_size);
    if (!w || !recomp_atomic_file_write(w, out, out_size)) {
        if (w) recomp_atomic_file_abort(w);
        return fail("Could not write the patched-ROM cache.");
    }
    if (!recomp_atomic_file_commit(w)) return fail("Could not publish the patched-ROM cache.");
    std::free(out);
    copy_str(m->prepared_path, sizeof m->prepared_path, name);
    copy_str(m->prepared_sha1, sizeof m->prepared_sha1, out_sha1);
    copy_str(s.RomPatchSourcePath, sizeof s.RomPatchSourcePath, m->image_path);
    copy_str(s.RomPatchSha1, sizeof s.RomPatchSha1, out_sha1);
    copy_str(m->rom_patch_message, sizeof m->rom_patch_message,
             "Patch prepared and checksum-verified.");
    return 1;
}

namespace {

// Copies the rest of an open descriptor into a durable writer in 8 KiB
// pieces; false on a read or write error.
bool copy_fd(int fd, recomp_atomic_file *w) {
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal can interrupt a read before any data arrives; that is no error, so the read
            // is repeated.
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!recomp_atomic_file_write(w, buf, static_cast<size_t>(n))) return false;
    }
}

// A durable writer of path declared for the whole of fd.
recomp_atomic_file *begin_for(const char *path, int fd) {
    struct stat st;
    // The size comes from the open descriptor, not the path, so it belongs to the very file that
    // will be copied.
    if (fstat(fd, &st) != 0 || st.st_size < 0) return nullptr;
    return recomp_atomic_file_begin(path, static_cast<size_t>(st.st_size));
}

bool is_dir(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every folder along the destination's folder part.
bool make_parents(const char *dest) {
    const char *slash = std::strrchr(dest, '/');
    // A bare file name, or a file directly under the root, has no folder to create.
    if (!slash || slash == dest) return true;
    char dir[600];
    size_t n = static_cast<size_t>(slash - dest);
    if (n >= sizeof dir) return false;
    std::memcpy(dir, dest, n);
    dir[n] = 0;
    if (is_dir(dir)) return true;
    // Cuts the path at each slash in turn and creates that prefix. For "/a/b/f.sav", `dir` is
    // "/a/b": "/a" is made at i = 2 and "/a/b" at the terminator, i = 4. Starting at 1 skips the
    // leading slash.
    for (size_t i = 1; i <= n; ++i) {
        if (dir[i] == '/' || dir[i] == 0) {
            char keep = dir[i];
            dir[i] = 0;
            // The result is ignored because most prefixes usually exist already; the final is_dir
            // decides.
            mkdir(dir, 0755);
            dir[i] = keep;
        }
    }
    return is_dir(dir);
}

}  // namespace

// Takes over both files and closes them on every path, so the caller must not use them afterwards.
// Either may be null, which gives false.
bool lm_copy_open_files(FILE *source, FILE *destination) {
    bool ok = source && destination;
    char buf[8192];
    while (ok) {
        size_t n = std::fread(buf, 1, sizeof buf, source);
        if (n > 0 && std::fwrite(buf, 1, n, destination) != n) ok = false;
        if (n < sizeof buf) break;
    }
    // A short read means end of file or an error, and only the stream flags tell which.
    ok = ok && std::feof(source) && !std::ferror(source);
    if (source && std::fclose(source) != 0) ok = false;
    // Closing flushes the last buffered bytes, so a full disk may show up only here and must fail
    // the copy.
    if (destination && std::fclose(destination) != 0) ok = false;
    return ok;
}

// Order matters: the source is opened first, so a missing one creates no folders or marker, and
// the backup is committed before the destination is replaced. If the backup fails, the destination
// is left as it was.
bool lm_import_file_atomic(const char *source, const char *destination) {
    if (!source || !destination || !*destination) return false;
    char tmp[600], bak[600];
    if (std::snprintf(tmp, sizeof tmp, "%s.import.tmp", destination) >= 600) return false;
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    if (!make_parents(destination)) {
        close(in);
        return false;
    }
    // The import marker is created exclusively: a second import of the same
    // destination, or a stale marker, refuses instead of sharing the file.
    int marker = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (marker < 0) {
        close(in);
        return false;
    }
    // Only the marker's existence counts, so it is closed empty; the data goes through the durable
    // writer.
    close(marker);
    bool ok = std::snprintf(bak, sizeof bak, "%s.bak", destination) < 600;
    if (ok) {
        int old = open(destination, O_RDONLY | O_CLOEXEC);
        if (old >= 0) {
            recomp_atomic_file *b = begin_for(bak, old);
            ok = b && copy_fd(old, b);
            if (b)
                ok = ok ? recomp_atomic_file_commit(b) != 0 : (recomp_atomic_file_abort(b), false);
            close(old);
        } else if (errno != ENOENT) {
            ok = false;
        }
    }
    if (ok) {
        recomp_atomic_file *w = begin_for(destination, in);
        ok = w && copy_fd(in, w);
        if (w) ok = ok ? recomp_atomic_file_commit(w) != 0 : (recomp_atomic_file_abort(w), false);
    }
    close(in);
    // Runs after success and failure alike, because a marker left behind would make every later
    // import to this destination refuse.
    unlink(tmp);
    return ok;
}
