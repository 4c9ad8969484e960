// The memory-card manager: two card drafts side by side, edited through the
// host's card service (launcher/model/card_service.h). Every edit changes a
// draft only; a card file changes when the user saves it. The manager's
// state lives in this namespace, touched on the UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/model/card_service.h"

struct LauncherModel;

namespace cardview {

struct Save {
    std::string file;
    std::string title;
    std::string region;
    std::string game_id;
    std::string raw_title;
    uint64_t size = 0;
    std::vector<int32_t> blocks;                   // one entry per block used
    std::vector<std::array<uint8_t, 1024>> icons;  // 0..3 frames
};

struct View {
    std::filesystem::path path;
    bool read_only = false;
    std::vector<Save> saves;
    std::vector<std::string> notes;
    std::vector<std::string> extra_notes;
    bool block_used[15] = {};
    int32_t free_blocks = 0;
    bool valid = false;
    bool structure_ok = false;
    std::string status;  // empty while usable, else why not
    int32_t selected = -1;
    uint64_t revision = 0;
    bool loaded = false;
    bool dirty = false;
    bool writable = false;
};

// The drag payload "PS1_CARD_SAVE".
struct Drag {
    int32_t card;
    int32_t reserved;
    uint64_t index;
    uint64_t revision;
};
static_assert(sizeof(Drag) == 24);

}  // namespace cardview

namespace cardpicker {
struct Result {
    std::filesystem::path path;  // empty: nothing chosen
    std::string text;            // non-empty: a message for the notice line
};
}  // namespace cardpicker

namespace card_manager_ui {

// What waits for the unsaved-changes prompt: 0 nothing, 1 open a picked
// card file, 2 read the slot's own file again, 3 close the window, 4 close
// the launcher.
struct Guard {
    int32_t action = 0;
    int32_t card = 0;
    std::filesystem::path path;
    std::function<void()> then;
    bool popup_open = false;
};

// The one pending file pick: 0 open a card, 1 save a card as, 2 import a
// save file, 3 export a save.
struct Picker {
    bool active = false;
    int32_t mode = 0;
    std::filesystem::path path;
    std::function<void(const std::filesystem::path &)> done;
};

struct SavePrompt {
    bool active = false;
    bool popup_open = false;
    int32_t card = -1;
    uint64_t revision = 0;
    std::filesystem::path path;  // empty: the card's own file
};

struct DeletePrompt {
    bool active = false;
    bool popup_open = false;
    int32_t card = -1;
    uint64_t index = 0;
    uint64_t revision = 0;
    std::string file;
    std::string title;
};

inline constexpr uint64_t kCurrentRevision = ~uint64_t{0};

extern cardview::View cards[2];
extern void *service;
extern const RecompCardServiceOps *api;
extern std::string notice;
extern Picker picker;
extern Guard guard;
extern SavePrompt save_prompt;
extern DeletePrompt delete_prompt;
extern bool open;
extern bool details;
extern int32_t details_slot;
extern bool exit_ready;

// The service table the configuration hands the manager, when it is one
// this manager speaks (version 1).
const RecompCardServiceOps *service_ops(const LauncherModel *model);
// Opens the manager on the cards of the launcher settings.
void open_manager(LauncherModel *model);

void sync();
// Runs one command; throws std::runtime_error with the service's text.
void command(RecompCardOp op, int card, uint64_t index, int other,
             const std::filesystem::path &path, bool confirm, uint64_t revision);
bool save_now(int card, const std::filesystem::path &target);
void copy_entry(const cardview::Drag &drag, int target);
void copy_selected(LauncherModel *model, int card);
void request_close(bool for_exit);
void resume_guard();
void shutdown();
bool unsaved(int card);

// File exchanges: each hands one pick to the shell through `picker`; a
// second request while one waits throws "A file selection is already
// pending".
void request_open(int card, std::function<void()> then);
void request_save(int card, bool as);
void request_import(int card);
void request_export(int card);
void backup_folder_chosen(int which, const char *folder);
void dialogs();

// The window (drawn every frame while `open` is set) and its parts.
void draw(LauncherModel *model);
void pane(LauncherModel *model, int card, float width, float height);
void toolbar(LauncherModel *model, int card);
std::string fit(std::string text, float width);
// How many rows a pane's five bottom buttons take in a content width.
int bottom_button_rows(int card, float content_width);
// The side of a block of a pane's strip in a body width.
float block_side(float body_width);
// Which icon frame of `frames` a save shows at UI time `seconds`.
size_t icon_frame(size_t frames, double seconds);

// After the frame: the pending pick goes to the platform's card picker; its
// answer reaches the pick's callback or the notice line.
using PlatformPicker = cardpicker::Result (*)(const Picker &pick);
extern PlatformPicker platform_picker;
cardpicker::Result platform_card_pick(const Picker &pick);
void serve_picker(LauncherModel *model);

}  // namespace card_manager_ui
