// Plain, exception-free functions over the replay writer for modules written
// as plain functions and records. A handle keeps the first refusal, invalid
// argument or exception as a static text; from then on every queuing call is
// refused without touching the writer. Functions return 1 when the writer
// took the request and 0 otherwise; every returned text is static.
#pragma once

#include <cstdint>

struct recomp_replay;

struct recomp_replay_part {
    const void *data;
    uint64_t size;
    uint8_t unchanged;
};

struct recomp_replay_sidecar {
    const char *source;       // file to copy, or the content itself
    const char *destination;  // file path
};

extern "C" {
recomp_replay *recomp_replay_create(void);
recomp_replay *recomp_replay_create_profile(unsigned format, uint64_t capacity);
int recomp_replay_begin(recomp_replay *r, const char *path, const char *header,
                        const char *config_text, const char *mods_manifest_source,
                        const char *mods_text);
int recomp_replay_begin_files(recomp_replay *r, const char *path, const char *header,
                              const char *config_source, const char *mods_manifest_source,
                              const char *mods_text);
int recomp_replay_begin_with_sidecars(recomp_replay *r, const char *path, const char *header,
                                      const recomp_replay_sidecar *copies, uint32_t copy_count,
                                      const recomp_replay_sidecar *contents,
                                      uint32_t content_count);
int recomp_replay_snapshot(recomp_replay *r, const void *data, uint64_t size);
int recomp_replay_snapshot_raw(recomp_replay *r, const void *data, uint64_t size);
int recomp_replay_frame_parts(recomp_replay *r, uint64_t frame, const recomp_replay_part *parts,
                              uint32_t count);
int recomp_replay_line(recomp_replay *r, const char *text);
int recomp_replay_hashes(recomp_replay *r, uint32_t execution, const uint32_t *hashes);
int recomp_replay_remove(recomp_replay *r, const char *path);
int recomp_replay_end(recomp_replay *r);
const char *recomp_replay_error(const recomp_replay *r);
// Waits for the writer to write what is queued, frees the handle and returns
// the first error, else the writer's shutdown text (null when healthy).
const char *recomp_replay_destroy(recomp_replay *r);
}
