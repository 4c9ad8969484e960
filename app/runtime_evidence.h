// Runtime evidence: four sets of guest addresses (dispatch misses, floor
// coverage, interior-label misses, declined floor runs), each kept in one
// TOML file in the data folder and accumulated across launches of a build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum {
    kEvidenceDispatchMiss = 0,
    kEvidenceFloorCoverage = 1,
    kEvidenceInteriorLabel = 2,
    kEvidenceFloorUnsafe = 3,
    kEvidenceKinds = 4
};

extern int s_fresh;  // --fresh-evidence

// Start-up: identity from the executable fingerprint and the ROM image,
// adoption of the four files, atexit flush. Once per process.
void runtime_evidence_init(const uint8_t *rom, size_t rom_size);
int runtime_evidence_add(uint32_t kind, uint32_t address, uint64_t frame, const char *detail);
void floor_record_coverage(uint32_t address, uint32_t entry);
void runtime_evidence_sync(uint32_t kind);
// Per emulated frame (called by the simulation step).
void runtime_evidence_frame(void);
void runtime_evidence_flush(void);

// Inspection and test seams.
int runtime_evidence_count(uint32_t kind);
const char *runtime_evidence_build_id(void);
void runtime_evidence_path(uint32_t kind, char *buffer, size_t size);
// Forgets all state so a test can start a new "process" (no atexit again).
void runtime_evidence_reset_for_test(void);
void runtime_evidence_set_exe_fingerprint_for_test(uint32_t fingerprint);  // 0 = real
}
