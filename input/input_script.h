// Input script: a text file of directives run between frames that holds and
// presses buttons of players 1..6, waits for frames or memory values, writes
// and checks memory, and asks the shell for screenshots, state files, dumps,
// a restart or the end of the run. A script may also choose by memory:
// IF_RAM8 / IF_RAM16 addr value [mask] ... [ELSE ...] END_IF runs the first
// block when the value (its masked bits) matches, else the ELSE block;
// REPEAT ... UNTIL_RAM8 / UNTIL_RAM16 addr value [mask] runs its block again,
// from the next frame on, until the value matches when UNTIL is reached;
// BREAK in it leaves it at once (behind its UNTIL).
// WAIT_RAM* and ASSERT_RAM* take the same optional mask. PLAYER is read in
// the order of the text, whichever blocks run.
#pragma once

#include <cstdint>

// Blocks (IF ... ELSE ... END_IF, REPEAT ... UNTIL) nest at most
// kScriptMaxDepth deep.
enum { kScriptMaxDirectives = 32768, kScriptPathMax = 260, kScriptMaxDepth = 16 };
// A script file larger than this is refused unread.
constexpr unsigned long kScriptFileLimit = 64ul << 20;

// What the script needs of the running machine and the shell. Every field may
// be null; the defaults read work RAM and Z80 RAM directly, ignore other bus
// writes, print the crash reason to stderr and exit the process.
struct InputScriptHost {
    uint8_t (*peek8)(uint32_t addr);                          // glue_peek8
    uint16_t (*peek16)(uint32_t addr);                        // bus peek, 24-bit address
    void (*bus_write8)(uint32_t addr, uint8_t value);         // gbus_write8
    void (*bus_write16)(uint32_t addr, uint16_t value);       // gbus_write16
    void (*crash_report)(const char *reason, uint32_t addr);  // crash_report_dump_persistent
    void (*exit_process)(int status);
};
void input_script_set_host(const InputScriptHost *host);  // null restores defaults

// Requests the shell serves right after each tick (empty path / 0 = none).
struct InputScriptRequests {
    char screenshot[kScriptPathMax];
    char save_state[kScriptPathMax];
    char load_state[kScriptPathMax];
    char dump_ram[kScriptPathMax];
    char dump_vram[kScriptPathMax];
    uint32_t restart_pc;
    int exit_requested;
    int exit_code;
};
InputScriptRequests *input_script_requests(void);

// Clears all run-time state (inactive, empty list).
void input_script_reset(void);
// Loads a script file, line by line whatever their length (lines end at LF,
// CR LF or CR; a UTF-8 byte-order mark at the start is skipped). Returns 1
// when it loaded and is active; 0 on a parse error, said with the line's
// number, its text and the reason, or an unreadable file (the script stays
// inactive; the shell then refuses the run).
int input_script_load(const char *path);

int parse_line(char *line, int line_number);
int parse_button(const char *name, unsigned char *bit);
int parse_u24_hex(const char *text, int allow_zero, uint32_t *out);
void input_script_tick(uint64_t frame);

// After every frame (frame_count = frames done): ends expired presses, then
// ticks when the count has reached the wait. There is no tick before the
// first frame: the first comes with count 1, so the script's opening
// directives (and a timeline line for frame 0) act from frame 1 on, the
// second frame counted from 0.
void input_script_end_presses(uint64_t frame_count);
void input_script_after_frame(uint64_t frame_count);

int input_script_active(void);
uint8_t input_script_held_mask(int player);  // 0-based
int input_script_player_used(int player);    // 0-based
int input_script_directive_count(void);
