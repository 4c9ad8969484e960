// The battery save row: the game's save file with Import and Clear, and for
// games whose progress is a password, the password read from and written to
// the record the game finds in its save data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/durable_file.h"
#include "base/file_open.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_patch.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"

namespace {

using views_detail::text_colored;

// Two of these widths are written out as 168 in draw_password_line and draw_battery_line, so a new
// width has to change there as well.
constexpr float kButtonW = 84.0f;
constexpr float kButtonH = 30.0f;
constexpr uint8_t kPassMagic[8] = {'K', 'Z', 'V', 'P', 'A', 'S', 'S', 0};
// Saves and records are small; anything larger is not one.
constexpr uint64_t kMaxSaveBytes = 64ull << 20;

// Shared by the whole file and kept between frames, because the row is drawn anew each time. Edit
// turns it on; Save and Cancel turn it off.
bool s_pw_editing = false;
// Filled from the model when Edit is pressed. Typing changes just this copy, so Cancel has nothing
// to undo. It is far longer than twelve digits, which leaves room for the separators
// password_parse skips.
char s_pw_buf[128];

// Returns a pointer into `path` itself, so the string must outlive the result and stay unchanged.
// A path that ends in a separator gives an empty name.
const char *file_name_of(const std::string &path) {
    const char *name = path.c_str();
    for (const char *c = name; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

float button_gap(const LauncherTheme &theme) { return theme.space_sm; }

void draw_password_line(LauncherModel *m, const LauncherTheme &theme) {
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, "Password");
    ImGui::SameLine(0.0f, theme.space_lg < 0.0f ? ImGui::GetStyle().ItemSpacing.x : theme.space_lg);
    const float edge = ImGui::GetWindowContentRegionMax().x;
    const float gap = button_gap(theme);
    if (!s_pw_editing) {
        if (m->password[0]) text_colored(theme.text, m->password);
        else text_colored(theme.text_muted, "(Not set)");
        ImGui::SameLine();
        ImGui::SetCursorPosX(edge - kButtonW);
        if (ImGui::Button("Edit", ImVec2(kButtonW, kButtonH))) {
            // The copy comes with the switch to editing, so the field opens on the current
            // password and not on text left from an earlier edit.
            copy_str(s_pw_buf, sizeof s_pw_buf, m->password);
            s_pw_editing = true;
        }
        return;
    }
    // The field takes what two buttons and two gaps leave. With the edge at 600, the cursor at 100
    // and a gap of 8 that is 600 - 100 - 168 - 16 = 316. Below 80 the floor wins and the buttons
    // move right.
    float w = edge - ImGui::GetCursorPosX() - 168.0f - 2.0f * gap;
    if (w < 80.0f) w = 80.0f;
    ImGui::SetNextItemWidth(w);
    ImGui::InputText("##pwedit", s_pw_buf, sizeof s_pw_buf);
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button("Save", ImVec2(kButtonW, kButtonH))) {
        // When both paths are set the record wins and the text file is not touched.
        if (m->password_record_path) {
            uint8_t digits[12];
            if (password_parse(s_pw_buf, digits))
                password_write_record(m->password_record_path, m->password_record_offset, 0,
                                      digits);
        } else if (m->password_text_path) {
            // The text form is stored as typed plus a newline; it does not pass through
            // password_parse.
            std::string text = s_pw_buf;
            text += '\n';
            recomp_atomic_file_store(m->password_text_path, text.data(), text.size());
        }
        // Has to follow the write, since an earlier reload would find the old password.
        launcher_model_password_reload(m);
        s_pw_editing = false;
    }
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button("Cancel", ImVec2(kButtonW, kButtonH))) s_pw_editing = false;
}

// The longest prefix of `name` with "…" that fits `room`, or the whole name.
std::string shortened(const char *name, float room) {
    // With no room to measure against, the name is returned whole and not cut down to a bare
    // ellipsis.
    if (room <= 0.0f || vui_text_width(name) <= room) return name;
    for (size_t n = std::strlen(name); n >= 1; --n) {
        std::string s(name, n);
        // The UTF-8 bytes of the ellipsis, which count toward the measured width.
        s += "\xE2\x80\xA6";
        if (vui_text_width(s.c_str()) <= room) return s;
    }
    return "\xE2\x80\xA6";
}

// Target and size are looked up on every draw, so the row follows a changed path, an import or a
// clear without any cached state to refresh.
void draw_battery_line(LauncherModel *m, const LauncherTheme &theme) {
    const std::string target = battery_save_target(m);
    // -1 stands for both no target and no file that opens. An empty file has size 0 and still
    // counts as a save here.
    const long size = target.empty() ? -1 : battery_save_size(target.c_str());
    const float start = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, "Save");
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::SetCursorPosX(start + 76.0f);
    const float edge = ImGui::GetWindowContentRegionMax().x;
    const float gap = button_gap(theme);
    // Left edge of the button pair, counted back from the right. With the edge at 600 and a gap of
    // 8 it is 424: Import spans 424 to 508 and Clear 516 to 600.
    const float buttons = edge - 168.0f - gap;
    if (size < 0) {
        text_colored(theme.text_muted, "no save yet");
    } else {
        const float room = buttons - ImGui::GetCursorPosX() - theme.space_md;
        ImGui::TextUnformatted(shortened(file_name_of(target), room).c_str());
    }
    ImGui::SameLine();
    ImGui::SetCursorPosX(buttons);
    // Import needs a target but no existing save, so a first save can be brought in this way.
    if (views_detail::button_enabled("Import", ImVec2(kButtonW, kButtonH), !target.empty())) {
        ui_pick_file(m, "Import SRAM save", {"*.srm", "*.sav"}, "Battery save (.srm .sav)",
                     [m](const char *source) {
                         if (!source || !source[0]) return;
                         // The target is asked for again when the pick arrives, so the import goes
                         // to the path in force then, not the one drawn with the button.
                         const std::string to = battery_save_target(m);
                         if (to.empty()) return;
                         battery_save_import(source, to.c_str(), m->native_save_size,
                                             m->save_row_message);
                     });
    }
    ImGui::SameLine(0.0f, gap);
    if (views_detail::button_enabled("Clear", ImVec2(kButtonW, kButtonH),
                                     !target.empty() && size >= 0))
        battery_save_clear(target.c_str());
    if (m->save_row_message[0]) {
        ImGui::PushTextWrapPos(edge);
        ImGui::TextUnformatted(m->save_row_message);
        ImGui::PopTextWrapPos();
    }
}

}  // namespace

// Accepts exactly twelve digits from 1 to 8, skipping blanks, line ends and hyphens: "1234-5678
// 1234" passes, while a 0, a 9 or a thirteenth digit fails. Null text fails too. After a failure
// `digits` may be partly filled, so callers must not use it.
bool password_parse(const char *text, uint8_t digits[12]) {
    int n = 0;
    for (const char *c = text; c && *c; ++c) {
        if (*c == '\t' || *c == '\n' || *c == '\r' || *c == ' ' || *c == '-') continue;
        if (*c < '1' || *c > '8' || n == 12) return false;
        digits[n++] = static_cast<uint8_t>(*c - '0');
    }
    return n == 12;
}

// Folds the digits in order, keeping the low eight bits at each step, so the result depends on
// position as well as value. If the first two digits are 1, h starts as 0x9B; 0x9B * 33 is 0x13FB,
// whose low byte 0xFB xor 1 gives 0xFA.
uint8_t password_check_byte(const uint8_t d[12]) {
    uint8_t h = static_cast<uint8_t>(d[0] ^ 0x9A);
    for (int i = 1; i < 12; ++i) h = static_cast<uint8_t>((h * 33) ^ d[i]);
    return h;
}

// Patches 22 bytes into an image of the existing file and writes the whole image back, so the
// other save data is carried over. The digits are taken as given; password_parse has to check them
// first.
bool password_write_record(const char *path, int offset, int min_size, const uint8_t digits[12]) {
    if (!path || !path[0]) return false;
    const size_t at = offset < 0 ? 0 : static_cast<size_t>(offset);
    const size_t minimum = min_size <= 0 ? 2048 : static_cast<size_t>(min_size);
    // The larger of the minimum and the record's end. With the default 2048, offset 0 needs 2048
    // bytes, offset 2026 still fits exactly, and offset 2040 needs 2062.
    const size_t required = at + 21 < minimum ? minimum : at + 22;
    std::vector<uint8_t> bytes;
    uint8_t *old = nullptr;
    size_t old_size = 0;
    if (lm_read_whole_file_capped(path, kMaxSaveBytes, &old, &old_size)) {
        bytes.assign(old, old + old_size);
        std::free(old);
    }
    // Only ever grows the image, padding with zeros; a longer file keeps its length. This also
    // keeps the copy at `at` within bounds.
    if (bytes.size() < required) bytes.resize(required, 0);
    // Layout: 8 magic bytes, one byte set to 1, 12 digits, one check byte, 22 in all. The size is
    // also built into `required` above.
    uint8_t record[22];
    std::memcpy(record, kPassMagic, 8);
    record[8] = 1;
    std::memcpy(record + 9, digits, 12);
    record[21] = password_check_byte(digits);
    std::memcpy(bytes.data() + at, record, sizeof record);
    // The whole file is replaced durably, so a failed write leaves the old
    // save data whole.
    return recomp_atomic_file_store(path, bytes.data(), bytes.size()) != 0;
}

long battery_save_size(const char *path) {
    std::FILE *f = base_fopen_regular(path, "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size;
}

// A callback takes precedence over the fixed path, and if it fails the result is empty; save_path
// is not tried instead. Callers treat an empty string as nowhere to save.
std::string battery_save_target(const LauncherModel *m) {
    if (!m || !m->has_save_location) return std::string();
    if (m->save_path_callback) {
        char path[1024] = "";
        if (!m->save_path_callback(m->save_path_user, path, sizeof path)) return std::string();
        // Ends the string even if the callback filled the buffer to its last byte.
        path[sizeof path - 1] = 0;
        return path;
    }
    return m->save_path ? m->save_path : "";
}

// Checks run from cheapest to the copy itself, and each outcome leaves a text in `message` for the
// row to show.
bool battery_save_import(const char *source, const char *target, size_t expected,
                         char message[256]) {
    if (std::strcmp(source, target) == 0) {
        copy_str(message, 256, "That file is already the current save.");
        return false;
    }
    const long size = battery_save_size(source);
    // An `expected` of 0 accepts any size but empty. Testing size > 0 first also drops the -1 of
    // an unreadable file before the cast to unsigned.
    if (size > 0 && (expected == 0 || static_cast<size_t>(size) == expected)) {
        if (lm_import_file_atomic(source, target)) {
            std::snprintf(message, 256, "Imported %ld native save bytes.", size);
            std::fprintf(stderr,
                         "[launcher:save-import] imported source=\"%s\" target=\"%s\" bytes=%ld\n",
                         source, target, size);
            return true;
        }
        // This promise rests on lm_import_file_atomic leaving the target alone when it fails.
        copy_str(message, 256, "Could not import the save; the existing save was kept.");
        std::fprintf(stderr, "[launcher:save-import] failed source=\"%s\" target=\"%s\"\n", source,
                     target);
        return false;
    }
    // With a known size both numbers are shown, -1 meaning unreadable. Without one, only a size of
    // 0 or less gets here, hence the other wording.
    if (expected != 0)
        std::snprintf(message, 256,
                      "Save import rejected: %ld bytes; expected %zu native save bytes.", size,
                      expected);
    else copy_str(message, 256, "Save import rejected: the file is empty or unreadable.");
    std::fprintf(stderr,
                 "[launcher:save-import] rejected source=\"%s\" target=\"%s\" bytes=%ld "
                 "expected=%zu\n",
                 source, target, size, expected);
    return false;
}

// Stores a copy beside the save as .bak before removing it, so a failure at any step leaves the
// target in place. An earlier .bak is replaced.
bool battery_save_clear(const char *target) {
    if (!target || !target[0]) return false;
    std::string bak = target;
    bak += ".bak";
    // The limit includes the suffix, so a target of up to 595 characters can be cleared.
    if (bak.size() > 599) return false;
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!lm_read_whole_file_capped(target, kMaxSaveBytes, &bytes, &size)) return false;
    const bool kept = recomp_atomic_file_store(bak.c_str(), bytes, size) != 0;
    // Freed before the result is tested, so both outcomes release the buffer.
    std::free(bytes);
    if (!kept) return false;
    return std::remove(target) == 0;
}

// A game can have both lines, the password above the battery save, or just one of them.
void draw_save_row(LauncherModel *m, const LauncherTheme &theme) {
    if (!m) return;
    const bool password = m->password_text_path || m->password_record_path;
    if (password) {
        draw_password_line(m, theme);
        if (!m->has_save_location) return;
        ImGui::Dummy(ImVec2(0.0f, 4.0f));
    }
    if (m->has_save_location) draw_battery_line(m, theme);
}
