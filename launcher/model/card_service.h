// The host's memory-card editing service, which the memory-card manager
// drives: the configuration's card_manager_ops points to one table. The
// service keeps an in-memory draft of each of two cards; commands change the
// drafts, and only the two write commands touch a card file (after verified
// backups). Texts are NUL-terminated; every pointer the service hands out
// stays valid until its next call.
#pragma once

#include <cstddef>
#include <cstdint>

// The commands, with what they take besides the card.
enum RecompCardOp : int32_t {
    kCardOpen = 0,           // path: the card file to open into the draft
    kCardDiscard = 1,        // confirm
    kCardCopy = 2,           // other card, save index
    kCardDelete = 3,         // save index, confirm
    kCardImport = 4,         // path: a save file
    kCardExport = 5,         // save index, path: the new file
    kCardSave = 6,           // confirm: write the draft to its own file
    kCardSaveAs = 7,         // path: a new file, never overwritten; confirm
    kCardBackupPrimary = 8,  // path: a folder (card 0)
    kCardBackupSecondary = 9,
};

struct RecompCardCommand {
    int32_t op;
    int32_t card;
    int32_t other;
    int32_t confirm;
    uint64_t index;
    uint64_t revision;  // of the draft the user acted on
    const char *path;   // empty when the command takes none
};

// One save on a card: 16x16 icon frames, row by row, 4 bytes R, G, B, A.
struct RecompCardSave {
    const char *file;
    const char *title;
    const char *region;
    const char *game_id;
    const char *raw_title;  // Shift-JIS, as stored
    uint64_t size;
    uint32_t blocks;
    uint32_t icon_frames;  // 0..3
    uint8_t icons[3][1024];
};

struct RecompCardState {
    const char *path;
    const char *status;  // non-empty: the card is unavailable, and why
    const char *note;    // may be null
    int32_t open;
    int32_t valid;
    int32_t structure_ok;
    int32_t writable;
    int32_t dirty;
    int32_t free_blocks;
    uint16_t block_use;  // bit i: block i+1 of 15 in use
    uint64_t revision;
    uint64_t save_count;
    const RecompCardSave *saves;
};

struct RecompCardServiceOps {
    uint32_t version;  // 1
    void *(*create)();
    void (*destroy)(void *service);
    const RecompCardState *(*card_state)(void *service, int card);
    // Non-zero when done; 0 refused, with a sentence in `error`.
    int (*execute)(void *service, const RecompCardCommand *command, char *error, size_t size);
    const char *(*backup_folder)(void *service, int which);
};
