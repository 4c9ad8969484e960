// The memory cards of the consoles that have them: the host-managed slots of
// the saves panel, and the memory-card manager over a stand-in card service
// (its drafts and commands, the prompts, the file exchanges and the window),
// drawn in a context without a back end where the text on screen counts.
//
// Over 900 lines because the card manager's and the host slots' cases share the
// stand-in card service and the themed context.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/frame_loop.h"
#include "launcher/shell/game_panel/card_manager.h"
#include "launcher/shell/game_panel/panels_cards.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

namespace cm = card_manager_ui;
namespace fs = std::filesystem;
using drawn::contains;
using drawn::drawn_text;
using lm_test::Model;

// The centre of the last drawing of `what` (the topmost window draws last).
ImVec2 last_text_position(const char *what) {
    // Labels are compared byte by byte with drawn code points after their spaces are removed, so
    // this finds plain ASCII labels. A result of (-1, -1) means the text was not drawn, and
    // callers test for a negative x.
    const std::vector<drawn::Glyph> glyphs = drawn::drawn_glyphs();
    const std::string needle = drawn::without_spaces(what);
    ImVec2 found(-1, -1);
    // The sum on the left keeps the bound right when fewer glyphs were drawn than the needle
    // holds; subtracting the sizes instead would wrap around, since both are unsigned.
    for (size_t i = 0; i + needle.size() <= glyphs.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() &&
               glyphs[i + k].codepoint == static_cast<unsigned char>(needle[k]))
            ++k;
        // There is no break here, so a later match replaces an earlier one. The point returned is
        // the centre of the label's first character, which is enough to hit a button or a row.
        if (k == needle.size()) found = glyphs[i].centre;
    }
    return found;
}

// ---- A stand-in card service -------------------------------------------------------

struct FakeCard {
    // These strings own the text that fake_state hands out as raw pointers, so changing one of
    // them may invalidate a state returned before. Tests that edit a card call cm::sync()
    // afterwards to have the manager read it again.
    std::string path;
    std::string status;
    std::string note;
    int open = 0, valid = 1, structure = 1, writable = 1, dirty = 0, free = 15;
    // Bit n stands for block n + 1, so 0x0005 marks blocks 1 and 3. It is set by hand and not
    // derived from the saves.
    uint16_t use = 0;
    uint64_t revision = 1;
    std::vector<RecompCardSave> saves;
};

// Plays the service behind the manager. Tests change its cards directly to stand for outside
// events, and read the log to see which commands the manager really sent.
struct FakeService {
    FakeCard card[2];
    // Storage for the structs fake_state returns by pointer. Each query of a card overwrites that
    // card's entry, so two results for the same card are never valid side by side.
    RecompCardState state[2] = {};
    std::vector<RecompCardCommand> log;
    // Holds the path of each logged command at the same index. The logged struct keeps just the
    // caller's pointer, which may be dead by the time a test looks, so the text is copied here.
    std::vector<std::string> paths;
    std::string refuse;       // non-empty: every command is refused with it
    std::string refuse_path;  // opening this file is refused
    bool null_state = false;
    bool create_fails = false;
    int destroyed = 0;
    std::string backup[2];
    // Both lists are emptied together, because tests read log[i] and paths[i] as one command.
    void clear_log() {
        log.clear();
        paths.clear();
    }
};

// The service callbacks are plain function pointers that ignore their context argument and reach
// the running test's service through this pointer. It is null outside a test, so no callback may
// run then.
FakeService *g_fake = nullptr;

// The save keeps the pointers it is given and copies no text, so file and title must outlive it;
// the tests pass string literals. Size follows from the block count at 8192 bytes each: 2 blocks
// make 16384 bytes.
RecompCardSave make_save(const char *file, const char *title, uint32_t blocks,
                         uint32_t frames = 0) {
    RecompCardSave s{};
    s.file = file;
    s.title = title;
    s.region = "NTSC-U";
    s.game_id = "SLUS-00001";
    s.raw_title = title;
    s.size = 8192u * blocks;
    s.blocks = blocks;
    s.icon_frames = frames;
    return s;
}

// Builds a fresh view of one card on each call. Null means that the card cannot be described,
// either because the index is out of range or because a test set null_state.
const RecompCardState *fake_state(void *, int card) {
    if (g_fake->null_state || card < 0 || card > 1) return nullptr;
    const FakeCard &c = g_fake->card[card];
    RecompCardState &s = g_fake->state[card];
    // The reset clears whatever the last query left, so a field not assigned below reads as zero.
    s = RecompCardState{};
    s.path = c.path.c_str();
    s.status = c.status.c_str();
    s.note = c.note.c_str();
    s.open = c.open;
    s.valid = c.valid;
    s.structure_ok = c.structure;
    s.writable = c.writable;
    s.dirty = c.dirty;
    s.free_blocks = c.free;
    s.block_use = c.use;
    s.revision = c.revision;
    s.save_count = c.saves.size();
    s.saves = c.saves.data();
    return &s;
}

// Returns 1 on success and 0 on failure with a text in `error`. The command is logged before any
// refusal, so an empty log proves that the manager sent nothing, while a refused command still
// shows up.
int fake_execute(void *, const RecompCardCommand *c, char *error, size_t size) {
    g_fake->log.push_back(*c);
    // A null path is logged as a word, since building a std::string from a null pointer is
    // undefined.
    g_fake->paths.push_back(c->path ? c->path : "(null)");
    if (!g_fake->refuse.empty()) {
        copy_str(error, size, g_fake->refuse.c_str());
        return 0;
    }
    FakeCard &k = g_fake->card[c->card];
    switch (c->op) {
        case kCardOpen:
            if (g_fake->refuse_path == c->path) {
                copy_str(error, size, "This card file cannot be read.");
                // A failed open changes the card only if nothing was open in it. A card already
                // loaded keeps its path, status and draft.
                if (!k.open) {
                    k.status = error;
                    k.path = c->path;
                }
                return 0;
            }
            k.path = c->path;
            k.open = 1;
            k.dirty = 0;
            k.status.clear();
            break;
        case kCardDiscard: k.dirty = 0; break;
        // A copy touches two cards: the target's revision rises here and the source's at the end
        // of the function. With both at 2 before the copy, both are at 3 after it.
        case kCardCopy: {
            FakeCard &o = g_fake->card[c->other];
            o.saves.push_back(k.saves[c->index]);
            o.dirty = 1;
            ++o.revision;
            break;
        }
        case kCardDelete:
            // The index is used unchecked, so a test must hold a save at the index it deletes.
            k.saves.erase(k.saves.begin() + static_cast<long>(c->index));
            k.dirty = 1;
            break;
        case kCardImport:
            // The file named by the path is never opened; an import adds the same fixed save
            // whatever was picked.
            k.saves.push_back(make_save("BASLUS-IMPORT", "Imported", 1));
            k.dirty = 1;
            break;
        // Saving to the card's own file or to a new one just clears the dirty flag here. The
        // card's path stays as it was even after kCardSaveAs, so tests look at the logged path
        // instead.
        case kCardSave:
        case kCardSaveAs: k.dirty = 0; break;
        // Backup folders belong to the service and not to one card, so the command's card number
        // plays no part in where the path is stored.
        case kCardBackupPrimary: g_fake->backup[0] = c->path; break;
        case kCardBackupSecondary: g_fake->backup[1] = c->path; break;
        default: break;
    }
    // Each accepted command raises the revision, even an export that changes no save. This lets
    // tests tell a revision read before a command from one read after it.
    ++k.revision;
    return 1;
}

const char *fake_backup(void *, int which) { return g_fake->backup[which].c_str(); }

// The lambdas capture nothing, which is what lets them convert to the C function pointers of the
// table.
RecompCardServiceOps fake_ops() {
    RecompCardServiceOps ops{};
    ops.version = 1;
    ops.create = []() -> void * {
        // A null context tells the manager that creation failed. The pointer returned otherwise is
        // the fixture's own member, so destroy must count the call and free nothing.
        return g_fake->create_fails ? nullptr : static_cast<void *>(g_fake);
    };
    ops.destroy = [](void *) { ++g_fake->destroyed; };
    ops.card_state = fake_state;
    ops.execute = fake_execute;
    ops.backup_folder = fake_backup;
    return ops;
}

// The platform picker of these tests: answers every pick with `g_pick_path`.
std::string g_pick_path;
std::vector<cm::Picker> g_picks;
// Answers at once with the path the test prepared, without a dialog. An empty g_pick_path stands
// for a pick that chose no file.
cardpicker::Result test_picker(const cm::Picker &p) {
    g_picks.push_back(p);
    return cardpicker::Result{g_pick_path, ""};
}

// The manager keeps its state in namespace variables that outlive a test, so both ends of the
// fixture reset it. Without that, an open window or a pending prompt would leak into the next
// case.
class CardManagerTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        // Set before the shutdown below, because destroying a leftover service calls back through
        // g_fake.
        g_fake = &fake_;
        ops_ = fake_ops();
        cm::shutdown();
        cm::platform_picker = test_picker;
        g_pick_path.clear();
        g_picks.clear();
    }
    void TearDown() override {
        // Must come before g_fake is cleared: the shutdown calls the service's destroy, which
        // writes to g_fake->destroyed.
        cm::shutdown();
        cm::platform_picker = cm::platform_card_pick;
        g_fake = nullptr;
        ThemedImGui::TearDown();
    }

    // A PlayStation model whose settings name two card files.
    void init_model() {
        RecompLauncherCConfig c{};
        c.console_name = "PLAYSTATION";
        // The model receives an address, so the table is a member of the fixture and not a local
        // of this function.
        c.card_manager_ops = &ops_;
        LauncherSettings s{};
        copy_str(s.CardPath[0], sizeof s.CardPath[0], "/cards/one.mcd");
        copy_str(s.CardPath[1], sizeof s.CardPath[1], "/cards/two.mcd");
        model_.init(c, "", &s);
    }

    void open_manager() {
        init_model();
        cm::open_manager(model_.get());
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(cm::open);
    }

    std::string window_text(int frames = 3) {
        // Several frames are drawn because ImGui sizes windows from the contents of earlier
        // frames, so positions and clipping may not have settled in the first one.
        for (int i = 0; i < frames; ++i) frame([&] { cm::draw(model_.get()); });
        return drawn_text();
    }

    // Clicks the topmost drawing of `label`, or with `first` the first one.
    bool click(const char *label, bool first = false) {
        // Drawing first makes the positions belong to the window as it is now, after whatever the
        // test has just changed.
        window_text();
        const ImVec2 at = first ? drawn::text_position(label) : last_text_position(label);
        // False means that the label was not on screen. Callers wrap this in ASSERT_TRUE, so a
        // missing button does not pass for a button that did nothing.
        if (at.x < 0) return false;
        drawn::click_at([&] { frame([&] { cm::draw(model_.get()); }); }, at);
        // Takes the pointer off the window, so that later frames are not drawn with the clicked
        // item still hovered.
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
        return true;
    }

    FakeService fake_;
    RecompCardServiceOps ops_{};
    Model model_;
};

// With the configuration's Quick Mods flag the saves panel holds the Quick
// Mods block: under the tabbed cards, or as one more grid cell that takes
// its own row when two 300-pixel cards fill 620 pixels.
TEST_F(CardManagerTest, QuickModsUnderTheTabsOrInTheirOwnGridCell) {
    // Static because the model stores a pointer to the profile, and the model, a fixture member,
    // lives longer than this test's body.
    static const LauncherSystemProfile untabbed = [] {
        LauncherSystemProfile p = kSystemProfilePsx;
        p.card_tabs = 0;
        return p;
    }();
    struct Case {
        bool tabs, quick;
        float width;
        bool own_row;  // the block starts at the first card's left edge, below it
    } const cases[] = {
        {true, true, 620.0f, true},   {true, false, 620.0f, false},  {false, true, 620.0f, true},
        {false, true, 940.0f, false}, {false, false, 620.0f, false},
    };
    ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 1600.0f);  // every block in view
    for (const Case &k : cases) {
        // Names the case in a failure message, since the loop runs the same checks for each of
        // them.
        SCOPED_TRACE(std::to_string(k.tabs) + " " + std::to_string(k.quick) + " " +
                     std::to_string(k.width));
        RecompLauncherCConfig c{};
        c.console_name = "PLAYSTATION";
        c.quick_mods = k.quick ? 1 : 0;
        LauncherSettings st{};
        copy_str(st.CardPath[0], sizeof st.CardPath[0], "/cards/one.mcd");
        copy_str(st.CardPath[1], sizeof st.CardPath[1], "/cards/two.mcd");
        model_.init(c, "", &st);
        // Replaced after init, which sets the model's profile itself.
        if (!k.tabs) model_->profile = &untabbed;
        const float pad = ImGui::GetStyle().WindowPadding.x;
        auto draw = [&] {
            // A child window of fixed width makes the case and not the display decide how many
            // cells fit in a row.
            ImGui::BeginChild("column", ImVec2(k.width + 2.0f * pad, 0.0f));
            panel_save_draw(model_.get(), theme_);
            ImGui::EndChild();
        };
        for (int i = 0; i < 3; ++i) frame(draw);
        const ImVec2 quick = drawn::text_position("Quick Mods");
        if (!k.quick) {
            // A negative x is the helper's answer for text that was not drawn.
            EXPECT_LT(quick.x, 0.0f);
            continue;
        }
        ASSERT_GE(quick.x, 0.0f);
        const ImVec2 card = drawn::text_position("one.mcd");
        ASSERT_GE(card.x, 0.0f);
        if (k.own_row) {
            EXPECT_GT(quick.y, card.y);
            // The block's title and the card's file name need not start at the same x, so up to 40
            // pixels of difference still count as the same column.
            EXPECT_LT(quick.x, card.x + 40.0f);
        } else {
            // Two 300-pixel cards in 620 pixels leave a gap of 20, so 940 holds three cells (3 *
            // 300 + 2 * 20). The third starts 640 to the right of the first; the limit of 500
            // leaves room for text offsets inside the cells.
            EXPECT_GT(quick.x, card.x + 500.0f) << "the third cell of one row";
        }
    }
}

// ---- Drafts and commands ----------------------------------------------------------

TEST_F(CardManagerTest, OpeningReadsBothCardsOfTheSettings) {
    fake_.card[0].saves = {make_save("BASLUS-A", "Alpha", 1)};
    open_manager();
    // Opening sends one open command for each slot and nothing else; the saves are read through
    // card_state, which is not logged.
    ASSERT_EQ(fake_.log.size(), 2u);
    EXPECT_EQ(fake_.log[0].op, kCardOpen);
    EXPECT_EQ(fake_.paths[0], "/cards/one.mcd");
    EXPECT_EQ(fake_.log[1].card, 1);
    EXPECT_EQ(fake_.paths[1], "/cards/two.mcd");
    EXPECT_TRUE(cm::cards[0].loaded);
    EXPECT_EQ(cm::cards[0].saves.size(), 1u);
    // -1 means that nothing is selected; a card that has saves does not get its first one selected
    // by itself.
    EXPECT_EQ(cm::cards[0].selected, -1);
}

TEST_F(CardManagerTest, AFailedOpenMarksOnlyThatSlot) {
    fake_.refuse_path = "/cards/one.mcd";
    open_manager();
    EXPECT_EQ(cm::cards[0].status, "This card file cannot be read.");
    EXPECT_EQ(cm::cards[0].path, fs::path("/cards/one.mcd"));
    EXPECT_TRUE(cm::cards[1].loaded);
    // Card 2 is opened after card 1 failed, and its success must not wipe out the message about
    // the failure.
    EXPECT_EQ(cm::notice, "This card file cannot be read.");
    EXPECT_TRUE(contains(window_text(), "Unavailable: This card file cannot be read."));
}

TEST_F(CardManagerTest, NoServiceCreatedKeepsTheManagerClosed) {
    fake_.create_fails = true;
    init_model();
    cm::open_manager(model_.get());
    EXPECT_FALSE(cm::open);
    EXPECT_EQ(cm::notice, "Cannot create card service");
    // The manager's window is not open, so its notice has to reach the user through the saves
    // panel.
    for (int i = 0; i < 2; ++i) frame([&] { panel_save_draw(model_.get(), theme_); });
    EXPECT_TRUE(contains(drawn_text(), "Cannot create card service"));
}

TEST_F(CardManagerTest, SyncKeepsOnlyASelectionThatStillExists) {
    fake_.card[0].saves = {make_save("A", "A", 1), make_save("B", "B", 1), make_save("C", "C", 1),
                           make_save("D", "D", 1)};
    open_manager();
    cm::cards[0].selected = 3;
    // Index 3 no longer exists among two saves. The selection must be dropped and not moved to the
    // nearest save, or the next command would act on a save the user never chose.
    fake_.card[0].saves.resize(2);
    cm::sync();
    EXPECT_EQ(cm::cards[0].selected, -1);
    cm::cards[0].selected = 1;
    cm::sync();
    EXPECT_EQ(cm::cards[0].selected, 1);
    // A card the service does not describe keeps its copy.
    fake_.null_state = true;
    fake_.card[0].saves.clear();
    cm::sync();
    // Had the missing state been taken for an empty card, this count would be 0, as the service's
    // own list was just cleared.
    EXPECT_EQ(cm::cards[0].saves.size(), 2u);
}

TEST_F(CardManagerTest, SyncCopiesTheStateWhole) {
    fake_.card[1].use = 0x8025;  // blocks 1, 3, 6 and the ignored bit 15
    fake_.card[1].note = "Card formatted by another tool.";
    fake_.card[1].writable = 0;
    RecompCardSave s = make_save("BASLUS-ICON", "Icon", 2, 2);
    // A marker byte in the second frame shows that sync copies each frame's pixels and not just
    // the first frame or the frame count.
    s.icons[1][3] = 0x7F;
    fake_.card[1].saves = {s};
    open_manager();
    const cardview::View &v = cm::cards[1];
    // 0x8025 has bits 0, 2, 5 and 15 set, and bit n goes to block_used[n]. Entry 14 is checked
    // below because a mapping that is off by one would put bit 15 there.
    EXPECT_TRUE(v.block_used[0] && v.block_used[2] && v.block_used[5]);
    EXPECT_FALSE(v.block_used[1] || v.block_used[14]);
    EXPECT_TRUE(v.read_only);
    EXPECT_FALSE(v.writable);
    ASSERT_EQ(v.notes.size(), 1u);
    EXPECT_EQ(v.notes[0], "Card formatted by another tool.");
    ASSERT_EQ(v.saves.size(), 1u);
    EXPECT_EQ(v.saves[0].blocks.size(), 2u);
    ASSERT_EQ(v.saves[0].icons.size(), 2u);
    EXPECT_EQ(v.saves[0].icons[1][3], 0x7F);
}

TEST_F(CardManagerTest, ACommandWithoutServiceSaysSo) {
    // The manager was never opened, so there is no service to call. The copy has to end with a
    // message instead of calling through a null service.
    cm::copy_entry(cardview::Drag{0, 0, 0, 1}, 1);
    EXPECT_EQ(cm::notice, "No card service");
}

TEST_F(CardManagerTest, SaveNowWritesOwnFileOrANewOne) {
    open_manager();
    fake_.clear_log();
    // An empty path means the file the card was opened from; any other path makes it a save to a
    // new file.
    EXPECT_TRUE(cm::save_now(1, fs::path()));
    EXPECT_EQ(fake_.log.back().op, kCardSave);
    EXPECT_EQ(fake_.log.back().confirm, 1);
    // The command carries the revision the manager knew when it was sent. Opening raised the card
    // from 1 to 2, the save sends 2, and the sync after it reads 3, hence the minus one.
    EXPECT_EQ(fake_.log.back().revision, cm::cards[1].revision - 1);
    // Slots count from 0 in the code and from 1 on screen, so slot 1 reads as Memory Card 2.
    EXPECT_EQ(cm::notice, "Memory Card 2 saved. Backups verified.");
    EXPECT_TRUE(cm::save_now(0, "/cards/new.mcd"));
    EXPECT_EQ(fake_.log.back().op, kCardSaveAs);
    EXPECT_EQ(fake_.paths.back(), "/cards/new.mcd");
    fake_.refuse = "The backup folders are not set.";
    EXPECT_FALSE(cm::save_now(0, fs::path()));
    EXPECT_EQ(cm::notice, "The backup folders are not set.");
}

TEST_F(CardManagerTest, CopySelectedNeedsASelection) {
    fake_.card[0].saves = {make_save("A", "Alpha", 1)};
    open_manager();
    fake_.clear_log();
    cm::copy_selected(model_.get(), 0);
    EXPECT_TRUE(fake_.log.empty());
    cm::cards[0].selected = 0;
    // Read before the copy, because the copy raises the source card's revision and the manager
    // then syncs it.
    const uint64_t revision = cm::cards[0].revision;
    cm::copy_selected(model_.get(), 0);
    ASSERT_EQ(fake_.log.size(), 1u);
    EXPECT_EQ(fake_.log[0].op, kCardCopy);
    EXPECT_EQ(fake_.log[0].other, 1);
    EXPECT_EQ(fake_.log[0].revision, revision);
    EXPECT_EQ(cm::notice, "Save copied to the other card draft. Use Save Card to write it.");
    // The target's view is fresh without a call to sync in the test: a successful command
    // refreshes both slots.
    EXPECT_EQ(cm::cards[1].saves.size(), 1u);
}

TEST_F(CardManagerTest, CopyToAnEmptySlotOpensACardFirst) {
    fake_.card[0].saves = {make_save("A", "Alpha", 1)};
    // The refused path leaves slot 2 without a card, which is the state this case needs.
    fake_.refuse_path = "/cards/two.mcd";
    open_manager();
    ASSERT_FALSE(cm::cards[1].loaded);
    cm::cards[0].selected = 0;
    fake_.clear_log();
    cm::copy_selected(model_.get(), 0);
    EXPECT_TRUE(fake_.log.empty());
    ASSERT_TRUE(cm::picker.active);
    // The pick modes seen in these tests are 0 for opening a card, 1 for saving a card to a new
    // file, 2 for importing a save and 3 for exporting one.
    EXPECT_EQ(cm::picker.mode, 0);
    // The pick fails to open: nothing is copied.
    g_pick_path = "/cards/two.mcd";
    cm::serve_picker(model_.get());
    EXPECT_FALSE(cm::picker.active);
    ASSERT_EQ(fake_.log.size(), 1u);
    EXPECT_EQ(fake_.log[0].op, kCardOpen);
    EXPECT_EQ(cm::cards[1].status, "This card file cannot be read.");
    // Another file opens, and then the save is copied.
    cm::copy_selected(model_.get(), 0);
    g_pick_path = "/cards/spare.mcd";
    cm::serve_picker(model_.get());
    // The log was not cleared between the two picks, so it holds the refused open, the successful
    // open and the copy, in that order.
    ASSERT_EQ(fake_.log.size(), 3u);
    EXPECT_EQ(fake_.log[1].op, kCardOpen);
    EXPECT_EQ(fake_.paths[1], "/cards/spare.mcd");
    EXPECT_EQ(fake_.log[2].op, kCardCopy);
    EXPECT_EQ(cm::cards[1].saves.size(), 1u);
}

TEST_F(CardManagerTest, ClosingWithCleanDraftsClosesAtOnce) {
    open_manager();
    // The argument tells whether the launcher is to exit as well. With false just the manager
    // closes; with true exit_ready is set once nothing is left to ask.
    cm::request_close(false);
    EXPECT_FALSE(cm::open);
    EXPECT_FALSE(cm::exit_ready);
    EXPECT_EQ(cm::guard.action, 0);
    // Set by hand to reuse the loaded cards, where opening the manager again would send its
    // commands anew.
    cm::open = true;
    cm::request_close(true);
    EXPECT_FALSE(cm::open);
    EXPECT_TRUE(cm::exit_ready);
}

TEST_F(CardManagerTest, ExitWithTwoDirtyDraftsAsksAboutEachInTurn) {
    open_manager();
    // The flags are set in the service and reach the manager through sync; until then it would
    // still take both drafts for clean and close.
    fake_.card[0].dirty = fake_.card[1].dirty = 1;
    cm::sync();
    cm::request_close(true);
    EXPECT_TRUE(cm::open);
    std::string text = window_text();
    EXPECT_TRUE(contains(text, "Memory Card 1 has unsaved changes.")) << text;
    ASSERT_TRUE(click("Discard Changes"));
    text = window_text();
    // One answer settles one card. The close request stays pending and moves on to the next dirty
    // draft, so neither can be lost unasked.
    EXPECT_TRUE(cm::open);
    EXPECT_TRUE(contains(text, "Memory Card 2 has unsaved changes.")) << text;
    EXPECT_FALSE(cm::exit_ready);
    ASSERT_TRUE(click("Discard Changes"));
    EXPECT_TRUE(cm::exit_ready);
    EXPECT_FALSE(cm::open);
    EXPECT_EQ(fake_.log.back().op, kCardDiscard);
    EXPECT_EQ(fake_.log.back().confirm, 1);
}

TEST_F(CardManagerTest, SaveAndContinueNeedsAWritableSoundCard) {
    open_manager();
    fake_.card[0].dirty = 1;
    fake_.card[0].writable = 0;
    cm::sync();
    cm::request_close(false);
    fake_.clear_log();
    // The button is still drawn for a card that cannot be written, so the click finds its label,
    // but it must send nothing and leave the question open.
    ASSERT_TRUE(click("Save and Continue"));
    EXPECT_TRUE(fake_.log.empty());
    EXPECT_TRUE(cm::open);
    // Save As stays offered; its pick saves to the new file and closes.
    ASSERT_TRUE(click("Save As and Continue"));
    ASSERT_TRUE(cm::picker.active);
    EXPECT_EQ(cm::picker.mode, 1);
    g_pick_path = "/cards/copy.mcd";
    // The save clears the dirty flag in the service, so the close that was waiting on this draft
    // finds nothing more to ask and goes through.
    cm::serve_picker(model_.get());
    ASSERT_FALSE(fake_.log.empty());
    EXPECT_EQ(fake_.log.back().op, kCardSaveAs);
    EXPECT_FALSE(cm::open);
}

TEST_F(CardManagerTest, KeepEditingDropsTheGuard) {
    open_manager();
    fake_.card[1].dirty = 1;
    cm::sync();
    cm::request_close(true);
    // Card 1 of the screen is clean, so the question goes straight to slot 1.
    EXPECT_EQ(cm::guard.card, 1);
    ASSERT_TRUE(click("Keep Editing"));
    // Action 0 means that no question is pending. Keeping the draft also cancels the exit, so the
    // user has to ask for it again.
    EXPECT_EQ(cm::guard.action, 0);
    EXPECT_TRUE(cm::open);
    EXPECT_FALSE(cm::exit_ready);
}

// ---- Prompts and file exchanges -----------------------------------------------------

TEST_F(CardManagerTest, SaveConfirmationRefusesAChangedDraft) {
    open_manager();
    fake_.card[0].dirty = 1;
    cm::sync();
    cm::request_save(0, false);
    EXPECT_TRUE(contains(window_text(), "Save Memory Card 1?"));
    ++fake_.card[0].revision;  // the draft changes under the prompt
    cm::sync();
    fake_.clear_log();
    // The word also stands in the prompt's heading and on the panes behind it. The click takes the
    // last drawing of it, which is the prompt's button.
    ASSERT_TRUE(click("Save"));
    EXPECT_TRUE(fake_.log.empty());
    EXPECT_EQ(cm::notice, "Draft changed after confirmation was opened; review and save again.");
    // The refusal ends the prompt, so a second click cannot save a draft that the user has not
    // confirmed.
    EXPECT_FALSE(cm::save_prompt.active);
    EXPECT_FALSE(contains(window_text(), "Save Memory Card 1?"));
    // Raised again on the current draft, it saves.
    cm::request_save(0, false);
    ASSERT_TRUE(click("Save"));
    ASSERT_EQ(fake_.log.size(), 1u);
    EXPECT_EQ(fake_.log[0].op, kCardSave);
}

TEST_F(CardManagerTest, DeleteRefusesAChangedSelection) {
    fake_.card[0].saves = {make_save("BASLUS-A", "Alpha", 1)};
    open_manager();
    cm::cards[0].selected = 0;
    // Built by hand with a revision one behind the card's, as if the card had changed after the
    // prompt was raised. Name and index still match, so the revision alone has to stop the delete.
    cm::delete_prompt =
        cm::DeletePrompt{true, false, 0, 0, cm::cards[0].revision - 1, "BASLUS-A", "Alpha"};
    std::string text = window_text();
    EXPECT_TRUE(contains(text, "Delete from Memory Card 1 draft?"));
    fake_.clear_log();
    ASSERT_TRUE(click("Delete"));
    EXPECT_TRUE(fake_.log.empty());
    EXPECT_EQ(cm::notice, "Save selection changed; select it again");
    EXPECT_EQ(cm::cards[0].saves.size(), 1u);
    // The same prompt with the current revision goes through, which shows that nothing else about
    // it caused the refusal.
    cm::delete_prompt =
        cm::DeletePrompt{true, false, 0, 0, cm::cards[0].revision, "BASLUS-A", "Alpha"};
    ASSERT_TRUE(click("Delete"));
    ASSERT_EQ(fake_.log.size(), 1u);
    EXPECT_EQ(fake_.log[0].op, kCardDelete);
    EXPECT_EQ(fake_.log[0].confirm, 1);
    EXPECT_EQ(cm::notice, "Save removed from the draft. Use Save Card to write changes.");
    EXPECT_TRUE(cm::cards[0].saves.empty());
}

TEST_F(CardManagerTest, ExportSuggestsTheSaveBesideTheCard) {
    fake_.card[0].saves = {make_save("BASLUS-00001", "Alpha", 1)};
    open_manager();
    cm::cards[0].selected = 0;
    const uint64_t revision = cm::cards[0].revision;
    cm::request_export(0);
    ASSERT_TRUE(cm::picker.active);
    EXPECT_EQ(cm::picker.mode, 3);
    // The suggestion joins the folder of the card file, /cards, with the save's own file name and
    // the extension .mcs.
    EXPECT_EQ(cm::picker.path, fs::path("/cards/BASLUS-00001.mcs"));
    // The card moves on while the file dialog is open.
    ++fake_.card[0].revision;
    cm::sync();
    g_pick_path = "/out/alpha.mcs";
    cm::serve_picker(model_.get());
    EXPECT_EQ(fake_.log.back().op, kCardExport);
    EXPECT_EQ(fake_.log.back().revision, revision);
    EXPECT_EQ(fake_.paths.back(), "/out/alpha.mcs");
    EXPECT_EQ(cm::notice, "MCS exported. No card changed and no backup created.");
}

TEST_F(CardManagerTest, OnePickAtATime) {
    open_manager();
    cm::request_open(0, nullptr);
    EXPECT_THROW(cm::request_import(1), std::runtime_error);
    // EXPECT_THROW checks the type but drops the exception, so a second attempt is needed to read
    // its message.
    try {
        cm::request_import(1);
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "A file selection is already pending");
    }
    // The refused requests must not have replaced the pick that was waiting, which is still the
    // open request.
    EXPECT_EQ(cm::picker.mode, 0);
    // Taken by the shell, the pick leaves room for the next.
    g_pick_path.clear();
    cm::serve_picker(model_.get());
    EXPECT_FALSE(cm::picker.active);
    cm::request_import(1);
    EXPECT_EQ(cm::picker.mode, 2);
    // An import starts in the folder of the slot's own card file, here that of /cards/two.mcd.
    EXPECT_EQ(cm::picker.path, fs::path("/cards"));
    g_pick_path = "/saves/one.mcs";
    cm::serve_picker(model_.get());
    EXPECT_EQ(fake_.log.back().op, kCardImport);
    EXPECT_EQ(cm::notice, "Save imported into the draft. Use Save Card to write changes.");
}

TEST_F(CardManagerTest, AFailedPickCallbackReachesTheNotice) {
    open_manager();
    cm::request_import(0);
    // Set after the manager has opened, so that the import is what gets refused and not the
    // opening of the cards.
    fake_.refuse = "That file is not a save.";
    g_pick_path = "/saves/bad.bin";
    cm::serve_picker(model_.get());
    // The error must end in the notice; if it escaped serve_picker, the exception would fail the
    // test.
    EXPECT_EQ(cm::notice, "That file is not a save.");
}

TEST_F(CardManagerTest, ThePlatformPickerOfThisBuildExplainsItself) {
    open_manager();
    // Puts the real picker back in place of the one from SetUp. It offers no dialog in the build
    // these tests run in, so the request ends in a message and sends no command.
    cm::platform_picker = cm::platform_card_pick;
    cm::request_open(1, nullptr);
    fake_.clear_log();
    cm::serve_picker(model_.get());
    EXPECT_TRUE(fake_.log.empty());
    EXPECT_EQ(cm::notice, "No writable card service is available on this platform.");
}

TEST_F(CardManagerTest, OpeningOverADirtyDraftAsksFirst) {
    open_manager();
    fake_.card[0].dirty = 1;
    cm::sync();
    // Asking for a file is allowed with a dirty draft. The question comes once a file is picked,
    // as a pick without a file would threaten nothing.
    cm::request_open(0, nullptr);
    g_pick_path = "/cards/other.mcd";
    fake_.clear_log();
    cm::serve_picker(model_.get());
    EXPECT_TRUE(fake_.log.empty());
    // Action 1 is an open that waits for an answer; the picked path is kept with it until then.
    EXPECT_EQ(cm::guard.action, 1);
    ASSERT_TRUE(click("Discard Changes"));
    // The discard goes first and the waiting open second. The answer carries on with the file
    // already picked, without another dialog.
    ASSERT_EQ(fake_.log.size(), 2u);
    EXPECT_EQ(fake_.log[1].op, kCardOpen);
    EXPECT_EQ(fake_.paths[1], "/cards/other.mcd");
    EXPECT_EQ(cm::guard.action, 0);
}

TEST_F(CardManagerTest, BackupFolderPicks) {
    open_manager();
    fake_.clear_log();
    // Emptied first, so that the checks below show that neither a cancelled pick nor a successful
    // one writes a notice.
    cm::notice.clear();
    // A null path is a cancelled folder dialog and must not be sent on as an empty folder, which
    // would clear the setting.
    cm::backup_folder_chosen(0, nullptr);
    EXPECT_TRUE(fake_.log.empty());
    EXPECT_TRUE(cm::notice.empty());
    cm::backup_folder_chosen(1, "/backups/b");
    EXPECT_EQ(fake_.log.back().op, kCardBackupSecondary);
    // The folder number chooses the command and not the card; the folders serve both cards, so the
    // card field stays 0.
    EXPECT_EQ(fake_.log.back().card, 0);
    EXPECT_TRUE(cm::notice.empty());
    EXPECT_EQ(fake_.backup[1], "/backups/b");
    ASSERT_TRUE(click("Backup locations"));
    const std::string text = window_text();
    EXPECT_TRUE(contains(text, "Primary: Not configured")) << text;
    EXPECT_TRUE(contains(text, "Secondary: /backups/b"));
}

TEST_F(CardManagerTest, ShutdownDestroysTheServiceAndForgets) {
    open_manager();
    cm::notice = "x";
    cm::shutdown();
    // TearDown shuts the manager down once more after this, so a shutdown without a service has to
    // be harmless.
    EXPECT_EQ(fake_.destroyed, 1);
    EXPECT_EQ(cm::service, nullptr);
    EXPECT_FALSE(cm::cards[0].loaded);
    EXPECT_TRUE(cm::notice.empty());
    EXPECT_EQ(cm::delete_prompt.card, -1);
}

// ---- The window ----------------------------------------------------------------------

TEST_F(CardManagerTest, FitShortensByWholeCharacters) {
    // The text is measured inside a frame because ImGui has no current font outside one.
    frame([&] {
        // The test font is monospaced: seven letters to the width of three
        // and "...".
        const float three = std::ceil(ImGui::CalcTextSize("abc...").x);
        EXPECT_EQ(cm::fit("abcdefg", three), "abc...");
        // One pixel less than three letters and the dots need leaves room for two letters.
        EXPECT_EQ(cm::fit("abcdefg", three - 1.0f), "ab...");
        EXPECT_EQ(cm::fit("abcdefg", 1000.0f), "abcdefg");
        // The dots come back even where they do not fit themselves, so a shortened text never
        // turns into an empty one.
        EXPECT_EQ(cm::fit("abcdefg", 2.0f), "...");
        // "é" is two bytes; the shortened text never ends inside one.
        const std::string wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
        // Stepping the width by single pixels passes each possible cut, including the ones that
        // would fall between the two bytes of a character.
        for (float w = 0.0f; w < 60.0f; w += 1.0f) {
            const std::string f = cm::fit(wide, w);
            if (f == wide) continue;
            ASSERT_EQ(f.substr(f.size() - 3), "...");
            // Without the dots, the kept part must be a whole number of two-byte characters, so an
            // odd length means that one was split.
            EXPECT_EQ((f.size() - 3) % 2, 0u) << w;
        }
    });
}

TEST_F(CardManagerTest, WindowSizeFollowsTheDisplay) {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1000.0f, 600.0f);
    io.FontGlobalScale = 16.0f / 13.0f;
    open_manager();
    window_text(2);
    ImGuiWindow *w = ImGui::FindWindowByName("Memory Card Manager");
    ASSERT_NE(w, nullptr);
    // The window is held 24 pixels smaller than the display in both directions: 1000 - 24 and 600
    // - 24.
    EXPECT_FLOAT_EQ(w->Size.x, 976.0f);
    EXPECT_FLOAT_EQ(w->Size.y, 576.0f);
    // Far below the smallest size allowed, so the next frames must bring the window back to its
    // minimum of 620 by 330.
    ImGui::SetWindowSize("Memory Card Manager", ImVec2(100.0f, 100.0f));
    window_text(2);
    EXPECT_FLOAT_EQ(w->Size.x, 620.0f);
    EXPECT_FLOAT_EQ(w->Size.y, 330.0f);
    io.FontGlobalScale = 1.0f;
}

TEST_F(CardManagerTest, PanesShowTheCardsAndTheirButtons) {
    fake_.card[0].saves = {make_save("BASLUS-00001", "Alpha Save", 2),
                           make_save("BASLUS-%s%n", "100%s %d done", 1)};
    fake_.card[0].note = "Note with %s in it";
    // Given by hand and not computed: the two saves above add up to three blocks, yet the pane
    // must show the 13 the service reports.
    fake_.card[0].free = 13;
    // Validity and writability are separate flags that lead to separate lines on the pane, so this
    // card must show both of them.
    fake_.card[1].valid = 0;
    fake_.card[1].writable = 0;
    open_manager();
    const std::string text = window_text();
    EXPECT_TRUE(contains(text, "Drag or copy saves between card drafts."));
    EXPECT_TRUE(contains(text, "one.mcd"));
    EXPECT_TRUE(contains(text, "Valid card | 13 / 15 blocks free"));
    EXPECT_TRUE(contains(text, "Damaged card | 15 / 15 blocks free"));
    EXPECT_TRUE(contains(text, "Disk file is read-only: use Save Card As."));
    EXPECT_TRUE(contains(text, "Alpha Save"));
    EXPECT_TRUE(contains(text, "BASLUS-00001"));
    // Texts from the card are shown as they are, never read as formats.
    EXPECT_TRUE(contains(text, "100%s %d done"));
    EXPECT_TRUE(contains(text, "BASLUS-%s%n"));
    EXPECT_TRUE(contains(text, "Note with %s in it"));
    EXPECT_TRUE(contains(text, "Copy to Card 2"));
    EXPECT_TRUE(contains(text, "Copy to Card 1"));
    EXPECT_FALSE(contains(text, "No saves. Drop a save"));  // card 2 is damaged
}

TEST_F(CardManagerTest, ARowClickSelectsAndDetailsDescribeIt) {
    fake_.card[0].saves = {make_save("BASLUS-00001", "Alpha Save", 2)};
    open_manager();
    ASSERT_TRUE(click("Alpha Save"));
    EXPECT_EQ(cm::cards[0].selected, 0);
    ASSERT_TRUE(click("Details", true));  // card 1's pane draws first
    EXPECT_TRUE(cm::details);
    EXPECT_EQ(cm::details_slot, 0);
    const std::string text = window_text();
    EXPECT_TRUE(contains(text, "Memory Card: 1")) << text;
    // The size is 2 blocks of 8192 bytes. No icon frames are listed, as make_save was given none.
    EXPECT_TRUE(contains(text, "Size: 16384 bytes | 2 blocks | 0 icon frames"));
    EXPECT_TRUE(contains(text, "Structure: Valid chain and directory"));
    ASSERT_TRUE(click("Close"));
    EXPECT_FALSE(cm::details);
}

TEST_F(CardManagerTest, NarrowPanesWrapTheButtons) {
    frame([&] {
        const float wide = cm::bottom_button_rows(0, 2000.0f);
        EXPECT_EQ(wide, 1);
        // Five buttons cannot fit two rows at this width. The exact number of rows depends on the
        // font, so just a lower bound is checked.
        EXPECT_GT(cm::bottom_button_rows(0, 150.0f), 2);
        // At one pixel no two buttons can share a row, so each of the five gets its own. This is
        // the most rows the pane has to make room for.
        EXPECT_EQ(cm::bottom_button_rows(1, 1.0f), 5);
    });
}

TEST(CardManagerWindow, BlockSidesAndIconFrames) {
    // 17.2 is what fifteen squares with fourteen 3-pixel gaps leave in 300 pixels: (300 - 42) /
    // 15. The next two widths hit the limits: 40 would give a negative side and gets 2, and 2000
    // is capped at 22.
    EXPECT_FLOAT_EQ(cm::block_side(300.0f), 17.2f);
    EXPECT_FLOAT_EQ(cm::block_side(40.0f), 2.0f);
    EXPECT_FLOAT_EQ(cm::block_side(2000.0f), 22.0f);
    struct Case {
        size_t frames;
        double seconds;
        size_t shown;
    };
    // The times sit just beside each change. Two frames switch between 0.31 and 0.33 seconds and
    // are back at the first by 0.65; three frames switch around 0.22, 0.44 and 0.66. One frame or
    // none gives 0 at any time, so a count of zero must not be divided by.
    const Case cases[] = {{2, 0.0, 0},  {2, 0.31, 0}, {2, 0.33, 1}, {2, 0.65, 0}, {3, 0.21, 0},
                          {3, 0.23, 1}, {3, 0.45, 2}, {3, 0.67, 0}, {1, 5.0, 0},  {0, 1.0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(cm::icon_frame(c.frames, c.seconds), c.shown) << c.frames << " " << c.seconds;
}

TEST_F(CardManagerTest, DraggingASaveOntoTheOtherCardCopiesIt) {
    fake_.card[0].saves = {make_save("BASLUS-00001", "Alpha Save", 2)};
    open_manager();
    window_text();
    const ImVec2 from = last_text_position("Alpha Save");
    // The hint is drawn for a card without saves, so it marks the other card's pane as the place
    // to drop on.
    const ImVec2 to = last_text_position("No saves. Drop a save");
    ASSERT_GE(from.x, 0.0f);
    ASSERT_GE(to.x, 0.0f);
    fake_.clear_log();
    ImGuiIO &io = ImGui::GetIO();
    // Each call is one frame with one mouse state, because ImGui notices a press, a move and a
    // release by comparing a frame with the one before.
    auto step = [&](ImVec2 at, bool down) {
        io.MousePos = at;
        io.MouseDown[0] = down;
        frame([&] { cm::draw(model_.get()); });
    };
    step(from, false);
    step(from, true);
    // ImGui starts a drag once the held mouse has moved past a threshold, so the way is covered in
    // eight steps with the button down. The last one, i = 8, ends exactly on the target.
    for (int i = 1; i <= 8; ++i)
        step(ImVec2(from.x + (to.x - from.x) * i / 8.0f, from.y + (to.y - from.y) * i / 8.0f),
             true);
    step(to, false);
    // One more frame with the button up shows that the drop is handled once and is not sent again.
    step(to, false);
    ASSERT_EQ(fake_.log.size(), 1u);
    EXPECT_EQ(fake_.log[0].op, kCardCopy);
    EXPECT_EQ(fake_.log[0].card, 0);
    EXPECT_EQ(fake_.log[0].other, 1);
    EXPECT_EQ(cm::cards[1].saves.size(), 1u);
}

TEST_F(CardManagerTest, AClosedManagerDrawsNothing) {
    open_manager();
    EXPECT_TRUE(contains(window_text(), "Drag or copy saves"));
    cm::request_close(false);
    EXPECT_FALSE(contains(window_text(), "Drag or copy saves"));
}

// ---- The saves panel's manager button --------------------------------------------------

TEST_F(CardManagerTest, SavesPanelOpensTheManager) {
    init_model();
    for (int i = 0; i < 3; ++i) frame([&] { panel_save_draw(model_.get(), theme_); });
    EXPECT_TRUE(contains(drawn_text(), "Open Memory Card Manager"));
    // Draws the panel and not the manager's window, which is why the fixture's own click cannot be
    // used here.
    drawn::click_at([&] { frame([&] { panel_save_draw(model_.get(), theme_); }); },
                    last_text_position("Open Memory Card Manager"));
    EXPECT_TRUE(cm::open);
    EXPECT_EQ(fake_.log.size(), 2u);
}

TEST_F(CardManagerTest, NoButtonForAnotherServiceVersionOrInGame) {
    // Changed before init, so the model is set up with the other version from the start.
    ops_.version = 2;
    init_model();
    for (int i = 0; i < 2; ++i) frame([&] { panel_save_draw(model_.get(), theme_); });
    EXPECT_FALSE(contains(drawn_text(), "Open Memory Card Manager"));
    ops_.version = 1;
    model_->in_game = true;
    cm::open_manager(model_.get());
    EXPECT_FALSE(cm::open);
}

// ---- Host card slots ---------------------------------------------------------------------

struct HostCalls {
    // Records what the panel asks of the host and holds the figures that inspect reports. A test
    // sets these before init, which inspects the slots.
    std::vector<std::string> selected;
    std::vector<std::string> created;
    int defaults = 0;
    int total = 59, used = 3;
    const char *text = "";
};
HostCalls *g_host = nullptr;

const char *const kSlotPatterns[] = {"*.raw", nullptr, "*.gci"};
// The second slot has no texts and no patterns, so the panel has to fall back on its own label for
// it.
const RecompLauncherCHostCardSlot kSlots[2] = {
    {"Slot A", "Insert a card", kSlotPatterns, 3, "GameCube card (.raw .gci)"},
    {nullptr, nullptr, nullptr, 0, nullptr},
};

// Builds a host that accepts everything. Its callbacks return 0 for success, the reverse of
// fake_execute above, where 0 is a refusal.
RecompLauncherCHostCards host_cards(int slots, int switches) {
    RecompLauncherCHostCards h{};
    h.slots = kSlots;
    h.slot_count = slots;
    h.set_path = [](void *, int, const char *path, char *, size_t) {
        // An eject arrives here as an empty string, so the path can be recorded without a null
        // check.
        g_host->selected.push_back(path);
        return 0;
    };
    h.create = [](void *, int, const char *path, char *, size_t) {
        g_host->created.push_back(path);
        return 0;
    };
    h.slot_switches = switches;
    h.inspect = [](void *, int, const char *, RecompLauncherCHostCardInfo *out) {
        out->ok = 1;
        out->total_blocks = g_host->total;
        out->used_blocks = g_host->used;
        copy_str(out->text, sizeof out->text, g_host->text);
        return 0;
    };
    return h;
}

class HostSlotsTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        g_host = &calls_;
    }
    void TearDown() override {
        g_host = nullptr;
        ThemedImGui::TearDown();
    }
    void init(const char *console, const RecompLauncherCHostCards &cards, bool in_game = false,
              const char *path0 = "/cards/a.raw") {
        // The configuration takes the address of the table, so the argument, often a temporary, is
        // first copied into a member that lives as long as the model.
        cards_ = cards;
        RecompLauncherCConfig c{};
        c.console_name = console;
        c.card_service = &cards_;
        c.in_game = in_game ? 1 : 0;
        LauncherSettings s{};
        copy_str(s.CardPath[0], sizeof s.CardPath[0], path0);
        s.HostCardSlot[1] = -1;  // slot 2 starts switched off
        model_.init(c, "", &s);
        // Stops at once if the console name did not lead to a profile with host-managed slots, as
        // the cases would then be looking at another panel.
        ASSERT_EQ(model_->profile->save_kind, 3);
        // The block counts in the tabs and headings come from an inspection, so both slots are
        // inspected before anything is drawn.
        for (int i = 0; i < 2; ++i) lm_inspect_host_card(model_.get(), i);
    }
    std::string panel_text() {
        for (int i = 0; i < 3; ++i) frame([&] { panel_save_draw(model_.get(), theme_); });
        return drawn_text();
    }
    bool click(const char *label) {
        panel_text();
        const ImVec2 at = last_text_position(label);
        if (at.x < 0) return false;
        drawn::click_at([&] { frame([&] { panel_save_draw(model_.get(), theme_); }); }, at);
        return true;
    }

    HostCalls calls_;
    RecompLauncherCHostCards cards_{};
    // Declared last and so destroyed first, while the host table it was given still exists.
    Model model_;
};

TEST_F(HostSlotsTest, GameCubeTabsNeverCountBlocks) {
    init("NINTENDO GAMECUBE", host_cards(2, 0));
    EXPECT_EQ(host_card_tab_label(model_.get(), 0), "Slot A");
    EXPECT_EQ(host_card_tab_label(model_.get(), 1), "Card 2");
    const std::string text = panel_text();
    EXPECT_TRUE(contains(text, "Slot A"));
    EXPECT_TRUE(contains(text, "Card 2"));
    EXPECT_TRUE(contains(text, "3 / 59"));  // the slot's own heading still counts
    EXPECT_TRUE(contains(text, "a.raw"));
    EXPECT_TRUE(contains(text, "Eject"));
    EXPECT_TRUE(contains(text, "New"));
}

TEST_F(HostSlotsTest, OtherHostsCountBlocksOnTheirTabs) {
    init("NINTENDO GAMECUBE", host_cards(2, 0));
    // A copy of the GameCube profile that differs in its id alone, which shows that the id decides
    // whether tabs count blocks. It is static because the model keeps a pointer to it.
    static const LauncherSystemProfile other = [] {
        LauncherSystemProfile p = kSystemProfileGameCube;
        p.id = "example";
        return p;
    }();
    model_->profile = &other;
    EXPECT_EQ(host_card_tab_label(model_.get(), 0), "Slot A \xC2\xB7 3/59");
    EXPECT_EQ(host_card_tab_label(model_.get(), 1), "Card 2");  // never inspected
}

TEST_F(HostSlotsTest, OneSlotHostDrawsTheSlotWithoutTabs) {
    init("SEGA DREAMCAST", host_cards(1, 0), false, "");
    EXPECT_EQ(launcher_model_card_tabs(model_.get()), 0);
    const std::string text = panel_text();
    EXPECT_TRUE(contains(text, "Slot A"));
    EXPECT_TRUE(contains(text, "Insert a card"));
    EXPECT_FALSE(contains(text, "Card 2"));
    EXPECT_FALSE(contains(text, "SAVES"));
}

TEST_F(HostSlotsTest, AnEmptyCardShowsNoUseButItsNote) {
    // The used count stays at 3, so a panel that did not check for a total of zero would draw 3 /
    // 0.
    calls_.total = 0;
    // The %s has to appear on screen as it stands, which proves that the host's note is not used
    // as a format.
    calls_.text = "Card is formatted for another region (%s).";
    init("SEGA DREAMCAST", host_cards(1, 0));
    const std::string text = panel_text();
    EXPECT_FALSE(contains(text, "/0"));
    EXPECT_TRUE(contains(text, "Card is formatted for another region (%s)."));
}

TEST_F(HostSlotsTest, SwitchedSlotsHaveNoEjectAndAskForADefaultCard) {
    RecompLauncherCHostCards h = host_cards(2, 1);
    // Writes the path into the caller's buffer and counts the calls, so the test can tell how
    // often a default card was asked for.
    h.default_card = [](void *, int, char *path, size_t size, char *, size_t) {
        ++g_host->defaults;
        copy_str(path, size, "/cards/default.raw");
        return 0;
    };
    init("NINTENDO GAMECUBE", h);
    // The count so far is taken as the base, so requests made while the model was set up do not
    // count against the click.
    const int defaults = calls_.defaults;
    std::string text = panel_text();
    EXPECT_TRUE(contains(text, "Enabled"));
    EXPECT_FALSE(contains(text, "Eject"));
    model_->card_tab = 1;
    text = panel_text();
    // The -1 given in init has become a plain 0 by now: the slot is off, and showing it has not
    // switched it on.
    EXPECT_EQ(model_->settings.HostCardSlot[1], 0);
    ASSERT_TRUE(click("Enabled"));
    EXPECT_EQ(model_->settings.HostCardSlot[1], 1);
    // Slot 2 had no card, so switching it on asks the host for one exactly once and stores the
    // path it gave.
    EXPECT_EQ(calls_.defaults, defaults + 1);
    EXPECT_STREQ(model_->settings.CardPath[1], "/cards/default.raw");
}

TEST_F(HostSlotsTest, InGameTheSlotsStayAsTheyAre) {
    RecompLauncherCHostCards h = host_cards(1, 0);
    init("SEGA DREAMCAST", h, true);
    const std::string text = panel_text();
    EXPECT_TRUE(contains(text, "Close the game before changing memory cards."));
    // Forgets what the setup may have sent, so that anything recorded from here on comes from the
    // click.
    calls_.selected.clear();
    // The button stays on screen during a game, so the label is found, but the click must reach
    // neither the host nor the settings.
    ASSERT_TRUE(click("Eject"));
    EXPECT_TRUE(calls_.selected.empty());
    EXPECT_STREQ(model_->settings.CardPath[0], "/cards/a.raw");
}

TEST_F(HostSlotsTest, EjectClearsTheSlotThroughTheHost) {
    init("SEGA DREAMCAST", host_cards(1, 0));
    calls_.selected.clear();
    ASSERT_TRUE(click("Eject"));
    ASSERT_EQ(calls_.selected.size(), 1u);
    // The host hears of the eject as an empty path, and the setting is emptied along with it.
    EXPECT_EQ(calls_.selected[0], "");
    EXPECT_STREQ(model_->settings.CardPath[0], "");
    EXPECT_TRUE(contains(panel_text(), "Insert a card"));
}

TEST_F(HostSlotsTest, BrowseOffersTheSlotsPatterns) {
    init("SEGA DREAMCAST", host_cards(1, 0));
    g_picker = BuiltinPickerState{};
    // Makes Browse use the built-in picker, whose state the test can read, in place of a system
    // dialog that would wait for a user.
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
    ASSERT_TRUE(click("Browse"));
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Slot A");
    // The slot lists three patterns, one of them null, and the picker receives the two real ones
    // in their order.
    EXPECT_EQ(g_picker.patterns, (std::vector<std::string>{"*.raw", "*.gci"}));
    calls_.selected.clear();
    // Stands for the user's choice and runs the callback that Browse left with the picker, which
    // passes the path to the host and then to the settings.
    builtin_picker_finish("/cards/b.raw");
    ASSERT_EQ(calls_.selected.size(), 1u);
    EXPECT_EQ(calls_.selected[0], "/cards/b.raw");
    EXPECT_STREQ(model_->settings.CardPath[0], "/cards/b.raw");
    // The picker's state is global and keeps its callback, so it is emptied before the model it
    // refers to goes away.
    g_picker = BuiltinPickerState{};
}

}  // namespace
