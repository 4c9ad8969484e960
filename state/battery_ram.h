// The cartridge's battery RAM between runs: a file of exactly the window's
// size, named after the cartridge image's base name with ".srm" in the data
// folder. Loaded at start-up; from frame to frame a change is noticed and
// stored once the content has stayed unchanged for 30 frames, in the
// background through a persist job whose store is a durable replace; stored
// a last time at shutdown. The previous file stays until a complete new one
// replaces it.
//
// A file that does not fit the cartridge is never loaded; it is kept as
// "<name>.srm.bak" (or the first of "<name>.srm.bak.1", ".2", ... not yet
// taken) before the first store replaces it. A folder, FIFO, device or
// unreadable file at the name is refused with the reason: nothing is read
// and nothing is stored over it. A name that does not
// fit (base name with ".srm" over 255 characters, path over 511) is refused
// and nothing is ever written. A failing store is reported once and retried
// at growing intervals until one succeeds.
//
// Main thread only (the store itself runs on the persist job's thread).
#pragma once

#include <cstddef>
#include <cstdint>

// What the battery RAM file reports to the feedback replay ("P" lines).
struct SramLinks {
    void (*stored)(void);  // after every successful store; default nothing
};
extern SramLinks g_sram_links;

// data_dir: the data folder (or the executable's), with or without a
// trailing separator. Returns 1 when the battery RAM is active afterwards.
int runner_sram_init_and_load(const char *image_path, const char *data_dir);
// FNV-1a 64 of the window's current bytes (the bare basis without battery RAM).
uint64_t sram_content_hash();
// Start of every frame: collects a background store, handles its failure.
void runner_sram_complete();
// Stores now whatever a failure streak's back-off says (exit, explicit
// requests); 1 on success (and when inactive). A failure is always reported.
int runner_sram_flush();
// The same for a caller that retries every frame after a failure: while a
// failure streak lasts, calls are skipped for a growing number of calls (60
// doubling to 3,840) before the next store is tried; 0 while skipped.
int runner_sram_flush_paced();
// After every emulated frame: notices changes, stores 30 frames after the last.
void runner_sram_frame_check(uint32_t frame);
// Normal end of the frame loop: collect, store what is dirty, drop the job.
void runner_sram_shutdown();
// Drops the persist job alone (the shell has collected and stored first).
void runner_sram_release();
// Playback of a feedback replay never writes the file.
void runner_sram_set_playback(int on);

int sram_active();
int sram_dirty();
int sram_loaded_at_boot();
const char *sram_path();
// The start-up content (for the feedback replay recorder); null when none.
const uint8_t *sram_boot_image(size_t *length);
// Back to the start-up state of the process (tests).
void runner_sram_reset();
