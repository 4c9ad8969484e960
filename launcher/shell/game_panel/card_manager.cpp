// The memory-card manager's state and its talk with the card service: the
// refresh of both drafts, the one command path, saving, copying saves, the
// close protocol, the file exchanges and the three confirmation prompts.
#include "launcher/shell/game_panel/card_manager.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "launcher/model/launcher_model.h"

namespace card_manager_ui {

// Holds the manager's shared state and turns user requests into card-service commands. A request
// either runs at once, queues a file pick that serve_picker later answers, or fills a prompt that
// dialogs draws. Edits go through command, which runs the service call and then sync, so both
// views are rebuilt from the service after each success. Actions that would lose a dirty draft are
// parked in guard and carried on by resume_guard once the user has saved or discarded. Failures
// travel as exceptions and end as text in notice.
cardview::View cards[2];
// Owned handle: made by api->create in open_manager and given back through api->destroy in
// shutdown. It is set and cleared together with api, since the handle is useless without its
// table.
void *service = nullptr;
const RecompCardServiceOps *api = nullptr;
// One message at a time: a later result or error replaces the earlier one.
std::string notice;
Picker picker;
Guard guard;
SavePrompt save_prompt;
DeletePrompt delete_prompt;
bool open = false;
bool details = false;
int32_t details_slot = 0;
// Becomes true only when a close requested for launcher exit finds neither card dirty; closing
// just the window leaves it false.
bool exit_ready = false;
// Replaceable hook for the file dialog. A null pointer is tolerated too: serve_picker then acts as
// if nothing was chosen.
PlatformPicker platform_picker = platform_card_pick;

namespace {

namespace fs = std::filesystem;

std::string text_of(const char *t) { return t ? t : ""; }

bool valid_card(int card) { return card == 0 || card == 1; }

// Deep-copies the service's state, so the view does not depend on the service's pointers after the
// call. Null strings become empty ones, and a null save list gives no saves whatever the count
// says.
cardview::View view_of(const RecompCardState &s) {
    cardview::View v;
    v.path = text_of(s.path);
    v.status = text_of(s.status);
    v.read_only = s.writable == 0;
    v.loaded = s.open != 0;
    v.valid = s.valid != 0;
    v.structure_ok = s.structure_ok != 0;
    v.writable = s.writable != 0;
    v.dirty = s.dirty != 0;
    v.free_blocks = s.free_blocks;
    v.revision = s.revision;
    for (uint64_t i = 0; s.saves && i < s.save_count; ++i) {
        const RecompCardSave &r = s.saves[i];
        cardview::Save save;
        save.file = text_of(r.file);
        save.title = text_of(r.title);
        save.region = text_of(r.region);
        save.game_id = text_of(r.game_id);
        save.raw_title = text_of(r.raw_title);
        save.size = r.size;
        // Only the length carries meaning: a save of 3 blocks gets three zero entries, and the
        // window shows the size of this vector.
        save.blocks.assign(r.blocks, 0);
        // At most three frames are copied, even if the service reports more. A frame is 1024
        // bytes, 16 x 16 pixels of 4 bytes.
        for (uint32_t f = 0; f < r.icon_frames && f < 3; ++f) {
            std::array<uint8_t, 1024> frame;
            std::memcpy(frame.data(), r.icons[f], frame.size());
            save.icons.push_back(frame);
        }
        v.saves.push_back(std::move(save));
    }
    if (s.note && s.note[0]) v.notes.push_back(s.note);
    // Bit n stands for block n, counted from zero: a mask of 0x5 marks entries 0 and 2, which the
    // window labels Block 1 and Block 3.
    for (int n = 0; n < 15; ++n) v.block_used[n] = ((s.block_use >> n) & 1) != 0;
    return v;
}

// There is a single pick slot, so a second request throws instead of replacing the callback that
// waits. Callers reached straight from the UI need a catch around it.
void start_pick(int mode, fs::path suggested, std::function<void(const fs::path &)> done) {
    if (picker.active) throw std::runtime_error("A file selection is already pending");
    picker = Picker{true, mode, std::move(suggested), std::move(done)};
}

// Runs an action that ends a user's request: any failure lands in the notice.
template <typename F>
void reporting(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        notice = e.what();
    }
}

// The revision is the source card's at the time the user chose the save, not the current one, so
// the service receives the index together with the state it was taken from.
void copy_save(int card, uint64_t index, int other, uint64_t revision) {
    reporting([&] {
        command(kCardCopy, card, index, other, fs::path(), false, revision);
        notice = "Save copied to the other card draft. Use Save Card to write it.";
    });
}

bool selection_valid(const cardview::View &v) {
    return v.selected >= 0 && static_cast<size_t>(v.selected) < v.saves.size();
}

// A wrap position of 0 wraps at the window's right edge. The text is not a format string, so a
// percent sign in a path is printed as it stands.
void text_wrapped(const char *text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

// Keeps 32 pixels of the display free: with a limit of 600, a 1280 wide display gives 600 and a
// 500 wide one gives 468.
float popup_width(float most) { return std::min(ImGui::GetIO().DisplaySize.x - 32.0f, most); }

void save_confirmation() {
    SavePrompt &p = save_prompt;
    if (!p.active && !p.popup_open) return;
    // OpenPopup must run once per request, not every frame. popup_open remembers that it has run,
    // while active says that the user has not answered yet.
    if (!p.popup_open) {
        ImGui::OpenPopup("Save Card confirmation");
        p.popup_open = true;
    }
    ImGui::SetNextWindowSize(ImVec2(popup_width(600.0f), 0.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal("Save Card confirmation", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize)) {
        if (!p.active) p.popup_open = false;
        return;
    }
    const int card = valid_card(p.card) ? p.card : 0;
    ImGui::Text("Save Memory Card %d?", card + 1);
    // An empty prompt path means the card's own file, so that is the path shown; save_now reads
    // the empty path the same way.
    const std::string target = (p.path.empty() ? cards[card].path : p.path).string();
    text_wrapped(target.c_str());
    text_wrapped(
        "Write this complete card draft after validation and verified backups? Existing Save "
        "As targets are never overwritten.");
    if (ImGui::Button("Cancel")) p.active = false;
    ImGui::SameLine();
    if (ImGui::Button("Save")) {
        // This comparison is what ties the save to the draft the user confirmed, because save_now
        // itself sends the current revision. A draft changed in between is not written and the
        // user has to ask again.
        if (p.revision == cards[card].revision) save_now(card, p.path);
        else notice = "Draft changed after confirmation was opened; review and save again.";
        p.active = false;
    }
    if (!p.active) {
        p.popup_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void delete_confirmation() {
    DeletePrompt &p = delete_prompt;
    if (!p.active && !p.popup_open) return;
    if (!p.popup_open) {
        ImGui::OpenPopup("Delete save from draft");
        p.popup_open = true;
    }
    if (!ImGui::BeginPopupModal("Delete save from draft", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize)) {
        if (!p.active) p.popup_open = false;
        return;
    }
    const int card = valid_card(p.card) ? p.card : 0;
    ImGui::Text("Delete from Memory Card %d draft?", card + 1);
    const std::string what = p.title + "\n" + p.file;
    text_wrapped(what.c_str());
    text_wrapped("The disk file stays unchanged until Save Card.");
    bool close = false;
    if (ImGui::Button("Cancel")) {
        p.active = false;
        close = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Delete")) {
        // The index is meaningful only for the revision it was taken from, so a changed draft
        // throws here before any command runs. Either way the prompt closes, and the notice tells
        // the outcome.
        reporting([&] {
            if (p.revision != cards[card].revision)
                throw std::runtime_error("Save selection changed; select it again");
            command(kCardDelete, card, p.index, 0, fs::path(), true, p.revision);
            notice = "Save removed from the draft. Use Save Card to write changes.";
        });
        p.active = false;
        close = true;
    }
    if (close) {
        p.popup_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Stays up for as long as guard.action is set. When both cards are dirty at closing, resume_guard
// moves guard.card to the second one and the same popup goes on to ask about it.
void unsaved_prompt() {
    Guard &g = guard;
    if (g.action == 0 && !g.popup_open) return;
    if (g.action != 0 && !g.popup_open) {
        ImGui::OpenPopup("Unsaved card changes");
        g.popup_open = true;
    }
    ImGui::SetNextWindowSize(ImVec2(popup_width(650.0f), 0.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal("Unsaved card changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    // The action was finished or dropped elsewhere, for example by resume_guard after a pick, so
    // the popup only has to close itself.
    if (g.action == 0) {
        g.popup_open = false;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const int card = valid_card(g.card) ? g.card : 0;
    const cardview::View &v = cards[card];
    ImGui::Text("Memory Card %d has unsaved changes.", card + 1);
    const std::string path = v.path.string();
    text_wrapped(path.c_str());
    text_wrapped("Save the draft before closing or opening another card?");
    if (ImGui::Button("Keep Editing")) {
        g.action = 0;
        g.popup_open = false;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button("Discard Changes")) {
        // The order matters: a failed discard throws before resume_guard, so the waiting action
        // does not go ahead over a draft that still has changes. The selection is dropped because
        // its index belonged to the discarded draft.
        reporting([&] {
            command(kCardDiscard, card, 0, 0, fs::path(), true, cards[card].revision);
            cards[card].selected = -1;
            resume_guard();
        });
    }
    ImGui::SameLine();
    const bool can_save = v.loaded && v.structure_ok && v.writable;
    ImGui::BeginDisabled(!can_save);
    if (ImGui::Button("Save and Continue") && can_save) {
        if (save_now(card, fs::path())) resume_guard();
    }
    ImGui::EndDisabled();
    if (ImGui::Button("Save As and Continue")) {
        reporting([&] {
            // The prompt stays open while the pick is pending. The waiting action goes on only
            // after a successful save; a cancelled pick or failed save leaves the guard as it was.
            start_pick(1, cards[card].path, [card](const fs::path &p) {
                if (save_now(card, p)) resume_guard();
            });
        });
    }
    ImGui::EndPopup();
}

}  // namespace

const RecompCardServiceOps *service_ops(const LauncherModel *m) {
    const auto *ops = m ? static_cast<const RecompCardServiceOps *>(m->card_manager_ops) : nullptr;
    return (ops && ops->version == 1) ? ops : nullptr;
}

// Does nothing when the manager is already open, the service table is unusable or a game is
// running. Otherwise it starts from a clean state, with a new service and both cards from the
// settings.
void open_manager(LauncherModel *m) {
    const RecompCardServiceOps *ops = service_ops(m);
    if (open || !ops || m->in_game) return;
    notice.clear();
    details = false;
    exit_ready = false;
    shutdown();
    api = ops;
    service = api->create ? api->create() : nullptr;
    if (!service) {
        api = nullptr;
        notice = "Cannot create card service";
        return;
    }
    for (int card = 0; card < 2; ++card) {
        const fs::path path = m->settings.CardPath[card];
        // Each card has its own try block, so a card that cannot be opened does not keep the other
        // from loading or the window from showing.
        try {
            command(kCardOpen, card, 0, 0, path, false, cards[card].revision);
            cards[card].selected = -1;
        } catch (const std::exception &e) {
            notice = e.what();
            if (!cards[card].loaded) {
                cards[card].status = e.what();
                cards[card].path = path;
            }
        }
    }
    open = true;
}

// Replaces each view as a whole, so anything written only into a view is lost here, except the
// selection. That is kept by index, not by save: index 2 survives with three saves left and
// becomes -1 with two.
void sync() {
    if (!service || !api || !api->card_state) return;
    for (int card = 0; card < 2; ++card) {
        const RecompCardState *s = api->card_state(service, card);
        if (!s) continue;
        const int32_t selected = cards[card].selected;
        cards[card] = view_of(*s);
        cards[card].selected =
            (selected >= 0 && static_cast<size_t>(selected) < cards[card].saves.size()) ? selected
                                                                                        : -1;
    }
}

// The single route for changing service state. Both views are refreshed on success only; a failure
// throws before sync and leaves them untouched.
void command(RecompCardOp op, int card, uint64_t index, int other, const fs::path &path,
             bool confirm, uint64_t revision) {
    if (!service || !api || !api->execute) throw std::runtime_error("No card service");
    // Must outlive the execute call, because the command holds a pointer into this string.
    const std::string text = path.string();
    RecompCardCommand c{};
    c.op = op;
    c.card = card;
    c.other = other;
    c.confirm = confirm ? 1 : 0;
    c.index = index;
    // kCurrentRevision is a stand-by value meaning "whatever the view holds now"; any other number
    // is passed through, so callers can insist on the revision they saw.
    c.revision =
        (revision == kCurrentRevision && valid_card(card)) ? cards[card].revision : revision;
    c.path = text.c_str();
    char error[1024] = {};
    if (api->execute(service, &c, error, sizeof error) == 0) {
        // Forces a terminator, so the text can be read as a string even if the service filled the
        // whole buffer.
        error[sizeof error - 1] = 0;
        throw std::runtime_error(error);
    }
    sync();
}

// Reports failure by its result instead of throwing, so prompts can continue the waiting action
// only when the write succeeded.
bool save_now(int card, const fs::path &target) {
    try {
        command(target.empty() ? kCardSave : kCardSaveAs, card, 0, 0, target, true,
                kCurrentRevision);
        notice = "Memory Card " + std::to_string(card + 1) + " saved. Backups verified.";
        return true;
    } catch (const std::exception &e) {
        notice = e.what();
        return false;
    }
}

void copy_entry(const cardview::Drag &drag, int target) {
    copy_save(drag.card, drag.index, target, drag.revision);
}

void copy_selected(LauncherModel *, int card) {
    if (!valid_card(card)) return;
    const cardview::View &v = cards[card];
    if (!selection_valid(v)) return;
    const uint64_t s = static_cast<uint64_t>(v.selected);
    const uint64_t r = v.revision;
    // Maps 0 to 1 and 1 to 0. When the other slot has no card loaded, the copy waits as the
    // follow-up of an open request, with index and revision captured by value from the moment of
    // the click.
    const int o = 1 - card;
    if (cards[o].loaded) {
        copy_save(card, s, o, r);
        return;
    }
    reporting([&] { request_open(o, [card, s, o, r] { copy_save(card, s, o, r); }); });
}

void request_close(bool for_exit) {
    guard = Guard{for_exit ? 4 : 3, 0, fs::path(), nullptr, false};
    // The prompt is drawn inside the manager window, so the window has to be open for it, even
    // when the launcher's exit asked for the close.
    open = true;
    if (!cards[0].dirty && !cards[1].dirty) {
        exit_ready = guard.action == 4;
        open = false;
        details = false;
        guard.action = 0;
        return;
    }
    guard.card = cards[0].dirty ? 0 : 1;
}

// Call this when the obstacle to the waiting action may be gone. For a close it looks for the next
// dirty card: with both dirty, saving card 0 moves the prompt to card 1, and saving that ends the
// close.
void resume_guard() {
    Guard &g = guard;
    if (g.action == 3 || g.action == 4) {
        if (cards[0].dirty) {
            g.card = 0;
        } else if (cards[1].dirty) {
            g.card = 1;
        } else {
            exit_ready = g.action == 4;
            open = false;
            details = false;
            g.action = 0;
        }
        return;
    }
    if (g.action != 1 && g.action != 2) return;
    // Copied out first, because guard is a shared object that a callback could overwrite while
    // these values are still in use.
    const std::function<void()> then = g.then;
    const int card = g.card;
    const fs::path path = g.path;
    try {
        command(kCardOpen, card, 0, 0, path, false, kCurrentRevision);
    } catch (const std::exception &e) {
        notice = e.what();
        // A draft that is still loaded keeps its own path and status after a failed open; only an
        // empty slot shows the error and the path that was tried.
        if (valid_card(card) && !cards[card].loaded) {
            cards[card].status = e.what();
            cards[card].path = path;
        }
        return;
    }
    // Cleared before the follow-up runs, so a new guard set by that callback is not wiped
    // afterwards.
    g.action = 0;
    if (valid_card(card)) cards[card].selected = -1;
    if (then) then();
}

void shutdown() {
    // Destroying needs the function table, so it comes before both pointers are cleared. Unsaved
    // drafts are not asked about here; request_close is the path that does that.
    if (service && api && api->destroy) api->destroy(service);
    service = nullptr;
    api = nullptr;
    cards[0] = cardview::View{};
    cards[1] = cardview::View{};
    notice.clear();
    open = false;
    details = false;
    exit_ready = false;
    picker = Picker{};
    guard = Guard{};
    save_prompt = SavePrompt{};
    delete_prompt = DeletePrompt{};
}

bool unsaved(int card) { return valid_card(card) && cards[card].dirty; }

void request_open(int card, std::function<void()> then) {
    if (!valid_card(card)) return;
    // The guard is set when the file has been picked, not when the dialog is requested, so a
    // cancelled pick leaves nothing waiting. A dirty card stops here, and unsaved_prompt takes
    // over.
    start_pick(0, cards[card].path, [card, then](const fs::path &p) {
        guard = Guard{1, card, p, then, false};
        if (cards[card].dirty) return;
        resume_guard();
    });
}

// Nothing is written here: both paths end in save_prompt, which records the revision to be
// confirmed. For Save As that is the revision at the time the file is picked.
void request_save(int card, bool as) {
    if (!valid_card(card)) return;
    if (!as) {
        save_prompt = SavePrompt{true, false, card, cards[card].revision, fs::path()};
        return;
    }
    start_pick(1, cards[card].path, [card](const fs::path &p) {
        save_prompt = SavePrompt{true, false, card, cards[card].revision, p};
    });
}

void request_import(int card) {
    if (!valid_card(card)) return;
    // An exception from the command inside this callback is caught by serve_picker and shown as
    // the notice.
    start_pick(2, cards[card].path.parent_path(), [card](const fs::path &p) {
        command(kCardImport, card, 0, 0, p, false, kCurrentRevision);
        notice = "Save imported into the draft. Use Save Card to write changes.";
    });
}

void request_export(int card) {
    if (!valid_card(card) || !selection_valid(cards[card])) return;
    // Keeps the view as it was at the click, so the index, suggested name and revision still
    // belong together when the pick is answered.
    const cardview::View copy = cards[card];
    const uint64_t s = static_cast<uint64_t>(copy.selected);
    fs::path suggested = copy.path.parent_path() / (copy.saves[s].file + ".mcs");
    start_pick(3, std::move(suggested), [card, copy, s](const fs::path &p) {
        command(kCardExport, card, s, 0, p, false, copy.revision);
        notice = "MCS exported. No card changed and no backup created.";
    });
}

// A null folder means no choice and changes nothing. The folders are not tied to a card; card 0
// merely fills the command's card field and supplies the revision.
void backup_folder_chosen(int which, const char *folder) {
    if (!folder) return;
    reporting([&] {
        command(which == 0 ? kCardBackupPrimary : kCardBackupSecondary, 0, 0, 0, fs::path(folder),
                false, kCurrentRevision);
    });
}

void dialogs() {
    save_confirmation();
    delete_confirmation();
    unsaved_prompt();
}

// Default picker: it returns a message and no path, so serve_picker shows the message and drops
// the callback.
cardpicker::Result platform_card_pick(const Picker &) {
    return cardpicker::Result{fs::path(),
                              "No writable card service is available on this platform."};
}

void serve_picker(LauncherModel *) {
    if (!picker.active) return;
    // The slot is emptied before the callback runs, so the callback may queue another pick without
    // meeting the "already pending" error.
    Picker pick = std::move(picker);
    picker = Picker{};
    const cardpicker::Result result =
        platform_picker ? platform_picker(pick) : cardpicker::Result{};
    // A message wins over a path: if the picker returns both, the callback does not run.
    if (!result.text.empty()) {
        notice = result.text;
        return;
    }
    if (result.path.empty() || !pick.done) return;
    reporting([&] { pick.done(result.path); });
}

}  // namespace card_manager_ui
