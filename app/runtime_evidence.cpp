/*
 * Keeps four sets of 24-bit addresses in memory and mirrors them to TOML files in the runner
 * folder, so that findings add up over launches of the same build. Init loads the files, decides
 * for each whether to continue it or start anew, and writes them back at once. Adding an entry
 * only touches memory; sync and the frame tick give deep copies to a single worker, at most one
 * batch at a time, and a later call collects the result. Flush waits for that batch and then
 * writes what is left on the caller's side. The live sets belong to the calling thread, and the
 * worker sees only its copy and the game and build strings that init sets.
 */
#include "app/runtime_evidence.h"

#include <sys/stat.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/app_paths.h"
#include "app/build_info.h"
#include "app/engine_worker.h"
#include "base/durable_file.h"
#include "base/file_open.h"
#include "base/parse_number.h"
#include "runtime/schedule/guest_time.h"

extern "C" {
// Once nonzero, load_one sets aside what it reads even when the build matches. Init can turn this
// on from the environment but does not turn it off; the reset for tests does.
int s_fresh = 0;
}

namespace {

struct EvEntry {
    uint32_t address;
    std::string comment;
    bool has_comment;
};

// One evidence set with its file. `entries` keeps the order of insertion, which is also the order
// in the file, and `index` is an open-addressed hash table over it, so a duplicate is found
// without scanning the list.
struct EvidenceFile {
    // `stem` names the file, `kind`, `table` and `key` go into the TOML text, and the two lines
    // open its header. They are printed as they stand, without escaping.
    const char *stem, *kind, *table, *key, *line1, *line2;
    std::vector<EvEntry> entries;
    std::vector<int32_t> index;  // entry number + 1, 0 = empty
    // Set while memory holds something the disk may lack. It is cleared only after a write has
    // succeeded, not when the copy for the worker is taken.
    int dirty = 0;
    uint32_t session = 1;
    // Frames of the earlier sessions of this build. The file shows this plus the running session,
    // so with 5000 earlier and 1200 now it says 6200, and the next launch loads 6200 here.
    uint64_t earlier_frames = 0;
    std::string first_updated;
    // Goes up by one for each new entry. Comparing it with the value stored in a copy tells
    // whether that copy is still current.
    uint64_t changes = 0;
};

const char *const k_validate =
    "Validate every address against disassembly before adding this file to game.discovery_files.";

// A row's position is its kind number and also its bit in the write masks, so the order must match
// the kind constants. The literal mask 0xF used below stands for these four rows; a fifth would
// need a wider one.
EvidenceFile s_files[kEvidenceKinds] = {
    {"dispatch_misses", "dispatch_miss", "functions", "extra",
     "Dispatch misses: computed-dispatch targets that had no generated function.", k_validate},
    {"floor_coverage", "tier3_floor", "functions", "extra",
     "Tier-3 floor coverage: in-ROM code the interpreter floor ran (missed entry plus its "
     "call/jump subtree).",
     k_validate},
    {"interior_label_misses", "interior_label_miss", "interior_labels", "addresses",
     "Interior-label misses: dispatch targets INSIDE an existing function.",
     "Never function seeds (seeding splits the parent); each one is a codegen gap to fix with "
     "in-function dispatch."},
    {"floor_unsafe", "floor_unsafe", "floor_unsafe", "addresses",
     "Floor-declined misses: the interpreter capsule did not return to the native caller "
     "(unbalanced stack or mis-decode).",
     "Root-cause each one; the miss was left as a no-op for that session."},
};

// A deep copy of the requested files, written by the worker.
struct WriteCopy {
    // The worker fills in `ok` and `why`; the calling thread reads them only after the worker is
    // idle.
    struct One {
        EvidenceFile file;
        std::string path;
        uint64_t changes;
        int ok;
        std::string why;  // the writer's reason when not ok
    };
    std::vector<One> files;  // only requested ones, in kind order
    std::vector<int> kinds;
    std::string stamp;
    uint64_t session_frames;
    uint32_t mask;
};

int s_inited = 0;
// Kinds waiting to be written, one bit each. Bits gather here while a write is in flight and are
// taken together by the next one.
uint32_t s_requested = 0;
// Non-null from the moment a batch is handed to the worker until poll_write has collected it, so
// it doubles as the mark that a write is in flight.
WriteCopy *s_write = nullptr;
EngineWorker *s_writer = nullptr;
bool s_writer_tried = false;
// Failed writes: reported once per streak (a full or read-only folder would
// otherwise say so every frame), and once more when a write works again.
bool s_failing = false;
uint64_t s_session_frames = 0;
// The session frame count that all four files on disk are known to carry. Flush compares it with
// the running count to see whether the totals in the files are stale.
uint64_t s_flushed_frames = 0;
double s_last_flush = 0;
bool s_atexit_registered = false;
uint32_t s_fp_override = 0;
std::string s_game = "TVXQ77";
std::string s_game_name = "Tovrik VXQ 77";
std::string s_build_id, s_build_info;

double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Uses gmtime_r because write_at_once calls this from several threads, and plain gmtime shares one
// static buffer. The text takes 20 characters, and a failing clock conversion gives "unknown"
// rather than an error.
std::string utc_stamp() {
    char buf[32];
    time_t t = time(nullptr);
    struct tm tmv;
    if (!gmtime_r(&t, &tmv) || !strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tmv))
        return "unknown";
    return buf;
}

// Blanks out characters that have a meaning in the file. A newline inside a comment would split an
// entry over two lines, and the next launch would read the second half as a line of its own. A
// null text becomes an empty string.
std::string sanitize(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s)
        if (c == '#' || c == ',' || c == '[' || c == ']' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// A short code may name a file only when it is a plain code; anything else
// (dots, slashes, blanks) could reach outside the data folder.
bool plain_code(const std::string &s) {
    if (s.empty() || s.size() > 63) return false;
    for (char c : s)
        if (!std::isalnum((unsigned char)c) && c != '_' && c != '-') return false;
    return true;
}

// No separator is put after the folder, so app_runner_folder has to end in one. With the stem
// "floor_unsafe" and the suffix ".prev" the name ends in "floor_unsafe.prev.toml".
std::string file_path(const EvidenceFile &f, const char *suffix = "") {
    return std::string(app_runner_folder()) + f.stem + suffix + ".toml";
}

// `size` must be a power of two, since the mask replaces a modulo. The index starts at 256 and
// only doubles, which keeps that true.
uint32_t slot_of(uint32_t a, size_t size) {
    uint32_t h = (a ^ (a >> 13)) * 0x9E3779B1u;
    h ^= h >> 16;
    return h & (uint32_t)(size - 1);
}

// `size` must also exceed the number of entries, as the probe for a free slot ends only at an
// empty one.
void rebuild_index(EvidenceFile &f, size_t size) {
    f.index.assign(size, 0);
    for (size_t i = 0; i < f.entries.size(); i++) {
        uint32_t s = slot_of(f.entries[i].address, size);
        while (f.index[s]) s = (s + 1) & (uint32_t)(size - 1);
        f.index[s] = (int32_t)(i + 1);
    }
}

// Returns 1 only for a new address. A duplicate returns 0 and keeps the comment of the first
// sighting. The address is cut to 24 bits first, so 0x01000200 and 0x000200 are the same entry.
int set_insert(EvidenceFile &f, uint32_t address, const char *comment) {
    address &= 0xFFFFFF;
    if (f.index.empty()) rebuild_index(f, 256);
    uint32_t s = slot_of(address, f.index.size());
    while (f.index[s]) {
        if (f.entries[(size_t)f.index[s] - 1].address == address) return 0;
        s = (s + 1) & (uint32_t)(f.index.size() - 1);
    }
    try {
        f.entries.push_back(
            {address, comment ? sanitize(comment) : std::string(), comment != nullptr});
        // The table stays at most half full, so the probe above meets an empty slot. With 256
        // slots the 129th entry makes 258 > 256 and doubles it to 512; the rebuild places the new
        // entry too. Otherwise `s` is still the free slot found above.
        if (f.entries.size() * 2 > f.index.size()) rebuild_index(f, f.index.size() * 2);
        else f.index[s] = (int32_t)f.entries.size();
    } catch (...) {
        return 0;
    }
    return 1;
}

void clear_set(EvidenceFile &f) {
    f.entries.clear();
    f.index.clear();
}

struct Header {
    std::string game, build_id, first_updated;
    uint32_t sessions = 0;
    uint64_t frames = 0;
    bool has_build_id = false;
    int refused = 0;  // lines left out as unreadable
};

std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// An entry line's address: "0x" and up to six hex digits, then an optional
// comma, then the end or a '#' comment.
bool parse_entry(const std::string &line, uint32_t *address, std::string *comment,
                 bool *has_comment) {
    // Starts behind the "0x", which the caller has already checked. The loop takes up to seven
    // digits so that a seventh is noticed and the line refused, instead of being mistaken for
    // trailing text.
    size_t i = 2, digits = 0;
    uint32_t a = 0;
    while (i < line.size() && std::isxdigit((unsigned char)line[i]) && digits < 7) {
        char c = line[i++];
        // A hex digit above '9' is a letter, and `| 0x20` makes it lower case: 'B' becomes 'b',
        // which gives 1 + 10 = 11.
        a = a << 4 | uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        digits++;
    }
    if (digits == 0 || digits > 6) return false;
    std::string rest = trim(line.substr(i));
    // At most one comma is skipped, so "0x001234, # seen" passes, while "0x001234, 0x001236" is
    // refused because a second address follows where only a comment may stand.
    if (!rest.empty() && rest[0] == ',') rest = trim(rest.substr(1));
    if (!rest.empty() && rest[0] != '#') return false;
    *address = a;
    *has_comment = !rest.empty();
    *comment = *has_comment ? trim(rest.substr(1)) : std::string();
    return true;
}

// A line for stderr kept in `to`, to be said later.
void note(std::string &to, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void note(std::string &to, const char *fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    // The first vsnprintf, which only measures, uses up `ap`, so the real formatting needs its own
    // copy.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n > 0) {
        const size_t at = to.size();
        // One byte more than the text needs, because vsnprintf also writes a terminating NUL; the
        // second resize drops it again.
        to.resize(at + size_t(n) + 1);
        std::vsnprintf(&to[at], size_t(n) + 1, fmt, again);
        to.resize(at + size_t(n));
    }
    va_end(again);
}

// Reads the file whole line by line, whatever a line's length. A line that
// cannot be read (a header number out of range, an entry that is not an
// address, a NUL byte) is named with the file and line and left out; the
// rest is taken.
bool read_file(EvidenceFile &f, const std::string &path, Header &h, std::string &notes) {
    clear_set(f);
    h = Header{};
    FILE *fp = base_fopen_regular(path.c_str(), "rb");
    if (!fp) return false;
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t got;
    unsigned number = 0;
    bool in_array = false;
    auto refuse = [&](const char *why) {
        note(notes, "[evidence] %s:%u: %s; line left out\n", path.c_str(), number, why);
        h.refused++;
    };
    while ((got = getline(&buf, &cap, fp)) >= 0) {
        number++;
        std::string raw(buf, size_t(got));
        if (raw.find('\0') != std::string::npos) {
            refuse("the line holds a NUL byte");
            continue;
        }
        std::string line = trim(raw);
        if (line.empty()) continue;
        // Header values live in comment lines. A name must match from the start of the text, so
        // "frames:" does not pick up the "session_frames:" line. Unknown comments are skipped
        // without being counted as refused.
        if (line[0] == '#') {
            std::string rest = trim(line.substr(1));
            auto value = [&](const char *name) -> const char * {
                size_t n = std::strlen(name);
                return rest.compare(0, n, name) == 0 ? rest.c_str() + n : nullptr;
            };
            if (const char *v = value("game:")) {
                std::string w = trim(v);
                // The header holds the code and then the full name in brackets, so the text is cut
                // at the first blank: "TVXQ77 (Tovrik VXQ 77)" gives "TVXQ77".
                size_t sp = w.find_first_of(" \t");
                h.game = w.substr(0, sp).substr(0, 63);
            } else if (const char *v = value("build_id:")) {
                h.build_id = trim(v);
                h.has_build_id = !h.build_id.empty();
            } else if (const char *v = value("sessions:")) {
                // One below the largest count, so that the next session's number fits.
                uint32_t n;
                if (base_parse_u32(trim(v).c_str(), 0, UINT32_MAX - 1, &n)) h.sessions = n;
                else refuse("sessions is not a whole number from 0 to 4294967294");
            } else if (const char *v = value("frames:")) {
                int64_t n;
                if (base_parse_i64(trim(v).c_str(), 0, INT64_MAX, &n)) h.frames = uint64_t(n);
                else refuse("frames is not a whole number from 0 to 9223372036854775807");
            } else if (const char *v = value("first_updated:")) {
                h.first_updated = trim(v).substr(0, 31);
            }
            continue;
        }
        if (!in_array) {
            // An array opens with a line such as "extra = [". A table line such as "[functions]"
            // does not end in '[' and has no '=', so it is passed over.
            if (line.back() == '[' && line.find('=') != std::string::npos) in_array = true;
            continue;
        }
        if (line[0] == ']') {
            in_array = false;
            continue;
        }
        if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) {
            uint32_t a;
            std::string comment;
            bool has_comment;
            if (parse_entry(line, &a, &comment, &has_comment))
                set_insert(f, a, has_comment ? comment.c_str() : nullptr);
            else refuse("not an address from 0x000000 to 0xFFFFFF with an optional # comment");
        }
    }
    std::free(buf);
    std::fclose(fp);
    return true;
}

struct WriteArgs {
    const EvidenceFile *f;
    const char *last_updated;
    uint64_t session_frames;
};

// Callback that produces the whole text of one file. The labels after '#', the "key = [" line and
// the closing "]" are what read_file looks for, so the two must change together. It may run on the
// worker or on several threads at once, so it only reads the shared game and build strings.
int emit_file(FILE *o, void *user) {
    const WriteArgs &w = *(const WriteArgs *)user;
    const EvidenceFile &f = *w.f;
    std::fprintf(o,
                 "# %s\n# %s\n# Accumulates across launches of this build only; a different build\n"
                 "# (executable or ROM) starts a fresh file and keeps the old one as\n"
                 "# %s.prev.toml. Each entry comment gives the session and frame it was\n"
                 "# first seen in.\n#\n# game:           %s (%s)\n# build_id:       %s\n"
                 "# build_info:     %s\n# sessions:       %u\n# frames:         %llu\n"
                 "# session_frames: %llu (latest session)\n# entries:        %d\n"
                 "# first_updated:  %s\n# last_updated:   %s\nformat_version = 1\n"
                 "evidence_kind = \"%s\"\n\n[%s]\n%s = [\n",
                 f.line1, f.line2, f.stem, s_game.c_str(), s_game_name.c_str(), s_build_id.c_str(),
                 s_build_info.c_str(), f.session,
                 (unsigned long long)(f.earlier_frames + w.session_frames),
                 (unsigned long long)w.session_frames, (int)f.entries.size(),
                 f.first_updated.c_str(), w.last_updated, f.kind, f.table, f.key);
    for (const EvEntry &e : f.entries) {
        if (e.has_comment) std::fprintf(o, "  0x%06X, # %s\n", e.address, e.comment.c_str());
        else std::fprintf(o, "  0x%06X,\n", e.address);
    }
    std::fputs("]\n", o);
    return 1;
}

// Writes without a word; a failure leaves the reason in *why.
int write_file_at(const EvidenceFile &f, const std::string &path, const std::string &stamp,
                  uint64_t frames, std::string *why) {
    WriteArgs w{&f, stamp.c_str(), frames};
    if (recomp_atomic_file_store_with(path.c_str(), emit_file, &w)) return 1;
    *why = recomp_atomic_file_last_error();
    return 0;
}

// The failure of one file's write: said when the streak starts, or always
// for the final write at exit.
void report_failure(const std::string &path, const std::string &why, bool always) {
    if (!s_failing || always)
        std::fprintf(stderr, "[evidence] could not write %s (%s); previous file kept\n",
                     path.c_str(), why.c_str());
}

// The end of a round of writes.
void note_round(bool all_ok) {
    if (all_ok && s_failing) std::fputs("[evidence] writes work again\n", stderr);
    s_failing = !all_ok;
}

// One file's write of a round made at once (write_at_once).
struct WriteOutcome {
    std::string path, why;
    int ok = 0;
};

// Writes the files of `mask`, each on a thread of its own, and waits for
// all: the system then takes their syncs to the disk together instead of
// one after the other. A file whose thread cannot start is written here.
// Every file is written as write_file writes it; nothing is printed.
void write_at_once(uint32_t mask, WriteOutcome out[kEvidenceKinds]) {
    // Captures a pointer to the caller's array, not a copy of it, so the threads must be joined
    // before this function returns. Each kind writes only its own slot and reads only its own set.
    auto one = [out](int k) {
        out[k].path = file_path(s_files[k]);
        out[k].ok =
            write_file_at(s_files[k], out[k].path, utc_stamp(), s_session_frames, &out[k].why);
    };
    std::thread threads[kEvidenceKinds];
    int here = -1;
    for (int k = 0; k < kEvidenceKinds; k++) {
        if (!(mask & (1u << k))) continue;
        // The first chosen file is kept for the calling thread, so a round of one file starts no
        // thread. For mask 0xB, kinds 1 and 3 get threads and kind 0 is written here after they
        // have started, so that the three overlap.
        if (here < 0) {
            here = k;
            continue;
        }
        try {
            threads[k] = std::thread(one, k);
        } catch (const std::system_error &) {
            one(k);
        }
    }
    if (here >= 0) one(here);
    for (std::thread &t : threads)
        if (t.joinable()) t.join();
}

// What load_one says, kept until its file is written so that the lines
// come out in the order of a load and write of one file after the other.
struct LoadNotes {
    std::string before;  // the reading's notes, said before the write's result
    uint32_t sessions = 0;
};

// Reads one file and settles what its first write holds; the write itself
// and its report are the caller's (load_all).
void load_one(int kind, LoadNotes &notes) {
    EvidenceFile &f = s_files[kind];
    std::string path = file_path(f);
    Header h;
    bool read = read_file(f, path, h, notes.before);
    // A file that names another game is moved aside under that game's code, and this game starts
    // without one. A file that names no game is left to the build check below.
    if (read && !h.game.empty() && h.game != s_game) {
        std::string code = plain_code(h.game) ? h.game : std::string("unnamed-game");
        std::string parked = std::string(app_runner_folder()) + f.stem + "." + code + ".toml";
        if (std::rename(path.c_str(), parked.c_str()) == 0)
            note(notes.before, "[evidence] %s.toml belongs to %s; parked it as %s.%s.toml\n",
                 f.stem, code.c_str(), f.stem, code.c_str());
        read = false;
        clear_set(f);
        h = Header{};
    }
    // Parking by another game gives a file this very name, so going back to the first game brings
    // its evidence back. This has to follow the parking above, which frees the normal name. The
    // header is read anew and goes through the same build check.
    if (!read) {
        // The older name of this game's file is taken over only when a
        // regular file stands there; a folder, FIFO, device or link is the
        // player's and stays as it is.
        std::string mine = std::string(app_runner_folder()) + f.stem + "." + s_game + ".toml";
        struct stat st;
        if (::lstat(mine.c_str(), &st) == 0) {
            const char *why = base_not_regular_reason(st.st_mode);
            if (why) note(notes.before, "[evidence] %s %s; left as it is\n", mine.c_str(), why);
            else if (std::rename(mine.c_str(), path.c_str()) == 0)
                read = read_file(f, path, h, notes.before);
        }
    }
    f.session = 1;
    f.earlier_frames = 0;
    if (read) {
        const char *reason = nullptr;
        if (s_fresh) reason = "fresh evidence requested";
        else if (!h.has_build_id) reason = "no build stamp (older runner)";
        else if (h.build_id != s_build_id) reason = "written by a different build";
        if (reason) {
            // Only a file with entries is moved to ".prev"; an empty one would replace an earlier
            // ".prev" file that still holds something.
            int n = (int)f.entries.size();
            if (n > 0) {
                std::string prev = file_path(f, ".prev");
                if (std::rename(path.c_str(), prev.c_str()) == 0)
                    note(notes.before,
                         "[evidence] %s.toml: %s (%s); moved %d entries to %s.prev.toml\n", f.stem,
                         reason, h.has_build_id ? h.build_id.c_str() : "unstamped", n, f.stem);
            }
            clear_set(f);
        } else {
            f.earlier_frames = h.frames;
            // The load is followed by a write, so a launch counts as a session even if it finds
            // nothing: a file with 3 sessions becomes session 4 and is stored as 4.
            f.session = h.sessions + 1;
            // The rewrite below leaves out the lines that were refused: the
            // file as it was is kept beside it.
            std::string bad = file_path(f, ".bad");
            if (h.refused && std::rename(path.c_str(), bad.c_str()) == 0)
                note(notes.before,
                     "[evidence] %s.toml: %d line(s) left out; the file as read is kept as "
                     "%s.bad.toml\n",
                     f.stem, h.refused, f.stem);
        }
    }
    f.first_updated = (read && !h.first_updated.empty()) ? h.first_updated : utc_stamp();
    notes.sessions = h.sessions;
}

// Loads every file and writes each back at once; then says, file by file,
// what was read, whether the write failed and what the file holds.
void load_all() {
    LoadNotes notes[kEvidenceKinds];
    // The loads run one after another and finish before the first write starts, since the write
    // threads read what load_one settled.
    for (int k = 0; k < kEvidenceKinds; k++) load_one(k, notes[k]);
    WriteOutcome written[kEvidenceKinds];
    write_at_once(0xF, written);
    for (int k = 0; k < kEvidenceKinds; k++) {
        EvidenceFile &f = s_files[k];
        std::fputs(notes[k].before.c_str(), stderr);
        if (!written[k].ok) report_failure(written[k].path, written[k].why, true);
        // A failed first write leaves the kind dirty, so a later sync or the final flush tries
        // again.
        f.dirty = written[k].ok ? 0 : 1;
        if (!f.entries.empty())
            std::fprintf(stderr,
                         "[evidence] %s.toml: %d entries from %u earlier session(s) of this "
                         "build\n",
                         f.stem, (int)f.entries.size(), notes[k].sessions);
    }
}

// Runs on the worker. The copy still belongs to s_write and is freed by poll_write, not here.
void evidence_write_job(uintptr_t arg) {
    WriteCopy *c = (WriteCopy *)arg;
    for (auto &one : c->files)
        one.ok = write_file_at(one.file, one.path, c->stamp, c->session_frames, &one.why);
}

void poll_write() {
    if (!s_write) return;
    // Blocks while the job is running. The frame and sync paths ask whether the worker is idle
    // before they come here; flush and reset want the wait.
    genesis_worker_wait_idle(s_writer);
    bool any_failed = false;
    for (size_t i = 0; i < s_write->files.size(); i++) {
        EvidenceFile &live = s_files[s_write->kinds[i]];
        const auto &one = s_write->files[i];
        if (!one.ok) {
            live.dirty = 1;
            report_failure(one.path, one.why, false);
            any_failed = true;
        } else if (live.changes == one.changes) {
            live.dirty = 0;
        }
    }
    if (any_failed && !s_failing)
        std::fprintf(stderr,
                     "[evidence] write failed; previous files retained, changes kept for retry\n");
    else if (!any_failed && s_write->mask == 0xF) s_flushed_frames = s_write->session_frames;
    note_round(!any_failed);
    delete s_write;
    s_write = nullptr;
}

void write_sync(uint32_t mask, bool report_final) {
    bool all_ok = true;
    WriteOutcome written[kEvidenceKinds];
    write_at_once(mask, written);
    for (int k = 0; k < kEvidenceKinds; k++) {
        if (!(mask & (1u << k))) continue;
        if (written[k].ok) s_files[k].dirty = 0;
        else {
            report_failure(written[k].path, written[k].why, report_final);
            s_files[k].dirty = 1;
            all_ok = false;
        }
    }
    if (!all_ok && report_final)
        std::fprintf(stderr, "[evidence] final write failed; changes retained for retry\n");
    else if (!all_ok && !s_failing)
        std::fprintf(stderr,
                     "[evidence] write failed; previous files retained, changes kept for retry\n");
    if (all_ok && mask == 0xF) s_flushed_frames = s_session_frames;
    // An empty round has proved nothing, so it must not end a streak of failures.
    if (mask) note_round(all_ok);
}

// Does nothing while a batch is in flight; the bits stay in s_requested until a later call. If
// there is no worker, or memory for the copy runs out, the same files are written on the calling
// thread instead.
void write_requested() {
    if (s_write || !s_requested) return;
    if (!s_writer_tried) {
        // Creation is tried once, so a failure is not repeated with every request. Flush and reset
        // allow a new try.
        s_writer_tried = true;
        s_writer = genesis_worker_create();
    }
    uint32_t mask = s_requested;
    s_requested = 0;
    WriteCopy *copy = nullptr;
    if (s_writer) {
        try {
            copy = new WriteCopy;
            copy->stamp = utc_stamp();
            copy->session_frames = s_session_frames;
            copy->mask = mask;
            for (int k = 0; k < kEvidenceKinds; k++) {
                if (!(mask & (1u << k))) continue;
                copy->files.push_back({s_files[k], file_path(s_files[k]), s_files[k].changes, 0});
                copy->kinds.push_back(k);
            }
        } catch (...) {
            delete copy;
            copy = nullptr;
        }
    }
    if (!copy) {
        write_sync(mask, false);
        return;
    }
    s_write = copy;
    genesis_worker_post(s_writer, evidence_write_job, (uintptr_t)copy);
}

void evidence_atexit() {
    if (s_inited) runtime_evidence_flush();
}

}  // namespace

extern "C" {

void runtime_evidence_set_exe_fingerprint_for_test(uint32_t fp) { s_fp_override = fp; }

// Only the first call has an effect until a reset. The game code and the build id must be set
// before load_all, which compares the files with both. A null ROM is hashed as zero bytes.
void runtime_evidence_init(const uint8_t *rom, size_t rom_size) {
    if (s_inited) return;
    s_inited = 1;
    const char *env = std::getenv("GENESIS_EVIDENCE_FRESH");
    // An unset or empty variable, or one that begins with '0', leaves the setting as it was.
    if (env && *env && *env != '0') s_fresh = 1;
    std::string code;
    for (const char *p = "TVXQ77"; *p && code.size() < 63; p++)
        if (std::isalnum((unsigned char)*p) || *p == '-' || *p == '_') code += *p;
    s_game = code.empty() ? "game" : code;
    s_game_name = "Tovrik VXQ 77";
    char id[64];
    uint32_t fp = s_fp_override ? s_fp_override : genesis_build_exe_fingerprint();
    std::snprintf(id, sizeof id, "exe=%08x rom=%08x", fp,
                  fnv1a32_bulk(rom, rom ? rom_size : 0, kFnv32Basis));
    s_build_id = id;
    s_build_info = sanitize(genesis_build_info_string());
    load_all();
    s_last_flush = wall_seconds();
    s_flushed_frames = 0;
    if (!s_atexit_registered) {
        s_atexit_registered = true;
        std::atexit(evidence_atexit);
    }
    // The files can differ in their session number, for instance when one was missing and began
    // again at 1, so the highest is reported.
    uint32_t session = 0;
    for (auto &f : s_files)
        if (f.session > session) session = f.session;
    std::fprintf(stderr, "[evidence] build %s (%s); session %u of this build\n", s_build_id.c_str(),
                 s_build_info.c_str(), session);
}

// Returns 1 only when the address is new for this kind. It touches memory alone: the entry reaches
// the disk through a sync, the periodic write or the flush. Call it after init, because loading
// clears the sets. An overlong detail is cut to fit the buffer.
int runtime_evidence_add(uint32_t kind, uint32_t address, uint64_t frame, const char *detail) {
    if (kind >= kEvidenceKinds) return 0;
    EvidenceFile &f = s_files[kind];
    char comment[256];
    bool has_detail = detail && *detail;
    std::snprintf(comment, sizeof comment, "session %u frame %llu%s%s", f.session,
                  (unsigned long long)frame, has_detail ? " " : "", has_detail ? detail : "");
    if (!set_insert(f, address, comment)) return 0;
    f.dirty = 1;
    f.changes++;
    return 1;
}

void floor_record_coverage(uint32_t address, uint32_t entry) {
    if (address >= 0x200000) return;
    char detail[32] = "";
    // The entry is named only when it differs from the address itself, giving a comment such as
    // "session 2 frame 900 floor_entry $001234".
    if ((entry & 0xFFFFFF) != address)
        std::snprintf(detail, sizeof detail, "floor_entry $%06X", entry & 0xFFFFFF);
    uint64_t frame = g_frame_count;
    runtime_evidence_add(kEvidenceFloorCoverage, address, frame, detail);
}

void runtime_evidence_sync(uint32_t kind) {
    if (!s_inited || kind >= kEvidenceKinds) return;
    if (s_write && genesis_worker_idle(s_writer)) poll_write();
    EvidenceFile &f = s_files[kind];
    // If the running batch already holds the latest change of this kind, a second write would add
    // nothing. If it is older, the bit is queued and a later frame starts the write once this
    // batch is collected.
    bool in_flight = false;
    if (s_write)
        for (size_t i = 0; i < s_write->kinds.size(); i++)
            if (s_write->kinds[i] == (int)kind && s_write->files[i].changes == f.changes)
                in_flight = true;
    if (f.dirty && !in_flight) s_requested |= 1u << kind;
    write_requested();
}

void runtime_evidence_frame(void) {
    if (!s_inited) return;
    s_session_frames++;
    if (s_write && genesis_worker_idle(s_writer)) {
        poll_write();
        write_requested();
    } else if (!s_write && s_requested) {
        write_requested();
    }
    // The clock is read only on every 600th frame, which is each ten seconds at 60 frames a
    // second. All four files are then requested even without new entries, since their frame totals
    // have moved on.
    if (s_session_frames % 600 == 0) {
        double now = wall_seconds();
        if (now - s_last_flush > 59.0) {
            s_requested |= 0xF;
            s_last_flush = now;
            write_requested();
        }
    }
}

void runtime_evidence_flush(void) {
    if (!s_inited) return;
    // Must come first: a batch still running could otherwise replace the file written below with
    // its older copy. It also marks failed kinds dirty, so the mask picks them up.
    poll_write();
    uint32_t mask = s_requested;
    for (int k = 0; k < kEvidenceKinds; k++)
        if (s_files[k].dirty) mask |= 1u << k;
    if (s_session_frames != s_flushed_frames) mask = 0xF;
    s_requested = 0;
    write_sync(mask, true);
    s_last_flush = wall_seconds();
    genesis_worker_destroy(s_writer);
    s_writer = nullptr;
    // Init stays in force after a flush, so a later request may create a new worker. A second
    // flush with no new frames or changes, such as the one at exit, has an empty mask and writes
    // nothing.
    s_writer_tried = false;
}

int runtime_evidence_count(uint32_t kind) {
    return kind < kEvidenceKinds ? (int)s_files[kind].entries.size() : 0;
}
// The pointer refers to the stored string and stays valid until another init, after a reset,
// replaces it.
const char *runtime_evidence_build_id(void) { return s_build_id.c_str(); }

void runtime_evidence_path(uint32_t kind, char *buffer, size_t size) {
    std::snprintf(buffer, size, "%s",
                  kind < kEvidenceKinds ? file_path(s_files[kind]).c_str() : "");
}

void runtime_evidence_reset_for_test(void) {
    // The batch is collected before the sets are cleared, because poll_write updates them. Files
    // on disk are left alone, so a following init behaves like the next launch. The fingerprint
    // override and the atexit registration also survive.
    if (s_write) poll_write();
    genesis_worker_destroy(s_writer);
    s_writer = nullptr;
    s_writer_tried = false;
    for (auto &f : s_files) {
        clear_set(f);
        f.dirty = 0;
        f.session = 1;
        f.earlier_frames = 0;
        f.first_updated.clear();
        f.changes = 0;
    }
    s_inited = 0;
    s_fresh = 0;
    s_requested = 0;
    s_session_frames = s_flushed_frames = 0;
    s_failing = false;
}

}  // extern "C"
