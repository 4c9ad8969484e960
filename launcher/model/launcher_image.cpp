// Choosing, measuring and identifying the game image.
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/crc32.h"
#include "base/file_open.h"
#include "base/sha256.h"
#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_digests.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"

// Cuts to what fits and terminates: ten characters into an 8-byte buffer keep seven. A null source
// empties the buffer. memmove allows the source to lie inside the destination, as when an image
// path is set to itself.
void copy_str(char *dst, size_t size, const char *src) {
    if (!dst || size == 0) return;
    if (!src) src = "";
    size_t n = std::strlen(src);
    if (n > size - 1) n = size - 1;
    std::memmove(dst, src, n);
    dst[n] = 0;
}

// Appends what still fits and drops the rest. strnlen stays within the buffer, so one without a
// terminator counts as full and is left alone.
void lm_appendf(char *buf, size_t size, const char *format, ...) {
    if (!buf || size == 0) return;
    size_t len = strnlen(buf, size);
    if (len >= size - 1) return;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf + len, size - len, format, ap);
    va_end(ap);
}

void vessaui_sha256_compute(const void *bytes, size_t size, uint8_t out[32]) {
    base_sha256(bytes, size, out);
}

void vessaui_sha1_compute(const void *bytes, size_t size, uint8_t out[20]) {
    base_sha1(bytes, size, out);
}

namespace {

// Folds only A to Z, so the locale plays no part. A null on either side is never equal, not even
// to another null.
bool ascii_ieq(const char *a, const char *b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // The loop stops when either string ends; they are equal only if both ended there, so "sb" and
    // "sbi" differ.
    return *a == *b;
}

bool nonempty(const char *s) { return s && *s; }

// Takes whatever follows the last separator of either kind. A path that ends in a separator gives
// an empty name.
const char *file_part(const char *path) {
    const char *slash = std::strrchr(path, '/');
    const char *back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
    return slash ? slash + 1 : path;
}

// Length of a file-name part without its extension (a leading dot is no
// extension).
size_t stem_length(const char *name) {
    // Only the last extension is dropped: "game.tar.gz" gives 8, the length of "game.tar", while
    // ".bin" gives its full 4.
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name) return std::strlen(name);
    return static_cast<size_t>(dot - name);
}

const char *title_or_default(const LauncherModel *m) {
    return nonempty(m->title) ? m->title : "This game";
}

const char *media_or_rom(const LauncherModel *m) {
    return nonempty(m->media_label) ? m->media_label : "ROM";
}

// Archive name of an image by its magic bytes, or null.
const char *archive_kind(const uint8_t *b, size_t n) {
    // Each test checks the length before it touches the bytes, so a very short file is simply no
    // archive. ZIP has three openings: a normal first entry, an empty archive and a spanned one.
    if (n >= 4 && b[0] == 'P' && b[1] == 'K' &&
        ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8)))
        return "ZIP";
    if (n >= 6 && b[0] == 0x37 && b[1] == 0x7A && b[2] == 0xBC && b[3] == 0xAF && b[4] == 0x27 &&
        b[5] == 0x1C)
        return "7-Zip";
    if (n >= 6 && std::memcmp(b, "Rar!", 4) == 0 && b[4] == 0x1A && b[5] == 0x07) return "RAR";
    if (n >= 2 && b[0] == 0x1F && b[1] == 0x8B) return "gzip";
    return nullptr;
}

void set_archive_verdict(LauncherModel *m, const char *kind) {
    m->verdict = kVerdictArchive;
    const char *media = media_or_rom(m);
    std::snprintf(m->verdict_text, sizeof m->verdict_text,
                  "This is a %s archive, not a %s. Extract it first, then select the %s file "
                  "that was inside.",
                  kind, media, media);
}

void append_verdict_note(LauncherModel *m) {
    if (nonempty(m->verdict_note))
        lm_appendf(m->verdict_text, sizeof m->verdict_text, " %s", m->verdict_note);
}

// Shifting by 17 divides by 131072, the bytes in one Mbit: 4194304 bytes print as "4.00 MB (32
// Mbit)".
void set_size_text(LauncherModel *m, uint64_t size) {
    std::snprintf(m->image_size_text, sizeof m->image_size_text, "%.2f MB (%llu Mbit)",
                  static_cast<double>(size) / 1048576.0,
                  static_cast<unsigned long long>(size >> 17));
}

// An image whose size alone rules it out: its first bytes still tell an
// archive apart, the rest is never read.
void judge_by_size(LauncherModel *m, FILE *f, uint64_t size) {
    // Relies on the caller having moved back to the start of the file. A file shorter than 16
    // bytes gives a smaller count, which archive_kind respects.
    uint8_t head[16] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    if (const char *kind = archive_kind(head, got)) {
        set_archive_verdict(m, kind);
        return;
    }
    char need[640];
    lm_rom_requirement(m, need);
    m->verdict = kVerdictNoMatch;
    // Without an expected size the caller gets here only through the upper limit, hence the other
    // wording below.
    if (m->expected.size) {
        std::snprintf(m->verdict_text, sizeof m->verdict_text,
                      "This file is %llu bytes; the game image is %llu bytes. %s needs %s.",
                      static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(m->expected.size), title_or_default(m), need);
    } else {
        std::snprintf(m->verdict_text, sizeof m->verdict_text,
                      "This file is too large to be a game image (%llu bytes). %s needs %s.",
                      static_cast<unsigned long long>(size), title_or_default(m), need);
    }
    append_verdict_note(m);
}

// Opens, measures, and reads the content only when the size is plausible. Every way out closes the
// file and leaves a verdict. The size text is set as soon as the size is known, so it also shows
// for a file that is then refused.
void measure_and_identify_file(LauncherModel *m) {
    std::string why;
    FILE *f = base_fopen_regular(m->image_path, "rb", &why);
    if (!f) {
        m->verdict = kVerdictUnreadable;
        // Gone is the common case; anything else (a FIFO, a device, a folder,
        // no permission) is named as the opener names it.
        if (errno == ENOENT || why.empty())
            copy_str(m->verdict_text, sizeof m->verdict_text,
                     "This file could not be opened. It may have been moved or deleted.");
        else
            std::snprintf(m->verdict_text, sizeof m->verdict_text,
                          "This file could not be opened: %s%s.",
                          why.compare(0, 3, "is ") == 0 ? "it " : "", why.c_str());
        return;
    }
    // Stays -1 when the seek fails, so that case takes the same exit as a length of zero.
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    if (end <= 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        m->verdict = kVerdictUnreadable;
        copy_str(m->verdict_text, sizeof m->verdict_text, "This file is empty.");
        return;
    }
    uint64_t size = static_cast<uint64_t>(end);
    set_size_text(m, size);
    // With an expected size any difference rules the file out, even an added 512-byte header:
    // 1049088 bytes do not pass for 1048576. Without one, only the upper limit applies, which also
    // bounds the allocation below.
    bool wrong_size = m->expected.size ? size != m->expected.size : size > kLauncherMaxImageBytes;
    if (wrong_size) {
        judge_by_size(m, f, size);
        std::fclose(f);
        return;
    }
    uint8_t *bytes = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(size)));
    // A short read, for instance because the file shrank after it was measured, counts as
    // unreadable, so a partial image is never hashed.
    bool ok = bytes && std::fread(bytes, 1, static_cast<size_t>(size), f) == size;
    std::fclose(f);
    if (ok) {
        lm_identify_rom(m, bytes, static_cast<size_t>(size));
    } else {
        m->verdict = kVerdictUnreadable;
        copy_str(m->verdict_text, sizeof m->verdict_text, "This file could not be read.");
    }
    std::free(bytes);
}

// The host's reader supplies the bytes instead of the file system, and the verdicts follow the
// same rules as for a file. No upper limit is applied here, since the data is already in memory.
void measure_and_identify_reader(LauncherModel *m) {
    const RecompLauncherCRomReader *r = m->rom_reader;
    uint8_t *bytes = nullptr;
    size_t size = 0;
    char error[1024] = {};
    int ok = r->read(r->user, m->image_path, &bytes, &size, error, sizeof error);
    // Terminated here because the reader wrote the text and it may be shown below.
    error[sizeof error - 1] = 0;
    if (ok && bytes && size > 0) {
        set_size_text(m, size);
        if (m->expected.size && size != m->expected.size) {
            // The reader already holds it; judge it like a file of that size.
            if (const char *kind = archive_kind(bytes, size)) {
                set_archive_verdict(m, kind);
            } else {
                char need[640];
                lm_rom_requirement(m, need);
                m->verdict = kVerdictNoMatch;
                std::snprintf(m->verdict_text, sizeof m->verdict_text,
                              "This file is %llu bytes; the game image is %llu bytes. %s needs "
                              "%s.",
                              static_cast<unsigned long long>(size),
                              static_cast<unsigned long long>(m->expected.size),
                              title_or_default(m), need);
                append_verdict_note(m);
            }
        } else {
            lm_identify_rom(m, bytes, size);
        }
    } else {
        m->verdict = kVerdictUnreadable;
        copy_str(m->verdict_text, sizeof m->verdict_text,
                 error[0] ? error : "This file could not be read.");
    }
    // The buffer belongs to the reader and goes back through its own free, even when the read
    // failed but left a buffer behind.
    if (bytes) r->free(r->user, bytes);
}

// Looks at the last four characters in any letter case, so "disc.SBI" matches.
bool has_sbi_extension(const char *path) {
    size_t n = std::strlen(path);
    return n >= 4 && path[n - 4] == '.' && ascii_ieq(path + n - 3, "sbi");
}

// Starts from an empty result and takes the first available source: the host's verify_disc, the
// profile's verifier, or the reference values below. When verify_disc is there but fails, the
// result stays empty and the other two are not tried.
void verify_chosen_disc(LauncherModel *m) {
    m->disc_verify = LauncherDiscVerify{};
    if (m->verify_disc && m->has_image) {
        LauncherDiscVerify v{};
        if (m->verify_disc(m->image_path, &v)) {
            v.serial[sizeof v.serial - 1] = 0;
            v.region[sizeof v.region - 1] = 0;
            v.disc_digest[sizeof v.disc_digest - 1] = 0;
            v.sbi_text[sizeof v.sbi_text - 1] = 0;
            v.required_serial[sizeof v.required_serial - 1] = 0;
            // Host values are reduced to 0 or 1, so later code can rely on those two.
            v.region_ok = v.region_ok != 0;
            // The lock request is taken out before the result is stored: it acts here, by locking
            // the settings and turning the action into Quit, and does not remain in disc_verify.
            bool lock = v.lock != 0;
            v.lock = 0;
            v.header_match = v.header_match != 0;
            m->disc_verify = v;
            if (lock) {
                m->settings_locked = true;
                m->action = kActionQuit;
            }
        }
        return;
    }
    if (m->profile && m->profile->disc_verifier) {
        m->profile->disc_verifier(m);
        return;
    }
    if (m->has_image) {
        copy_str(m->disc_verify.serial, sizeof m->disc_verify.serial, m->reference_serial);
        copy_str(m->disc_verify.region, sizeof m->disc_verify.region,
                 nonempty(m->region) ? m->region : "NTSC-U");
        m->disc_verify.region_ok = 1;
        m->disc_verify.header_match = 1;
        m->disc_verify.disc_verdict = 1;
    }
}

// Falls back from the chosen path to the disc's default and then to an empty string, so the result
// is never null. An empty string has no key or stem and therefore matches nothing.
const char *disc_candidate(const LauncherModel *m, int i) {
    if (m->disc_paths[i][0]) return m->disc_paths[i];
    if (m->discs && m->discs[i].default_path) return m->discs[i].default_path;
    return "";
}

// Finds which disc of the set the image is. Full paths without extension are compared first, so a
// .cue and a .bin side by side are the same disc; bare names are tried only when that finds
// nothing.
void match_disc_set(LauncherModel *m) {
    if (m->disc_count <= 0) {
        m->disc_index = -1;
        return;
    }
    // An index outside the set is reset first, because it may serve as the slot to write to below.
    if (m->disc_index < 0 || m->disc_index >= m->disc_count) m->disc_index = 0;
    if (m->has_image) {
        char want[512], key[512];
        int found = -1;
        if (lm_path_key(m->image_path, want) > 0) {
            for (int i = 0; i < m->disc_count && found < 0; ++i) {
                if (lm_path_key(disc_candidate(m, i), key) > 0 && std::strcmp(key, want) == 0)
                    found = i;
            }
        }
        if (found < 0) {
            char stem[128], other[128];
            int matches = 0, at = -1;
            if (lm_path_stem(m->image_path, stem) > 0) {
                for (int i = 0; i < m->disc_count; ++i) {
                    if (lm_path_stem(disc_candidate(m, i), other) > 0 &&
                        std::strcmp(stem, other) == 0) {
                        ++matches;
                        at = i;
                    }
                }
            }
            // A name shared by two discs in different folders decides nothing, so the match counts
            // only when it is the only one.
            if (matches == 1) found = at;
        }
        if (found >= 0) {
            m->disc_index = found;
        } else {
            // An image that matches no disc takes over the path of the current one.
            copy_str(m->disc_paths[m->disc_index], sizeof m->disc_paths[0], m->image_path);
        }
    }
    // The setting counts from 1 and prefers the disc's own number: index 1 with number 0 is stored
    // as 2, with number 4 as 4. Without a disc list it is 0.
    int number = (m->discs && m->disc_index >= 0 && m->disc_index < m->disc_count)
                     ? m->discs[m->disc_index].number
                     : 0;
    if (!m->discs || m->disc_index < 0 || m->disc_index >= m->disc_count) m->settings.DiscIndex = 0;
    else m->settings.DiscIndex = number > 0 ? number : m->disc_index + 1;
}

// Keeps the host's primary ROM source in step with the chosen image.
void hand_primary_source(LauncherModel *m) {
    const RecompLauncherCRomSourceOps *o = m->rom_source_ops;
    if (!o || !o->count || !o->get || !o->set) return;
    int n = o->count(o->user);
    if (n < 1 || n > 8) return;
    for (int i = 0; i < n; ++i) {
        RecompLauncherCRomSource src;
        // Only the first primary source is handled; entries that cannot be read or are not primary
        // are skipped.
        if (!launcher_model_rom_source_get(m, i, &src) || !src.primary) continue;
        // Nothing is sent when the host already holds this path with a status other than 2, unless
        // the image fails a reference it should meet. In that case it is set again, so the host
        // can judge it and give its reason.
        if (std::strcmp(src.path, m->image_path) == 0 && src.status != 2) {
            if (!m->has_image || !lm_has_reference(m) || m->verdict == kVerdictAccepted) return;
        }
        if (!o->set(o->user, i, m->image_path)) {
            const char *why = o->last_error ? o->last_error(o->user) : nullptr;
            copy_str(m->message, sizeof m->message,
                     (why && *why) ? why : "The game image was not accepted.");
        }
        return;
    }
}

}  // namespace

void run_verify(LauncherModel *m) {
    if (m) verify_chosen_disc(m);
}

// A known dump counts only if it is accepted. A list that merely names other ROMs gives no
// reference, and the image then ends as kVerdictNoReference instead of being refused.
bool lm_has_reference(const LauncherModel *m) {
    if (m->has_expected_crc32 || m->expected.sha256_count > 0 || m->expected.sha1_count > 0)
        return true;
    for (int i = 0; i < m->known_dump_count; ++i) {
        if (m->known_dumps[i].accepted) return true;
    }
    return false;
}

// Names what the game needs for the verdict messages. Accepted dumps come first, joined by "or",
// each with one digest chosen in the order SHA-256, SHA-1, CRC32. The build's own digests are used
// only if there are none, and the text is empty if those are missing too. The size is written as
// 640 because an array parameter is a pointer, so sizeof would not give it.
void lm_rom_requirement(const LauncherModel *m, char out[640]) {
    out[0] = 0;
    int accepted = 0;
    for (int i = 0; i < m->known_dump_count; ++i) {
        const RecompLauncherCKnownDump &d = m->known_dumps[i];
        if (!d.accepted) continue;
        // The count is tested before it grows, so " or " goes in front of the second and later
        // names only.
        if (accepted++) lm_appendf(out, 640, " or ");
        lm_appendf(out, 640, "%s", nonempty(d.name) ? d.name : "the supported ROM");
        if (nonempty(d.sha256)) lm_appendf(out, 640, " (SHA-256 %s)", d.sha256);
        else if (nonempty(d.sha1)) lm_appendf(out, 640, " (SHA-1 %s)", d.sha1);
        else if (nonempty(d.crc32)) lm_appendf(out, 640, " (CRC32 %s)", d.crc32);
    }
    if (accepted) return;
    if (m->expected.sha256_count > 0 && m->expected.sha256) {
        char hex[65];
        base_hex_lower(m->expected.sha256[0], 32, hex);
        std::snprintf(out, 640, "the ROM it was built from (SHA-256 %s)", hex);
    } else if (m->expected.sha1_count > 0 && m->expected.sha1) {
        std::snprintf(out, 640, "the ROM it was built from (SHA-1 %s)",
                      m->expected.sha1[0] ? m->expected.sha1[0] : "");
    } else if (m->has_expected_crc32) {
        std::snprintf(out, 640, "the ROM it was built from (CRC32 %08X)", m->expected_crc32);
    }
}

// Hashes the image, records which digests match, then settles the verdict in a fixed order: the
// build's digests, a known dump, an archive, no reference, no match. Digest texts are filled in
// for each of them. Accepted and no-reference results leave verdict_text alone, so it relies on
// lm_adopt_rom having cleared it.
void lm_identify_rom(LauncherModel *m, const uint8_t *bytes, size_t size) {
    const uint8_t *payload = bytes;
    size_t payload_size = size;
    // Copier headers are skipped only when the build names no image size:
    // with one, start-up checks the whole file, and so must the launcher.
    bool is_3ds = m->profile && std::strcmp(m->profile->id, "3ds") == 0;
    // More than 16 bytes are required so that the NES signature can be read and something remains
    // after its header. In the other case a file of 1049088 bytes is 512 over a multiple of 1024,
    // so the last 1048576 bytes are hashed.
    if (!m->expected.size && !is_3ds && size > 16) {
        if (bytes[0] == 'N' && bytes[1] == 'E' && bytes[2] == 'S' && bytes[3] == 0x1A) {
            payload += 16;
            payload_size -= 16;
        } else if (size % 1024 == 512) {
            payload += 512;
            payload_size -= 512;
        }
    }
    uint32_t crc = base_crc32(0, payload, payload_size);
    uint8_t sha256[32];
    base_sha256(payload, payload_size, sha256);
    base_hex_lower(sha256, 32, m->sha256_text);
    std::snprintf(m->crc32_text, sizeof m->crc32_text, "%08X", crc);
    base_sha1_hex(payload, payload_size, m->sha1_text);

    m->crc32_ok = m->has_expected_crc32 && crc == m->expected_crc32;
    m->sha256_ok = false;
    // SHA-256 references are raw 32-byte values, while the SHA-1 ones below are hex text compared
    // in any letter case. One match within a list is enough, and a null list matches nothing.
    for (uint64_t i = 0; m->expected.sha256 && i < m->expected.sha256_count; ++i) {
        if (std::memcmp(m->expected.sha256[i], sha256, 32) == 0) m->sha256_ok = true;
    }
    m->sha1_ok = false;
    for (uint64_t i = 0; m->expected.sha1 && i < m->expected.sha1_count; ++i) {
        if (nonempty(m->expected.sha1[i]) && ascii_ieq(m->expected.sha1[i], m->sha1_text))
            m->sha1_ok = true;
    }

    const RecompLauncherCKnownDump *dump = nullptr;
    bool any_accepted = false;
    for (int i = 0; i < m->known_dump_count; ++i) {
        const RecompLauncherCKnownDump &d = m->known_dumps[i];
        if (d.accepted) any_accepted = true;
        // An absent digest passes its comparison, so a dump without digests would match every
        // file. Requiring at least one prevents that.
        bool some = nonempty(d.sha256) || nonempty(d.sha1) || nonempty(d.crc32);
        bool all = (!nonempty(d.sha256) || ascii_ieq(d.sha256, m->sha256_text)) &&
                   (!nonempty(d.sha1) || ascii_ieq(d.sha1, m->sha1_text)) &&
                   (!nonempty(d.crc32) || ascii_ieq(d.crc32, m->crc32_text));
        if (!some || !all) continue;
        // The first match wins, except that an accepted dump replaces one that is not accepted,
        // whatever their order in the list.
        if (!dump || (d.accepted && !dump->accepted)) dump = &d;
    }
    if (dump && dump->name) copy_str(m->matched_dump_name, sizeof m->matched_dump_name, dump->name);

    bool refs = m->has_expected_crc32 || m->expected.sha256_count > 0 || m->expected.sha1_count > 0;
    // Every kind of digest the build has must match: with both a CRC32 and a SHA-256 given, the
    // right CRC32 alone is not enough.
    bool all_matched = refs && (!m->has_expected_crc32 || m->crc32_ok) &&
                       (m->expected.sha256_count == 0 || m->sha256_ok) &&
                       (m->expected.sha1_count == 0 || m->sha1_ok);
    char need[640];
    lm_rom_requirement(m, need);
    // Looks at the file's own start, not the payload: an archive whose size happens to be 512 over
    // a multiple of 1024 would otherwise lose its signature.
    const char *archive = archive_kind(bytes, size);
    if (all_matched) {
        m->verdict = kVerdictAccepted;
        return;
    }
    // Comes before the archive test, so a listed dump that is itself an archive is named and
    // judged as a dump.
    if (dump) {
        if (dump->accepted) {
            m->verdict = kVerdictAccepted;
            return;
        }
        // With nothing accepted to compare against, a recognised dump that is not marked accepted
        // is no reason to refuse the file.
        if (!refs && !any_accepted) {
            m->verdict = kVerdictNoReference;
            return;
        }
        m->verdict = kVerdictOtherKnown;
        std::snprintf(m->verdict_text, sizeof m->verdict_text, "This is %s. %s needs %s.",
                      nonempty(dump->name) ? dump->name : "a different ROM", title_or_default(m),
                      need);
        if (nonempty(dump->note))
            lm_appendf(m->verdict_text, sizeof m->verdict_text, " %s", dump->note);
        append_verdict_note(m);
        return;
    }
    if (archive) {
        set_archive_verdict(m, archive);
        return;
    }
    if (!refs && !any_accepted) {
        m->verdict = kVerdictNoReference;
        return;
    }
    m->verdict = kVerdictNoMatch;
    char described[256] = {};
    // The host describes the payload without any skipped header. The buffer is terminated before
    // its first character is tested, and an empty description falls back to the general text.
    if (m->describe_image &&
        m->describe_image(m->describe_image_user, payload, payload_size, described,
                          sizeof described) &&
        (described[sizeof described - 1] = 0, described[0] != 0)) {
        std::snprintf(m->verdict_text, sizeof m->verdict_text,
                      "This file matches no known dump. %s %s needs %s.", described,
                      title_or_default(m), need);
    } else {
        std::snprintf(m->verdict_text, sizeof m->verdict_text,
                      "This file matches no known dump: it may be another revision or region, a "
                      "hack, a translation or a bad dump. %s needs %s.",
                      title_or_default(m), need);
    }
    append_verdict_note(m);
}

// Makes a path the current image and rebuilds everything derived from it: first the old results
// are cleared, then the file is measured and identified, matched to the disc set and verified, and
// last the host is told. The later steps read the verdict and disc index set by the earlier ones,
// so the order matters.
void lm_adopt_rom(LauncherModel *m, const char *path) {
    if (!m) return;
    // An SBI file only accompanies a disc and never becomes the image itself. It is combined with
    // the current image, and the resulting path goes through launcher_model_set_rom like any other
    // choice. If combining fails, the image stays and message holds what the callback wrote.
    if (path && has_sbi_extension(path)) {
        m->message[0] = 0;
        if (m->has_image && m->sbi_combine) {
            char out[1024] = {};
            if (m->sbi_combine(m->image_path, path, out, sizeof out, m->message,
                               sizeof m->message)) {
                out[sizeof out - 1] = 0;
                launcher_model_set_rom(m, out);
            }
            m->message[sizeof m->message - 1] = 0;
            return;
        }
        copy_str(m->message, sizeof m->message,
                 "Select a supported disc first, then select its matching SBI file.");
        return;
    }
    // Must be worked out before image_path is overwritten. A confirmation survives only when the
    // same path is chosen again and, further below, the verdict is again 3.
    bool keep_confirmed =
        m->disc_confirmed && m->has_image && path && std::strcmp(path, m->image_path) == 0;
    m->message[0] = 0;
    m->prepared_path[0] = 0;
    m->rom_patch_message[0] = 0;
    if (nonempty(path)) {
        m->has_image = true;
        copy_str(m->image_path, sizeof m->image_path, path);
    } else {
        m->has_image = false;
        m->image_path[0] = 0;
    }
    copy_str(m->image_name, sizeof m->image_name,
             m->has_image ? file_part(m->image_path) : "(none)");
    // Cleared up front because the steps below write only the fields they reach; a file that
    // cannot be opened would otherwise keep the digests of the previous one.
    m->image_size_text[0] = 0;
    m->crc32_ok = m->sha256_ok = m->sha1_ok = false;
    m->verdict = kVerdictNone;
    m->sha256_text[0] = 0;
    m->crc32_text[0] = 0;
    m->sha1_text[0] = 0;
    m->matched_dump_name[0] = 0;
    m->verdict_text[0] = 0;

    // Disc images are only measured here and not hashed, so their digest verdict stays
    // kVerdictNone.
    bool disc_like = m->profile && (m->profile->disc || std::strcmp(m->profile->id, "ps2") == 0);
    if (m->has_image) {
        if (disc_like) {
            FILE *f = base_fopen_regular(m->image_path, "rb");
            if (f) {
                if (std::fseek(f, 0, SEEK_END) == 0) {
                    long end = std::ftell(f);
                    if (end > 0) set_size_text(m, static_cast<uint64_t>(end));
                }
                std::fclose(f);
            }
        } else if (m->rom_reader) {
            measure_and_identify_reader(m);
        } else {
            measure_and_identify_file(m);
        }
    }
    // This marker is also read by launcher_model_can_launch, which compares with the same "--".
    // Changing one side alone would let unmeasured images through.
    if (!m->image_size_text[0]) copy_str(m->image_size_text, sizeof m->image_size_text, "--");

    match_disc_set(m);
    if (m->profile && m->profile->disc) verify_chosen_disc(m);
    // Needs the new verdict, so it has to follow verify_chosen_disc.
    m->disc_confirmed = keep_confirmed && m->disc_verify.disc_verdict == 3;

    // The host receives a path only for an accepted image; null tells it that there is none. If it
    // cannot take the accepted file, the verdict drops to unreadable and null follows, so both
    // sides agree.
    if (m->verified_rom_changed) {
        if (m->has_image && m->verdict == kVerdictAccepted) {
            if (!m->verified_rom_changed(m->image_path)) {
                m->verdict = kVerdictUnreadable;
                copy_str(m->verdict_text, sizeof m->verdict_text,
                         "The selected file could not be read again.");
                m->verified_rom_changed(nullptr);
            }
        } else {
            m->verified_rom_changed(nullptr);
        }
    }
    m->msu1_patch_offered = m->msu1_offered && m->msu1_patch_path && m->msu1_patch_path[0] &&
                            m->has_image && m->crc32_ok && !m->msu1_patched_written;
    // The callbacks may judge a BIOS together with the image, so a new image needs a new answer.
    // Without them the BIOS status does not depend on the image.
    if (m->uses_bios && (m->bios_check || m->bios_probe)) launcher_model_refresh_bios_status(m);
    hand_primary_source(m);
}

// The entry point for choosing an image. Normally it adopts the path at once. With
// prepare_on_select it only records the path as pending: the current image stays, and
// launcher_model_can_launch refuses until the pending flag is cleared.
void launcher_model_set_rom(LauncherModel *m, const char *path) {
    if (!m) return;
    // A locked image may still be set to its own path, which identifies it again.
    if (m->image_locked && (!path || std::strcmp(path, m->image_path) != 0)) return;
    if (!m->prepare_on_select) {
        m->pending_prepare = false;
        lm_adopt_rom(m, path);
        return;
    }
    if (m->job_busy) return;
    // Removing the image needs no preparation, so it takes effect at once and drops a pending
    // path.
    if (!nonempty(path)) {
        m->pending_prepare = false;
        lm_adopt_rom(m, path);
        return;
    }
    // Refused instead of cut, because a shortened path could name a different file.
    if (std::strlen(path) > sizeof m->pending_prepare_path - 1) {
        copy_str(m->message, sizeof m->message, "The game image path is too long.");
        return;
    }
    copy_str(m->pending_prepare_path, sizeof m->pending_prepare_path, path);
    m->pending_prepare = true;
    m->message[0] = 0;
    m->job_detail[0] = 0;
}

// A prepared file stands in front of the chosen one. lm_adopt_rom clears prepared_path, so a new
// image does not inherit the earlier result.
const char *launcher_model_effective_rom_path(const LauncherModel *m) {
    if (!m) return "";
    return m->prepared_path[0] ? m->prepared_path : m->image_path;
}

// Makes paths comparable by turning backslashes into slashes and dropping the extension; letter
// case is kept. "/g/a.cue" and "/g/a.bin" both give "/g/a". Returns the length, or 0 for a null or
// empty path or one over 511 characters.
size_t lm_path_key(const char *path, char out[512]) {
    out[0] = 0;
    if (!path) return 0;
    size_t n = std::strlen(path);
    if (n == 0 || n > 511) return 0;
    const char *name = file_part(path);
    size_t keep = static_cast<size_t>(name - path) + stem_length(name);
    for (size_t i = 0; i < keep; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
    out[keep] = 0;
    return keep;
}

// Folder and extension go and letters are lowered, so "/x/Game.CUE" gives "game". Names are cut at
// 127 characters, so longer ones that differ only after that compare equal.
size_t lm_path_stem(const char *path, char out[128]) {
    out[0] = 0;
    if (!path) return 0;
    const char *name = file_part(path);
    size_t n = stem_length(name);
    if (n > 127) n = 127;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = 0;
    return n;
}

// A name that already has a folder is used as it is, as is one without a dir to join. Returns 0
// when the result did not fit, and buf then holds a cut path that must not be used.
int lm_cache_candidate_path(const char *dir, const char *name, char *buf, size_t size) {
    if (!nonempty(name) || size == 0) return 0;
    int n;
    if (std::strchr(name, '/') || std::strchr(name, '\\') || !nonempty(dir))
        n = std::snprintf(buf, size, "%s", name);
    else n = std::snprintf(buf, size, "%s/%s", dir, name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Tests by opening the file, so missing permission counts as unreadable too.
bool lm_path_readable(const char *path) {
    if (!nonempty(path)) return false;
    FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Takes at most 1023 characters and strips line ends of both styles. A blank first line returns 0,
// like a file that cannot be opened.
int lm_read_first_line(const char *path, char buf[1024]) {
    buf[0] = 0;
    FILE *f = base_fopen_regular(path, "rb");
    if (!f) return 0;
    bool got = std::fgets(buf, 1024, f) != nullptr;
    std::fclose(f);
    if (!got) {
        buf[0] = 0;
        return 0;
    }
    size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
    return n > 0;
}

const char *g_lm_exe_dir_override = nullptr;

void lm_running_exe_dir(char out[1024]) {
    out[0] = 0;
    if (g_lm_exe_dir_override) {
        copy_str(out, 1024, g_lm_exe_dir_override);
        size_t n = std::strlen(out);
        // Appends the slash only if it and the terminator both fit: with 1022 characters they take
        // the last two bytes.
        if (n > 0 && n < 1023 && out[n - 1] != '/') {
            out[n] = '/';
            out[n + 1] = 0;
        }
        return;
    }
    char exe[1024];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = 0;
    char *slash = std::strrchr(exe, '/');
    if (!slash) return;
    // Cuts behind the slash and so keeps it: "/opt/game/launcher" gives "/opt/game/".
    // lm_try_cached_rom_name drops that last character again.
    slash[1] = 0;
    copy_str(out, 1024, exe);
}

// The named file holds the path of a ROM in its first line. It is looked for under the name as
// given and then in the executable's folder. On success out receives the ROM path and from, if
// wanted, the file that named it; on failure both stay untouched.
int lm_try_cached_rom_name(const char *name, char out[1024], char from[1024]) {
    if (!nonempty(name)) return 0;
    char dir[1024];
    lm_running_exe_dir(dir);
    char candidates[2][1024];
    copy_str(candidates[0], sizeof candidates[0], name);
    candidates[1][0] = 0;
    if (dir[0]) {
        dir[std::strlen(dir) - 1] = 0;  // drop the '/', lm_cache_candidate_path adds one
        // A name with its folder is the same file in both places: read once.
        if (!lm_cache_candidate_path(dir, name, candidates[1], sizeof candidates[1]) ||
            !std::strcmp(candidates[1], candidates[0]))
            candidates[1][0] = 0;
    }
    for (const char *c : candidates) {
        if (!c[0]) continue;
        char line[1024];
        // The ROM must still open. A stale entry is passed over, so the second place gets its
        // turn.
        if (lm_read_first_line(c, line) && lm_path_readable(line)) {
            copy_str(out, 1024, line);
            if (from) {
                // a bare name is the working folder's
                char cwd[1024];
                std::string named = c;
                // The comparison is between pointers: only the first candidate is relative to the
                // working folder, the second already carries its own.
                if (c == candidates[0] && !std::strchr(c, '/') && getcwd(cwd, sizeof cwd))
                    named = std::string(cwd) + "/" + c;
                copy_str(from, 1024, named.c_str());
            }
            return 1;
        }
    }
    return 0;
}

// Compares file names alone, ignoring folders and letter case. An empty or null name matches
// nothing.
int lm_same_cache_name(const char *a, const char *b) {
    if (!nonempty(a) || !nonempty(b)) return 0;
    return ascii_ieq(file_part(a), file_part(b));
}

// On success the caller owns the buffer and releases it with std::free. Both outputs are reset
// first, so after a failure they are null and 0. A max_size of 0 means no limit.
int lm_read_whole_file_capped(const char *path, uint64_t max_size, uint8_t **bytes, size_t *size) {
    *bytes = nullptr;
    *size = 0;
    FILE *f = path ? base_fopen_regular(path, "rb") : nullptr;
    if (!f) return 0;
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0 ||
        (max_size && static_cast<uint64_t>(end) > max_size)) {
        std::fclose(f);
        return 0;
    }
    size_t n = static_cast<size_t>(end);
    // An empty file is a success with size 0. One byte is allocated for it, because malloc(0) may
    // return null and would look like a failure.
    uint8_t *buf = static_cast<uint8_t *>(std::malloc(n ? n : 1));
    bool ok = buf && std::fread(buf, 1, n, f) == n;
    std::fclose(f);
    if (!ok) {
        std::free(buf);
        return 0;
    }
    *bytes = buf;
    *size = n;
    return 1;
}

int lm_read_whole_file(const char *path, uint8_t **bytes, size_t *size) {
    return lm_read_whole_file_capped(path, 0, bytes, size);
}
