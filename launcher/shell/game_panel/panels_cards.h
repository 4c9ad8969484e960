// The saves panel's views of plain memory cards: the 15-block strip, the
// display name and used count, Browse and New, and the blank card that New
// writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// The dashboard's saves panel.
bool avail_save(LauncherModel *model);
void panel_save_draw(LauncherModel *model, const LauncherTheme &theme);

// Blocks 1-15 in use (bit 15 never counts).
int memcard_used_count(uint16_t mask);
// The card's file name, or "Memory Card N" (at most 39 bytes).
void memcard_display_name(const char *path, int card, char out[40]);
// A formatted, empty 131,072-byte card image.
std::vector<uint8_t> memcard_blank_image();
// Creates `path` (never over an existing file) holding a blank card: 0
// written, 1 not created, 2 created but not written whole (then removed).
int memcard_create_blank(const char *path);
void memcard_block_strip(const LauncherTheme &theme, uint16_t mask);
void memcard_browse_new(LauncherModel *model, const LauncherTheme &theme, int card, float width);
void draw_memcard_slot(LauncherModel *model, const LauncherTheme &theme, int card);

// Memory-card slots the host manages: the slots' tabs or list, one slot's
// view, a tab's label (with its use, except on the GameCube) and the
// "Enabled" switch of a slot.
void draw_host_card_slots(LauncherModel *model, const LauncherTheme &theme);
void draw_host_card_slot(LauncherModel *model, const LauncherTheme &theme, int slot);
std::string host_card_tab_label(const LauncherModel *model, int slot);
void host_card_enable_clicked(LauncherModel *model, int slot);
