// Console capture: a pipe in front of stdout and stderr, one reader thread
// per pipe. Bytes reach the original descriptors unchanged; a 1 MiB history
// of time-stamped lines, with the home folder replaced by "<home>", is kept.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Installs the capture once per process unless GENESIS_CONSOLE_CAPTURE
// begins with "0". Returns 1 when both streams are captured.
int console_capture_install(void);
void console_capture_shutdown(void);
int console_capture_active(void);

// Home-folder forms taken from HOME (or the given text); 0..3 characters or
// more than 511 switch redaction off.
void console_capture_set_home(const char *home);
// Redacts one line (no prefix): writes at most cap-1 bytes, returns length.
size_t console_capture_redact(const char *text, size_t length, char *out, size_t cap);

// Line splitting of one stream's bytes (0 stdout, 1 stderr) into the history;
// the reader threads use these, tests can drive them directly.
void console_capture_feed(int stream, const char *bytes, size_t length);
void console_capture_end_stream(int stream);

// Copies the newest history bytes (at most cap) in order; returns the count.
size_t console_capture_history(char *out, size_t cap);
uint64_t console_capture_history_total(void);
void console_capture_history_clear(void);
}
