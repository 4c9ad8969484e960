// The Custom Content view: import buttons for the host importer's content
// types, the importer's status and review questions, and the installed
// content with "Open folder" and "Remove...". Every text the host supplies
// reaches ImGui as plain text, never as a format or a widget label.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/mods/mod_views.h"

namespace {

using views_detail::hint_when_hovered;
using views_detail::text_colored;
using views_detail::vec4;

void wrapped(const VktColor &c, const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(c));
    // A wrap position of 0 wraps at the right edge of the window or table column, so the same
    // helper works in the review table's cells.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void wrapped_plain(const char *text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

// `wrap` is the position where lines break, with 0 meaning the edge of the tooltip window. The
// badge details pass a width based on the font size to keep long text in a readable column.
void tooltip_text(const char *text, float wrap) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(wrap);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void set_content_message(LauncherModel *m, const char *text) {
    copy_str(m->content_message, sizeof m->content_message, text);
}

// The host's last error, else the fallback.
void note_host_error(LauncherModel *m, const char *fallback) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    // last_error is optional. Call this directly after the operation that failed, before another
    // host call can change the error it reports.
    const char *why = o->last_error ? o->last_error(o->user) : nullptr;
    set_content_message(m, why && *why ? why : fallback);
}

// Callers check that open_folder exists before they offer the button. Success clears the message,
// so an earlier error does not stay on the page.
void open_content_folder(LauncherModel *m, const RecompLauncherCCustomContentItem &item) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    if (o->open_folder(o->user, &item)) m->content_message[0] = 0;
    else note_host_error(m, "The content folder could not be opened.");
}

// Empty texts do not match, not even each other, so a music type id the model leaves empty cannot
// turn a content type into music.
bool same_text(const char *a, const char *b) { return a && b && *a && !std::strcmp(a, b); }

bool is_music_type(const LauncherModel *m, const char *type_id) {
    return same_text(m->music_folder_type_id, type_id) || same_text(m->music_pack_type_id, type_id);
}

// A selectable row whose text is drawn as text (the id stays the index).
bool choice_row(int index, const char *text, bool selected) {
    // The index as id lets rows with equal texts coexist and keeps "##" in a host text from being
    // read as part of a widget id.
    ImGui::PushID(index);
    const float x = ImGui::GetCursorPosX();
    const bool picked = ImGui::Selectable("##choice", selected);
    if (selected) ImGui::SetItemDefaultFocus();
    // Goes back to the row's start, so the text is drawn over the selectable, which still takes
    // clicks across the row.
    ImGui::SameLine(x);
    ImGui::TextUnformatted(text);
    ImGui::PopID();
    return picked;
}

// Finds the current answer by id, or null once the review is no longer ready. The file picker
// reports back after the frame that opened it, when the answers may have been replaced, so a kept
// pointer or index could not be relied on.
RecompLauncherCReviewAnswer *answer_of(LauncherModel *m, const char *item_id) {
    if (!m->content_review_ready || !m->content_review_answers) return nullptr;
    for (int i = 0; i < m->content_review_count; ++i)
        if (!std::strcmp(m->content_review_answers[i].id, item_id))
            return &m->content_review_answers[i];
    return nullptr;
}

const char *label_or_id(const RecompLauncherCReviewItem &item) {
    return item.label[0] ? item.label : item.id;
}

void review_choice(LauncherModel *m, const RecompLauncherCReviewItem &item,
                   RecompLauncherCReviewAnswer &answer) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    const float width = std::min(ImGui::GetContentRegionAvail().x, 620.0f);
    if (!ImGui::BeginTable("##review_choice_row", 2, 0, ImVec2(width, 0.0f))) return;
    // The label column gets 45 percent of the row but at most 240: a row of 400 gives it 180, and
    // the full 620 would give 279 and is cut to 240. The combo takes the rest.
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed,
                            std::min(0.45f * width, 240.0f));
    ImGui::TableSetupColumn("##choice", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    wrapped_plain(label_or_id(item));
    ImGui::TableNextColumn();
    // The preview: the matching choice's label (or value), else the raw answer.
    std::vector<RecompLauncherCReviewChoice> choices;
    // Reads the choices once per draw for both the preview and the list. Without choice_get the
    // list is empty and the combo shows the raw answer. The limit of 256 bounds the work per frame
    // whatever count the host states.
    for (int i = 0; o->choice_get && i < item.choice_count && i < 256; ++i) {
        RecompLauncherCReviewChoice c{};
        if (!o->choice_get(o->user, item.id, i, &c)) continue;
        // The host fills these fixed arrays, so the last byte is set to zero before they are
        // compared or drawn as strings.
        c.value[sizeof c.value - 1] = 0;
        c.label[sizeof c.label - 1] = 0;
        choices.push_back(c);
    }
    // May end up pointing into `choices`, which therefore must not change until the combo has been
    // drawn.
    const char *preview = answer.value;
    for (const RecompLauncherCReviewChoice &c : choices)
        if (!std::strcmp(c.value, answer.value)) {
            preview = c.label[0] ? c.label : c.value;
            break;
        }
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##review_choice", preview)) {
        for (size_t i = 0; i < choices.size(); ++i) {
            const RecompLauncherCReviewChoice &c = choices[i];
            const bool selected = !std::strcmp(c.value, answer.value);
            // Edits the model's answer in place; nothing is sent to the host from here.
            if (choice_row(static_cast<int>(i), c.label[0] ? c.label : c.value, selected))
                copy_str(answer.value, sizeof answer.value, c.value);
        }
        ImGui::EndCombo();
    }
    ImGui::EndTable();
}

// Keeps the path in answer.text, whereas the choice and text questions use answer.value.
void review_path(LauncherModel *m, const RecompLauncherCReviewItem &item,
                 RecompLauncherCReviewAnswer &answer) {
    wrapped_plain(label_or_id(item));
    // Leaves 100 pixels for the Browse button: 400 available gives a field of 300. The field stays
    // between 100 and 520 wide.
    ImGui::SetNextItemWidth(std::clamp(ImGui::GetContentRegionAvail().x - 100.0f, 100.0f, 520.0f));
    ImGui::InputText("##review_path", answer.text, sizeof answer.text);
    ImGui::SameLine();
    if (ImGui::Button("Browse...")) {
        PickRequest r;
        r.kind = 0;
        r.title = label_or_id(item);
        r.filter_label = item.filter_label;
        // The item's patterns as they stand, empty pieces included.
        std::string list = item.file_patterns;
        size_t start = 0;
        while (true) {
            const size_t comma = list.find(',', start);
            // For the last piece the count is far larger than the text, and substr cuts it at the
            // end. "*.png,,*.bmp" gives three patterns with an empty one in the middle, and an
            // empty list gives one empty pattern.
            r.patterns.push_back(list.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // Copied for the callback, since the item belongs to the model's review and may be gone
        // when the pick ends.
        const std::string id = item.id;
        r.on_pick = [m, id](const char *path) {
            // Null means that nothing was picked, and the answer stays as it was.
            if (!path) return;
            // Refuses a long path outright, because a cut path would name a different file. 1023
            // characters pass and 1024 do not.
            if (std::strlen(path) >= 1024) {
                set_content_message(m, "The selected path is too long.");
                return;
            }
            if (RecompLauncherCReviewAnswer *a = answer_of(m, id.c_str()))
                copy_str(a->text, sizeof a->text, path);
        };
        ui_pick(m, std::move(r));
    }
}

void draw_review(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCCustomContentStatus &st = m->content_status;
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    text_colored(theme.accent2, st.text[0] ? st.text : "Review your content");
    wrapped_plain(st.detail[0] ? st.detail : "Check the details below, then choose Import.");
    ImGui::Spacing();
    const bool ready = m->content_review_ready && m->content_review_items;
    for (int i = 0; ready && i < m->content_review_count; ++i) {
        const RecompLauncherCReviewItem &item = m->content_review_items[i];
        // Items and answers run in parallel: answer i belongs to item i.
        RecompLauncherCReviewAnswer &answer = m->content_review_answers[i];
        // Each kind of question uses a fixed widget id, so the item's id has to be on the stack to
        // keep their states apart.
        ImGui::PushID(item.id);
        if (item.kind == 1) {
            review_choice(m, item, answer);
        } else if (item.kind == 2) {
            review_path(m, item, answer);
        } else {
            wrapped_plain(label_or_id(item));
            ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 620.0f));
            ImGui::InputText("##review_text", answer.value, sizeof answer.value);
        }
        if (item.description[0]) wrapped(theme.text_muted, item.description);
        // Choice rows without a description get no extra gap, so a run of them reads as one table.
        if (item.kind != 1 || item.description[0]) ImGui::Spacing();
        ImGui::PopID();
    }
    // draw_custom_content leaves the message to this function during a review, which puts it next
    // to the Import button and avoids showing it twice.
    if (m->content_message[0]) {
        wrapped(theme.warn, m->content_message);
        ImGui::Spacing();
    }
    if (neon_cta("##review_import", "Import", ImVec2(180.0f, 36.0f), m->content_review_ready, true))
        launcher_model_custom_content_review_submit(m);
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(120.0f, 36.0f)))
        launcher_model_custom_content_review_cancel(m);
}

// Draws states 1 (running), 2 (done) and 3 (failed); the caller lets no other state through, so
// the last branch of each selection stands for a failure. The host's own text replaces the
// fallback if there is one.
void draw_status(const LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCCustomContentStatus &st = m->content_status;
    ImGui::Spacing();
    const char *fallback = st.state == 1   ? "Importing custom content..."
                           : st.state == 2 ? "Import complete."
                                           : "Import failed.";
    wrapped(st.state == 1   ? theme.accent
            : st.state == 2 ? theme.good
                            : theme.warn,
            st.text[0] ? st.text : fallback);
    if (st.state == 1) {
        char overlay[16];
        std::snprintf(overlay, sizeof overlay, "%d%%", st.progress);
        // A negative progress means that the amount is unknown and shows an empty bar with
        // "Working...". Otherwise it is a percentage: 42 fills 0.42 of the bar and reads "42%".
        ImGui::ProgressBar(st.progress < 0 ? 0.0f : static_cast<float>(st.progress) / 100.0f,
                           ImVec2(-1.0f, 22.0f), st.progress < 0 ? "Working..." : overlay);
    }
    if (st.detail[0]) wrapped_plain(st.detail);
}

// "Remove content": asks before the host deletes the installed copy.
void remove_button(LauncherModel *m, const RecompLauncherCCustomContentItem &item, bool busy) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    ImGui::BeginDisabled(busy);
    // The popup's id includes the ids the caller pushed for the row, so rows share this title
    // without opening each other's question. Opening it and drawing it must happen under the same
    // id stack.
    if (ImGui::SmallButton("Remove...")) ImGui::OpenPopup("Remove content");
    ImGui::EndDisabled();
    // Has to run on each frame for the popup to stay open, not just on the click. When it returns
    // false nothing was begun, so EndPopup must not be called.
    if (!ImGui::BeginPopupModal("Remove content", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    const std::string question = std::string("Remove ") + (item.name[0] ? item.name : item.id);
    std::string line = question;
    line += "?";
    ImGui::TextUnformatted(line.c_str());
    ImGui::TextUnformatted("The installed copy will be deleted.");
    if (ImGui::Button("Remove")) {
        // The list is read from the host again on each draw, so there is no local copy to update
        // after a removal. The popup closes on failure too, and the reason then appears as the
        // page's message.
        if (!o->remove_installed(o->user, &item)) note_host_error(m, "Could not remove this pack.");
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void draw_installed(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    const int n = o->installed_count(o->user);
    if (n < 1) {
        text_colored(theme.text_muted, "No custom content installed yet.");
        return;
    }
    const bool busy = launcher_model_custom_content_busy(m);
    for (int i = 0; i < n; i++) {
        RecompLauncherCCustomContentItem item{};
        // Also covers a removal made earlier in this loop: n was counted before it, so a later
        // index may have no item any more.
        if (!o->installed_get(o->user, i, &item)) continue;
        // Each text is terminated by hand before it is used, as the host writes straight into
        // these fixed arrays.
        item.id[sizeof item.id - 1] = 0;
        item.name[sizeof item.name - 1] = 0;
        item.kind[sizeof item.kind - 1] = 0;
        item.description[sizeof item.description - 1] = 0;
        item.hover[sizeof item.hover - 1] = 0;
        item.status[sizeof item.status - 1] = 0;
        item.badge[sizeof item.badge - 1] = 0;
        item.badge_details[sizeof item.badge_details - 1] = 0;
        ImGui::PushID(item.id);
        // The index is pushed as well, so that items with the same id, or with an empty one, still
        // have separate buttons and popups.
        ImGui::PushID(i);
        ImGui::TextUnformatted(item.name[0] ? item.name : item.id);
        if (item.kind[0]) {
            ImGui::SameLine();
            std::string kind = "(";
            kind += item.kind;
            kind += ")";
            text_colored(theme.text_muted, kind.c_str());
        }
        if (item.description[0]) wrapped_plain(item.description);
        if (item.status[0])
            wrapped(item.status_warning ? theme.warn : theme.text_muted, item.status);
        // An item without an id gets no button, because the page's general "Open folder" button
        // passes an item with an empty id and the two calls would look alike to the host.
        if (o->open_folder && item.id[0] && ImGui::SmallButton("Open folder"))
            open_content_folder(m, item);
        // Refers to whatever was drawn last: the folder button, or without it the last line of
        // text above. Drawing something in between would move the hover text to that.
        if (item.hover[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            tooltip_text(item.hover, 0.0f);
        if (item.badge[0]) {
            std::string badge = item.badge;
            // The "(?)" is added only when there are details to show on hover.
            if (item.badge_details[0]) badge += " (?)";
            text_colored(theme.warn, badge.c_str());
            if (item.badge_details[0] && ImGui::IsItemHovered())
                tooltip_text(item.badge_details, 32.0f * ImGui::GetFontSize());
        }
        if (item.removable && o->remove_installed) remove_button(m, item, busy);
        ImGui::Separator();
        ImGui::PopID();
        ImGui::PopID();
    }
}

// The first file type and the first folder type the host offers.
struct ImportTypes {
    bool has_file = false, has_folder = false;
    RecompLauncherCCustomContentType file{}, folder{};
};

// Picks the entries behind the page's two import buttons and stops once both are found. From two
// file types followed by a folder type it takes the first and the third; the second gets no
// button.
ImportTypes import_types(const RecompLauncherCCustomContentOps *o) {
    ImportTypes t;
    const int n = o->type_count(o->user);
    for (int i = 0; i < n && !(t.has_file && t.has_folder); ++i) {
        RecompLauncherCCustomContentType type{};
        if (!o->type_get(o->user, i, &type)) continue;
        type.id[sizeof type.id - 1] = 0;
        type.label[sizeof type.label - 1] = 0;
        type.description[sizeof type.description - 1] = 0;
        type.file_patterns[sizeof type.file_patterns - 1] = 0;
        type.filter_label[sizeof type.filter_label - 1] = 0;
        // A type without an id could not be named to the importer later, so it does not take one
        // of the two places.
        if (!type.id[0]) continue;
        // Exactly 1 means a folder; any other value counts as a file type, in agreement with
        // content_pick.
        if (type.folder == 1 && !t.has_folder) {
            t.folder = type;
            t.has_folder = true;
        } else if (type.folder != 1 && !t.has_file) {
            t.file = type;
            t.has_file = true;
        }
    }
    return t;
}

void import_button(LauncherModel *m, const char *label, float width,
                   const RecompLauncherCCustomContentType &type, bool enabled) {
    if (views_detail::button_enabled(label, ImVec2(width, 34.0f), enabled)) content_pick(m, type);
    // The description also shows on a disabled button, so it can be read while an import is
    // running.
    if (type.description[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        tooltip_text(type.description, 0.0f);
}

}  // namespace

std::vector<std::string> content_pick_patterns(const char *list) {
    std::vector<std::string> out;
    const std::string all = list ? list : "";
    size_t start = 0;
    // The comparison includes the end, so the piece after a last comma is looked at as well and
    // then dropped as empty. "*.zip, *.7z," gives "*.zip" and "*.7z"; null gives an empty list.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        size_t a = start, b = comma;
        while (a < b && (all[a] == ' ' || all[a] == '\t')) ++a;
        while (b > a && (all[b - 1] == ' ' || all[b - 1] == '\t')) --b;
        if (b > a) out.push_back(all.substr(a, b - a));
        // After the last piece `comma` equals the size, so this steps past the end and stops the
        // loop.
        start = comma + 1;
    }
    return out;
}

std::string content_pick_name(const char *path, bool folder) {
    std::string p = path ? path : "";
    if (!p.empty() && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (!folder) {
        const size_t dot = name.rfind('.');
        // Only the last extension goes: "/a/pack.v2.zip" becomes "pack.v2". A dot at the very
        // start is kept, so ".zip" stays whole instead of becoming empty. A folder keeps its dots.
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    return name.empty() ? "Custom content" : name;
}

void content_pick(LauncherModel *m, const RecompLauncherCCustomContentType &type) {
    if (!m) return;
    if (type.pathless == 1) {
        // Switches to the content view before starting, since that is where the import's status
        // and messages are drawn. The empty path and name stand for a type that needs neither.
        launcher_model_set_view(m, kViewCustomContent);
        launcher_model_custom_content_import(m, type.id, "", "");
        return;
    }
    const bool folder = type.folder == 1;
    const bool music = is_music_type(m, type.id);
    PickRequest r;
    r.kind = folder ? 3 : 0;
    r.title = music ? (folder ? "Import music folder" : "Import music pack")
                    : (folder ? "Import custom content folder" : "Import custom content");
    r.filter_label = type.filter_label;
    r.patterns = content_pick_patterns(type.file_patterns);
    // The callback outlives this call and `type` may not, so the id is copied. strnlen keeps the
    // copy within the array even if it has no terminator.
    std::string type_id(type.id, strnlen(type.id, sizeof type.id));
    r.on_pick = [m, type_id, folder, music](const char *path) {
        // A null or empty path is a cancelled pick: no message, and the values of an earlier pick
        // are left alone.
        if (!path || !*path) return;
        if (std::strlen(path) >= 1024) {
            set_content_message(m, "The selected path is too long to import.");
            return;
        }
        // The pick is handed to the name popup through the shared modal state, with the suggested
        // name filled in from the path.
        LauncherViewModals &v = g_view_modals;
        copy_str(v.content_type_id, sizeof v.content_type_id, type_id.c_str());
        copy_str(v.content_path, sizeof v.content_path, path);
        copy_str(v.content_name, sizeof v.content_name, content_pick_name(path, folder).c_str());
        m->content_message[0] = 0;
        if (music) {
            // Music skips the popup and imports under the suggested name.
            launcher_model_set_view(m, kViewCustomContent);
            launcher_model_custom_content_import(m, v.content_type_id, v.content_path,
                                                 v.content_name);
            return;
        }
        // Set last, after the type, path and name are in place. While it is set, the import
        // buttons in draw_custom_content are disabled, so a second pick cannot replace these
        // values.
        v.custom_content_import = true;
    };
    ui_pick(m, std::move(r));
}

void draw_custom_content(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    // The two functions that list installed content are the minimum for this view. Without them
    // nothing is drawn, not even the heading, and draw_installed calls them without a check.
    if (!o || !o->installed_count || !o->installed_get) return;
    text_colored(theme.accent2, "Custom Content");
    if (o->description && o->description[0]) wrapped_plain(o->description);
    ImGui::Spacing();

    bool any_button = false;
    // Importing needs all four functions together; a host that lacks one still gets the list of
    // installed content, without import buttons.
    if (o->start_import && o->status && o->type_count && o->type_get) {
        const ImportTypes t = import_types(o);
        // One import at a time: the buttons wait for a running import, for the name popup and for
        // an open picker.
        const bool enabled = !launcher_model_custom_content_busy(m) &&
                             !g_view_modals.custom_content_import && !g_picker.open;
        if (t.has_file) import_button(m, "Import...", 140.0f, t.file, enabled);
        if (t.has_folder) {
            if (t.has_file) ImGui::SameLine();
            import_button(m, "Import folder...", 160.0f, t.folder, enabled);
        }
        any_button = t.has_file || t.has_folder;
    }
    if (o->open_folder) {
        if (any_button) ImGui::SameLine();
        if (ImGui::Button("Open folder", ImVec2(140.0f, 34.0f)))
            open_content_folder(m, RecompLauncherCCustomContentItem{});
    }

    const int state = m->content_status.state;
    if (state >= 1 && state <= 3) draw_status(m, theme);
    // State 4 asks the user to review, which needs the functions to read the questions, to submit
    // and to cancel. If one is missing, the view shows just a message, if there is one, and the
    // installed list.
    const bool review = state == 4 && o->review_count && o->review_get && o->submit && o->cancel;
    if (review) {
        draw_review(m, theme);
    } else if (m->content_message[0]) {
        ImGui::Spacing();
        wrapped(theme.warn, m->content_message);
    }

    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    ImGui::Separator();
    ImGui::Spacing();
    text_colored(theme.accent2, "Installed content");
    ImGui::Spacing();
    draw_installed(m, theme);
}
