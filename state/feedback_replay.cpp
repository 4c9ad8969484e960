// The feedback replay: the log and its snapshots recorded, and played back.
//
// Over 900 lines because recording and playback share the module's state, the
// log's line format and the file rules (regular files only, scratch files made
// exclusively).
#include "state/feedback_replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "base/fnv.h"
#include "runtime/machine_links.h"
#include "state/feedback_replay_parse.h"
#include "state/replay_c.h"
#include "state/replay_text.h"
#include "state/state_place.h"

using namespace feedback_replay_parse;

namespace {

constexpr const char kShortCode[] = "TVXQ77";
constexpr size_t kHashLimit = 8388608;
// In the order of the four hashes of an "H" line, so that a mismatch can be reported by the part
// of the machine it lies in.
constexpr const char *kPartitionNames[4] = {"cpu/scheduler", "work RAM", "machine/audio/input",
                                            "game/mod state"};
constexpr const char *kAspectNames[4] = {"fit", "16:9", "21:9", "32:9"};

constexpr const char kBadStartupSram[] = "invalid startup SRAM attachment";
constexpr const char kBadHistory[] = "invalid checkpoint history";
constexpr const char kBadCheckpoint[] = "invalid or unavailable replay checkpoint";

// Hashes the running executable once and keeps the result. Zero marks "not computed yet", so a
// hash that comes out as 0 is stored as 1. If the executable cannot be opened, the result is the
// bare starting value.
uint32_t default_fingerprint() {
    static uint32_t cached;
    if (cached) return cached;
    uint32_t h = kFnv32Basis;
    std::FILE *f = base_fopen_regular("/proc/self/exe", "rb");
    if (f) {
        // Each chunk's hash seeds the next one, so a large executable is hashed without holding it
        // all in memory.
        std::vector<unsigned char> chunk(65536);
        size_t n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
            h = fnv1a32_bulk(chunk.data(), n, h);
        std::fclose(f);
    }
    cached = h ? h : 1;
    return cached;
}

const char *default_build_info() { return "unknown build"; }

// With apply 0 the callee fills in the seven words, and with 1 it receives recorded ones. This
// default reports zeros and ignores what it is given.
void default_view(int32_t view[7], int apply) {
    if (!apply)
        for (int i = 0; i < 7; ++i) view[i] = 0;
}

void default_settings(ReplaySettings *out) {
    *out = ReplaySettings{};
    // Recording stays on when the host supplies no settings of its own.
    out->diagnostics = 1;
}

// The machine slots stay null until the shell installs them.
constexpr ReplayHostLinks kDefaultLinks = {
    .exe_fingerprint = default_fingerprint,
    .build_info = default_build_info,
    .view = default_view,
    .settings = default_settings,
};

// restores counts the "R" lines still to come for this checkpoint. The blob is filled at the "K"
// line and given up when the count reaches 0.
struct CheckpointEntry {
    std::vector<uint8_t> blob;
    int32_t restores = 0;
};

// The module's state, shared by recording and playback.
struct Module {
    int initialized = 0;
    // Set by a request to play back, even one that fails to open its log, so that the exit status
    // can report the failure.
    int playing = 0;
    // True only while a recording runs. Playback leaves it 0, which turns the recording hooks into
    // no-ops there, so a load made by the playback does not try to log itself.
    int active = 0;
    int failed = 0;
    // An input line has been written or read and its result is still due. Begin sets it and
    // complete clears it; checkpoints, restores, loads and saves in between make a recording fail,
    // because the log places such events between executions.
    int pending = 0;
    int finished = 0;
    int stopped = 0;  // the recording stopped at the text limit
    std::string folder;
    std::string path;
    recomp_replay *writer = nullptr;
    // Completed executions, and so also the number of the next "I" line. It goes up before the
    // hashes are handled: "I 4" is followed by an "H" line numbered 5.
    uint32_t executions = 0;
    // The last checkpoint id handed out; ids start at 1, and 0 stands for no checkpoint.
    uint64_t key_id = 0;
    // Charged against the text limit. Attachment and hash lines count as a flat 64 bytes each, so
    // this is not the exact length of the log.
    uint64_t text_bytes = 0;
    uint64_t state_bytes = 0;
    std::string effective;
    // Path of the state the run starts from. Recording reads it during init, so it has to be set
    // before that.
    std::string boot_state;
    // Playback only.
    std::FILE *stream = nullptr;
    std::FILE *states = nullptr;
    // Indexed by checkpoint id, with slot 0 unused.
    std::vector<CheckpointEntry> keys;
    uint64_t key_count = 0;
    uint64_t cache_bytes = 0;
    int32_t playback_view[7] = {};
    // The place of the next loaded state ("Q" before its "L" line).
    std::vector<uint8_t> pending_place;
};

Module M;

}  // namespace

// Recording obeys these variables, which can be changed at run time; playback checks a log against
// the constants.
uint64_t g_replay_text_limit = kReplayTextLimit;
uint64_t g_replay_state_limit = kReplayStateLimit;

namespace {

// Only the first reason is printed, since later ones are usually consequences of it. Clearing
// active makes the recording hooks do nothing from here on, while the game can keep running.
void fail(const char *reason) {
    if (!M.failed)
        std::fprintf(stderr, "[feedback-replay] %s: %s\n", M.path.c_str(),
                     reason ? reason : "recording failed");
    M.failed = 1;
    M.active = 0;
    M.pending = 0;
}

void fail_writer() {
    const char *why = recomp_replay_error(M.writer);
    fail(why ? why : "recording failed");
}

// Room kept below the text limit for the line that closes a log cut at the
// limit, and for the "H" line of an execution whose "I" line was written.
constexpr uint64_t kClosingRoom = 64;
constexpr uint64_t kHashLineRoom = 64;

// The log ends at its limit as a log, not as a crash: the last execution
// is complete and the "X" line says the recording stopped there.
void stop_at_limit(const char *what = "the log", uint64_t limit = g_replay_text_limit) {
    // Goes straight to the writer: line() would check the limit again and come back here. The 64
    // bytes kept by kClosingRoom are meant for this line.
    char text[64];
    std::snprintf(text, sizeof text, "X %u\n", M.executions);
    if (!recomp_replay_line(M.writer, text)) return fail_writer();
    std::fprintf(stderr,
                 "[feedback-replay] %s: the %llu-byte limit of %s is reached after %u "
                 "executions; the recording stops here (restart the game for another report)\n",
                 M.path.c_str(), static_cast<unsigned long long>(limit), what, M.executions);
    M.active = 0;
    M.pending = 0;
    M.stopped = 1;
}

// Whether `n` more bytes of text fit, with room left for an "H" line and the
// closing line; at the limit the recording stops.
bool fits(uint64_t n) {
    // With a limit of 1000 and 800 bytes used, 72 more fit, because 800 + 72 + 64 + 64 is exactly
    // 1000; at 73 the recording stops.
    if (M.text_bytes + n + kHashLineRoom + kClosingRoom <= g_replay_text_limit) return true;
    stop_at_limit();
    return false;
}

// Gives 1 only when the writer took the line. Callers use that to decide whether the attachment
// belonging to the line may follow.
int line(const char *text) {
    if (!M.active) return 0;
    const size_t n = std::strlen(text);
    if (!fits(n)) return 0;
    M.text_bytes += n;
    if (recomp_replay_line(M.writer, text)) return 1;
    fail_writer();
    return 0;
}

// Whether attachments of `size` bytes in all fit the ".sav" file (and each
// its own limit); at the limit the recording stops as at the text limit,
// before the line that would name them.
bool attachments_fit(uint64_t size, uint64_t largest) {
    if (largest <= kReplayAttachmentLimit && M.state_bytes + size <= g_replay_state_limit)
        return true;
    if (largest > kReplayAttachmentLimit)
        stop_at_limit("one attachment of the log", kReplayAttachmentLimit);
    else stop_at_limit("the log's attachments", g_replay_state_limit);
    return false;
}

// Records one attachment: its bytes, and a reference charged as 64 bytes of text. Going over the
// size limits is a failure here and not a clean stop, because the line that announces the
// attachment may already be in the log.
void snapshot(const void *bytes, uint64_t size) {
    if (!M.active) return;
    if (!fits(64)) return;
    M.text_bytes += 64;
    if (size > kReplayAttachmentLimit || M.state_bytes + size > g_replay_state_limit)
        return fail("bounded state attachment limit reached");
    M.state_bytes += size;
    if (!recomp_replay_snapshot(M.writer, bytes, size)) fail_writer();
}

// Leaves the stream at its start when it returns true. A null stream gives false, so the result of
// an open can be passed in directly.
bool bounded_file(std::FILE *f, uint64_t limit) {
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return false;
    const long n = std::ftell(f);
    if (n < 0 || static_cast<uint64_t>(n) > limit) return false;
    return std::fseek(f, 0, SEEK_SET) == 0;
}

// An empty file is refused as well as one over the attachment limit. After a failed read, out may
// already have been resized, so its content counts only when the result is true.
bool read_whole(const char *path, std::vector<uint8_t> &out) {
    std::FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long n = std::ftell(f);
        if (n >= 1 && static_cast<uint64_t>(n) <= kReplayAttachmentLimit &&
            std::fseek(f, 0, SEEK_SET) == 0) {
            out.resize(static_cast<size_t>(n));
            ok = std::fread(out.data(), 1, out.size(), f) == out.size();
        }
    }
    std::fclose(f);
    return ok;
}

// A loaded state's place in the game's code, when one lies beside it: a "Q"
// line and its bytes, before the state's own "L" line. The state's bytes
// name it.
std::vector<uint8_t> read_place(const char *state_path, const std::vector<uint8_t> &state) {
    std::vector<uint8_t> place;
    const std::string name =
        state_place_path(state_path, state_file_key(state.data(), state.size()));
    // A state without a readable place is normal: an empty result tells the callers to leave out
    // the "Q" line.
    if (!read_whole(name.c_str(), place)) place.clear();
    return place;
}

void attach_place(const char *state_path, const std::vector<uint8_t> &state) {
    const std::vector<uint8_t> place = read_place(state_path, state);
    if (!place.empty() && line("Q\n")) snapshot(place.data(), place.size());
}

// Reads the next attachment reference of the log and its bytes from the
// ".sav" file, checked against the recorded hash.
bool read_snapshot(std::FILE *log, std::FILE *sav, std::vector<uint8_t> &out) {
    std::string text;
    if (read_line(log, 256, text) != kLineOk) return false;
    AttachmentLine a;
    if (!parse_attachment(text, a)) return false;
    // Both values are bounded on their own before the sum is formed, so huge recorded numbers
    // cannot wrap around and pass the last test.
    if (a.size > kReplayAttachmentLimit || a.offset > kReplayStateLimit ||
        a.offset + a.size > kReplayStateLimit)
        return false;
    try {
        out.assign(a.size, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // An empty attachment needs no bytes from the ".sav" file and passes even without one.
    if (a.size && (!sav || std::fseek(sav, static_cast<long>(a.offset), SEEK_SET) != 0 ||
                   std::fread(out.data(), 1, a.size, sav) != a.size))
        return false;
    return fnv1a32_bulk(out.data(), out.size()) == a.hash;
}

// A state recorded as loaded from a file is loaded the same way, from a
// scratch file of its own: created exclusively under a fresh name (never
// through a link or a FIFO someone left in the folder), removed afterwards
// only while the name is still the file made here.
// Writes bytes into a file created exclusively at name; false when it
// cannot be made whole.
bool write_new_file(const std::string &name, const std::vector<uint8_t> &bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        // A signal before any byte was written is no error, and a short write carries on from
        // where it ended.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else at += size_t(n);
    }
    // Some file systems report a delayed write error only at close, so its result counts too.
    if (::close(fd) != 0) ok = false;
    return ok;
}

// The host loads states by path only, so the recorded bytes have to pass through a real file. A
// missing load link makes this fail, because the event cannot be repeated.
bool load_through_scratch_file(const std::vector<uint8_t> &bytes) {
    std::string name = M.folder + "/replay-loaded-state-XXXXXX.bin";
    // mkstemps fills in the six X characters within name itself; the 4 is the length of the ".bin"
    // kept after them.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return false;
    // The recorded place goes beside the scratch state, as it lay beside
    // the state file the run loaded.
    std::vector<uint8_t> place;
    // The swap empties the pending place, so it serves this state alone and cannot reach a later
    // one.
    place.swap(M.pending_place);
    const std::string place_name =
        state_place_path(name.c_str(), state_file_key(bytes.data(), bytes.size()));
    const bool placed = !place.empty() && write_new_file(place_name, place);
    struct stat made;
    const bool known = fstat(fd, &made) == 0;
    bool ok = known;
    for (size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else at += size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    ok = ok && g_replay_host_links.load_state_file &&
         g_replay_host_links.load_state_file(name.c_str());
    if (placed) ::unlink(place_name.c_str());
    struct stat named;
    // Device and inode number together identify a file, so a different file now lying under the
    // name is left alone.
    if (known && lstat(name.c_str(), &named) == 0 && named.st_dev == made.st_dev &&
        named.st_ino == made.st_ino)
        ::unlink(name.c_str());
    return ok;
}

// A save the recorded run made is made again at its place, into a folder of
// the playback's own (made fresh, readable by this user alone) that is
// removed with what the save left in it: nothing in the data folder is
// written or replaced, and nothing stays behind.
bool save_through_private_folder() {
    if (!g_replay_host_links.save_state_file) return false;
    std::string folder = M.folder + "/replay-saved-state-XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const std::string file = folder + "/saved.state";
    // Only the success of the save is used; what it wrote goes away with the folder.
    const bool ok = g_replay_host_links.save_state_file(file.c_str()) != 0;
    std::error_code ec;
    // With the error_code form a failed removal does not throw, and it does not change the result
    // either.
    std::filesystem::remove_all(folder, ec);
    return ok;
}

// why is set before each test to the reason that test would fail for, so every early return leaves
// the fitting text behind. On success it is null and the log stands just after the SRAM line, at
// the start-up attachment.
bool header_ok(std::FILE *log, uint32_t rom_crc, size_t rom_size, bool check_rom, int *sram_flag,
               const char **why = nullptr) {
    const char *unused;
    if (!why) why = &unused;
    std::string l;
    *why = "not a replay log (no \"GENESISREPLAY 1\" line)";
    if (read_line(log, 512, l) != kLineOk) return false;
    if (l != "GENESISREPLAY 1\n") {
        if (l.rfind("GENESISREPLAY ", 0) == 0)
            *why = "a replay log of another format version (this build reads 1)";
        return false;
    }
    *why = "damaged header (BUILD line)";
    uint32_t fingerprint = 0;
    if (read_line(log, 512, l) != kLineOk || !parse_build(l, fingerprint)) return false;
    const uint32_t ours = g_replay_host_links.exe_fingerprint
                              ? g_replay_host_links.exe_fingerprint()
                              : default_fingerprint();
    *why = "recorded by a different build of the program";
    // Another program's code may compute different hashes from the same inputs, so such a log is
    // refused before anything is played.
    if (fingerprint != ours) return false;
    *why = "damaged header (ROM line)";
    uint32_t crc = 0;
    uint64_t size = 0;
    if (read_line(log, 512, l) != kLineOk || !parse_rom(l, crc, size)) return false;
    *why = "recorded with a different cartridge image";
    // genesis_replay_boot_sram passes false and zeros here, since it is given no cartridge image
    // to compare.
    if (check_rom && (crc != rom_crc || size != rom_size)) return false;
    *why = "damaged header (SRAM line)";
    if (read_line(log, 512, l) != kLineOk || !parse_sram(l, *sram_flag)) return false;
    *why = nullptr;
    return true;
}

// The streams are set to null after closing, so calling this again, as a reset after shutdown
// does, is harmless.
void close_playback() {
    if (M.stream) std::fclose(M.stream);
    if (M.states) std::fclose(M.states);
    M.stream = M.states = nullptr;
    M.keys.clear();
    M.keys.shrink_to_fit();
    M.pending_place.clear();
    M.cache_bytes = 0;
}

// Pre-scan of the checkpoint lines: "K" ids count 1, 2, 3 ... and every
// "R" names one of them; only checkpoints that are restored later are kept.
bool scan_checkpoints() {
    // The first pass counts the "K" lines, which sizes the table; the second counts the "R" lines
    // per id. Both passes go back to this offset, where begin_playback then reads its first event.
    const long start = std::ftell(M.stream);
    if (start < 0) return false;
    uint64_t last = 0;
    std::string l;
    int rc;
    // Overlong lines are passed over here; begin_playback judges them when it gets to them.
    while ((rc = read_line(M.stream, 1024, l)) == kLineOk || rc == kLineTooLong) {
        uint64_t id;
        if (rc == kLineOk && parse_id_line(l, 'K', id)) {
            // Ids 1, 2, 4 are refused at the 4, because 3 was due. This also bounds the table
            // allocated below.
            if (id != last + 1 || id > kReplayCheckpointLimit) return false;
            last = id;
        }
    }
    if (rc == kLineError || std::fseek(M.stream, start, SEEK_SET) != 0) return false;
    M.key_count = last;
    try {
        // One entry more than there are checkpoints, so that an id can be used as the index.
        M.keys.assign(last + 1, CheckpointEntry{});
    } catch (const std::bad_alloc &) {
        return false;
    }
    while ((rc = read_line(M.stream, 1024, l)) == kLineOk || rc == kLineTooLong) {
        uint64_t id;
        if (rc == kLineOk && parse_id_line(l, 'R', id)) {
            if (id < 1 || id > M.key_count) return false;
            M.keys[id].restores++;
        }
    }
    return rc != kLineError && std::fseek(M.stream, start, SEEK_SET) == 0;
}

int init_playback(const char *replay_path, uint32_t rom_crc, size_t rom_size, const uint8_t *sram,
                  size_t sram_size) {
    // Set before anything can fail, so that genesis_replay_exit_status gives 2 even for a log that
    // cannot be opened.
    M.playing = 1;
    M.path = replay_path;
    std::string why;
    M.stream = base_fopen_regular(replay_path, "rb", &why);
    if (!M.stream) {
        fail(("cannot open the log: " + why).c_str());
        return 0;
    }
    if (!bounded_file(M.stream, kReplayTextLimit)) {
        fail("cannot read the log, or it is larger than 64 MiB");
        return 0;
    }
    const char *header_why = nullptr;
    int sram_flag = 0;
    if (!header_ok(M.stream, rom_crc, rom_size, true, &sram_flag, &header_why)) {
        fail(header_why);
        return 0;
    }
    const std::string sav = M.path + ".sav";
    M.states = base_fopen_regular(sav.c_str(), "rb", &why);
    if (!M.states || !bounded_file(M.states, kReplayStateLimit)) {
        // The open succeeded in this case and left no reason of its own, so one is supplied.
        if (M.states) why = "cannot be read, or larger than the attachment limit";
        fail(("its attachments " + sav + ": " + why).c_str());
        return 0;
    }
    std::vector<uint8_t> boot;
    // Checks the start-up battery RAM against the window's size and moves the log on to its first
    // event. The bytes are not copied into the machine here; genesis_replay_boot_sram does that.
    if (!read_snapshot(M.stream, M.states, boot) || boot.size() != sram_size ||
        (sram_size && !sram)) {
        fail(kBadStartupSram);
        return 0;
    }
    if (!scan_checkpoints()) {
        fail(kBadHistory);
        return 0;
    }
    return 1;
}

void init_recording(uint32_t rom_crc, size_t rom_size, const uint8_t *sram, size_t sram_size,
                    int sram_loaded) {
    ReplaySettings cfg{};
    (g_replay_host_links.settings ? g_replay_host_links.settings : default_settings)(&cfg);
    const char *env = std::getenv("GENESIS_REPLAY_RECORD");
    // The variable can only switch recording off: "0" does so, and other values leave the decision
    // to the setting. Returning here keeps active at 0, so the later hooks have no effect.
    if (!cfg.diagnostics || (env && std::strcmp(env, "0") == 0)) return;

    const std::string logs = M.folder + "/logs";
    if (::mkdir(logs.c_str(), 0755) != 0 && errno != EEXIST) {
        // The path names the folder for this message, because the log's own path is not formed
        // yet.
        M.path = logs;
        return fail((std::string("cannot create logs directory: ") + std::strerror(errno)).c_str());
    }
    M.path = logs + "/" + kShortCode + "-feedback.replay";
    M.writer = recomp_replay_create();
    if (!M.writer) return fail("cannot start background writer");

    const uint32_t fingerprint = g_replay_host_links.exe_fingerprint
                                     ? g_replay_host_links.exe_fingerprint()
                                     : default_fingerprint();
    const char *info = g_replay_host_links.build_info ? g_replay_host_links.build_info() : nullptr;
    char header[1024];
    // header_ok reads these four lines in this order, so a change here needs the same change
    // there.
    std::snprintf(header, sizeof header, "GENESISREPLAY 1\nBUILD %08x %s\nROM %08x %zu\nSRAM %d\n",
                  fingerprint, info && *info ? info : default_build_info(), rom_crc, rom_size,
                  sram_loaded ? 1 : 0);
    // An aspect outside 0 to 3 becomes 0, "fit", which keeps the index into kAspectNames valid.
    const int aspect = cfg.ws_aspect >= 0 && cfg.ws_aspect <= 3 ? cfg.ws_aspect : 0;
    char config[1024];
    // Full screen, launcher, rewind and diagnostics get fixed values whatever the run used; the
    // other entries come from its settings.
    std::snprintf(
        config, sizeof config,
        "[video]\nwindow_scale = %d\nfullscreen = 0\nlinear_filter = %d\nwidescreen = %d\n"
        "widescreen_cells = %d\npresentation_rate = %d\n[audio]\nvolume = %d\n"
        "bypass_filter = %d\n[launcher]\nskip_launcher = 1\n[rewind]\nenabled = 0\n"
        "[mods.widescreen]\nenabled = %d\naspect = %s\n[mods.diagnostics]\nenabled = 0\n",
        cfg.window_scale, cfg.linear_filter, cfg.widescreen, cfg.widescreen_cells,
        cfg.presentation_rate, cfg.volume, cfg.bypass_filter, cfg.ws_mod_enabled,
        kAspectNames[aspect]);
    // Filled by genesis_replay_mods, which therefore has to run before init for the recording to
    // carry the mod settings.
    const std::string mods = M.effective.empty() ? "(none)\n" : M.effective;
    if (!recomp_replay_begin(M.writer, M.path.c_str(), header, config, "", mods.c_str()))
        return fail_writer();
    // Has to precede the first attachment, since snapshot does nothing while the recording is
    // inactive.
    M.active = 1;
    M.text_bytes = std::strlen(header);
    // Written even without battery RAM, with size 0, because playback expects one attachment ahead
    // of the first event.
    snapshot(sram_size ? sram : nullptr, sram ? sram_size : 0);
    // A run that starts from a loaded state replays from that state: its bytes
    // follow the start-up attachment as a loaded file.
    if (M.active && !M.boot_state.empty()) {
        std::vector<uint8_t> bytes;
        if (!read_whole(M.boot_state.c_str(), bytes))
            return fail("cannot attach loaded state file");
        attach_place(M.boot_state.c_str(), bytes);
        // Attaching the place may have stopped the recording at a limit, so active is tested again
        // before the state follows.
        if (M.active && line("L\n")) snapshot(bytes.data(), bytes.size());
    }
    if (M.active)
        std::fprintf(stderr, "[feedback-replay] %s (default on; attach replay and all sidecars)\n",
                     M.path.c_str());
}

void view(int32_t v[7], int apply) {
    (g_replay_host_links.view ? g_replay_host_links.view : default_view)(v, apply);
}

// Carries out the log's events up to the next "I" line, whose inputs go to the caller with a
// result of 1. Checkpoints, restores, loads, saves and battery stores are handled on the way and
// the loop goes on. An "X" or "E" line ends the playback with 0. Leaving the loop by break means
// an event that is malformed or cannot be repeated, and ends in the failure at the bottom.
int begin_playback(SimInput *input) {
    if (M.failed || M.finished) return 0;
    std::string l;
    for (;;) {
        const int rc = read_line(M.stream, 1024, l);
        // A log that was closed properly ends in an "X" or "E" line, so running out of lines means
        // the recording was cut off.
        if (rc == kLineEof || rc == kLineError) {
            fail("incomplete report: no normal end marker (possible hang/crash)");
            return 0;
        }
        if (rc == kLineTooLong) {
            // An "I" line longer than any the recorder writes carries fields
            // it never writes.
            if (l.size() >= 2 && l[0] == 'I' && l[1] == ' ') {
                fail("invalid frame inputs or display policy");
                return 0;
            }
            break;
        }
        uint64_t id;
        if (parse_id_line(l, 'K', id)) {
            if (id < 1 || id > M.key_count) break;
            CheckpointEntry &e = M.keys[id];
            // No restore ahead names this checkpoint, so saving it would only use up memory.
            if (e.restores == 0) continue;
            // The ids were checked to be unique, so a filled blob here would mean a "K" line read
            // twice.
            if (!e.blob.empty() || !g_replay_host_links.rb_bound ||
                !g_replay_host_links.rb_save_untracked)
                break;
            const size_t size = g_replay_host_links.rb_bound();
            // Compared as remaining room, so the sum of cache and new size cannot overflow. The
            // host's upper bound is used, because the real size is known only after saving.
            if (kReplayCacheLimit - M.cache_bytes < size) {
                fail("playback checkpoint memory limit reached");
                return 0;
            }
            try {
                e.blob.resize(size);
            } catch (const std::bad_alloc &) {
                break;
            }
            const size_t wrote = g_replay_host_links.rb_save_untracked(e.blob.data(), size);
            if (wrote == 0) {
                e.blob.clear();
                break;
            }
            // Cut down from the bound to what was written, which is also what the cache is
            // charged.
            e.blob.resize(wrote);
            M.cache_bytes += wrote;
            continue;
        }
        if (parse_id_line(l, 'R', id)) {
            if (id < 1 || id > M.key_count) break;
            CheckpointEntry &e = M.keys[id];
            // An empty blob means the "R" line stands before the "K" line it names, which the
            // earlier scan does not check.
            if (e.restores <= 0 || e.blob.empty() || !g_replay_host_links.rb_load ||
                !g_replay_host_links.rb_load(e.blob.data(), e.blob.size()))
                break;
            // The last restore frees the checkpoint. Swapping with an empty vector gives the
            // memory back, where clear would keep it reserved.
            if (--e.restores == 0) {
                M.cache_bytes -= e.blob.size();
                std::vector<uint8_t>().swap(e.blob);
            }
            continue;
        }
        if (l == "Q\n") {
            // Kept until the next "L" line, which lays it beside the state it loads.
            if (!read_snapshot(M.stream, M.states, M.pending_place)) break;
            continue;
        }
        if (l == "L\n") {
            std::vector<uint8_t> bytes;
            if (!read_snapshot(M.stream, M.states, bytes)) break;
            if (!load_through_scratch_file(bytes)) break;
            continue;
        }
        if (l == "W\n") {
            if (!save_through_private_folder()) break;
            continue;
        }
        if (l == "P\n") {
            // Tells the host that the recorded run had stored its battery RAM at this point. The
            // link is optional, and without it the line has no effect.
            if (g_replay_host_links.sram_mark_stored) g_replay_host_links.sram_mark_stored();
            continue;
        }
        uint64_t count;
        if (parse_id_line(l, 'X', count)) {
            std::string rest;
            // The closing count has to equal the executions played and nothing may follow the
            // line, so a shortened or extended log does not pass as complete.
            if (count != M.executions || read_line(M.stream, 1024, rest) != kLineEof) break;
            M.finished = 1;
            std::fprintf(stderr,
                         "[feedback-replay] the recording stopped at its size limit after %u "
                         "executions; all %u matched\n",
                         M.executions, M.executions);
            return 0;
        }
        if (parse_end(l, count)) {
            std::string rest;
            if (count != M.executions || read_line(M.stream, 1024, rest) != kLineEof) break;
            M.finished = 1;
            std::fprintf(stderr, "[feedback-replay] all %u recorded executions matched\n",
                         M.executions);
            return 0;
        }
        if (l.size() >= 2 && l[0] == 'I' && l[1] == ' ') {
            InputLine in;
            const int prc = parse_input(l, in);
            // The number has to be the next one due, which catches a missing or repeated input
            // line before it can show up as a false divergence.
            if (prc == kInputBad || in.execution != M.executions) {
                fail("invalid frame inputs or display policy");
                return 0;
            }
            if (prc == kInputBadPad) {
                fail("invalid controller bits");
                return 0;
            }
            *input = SimInput{};
            for (int p = 0; p < 6; ++p) input->pad[p] = static_cast<uint16_t>(in.pad[p]);
            input->six_button[0] = static_cast<uint8_t>(in.six[0]);
            input->six_button[1] = static_cast<uint8_t>(in.six[1]);
            input->connected = in.connected;
            for (int i = 0; i < 7; ++i) M.playback_view[i] = in.view[i];
            // Applied before returning, so the caller runs the execution under the recorded view.
            view(M.playback_view, 1);
            M.pending = 1;
            return 1;
        }
        break;
    }
    fail(kBadCheckpoint);
    return 0;
}

// Compares one finished execution with its "H" line. The caller has already raised the count, so
// the line has to carry the new number.
void complete_playback(const uint32_t actual[4]) {
    std::string l;
    HashLine h;
    if (read_line(M.stream, 256, l) != kLineOk || !parse_hashes(l, h) ||
        h.execution != M.executions) {
        return fail("incomplete result after input (possible hang/crash)");
    }
    // Stops at the first part that differs, in the order of kPartitionNames. The message gives the
    // count less one, which is the number on the "I" line.
    for (int p = 0; p < 4; ++p) {
        if (actual[p] != h.hash[p]) {
            std::fprintf(
                stderr,
                "[feedback-replay] FIRST DIVERGENCE execution=%u %s actual=%08x expected=%08x\n",
                M.executions - 1, kPartitionNames[p], actual[p], h.hash[p]);
            // The divergence line says it all: the playback fails without a
            // second line.
            M.failed = 1;
            M.active = 0;
            M.pending = 0;
            return;
        }
    }
}

// Every entry point keeps exceptions (allocation) inside the module: the
// recording stops with a reason instead of taking the game down.
template <typename F>
auto guarded(F f, decltype(f()) on_error) -> decltype(f()) {
    // on_error was evaluated before f ran, so it reflects the state at the call and not changes f
    // made before throwing.
    try {
        return f();
    } catch (...) {
        fail("recording failed");
        return on_error;
    }
}

}  // namespace

ReplayHostLinks g_replay_host_links = kDefaultLinks;

void replay_host_links_reset_defaults() { g_replay_host_links = kDefaultLinks; }

extern "C" {

// Plays back when replay_path is given and records otherwise. Only a playback that cannot start
// returns 0; a recording that fails or is switched off still returns 1, so the game starts without
// one.
int genesis_replay_init(const char *folder, const char *replay_path, uint32_t rom_crc32,
                        size_t rom_size, const uint8_t *sram, size_t sram_size, int sram_loaded) {
    return guarded(
        [&] {
            M.initialized = 1;
            M.folder = folder ? folder : "";
            while (M.folder.size() > 1 && M.folder.back() == '/') M.folder.pop_back();
            if (replay_path)
                return init_playback(replay_path, rom_crc32, rom_size, sram, sram_size);
            init_recording(rom_crc32, rom_size, sram, sram_size, sram_loaded);
            return 1;
        },
        replay_path ? 0 : 1);
}

// Call before genesis_replay_init. Only a recording uses the path; a playback gets the state from
// the log.
void genesis_replay_boot_state(const char *path) {
    guarded(
        [&] {
            M.boot_state = path ? path : "";
            return 0;
        },
        0);
}

// A result of 1 means run the execution; 0 comes only from playback, at its end or on a failure.
// Recording answers 1 even after it has failed, so it cannot hold up the game.
int genesis_replay_begin(SimInput *input) {
    return guarded(
        [&] {
            if (!M.initialized) return 1;
            if (M.playing) return begin_playback(input);
            if (!M.active) return 1;
            // The writer works in the background, so an error from earlier lines may surface only
            // now. It is checked before another execution is promised.
            if (const char *why = recomp_replay_error(M.writer)) {
                fail(why);
                return 1;
            }
            int32_t v[7] = {};
            view(v, 0);
            // "I <execution> <six pads> <two six-button flags> <connected>
            // <seven view words>", the pads and mask in hex.
            ReplayText text;
            text.word("I ");
            text.dec(M.executions);
            for (GenesisPadWord pad : input->pad) {
                text.put(' ');
                text.hex(pad);
            }
            for (uint8_t six : input->six_button) {
                text.put(' ');
                text.dec(six);
            }
            text.put(' ');
            text.hex(input->connected);
            for (int32_t word : v) {
                text.put(' ');
                text.dec_signed(word);
            }
            // Stays 0 when the line was refused, for instance at the size limit, so that complete
            // does not write hashes for an input the log lacks.
            M.pending = line(text.end_line());
            return 1;
        },
        M.playing ? 0 : 1);
}

void genesis_replay_complete(void) {
    guarded(
        [] {
            // Also reached when no execution is open, through the machine hook; then nothing is
            // counted.
            if (!M.pending || M.failed) return 0;
            M.pending = 0;
            uint32_t hashes[4];
            if (!g_replay_host_links.partition_hashes ||
                !g_replay_host_links.partition_hashes(hashes, kHashLimit)) {
                fail("cannot inspect completed machine");
                return 0;
            }
            // Raised ahead of both paths, so that recorder and playback number the "H" line alike.
            M.executions++;
            if (M.playing) {
                complete_playback(hashes);
                return 0;
            }
            // The "I" line kept room for this one.
            M.text_bytes += kHashLineRoom;
            if (!recomp_replay_hashes(M.writer, M.executions, hashes)) fail_writer();
            return 0;
        },
        0);
}

// The caller keeps the id with its snapshot and gives it to genesis_replay_restored on going back.
// 0 means the snapshot is not in the log.
uint64_t genesis_replay_checkpoint(void) {
    return guarded(
        []() -> uint64_t {
            if (!M.active) return 0;
            if (M.pending) {
                fail("snapshot taken inside a tick; recording cannot reproduce it");
                return 0;
            }
            if (M.key_id >= kReplayCheckpointLimit) {
                fail("checkpoint history limit reached");
                return 0;
            }
            M.key_id++;
            char text[64];
            std::snprintf(text, sizeof text, "K %llu\n", static_cast<unsigned long long>(M.key_id));
            line(text);
            return M.key_id;
        },
        uint64_t(0));
}

void genesis_replay_restored(uint64_t checkpoint_id) {
    guarded(
        [&] {
            if (!M.active) return 0;
            // A snapshot taken while nothing was being recorded has id 0. Going back to it would
            // put the machine in a state the log cannot rebuild, so the recording ends as failed.
            if (!M.pending && checkpoint_id != 0 && checkpoint_id <= M.key_id) {
                char text[64];
                std::snprintf(text, sizeof text, "R %llu\n",
                              static_cast<unsigned long long>(checkpoint_id));
                line(text);
            } else {
                fail("restored checkpoint was not recorded");
            }
            return 0;
        },
        0);
}

void genesis_replay_file_loaded(const char *path) {
    guarded(
        [&] {
            if (!M.active) return 0;
            std::vector<uint8_t> bytes;
            // read_whole also refuses an empty or oversized file, and such a load ends the
            // recording because playback could not repeat it.
            if (!path || !read_whole(path, bytes) || M.pending) {
                fail("cannot attach loaded state file");
                return 0;
            }
            // The place, "L" and their "S" lines and bytes go in together or
            // not at all.
            if (!fits(2 + 64 + 2 + 64)) return 0;
            // The room asked for above is 132 bytes: two lines of 2 bytes, "Q" and "L", each with
            // an attachment charged as 64.
            const std::vector<uint8_t> place = read_place(path, bytes);
            // The sum is held against the space left in the ".sav" file, the larger of the two
            // against the limit for a single attachment.
            if (!attachments_fit(place.size() + bytes.size(),
                                 std::max<uint64_t>(place.size(), bytes.size())))
                return 0;
            if (!place.empty() && line("Q\n")) snapshot(place.data(), place.size());
            if (M.active && line("L\n")) snapshot(bytes.data(), bytes.size());
            return 0;
        },
        0);
}

void genesis_replay_file_saved(const char *) {
    guarded(
        [&] {
            if (!M.active) return 0;
            if (M.pending) {
                fail("cannot record saved state file");
                return 0;
            }
            // Only the fact of the save is logged. The path is ignored, since playback saves into
            // a folder of its own.
            line("W\n");
            return 0;
        },
        0);
}

// Lets other modules add an event line. The text has to bring its own line break, and 0 means it
// was not recorded.
int genesis_replay_line(const char *text) {
    return guarded([&] { return text ? line(text) : 0; }, 0);
}

void genesis_replay_shutdown(void) {
    guarded(
        [] {
            if (M.writer) {
                // The "E" line marks a normal end, so it is left out when an execution still lacks
                // its hashes. Playback of such a log then reports it as incomplete instead of
                // matched.
                if (M.active && !M.pending && !M.failed && !M.stopped) {
                    char text[64];
                    std::snprintf(text, sizeof text, "E %u\n", M.executions);
                    line(text);
                }
                recomp_replay_end(M.writer);
                // Destroying the writer can still bring up an error from its last work, so the
                // result is checked even after a normal end line.
                const char *why = recomp_replay_destroy(M.writer);
                M.writer = nullptr;
                if (why) fail(why);
            }
            close_playback();
            M.active = 0;
            return 0;
        },
        0);
}

// Opens the log and its attachments with streams of its own, so the recorded battery RAM can be
// put in place before genesis_replay_init starts the playback.
int genesis_replay_boot_sram(const char *replay_path, uint8_t *window, size_t size, int *loaded) {
    return guarded(
        [&] {
            std::FILE *log = replay_path ? base_fopen_regular(replay_path, "rb") : nullptr;
            std::FILE *sav =
                replay_path ? base_fopen_regular((std::string(replay_path) + ".sav").c_str(), "rb")
                            : nullptr;
            int flag = 0;
            std::vector<uint8_t> bytes;
            // The order matters: bounded_file rejects a missing file and rewinds, header_ok moves
            // the log to the attachment line, and read_snapshot reads from there.
            const bool ok = bounded_file(log, kReplayTextLimit) &&
                            bounded_file(sav, kReplayStateLimit) &&
                            header_ok(log, 0, 0, false, &flag) && read_snapshot(log, sav, bytes) &&
                            bytes.size() == size && (size == 0 || window);
            if (log) std::fclose(log);
            if (sav) std::fclose(sav);
            if (!ok) {
                std::fprintf(stderr, "[feedback-replay] invalid startup SRAM attachment\n");
                return 0;
            }
            // Reached only after every check has passed, so a refused log leaves the window as it
            // was.
            if (size) std::memcpy(window, bytes.data(), size);
            if (loaded) *loaded = flag;
            return 1;
        },
        0);
}

int genesis_replay_playing(void) { return M.playing; }
int genesis_replay_active(void) { return M.active; }
int genesis_replay_failed(void) { return M.failed; }
int genesis_replay_finished(void) { return M.finished; }
uint32_t genesis_replay_executions(void) { return M.executions; }
// A playback that has not reached its closing line counts as failed too. Recording problems do not
// affect the status.
int genesis_replay_exit_status(void) { return M.playing && (M.failed || !M.finished) ? 2 : 0; }
const char *genesis_replay_effective_mods(void) { return M.effective.c_str(); }

void genesis_replay_install_links(void) {
    g_machine_links.genesis_replay_begin = genesis_replay_begin;
    // The machine's checkpoint hook marks the end of an execution here; its argument is ignored.
    g_machine_links.genesis_replay_checkpoint = [](int) { genesis_replay_complete(); };
}

}  // extern "C"

// Test and restart support: the module back to its state before start-up.
void genesis_replay_reset_for_tests() {
    // Writer and streams are plain pointers that Module does not release itself, so they have to
    // go before M is overwritten.
    if (M.writer) recomp_replay_destroy(M.writer);
    close_playback();
    M = Module{};
}

// ---- Effective mod settings ------------------------------------------------

namespace {

// Tabs part the fields and line ends part the records, so a value containing either could not be
// read back.
bool clean_field(const char *s) {
    for (; *s; ++s)
        if (*s == '\t' || *s == '\r' || *s == '\n') return false;
    return true;
}

// Kind "F" with fields a, b and 1 becomes one line of F, a, b and 1 parted by tabs. The extra byte
// in the size test keeps the whole text below the limit.
bool append(std::string &out, const char *kind, std::initializer_list<const char *> fields) {
    std::string l = kind;
    for (const char *f : fields) {
        l += '\t';
        l += f;
    }
    l += '\n';
    if (out.size() + l.size() + 1 > kReplayModsTextSize) return false;
    out += l;
    return true;
}

template <size_t N>
const char *text(const char (&field)[N]) {
    // Records come from a provider: a field without its terminator is cut.
    return std::memchr(field, 0, N) ? field : "";
}

// Lists the enabled features as text: for each one its chosen resources ("P"), its options ("O")
// and last its "F" line, so that on restore a feature is switched on after its settings are in
// place. A field that cannot be written cleanly gives 0.
int capture_mods(const ReplayModProvider *p) {
    M.effective.clear();
    if (!p || !p->features || !p->feature_get) {
        M.effective = "(none)\n";
        return 1;
    }
    for (int i = 0; i < p->features(p->user); ++i) {
        ReplayModFeature f{};
        if (!p->feature_get(p->user, i, &f)) return 0;
        // The provider fills fixed arrays, so the last byte is forced to zero before they are used
        // as strings.
        f.package_id[sizeof f.package_id - 1] = 0;
        f.feature_id[sizeof f.feature_id - 1] = 0;
        if (!f.enabled) continue;
        const char *pkg = f.package_id, *feat = f.feature_id;
        if (!clean_field(pkg) || !clean_field(feat)) return 0;
        if (p->resource_count) {
            const int n = p->resource_count(p->user, pkg, feat);
            for (int j = 0; j < n; ++j) {
                ReplayModResource r{};
                if (!p->resource_get || !p->resource_get(p->user, pkg, feat, j, &r)) return 0;
                r.id[sizeof r.id - 1] = 0;
                r.selected_path[sizeof r.selected_path - 1] = 0;
                if (!clean_field(r.id) || !clean_field(r.selected_path)) return 0;
                // An empty path means nothing is selected for this resource, so it gets no line.
                // An empty option value is refused instead.
                if (r.selected_path[0] &&
                    !append(M.effective, "P", {pkg, feat, r.id, r.selected_path}))
                    return 0;
            }
        }
        for (int k = 0; k < f.option_count; ++k) {
            ReplayModOption o{};
            if (!p->option_get || !p->option_get(p->user, pkg, feat, k, &o)) return 0;
            o.id[sizeof o.id - 1] = 0;
            o.value[sizeof o.value - 1] = 0;
            if (!clean_field(o.id) || !clean_field(o.value) || !o.value[0]) return 0;
            if (!append(M.effective, "O", {pkg, feat, o.id, o.value})) return 0;
        }
        if (!append(M.effective, "F", {pkg, feat, "1"})) return 0;
    }
    if (M.effective.empty()) M.effective = "(none)\n";
    return 1;
}

int restore_mods(const ReplayModProvider *p, const char *replay_path) {
    // As in init_playback, set first so that a failure here already gives the exit status of a
    // failed playback.
    M.playing = 1;
    const std::string sidecar = std::string(replay_path) + ".mods.txt";
    std::string why;
    std::FILE *f = base_fopen_regular(sidecar.c_str(), "rb", &why);
    if (!f) {
        // A log that is not there (or cannot be read) is the reason, not
        // its sidecar.
        std::string log_why;
        std::FILE *log = base_fopen_regular(replay_path, "rb", &log_why);
        if (!log) {
            std::fprintf(stderr, "[feedback-replay] %s: cannot open the log: %s\n", replay_path,
                         log_why.c_str());
            return 0;
        }
        std::fclose(log);
        std::fprintf(stderr, "[feedback-replay] %s: the log's mod settings cannot be opened: %s\n",
                     sidecar.c_str(), why.c_str());
        return 0;
    }
    // Closes the sidecar on each of the returns below, and when an exception passes through.
    struct Closer {
        std::FILE *f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    // Switches off every feature the provider lists before the lines are applied, so a feature the
    // recorded run did not use cannot stay on.
    if (p && p->features && p->feature_get && p->enable) {
        for (int i = 0; i < p->features(p->user); ++i) {
            ReplayModFeature feat{};
            if (!p->feature_get(p->user, i, &feat)) return 0;
            feat.package_id[sizeof feat.package_id - 1] = 0;
            feat.feature_id[sizeof feat.feature_id - 1] = 0;
            if (!p->enable(p->user, feat.package_id, feat.feature_id, 0)) return 0;
        }
    }
    auto refuse = [&](const char *what, unsigned at) {
        std::fprintf(stderr, "[feedback-replay] %s: line %u: %s\n", sidecar.c_str(), at, what);
        return 0;
    };
    std::string l;
    int rc;
    unsigned at = 0;
    while ((rc = read_line(f, 2048, l)) == kLineOk) {
        ++at;
        ModLine m;
        if (!parse_mod_line(l, m)) return refuse("not a mod settings line", at);
        if (m.skip) continue;
        // Without a provider only lines marked as skipped are acceptable; a line that names a mod
        // cannot be honoured.
        if (!p) return refuse("names a mod, and this build has none", at);
        const char *pkg = m.fields[0].c_str(), *feat = m.fields[1].c_str();
        bool ok = false;
        // A missing provider function leaves ok false, so a setting that cannot be applied stops
        // the restore instead of being dropped silently.
        switch (m.kind) {
            case 'F': ok = p->enable && p->enable(p->user, pkg, feat, 1); break;
            case 'O':
                ok = p->set_option &&
                     p->set_option(p->user, pkg, feat, m.fields[2].c_str(), m.fields[3].c_str());
                break;
            case 'P':
                ok = p->resource_set &&
                     p->resource_set(p->user, pkg, feat, m.fields[2].c_str(), m.fields[3].c_str());
                break;
        }
        if (!ok) return refuse("this mod setting cannot be restored", at);
    }
    return rc == kLineEof ? 1 : refuse("too long or unreadable", at + 1);
}

}  // namespace

// Captures the current settings for a recording, or restores those of replay_path. Exceptions end
// here as a plain 0, without marking the module as failed.
extern "C" int genesis_replay_mods(const ReplayModProvider *provider, const char *replay_path) {
    try {
        M.effective.clear();
        return replay_path ? restore_mods(provider, replay_path) : capture_mods(provider);
    } catch (...) {
        return 0;
    }
}
