// Crash report: registers, a scan of the guest stack for return addresses
// named from annotations_from_disasm.csv, written to stderr and appended to
// last_error.log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

// Runs after the report reached stderr and before the log file is written
// (console capture puts the standard descriptors back there); called without
// a check, so it is never null: crash_report_no_pre_exit until someone sets it.
extern void (*crash_report_pre_exit_hook)(void);
void crash_report_no_pre_exit(void);

// Builds the symbol table from "annotations_from_disasm.csv" in the ROM's
// folder (the working folder when the path has no separator).
void crash_report_load_symbols(const char *rom_path);
// Reads one symbol file; returns the entry count (the table is replaced only
// when the file opens).
int crash_report_load_symbol_file(const char *csv_path);
int crash_report_symbol_count(void);
void crash_report_clear_symbols(void);

void format_addr(char *buffer, uint32_t address);  // buffer of at least 128 bytes
void crash_report_dump(FILE *stream, const char *reason, uint32_t address, int is_write,
                       uint64_t frame);
// The one fatal-report entry: stderr, the console-capture hook, then the log.
int crash_report_dump_persistent(const char *reason, uint32_t address, int is_write,
                                 uint64_t frame);
// Log file name; defaults to "last_error.log" in the working folder.
void crash_report_set_log_path(const char *path);
}
