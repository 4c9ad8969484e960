/*
 * Turns calls on a plain handle into ReplayWriter requests. A call checks the handle and its
 * arguments, then hands a lambda to queue, which runs it against the writer and turns a refusal or
 * an exception into a kept text and a 0. first_error is the state these calls share: once it is
 * set, usable refuses the handle before the writer is asked.
 */
#include "state/replay_c.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "state/replay_text.h"
#include "state/replay_writer.h"

using recomp::diagnostics::ReplayWriter;

struct recomp_replay {
    std::unique_ptr<ReplayWriter> writer;
    const char *first_error = nullptr;
};

namespace {

// Limit for each of the two lists on its own, so a begin may name up to 64 copies and 64 contents.
constexpr uint32_t kMaxSidecars = 64;

// Returns 0 so that a caller can record and refuse in one statement; a later text does not replace
// the first.
int record(recomp_replay *r, const char *text) {
    if (!r->first_error) r->first_error = text;
    return 0;
}

// The shared tail of every queuing call: the writer's answer, or the text of
// why it refused, which sticks.
template <typename Op>
int queue(recomp_replay *r, Op op) {
    bool ok;
    try {
        ok = op(*r->writer);
    } catch (...) {
        return record(r, "replay writer allocation failed");
    }
    if (ok) return 1;
    const char *why = r->writer->error();
    // The writer thread may free room between the refusal and the question above, and then error()
    // has nothing to report; the refusal still needs a text, or the handle would look usable.
    return record(r, why ? why : "replay disk writer fell behind; bounded queue full");
}

bool usable(const recomp_replay *r) { return r && !r->first_error; }

recomp_replay *wrap(std::unique_ptr<ReplayWriter> w) {
    if (!w) return nullptr;
    recomp_replay *r = new (std::nothrow) recomp_replay;
    // The writer is still owned by w here, so returning destroys it and ends its thread.
    if (!r) return nullptr;
    r->writer = std::move(w);
    return r;
}

// Builds owned strings from the caller's pointers, so source and destination must not be null; the
// caller checks that before queuing.
std::vector<ReplayWriter::Sidecar> sidecars(const recomp_replay_sidecar *list, uint32_t count) {
    std::vector<ReplayWriter::Sidecar> out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.push_back({list[i].source, list[i].destination});
    return out;
}

}  // namespace

extern "C" {

recomp_replay *recomp_replay_create(void) {
    try {
        return wrap(ReplayWriter::create(ReplayWriter::kFormat1));
    } catch (...) {
        return nullptr;
    }
}

recomp_replay *recomp_replay_create_profile(unsigned format, uint64_t capacity) {
    // Checked before the cast, so only 0, 1 and 2 become a Format. A capacity of 0 selects the
    // default size of that format.
    if (format > 2) return nullptr;
    try {
        return wrap(ReplayWriter::create_with_capacity(static_cast<ReplayWriter::Format>(format),
                                                       capacity));
    } catch (...) {
        return nullptr;
    }
}

// The settings and the mod text arrive as content, while the manifest arrives as a file name to
// copy. For the path "run" the files beside the log are run.config.ini, run.mods.txt and
// run.mods.toml.
int recomp_replay_begin(recomp_replay *r, const char *path, const char *header,
                        const char *config_text, const char *mods_manifest_source,
                        const char *mods_text) {
    if (!usable(r)) return 0;
    if (!path || !header || !config_text || !mods_manifest_source || !mods_text)
        return record(r, "invalid replay begin");
    // The strings and vectors are built inside the lambda so that an allocation failure is caught
    // by queue and does not leave this C function.
    return queue(r, [&](ReplayWriter &w) {
        const std::string p = path;
        const std::vector<ReplayWriter::Sidecar> copies{{mods_manifest_source, p + ".mods.toml"}};
        const std::vector<ReplayWriter::Sidecar> contents{{config_text, p + ".config.ini"},
                                                          {mods_text, p + ".mods.txt"}};
        return w.begin(p, header, copies, contents);
    });
}

// Differs from recomp_replay_begin in that the settings are a file as well. The writer thread
// reads both source files when it reaches the request, not during this call, so they must still
// hold the wanted content then.
int recomp_replay_begin_files(recomp_replay *r, const char *path, const char *header,
                              const char *config_source, const char *mods_manifest_source,
                              const char *mods_text) {
    if (!usable(r)) return 0;
    if (!path || !header || !config_source || !mods_manifest_source || !mods_text)
        return record(r, "invalid replay begin");
    return queue(r, [&](ReplayWriter &w) {
        const std::string p = path;
        const std::vector<ReplayWriter::Sidecar> copies{{config_source, p + ".config.ini"},
                                                        {mods_manifest_source, p + ".mods.toml"}};
        const std::vector<ReplayWriter::Sidecar> contents{{mods_text, p + ".mods.txt"}};
        return w.begin(p, header, copies, contents);
    });
}

int recomp_replay_begin_with_sidecars(recomp_replay *r, const char *path, const char *header,
                                      const recomp_replay_sidecar *copies, uint32_t copy_count,
                                      const recomp_replay_sidecar *contents,
                                      uint32_t content_count) {
    if (!usable(r)) return 0;
    if (!path || !header || copy_count > kMaxSidecars || content_count > kMaxSidecars ||
        (copy_count && !copies) || (content_count && !contents))
        return record(r, "invalid replay begin");
    // Checked before queuing because sidecars() builds a std::string from each pointer, which must
    // not be null.
    for (uint32_t i = 0; i < copy_count; ++i)
        if (!copies[i].source || !copies[i].destination) return record(r, "invalid replay sidecar");
    for (uint32_t i = 0; i < content_count; ++i)
        if (!contents[i].source || !contents[i].destination)
            return record(r, "invalid replay inline text");
    return queue(r, [&](ReplayWriter &w) {
        return w.begin(path, header, sidecars(copies, copy_count),
                       sidecars(contents, content_count));
    });
}

int recomp_replay_snapshot(recomp_replay *r, const void *data, uint64_t size) {
    if (!usable(r)) return 0;
    // The tag 'K' shows up only in the index lines of format 0; the other formats write the line
    // without a tag.
    return queue(r, [&](ReplayWriter &w) { return w.snapshot(data, size, 'K'); });
}

int recomp_replay_snapshot_raw(recomp_replay *r, const void *data, uint64_t size) {
    if (!usable(r)) return 0;
    // Adds the bytes to the snapshot file without an index line in the log.
    return queue(r, [&](ReplayWriter &w) { return w.snapshot_raw(data, size); });
}

int recomp_replay_frame_parts(recomp_replay *r, uint64_t frame, const recomp_replay_part *parts,
                              uint32_t count) {
    if (!usable(r)) return 0;
    // Keeps the copy loop below inside local; a count of 0 with null parts is allowed and gives a
    // frame line without hashes.
    if (count > ReplayWriter::kMaxParts || (count && !parts))
        return record(r, "invalid replay frame parts");
    ReplayWriter::Part local[ReplayWriter::kMaxParts] = {};
    for (uint32_t i = 0; i < count; ++i)
        local[i] = {parts[i].data, parts[i].size, parts[i].unchanged};
    return queue(r, [&](ReplayWriter &w) { return w.frame(frame, local, count); });
}

int recomp_replay_line(recomp_replay *r, const char *text) {
    if (!usable(r)) return 0;
    if (!text) return record(r, "invalid replay line");
    return queue(r, [&](ReplayWriter &w) { return w.line(text); });
}

int recomp_replay_hashes(recomp_replay *r, uint32_t execution, const uint32_t *hashes) {
    if (!usable(r)) return 0;
    if (!hashes) return record(r, "invalid replay hashes");
    // "H <execution> <four partition hashes, eight hex digits each>".
    ReplayText text;
    // Execution 7 with the hashes 1, 2, 3 and 255 gives "H 7 00000001 00000002 00000003 000000ff"
    // and a newline.
    text.word("H ");
    text.dec(execution);
    for (int i = 0; i < 4; ++i) {
        text.put(' ');
        text.hex(hashes[i], 8);
    }
    text.end_line();
    // The length includes the newline, which matters because the writer adds none of its own.
    return queue(r, [&](ReplayWriter &w) { return w.line({text.text, text.length}); });
}

int recomp_replay_remove(recomp_replay *r, const char *path) {
    if (!usable(r)) return 0;
    if (!path) return record(r, "invalid replay path");
    return queue(r, [&](ReplayWriter &w) { return w.remove(path); });
}

// Once this is queued, the writer treats a snapshot, line or frame as invalid until the next
// begin.
int recomp_replay_end(recomp_replay *r) {
    if (!usable(r)) return 0;
    return queue(r, [&](ReplayWriter &w) { return w.end(); });
}

const char *recomp_replay_error(const recomp_replay *r) {
    if (!r) return nullptr;
    if (r->first_error) return r->first_error;
    // Asks the writer directly, so a failure on its thread shows here before any further call is
    // refused.
    return r->writer->error();
}

const char *recomp_replay_destroy(recomp_replay *r) {
    if (!r) return nullptr;
    const char *text = nullptr;
    try {
        text = r->writer->shutdown();
    } catch (...) {
        text = "replay file write failed";
    }
    if (r->first_error) text = r->first_error;
    delete r;
    return text;
}

}  // extern "C"
