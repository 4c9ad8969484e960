/*
 * Assembles a test ROM image in which code and data are interleaved at fixed addresses. Listings
 * come from one table, the text records that fill the gaps between them from another, and the
 * phrase list and builder table are written from their own arrays. Code reaches a record by
 * calling $01CEC4 right in front of it: the return address is the record's address, and execution
 * resumes behind the record. Listing sizes, record addresses and record lengths therefore have to
 * fit each other exactly, and a change to one means checking its neighbours.
 */
#include "tests/game/rules/announcement_image.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/asm68k.h"
#include "tests/support/text_forms.h"

namespace game_rules {

// The nine addresses take 36 bytes from $01A8B8, which ends exactly at the first builder, $01A8DC.
// Several are labels inside a longer piece, such as $01A97C in the piece at $01A912, so a change
// in that listing's size moves the real entry away from the address given here.
const uint32_t kBuilders[9] = {0x01A8DC, 0x01A97C, 0x01AA7E, 0x01AB44, 0x01AB4A,
                               0x01AB50, 0x01AB60, 0x01ABC2, 0x01ABDE};

// A piece that ends in BSR.W $01CEC4 must end exactly where its record begins. The one at $01A8DC
// is two BSR.W of four bytes, so the record is at $01A8E4; its length of 4 puts the next piece at
// $01A8E8. Labels such as r01A914 spell the address they must assemble to, because other pieces
// branch there by number. Changing a .S branch to .W, or adding an instruction, shifts everything
// after it in that piece.
const std::vector<AnnouncementPiece> &announcement_pieces() {
    // In the first piece the walk starts from 7 and takes off the byte after every $FA in the
    // text, then halves the rest into byte 3 of the record. For the opening $0004FA01 alone that
    // is 7 - 1 = 6, halved to 3. In the last piece two nibbles become two characters: $23 shifts
    // to $0230, then $0203, and adding $3030 gives $3233, the text 23. That word and a length of 4
    // are pushed as a record, and ADDQ.L #4,SP drops both after the append.
    static const std::vector<AnnouncementPiece> pieces = {
        {0x01A81A, 0x01A8B8, R"(
                BCLR    #7,$DC60.w
                BEQ.W   $01B672
                JSR     $0228CA
                JSR     $01AD54
                MOVEM.L D0-D3/A0-A3,-(SP)
                TST.W   $E364.w
                BPL.S   shown
                TST.W   $B074.w
                BMI.S   restore
                MOVE.W  #2,$E2DE.w
                MOVE.W  $B074.w,D0
                ADDQ.W  #4,D0
                MOVE.W  D0,$E2DA.w
                BRA.S   draw
        shown:  MOVE.L  #$0004FA01,$E2DE.w
                LEA     $E2DE.w,A3
                MOVE.W  $E364.w,D0
                LSL.W   #2,D0
                LEA     $01A8B8,A0
                MOVEA.L 0(A0,D0.W),A0
                JSR     (A0)
                MOVE.B  #7,D0
                MOVE.W  (A3),D1
                SUBQ.W  #3,D1
        walk:   CMPI.B  #$FA,2(A3,D1.W)
                BNE.S   next
                SUB.B   3(A3,D1.W),D0
        next:   DBF     D1,walk
                ASR.B   #1,D0
                MOVE.B  D0,3(A3)
                TST.W   $B074.w
                BMI.S   plain
                MOVE.W  $B074.w,D0
                ADDQ.W  #4,D0
                MOVE.W  D0,$E2DA.w
                BRA.S   draw
        plain:  MOVE.W  #3,$E2DA.w
                MOVE.W  #180,$E2D8.w
        draw:   JSR     $022548
        restore: MOVEM.L (SP)+,D0-D3/A0-A3
                RTS
        )"},
        {0x01A8DC, 0x01A8E4, R"(
                BSR.W   $01A914
                BSR.W   $01CEC4
        )"},
        {0x01A8E8, 0x01A8F0, R"(
                BSR.W   $01AD2C
                BSR.W   $01CEC4
        )"},
        {0x01A912, 0x01A98C, R"(
                RTS
        r01A914: TST.B  $DC66.w
                BMI.S   try
                MOVEQ   #6,D1
                BTST    #0,$DC62.w
                BNE.W   $01AC2A
                MOVE.W  #7,D1
                BTST    #6,$DC64.w
                BNE.W   $01AC2A
                MOVE.W  #8,D1
                TST.B   $DC62.w
                BMI.W   $01AC2A
                MOVE.W  #9,D1
                BTST    #6,$DC66.w
                BNE.W   $01AC2A
                RTS
        r01A950:
        try:    MOVEQ   #10,D1
                CMPI.W  #4,$E364.w
                BNE.W   other
                BTST    #5,$BBC0.w
                BEQ.W   done
                MOVE.W  #12,D1
                BRA.S   done
        other:  BTST    #0,$DC62.w
                BEQ.S   done
                MOVE.W  #11,D1
        done:   BRA.W   $01AC2A
        r01A97C: BSR.S  $01A914
                CMPI.B  #$FF,$E362.w
                BEQ.W   $01B672
                BSR.W   $01CEC4
        )"},
        {0x01A998, 0x01A9AA, R"(
                BSR.W   $01AD2C
        r01A99C: BTST   #7,$DC66.w
                BNE.W   $01B672
                BSR.W   $01CEC4
        )"},
        {0x01A9AE, 0x01A9C4, R"(
                MOVE.W  $E360.w,D0
                SUB.W   $DC86.w,D0
        r01A9B6: BTST   #4,$DC5E.w
                BEQ.W   $01A9D4
        r01A9C0: BSR.W  $01CEC4
        )"},
        {0x01A9D2, 0x01A9D8, R"(
                RTS
        r01A9D4: BSR.W  $01CEC4
        )"},
        {0x01A9DC, 0x01A9FC, R"(
                TST.W   D0
                BPL.W   $01AA1C
                NEG.W   D0
                CMPI.W  #8,D0
                BLT.W   $01AA0A
                ADDQ.W  #7,D0
                LSR.W   #3,D0
                BSR.W   $01CE12
                BSR.W   $01CEDE
                BSR.W   $01CEC4
        )"},
        {0x01AA08, 0x01AA0E, R"(
                RTS
        r01AA0A: BSR.W  $01CEC4
        )"},
        {0x01AA1A, 0x01AA28, R"(
                RTS
        r01AA1C: CMPI.W #8,D0
                BLT.W   $01AA56
                BSR.W   $01CEC4
        )"},
        {0x01AA2E, 0x01AA3C, R"(
                LSR.W   #3,D0
        r01AA30: BSR.W  $01CE12
                BSR.W   $01CEDE
                BSR.W   $01CEC4
        )"},
        {0x01AA44, 0x01AA50, R"(
                CMPI.W  #1,D0
                BEQ.W   $01B672
                BSR.W   $01CEC4
        )"},
        {0x01AA54, 0x01AA60, R"(
                RTS
        r01AA56: TST.W  D0
                BEQ.W   $01AA6E
                BSR.W   $01CEC4
        )"},
        {0x01AA6C, 0x01AA72, R"(
                RTS
        r01AA6E: BSR.W  $01CEC4
        )"},
        {0x01AA7C, 0x01AA9C, R"(
                RTS
        r01AA7E: BSR.W  $01A914
                MOVE.W  $BBC4.w,D0
                CMPI.W  #$FFEF,D0
                BEQ.W   $01AAE0
                BCLR    #2,$DC68.w
                BNE.W   $01AAB0
                BSR.W   $01CEC4
        )"},
        {0x01AAA8, 0x01AABE, R"(
                BSR.W   $01AD2C
                BRA.W   $01A99C
        r01AAB0: BCLR   #5,$DC62.w
                BNE.W   $01AB1C
                BSR.W   $01CEC4
        )"},
        {0x01AADE, 0x01AAEE, R"(
                RTS
        r01AAE0: BCLR   #5,$DC62.w
                BNE.W   $01AB1C
                BSR.W   $01CEC4
        )"},
        {0x01AAFC, 0x01AB0A, R"(
                CMPI.B  #$FF,$E362.w
                BEQ.W   $01B672
                BSR.W   $01CEC4
        )"},
        {0x01AB18, 0x01AB20, R"(
                BRA.W   $01AD2C
        r01AB1C: BSR.W  $01CEC4
        )"},
        {0x01AB40, 0x01AB66, R"(
                BRA.W   $01AD2C
        r01AB44: MOVEQ  #4,D1
                BRA.W   $01AB7C
        r01AB4A: MOVEQ  #5,D1
                BRA.W   $01AB7C
        r01AB50: BTST   #7,$DC66.w
                BNE.W   $01A950
                MOVEQ   #3,D1
                BRA.W   $01AB62
        r01AB60: MOVEQ  #2,D1
        r01AB62: BSR.W  $01CEC4
        )"},
        {0x01AB6A, 0x01AB9E, R"(
                MOVE.W  $DC86.w,D0
                SUB.W   $E35E.w,D0
                ASR.W   #3,D0
                BSR.W   $01CE12
                BSR.W   $01CEDE
        r01AB7C: BSR.W  $01AC2A
                BSR.W   $01A914
                CMPI.B  #$FF,$E362.w
                BNE.W   more
                BTST    #4,$DC5E.w
                BNE.W   $01A9C0
                RTS
        more:   BSR.W   $01CEC4
        )"},
        {0x01ABAA, 0x01ABB2, R"(
                BSR.W   $01AD2C
                BSR.W   $01CEC4
        )"},
        {0x01ABB6, 0x01ABCA, R"(
                MOVE.W  $E360.w,D0
                SUB.W   $E35E.w,D0
                BRA.W   $01A9B6
        r01ABC2: BSR.W  $01A914
                BSR.W   $01CEC4
        )"},
        {0x01ABD6, 0x01AC16, R"(
                BSR.W   $01AD2C
                BRA.W   $01A99C
        r01ABDE: BSR.W  $01A914
                BTST    #7,$DC66.w
                BNE.W   $01B672
                MOVE.W  #1,D1
                BTST    #5,$BBC0.w
                BEQ.S   phrase
                CLR.W   D1
        phrase: BSR.W   $01AC2A
                MOVE.W  #536,D0
                SUB.W   $DC86.w,D0
                ADDQ.W  #7,D0
                LSR.W   #3,D0
                BSR.W   $01CE12
                BSR.W   $01CEDE
                BSR.W   $01CEC4
        )"},
        {0x01AC28, 0x01AC3E, R"(
                RTS
        r01AC2A: LEA    $01AC3E,A1
                BRA.S   count
        skip:   ADDA.W  (A1),A1
        count:  DBF     D1,skip
                JMP     $01CEDE
        )"},
        {0x01AD2C, 0x01AD34, R"(
                MOVE.B  $E362.w,D0
                BSR.W   $01CEC4
        )"},
        {0x01AD38, 0x01AD54, R"(
                ANDI.W  #$00FF,D0
                LSL.W   #4,D0
                LSR.B   #4,D0
                ADDI.W  #$3030,D0
                MOVE.W  D0,-(SP)
                MOVE.W  #4,-(SP)
                MOVEA.L SP,A1
                BSR.W   $01CEDE
                ADDQ.L  #4,SP
                RTS
        )"},
    };
    return pieces;
}

namespace {

// A text of n bytes that names its record: two letters for the short ones,
// else "<address>" padded with dots.
std::string tag(uint32_t record, uint16_t n, const char *two) {
    if (n == 2) return two;
    // Six characters and the terminator fit in eight bytes because the mask leaves at most four
    // hex digits.
    char name[8];
    std::snprintf(name, sizeof name, "<%04X>", static_cast<unsigned>(record & 0xFFFF));
    std::string t = name;
    // This cuts as well as pads: the record at $01AA28 has room for four bytes, so its text is
    // <AA2 without the rest. A length of 12 gives ten bytes, the name and four dots.
    t.resize(n, '.');
    return t;
}

}  // namespace

// The rows need not be in address order, since they are placed and looked up by address. The list
// is built on the first call and shared afterwards, so references to it stay valid.
const std::vector<InlineText> &inline_texts() {
    static const std::vector<InlineText> texts = [] {
        struct Row {
            uint32_t record;
            // Counts its own two bytes too, so record plus length is where the code goes on. The
            // lengths are all even, which keeps that code at an even address as the 68000
            // requires.
            uint16_t length;
            // Used only by the rows of length 4, whose two bytes of text are too few for an
            // address.
            const char *two;
        } rows[] = {
            {0x01A8E4, 4, "ab"}, {0x01A8F0, 34, ""},  {0x01A98C, 12, ""},  {0x01AA9C, 12, ""},
            {0x01AABE, 32, ""},  {0x01AAEE, 14, ""},  {0x01AB0A, 14, ""},  {0x01AB20, 32, ""},
            {0x01AB66, 4, "cd"}, {0x01AB9E, 12, ""},  {0x01ABB2, 4, "ef"}, {0x01ABCA, 12, ""},
            {0x01AC16, 18, ""},  {0x01A9AA, 4, "gh"}, {0x01A9C4, 14, ""},  {0x01A9D8, 4, "ij"},
            {0x01A9FC, 12, ""},  {0x01AA0E, 12, ""},  {0x01AA28, 6, ""},   {0x01AA3C, 8, ""},
            {0x01AA50, 4, "kl"}, {0x01AA60, 12, ""},  {0x01AA72, 10, ""},  {0x01AD34, 4, "#:"},
        };
        std::vector<InlineText> t;
        for (const Row &r : rows)
            t.push_back({r.record, r.length, tag(r.record, r.length - 2, r.two)});
        return t;
    }();
    return texts;
}

std::string text_at(uint32_t record) {
    for (const InlineText &t : inline_texts())
        if (t.record == record) return t.text;
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with an empty
    // text.
    ADD_FAILURE() << "no inline text at " << std::hex << record;
    return {};
}

// The position in the list is the number that the code at $01AC2A takes in D1. Its walk has no end
// check, and the pieces load numbers from 0 to 12, so the list must not get shorter.
const std::vector<std::string> &phrases() {
    // Phrase 3 has an odd length, so its record ends in a zero pad.
    static const std::vector<std::string> p = {"P0 ", "P1 ", "P2 ", "P3 xy", "P4 ",  "P5 ", "P6 ",
                                               "P7 ", "P8 ", "P9 ", "P10 ",  "P11 ", "P12 "};
    return p;
}

// With A1 saved, the return address is at 4(SP), and that is where the inline record lies. The
// append must leave A1 just behind the record, because A1 is written back as the return address
// and RTS then resumes at the code after the text.
void put_text_library(tvxq_test::SyntheticRom &rom) {
    // The inline append and the append, for the code that runs in the
    // floor behind the first builder's texts.
    tvxq_test::Asm68k(0x01CEC4, R"(
                MOVE.L  A1,-(SP)
                MOVEA.L 4(SP),A1
                BSR.W   $01CEDE
                MOVE.L  A1,4(SP)
                MOVEA.L (SP)+,A1
                RTS
        )")
        .put(rom);
    tvxq_test::put_append_form(rom);
    // Many pieces leave early by a conditional branch to this address, so its RTS returns to the
    // caller of the routine that branched.
    tvxq_test::Asm68k(0x01B672, "RTS").put(rom);
}

void put_announcements(tvxq_test::SyntheticRom &rom) {
    put_text_library(rom);
    for (const AnnouncementPiece &p : announcement_pieces())
        tvxq_test::Asm68k(p.origin, p.listing).put(rom);
    // The records go into the gaps left by the pieces. A listing that had grown past its end would
    // have its last bytes overwritten here.
    for (const InlineText &t : inline_texts()) {
        rom.put16(t.record, t.length);
        rom.put_string(t.record + 2, t.text);
    }
    // The same address that the phrase walk loads into A1. The list has 238 bytes before the piece
    // at $01AD2C and uses 80 of them.
    uint32_t a = 0x01AC3E;
    for (const std::string &p : phrases()) {
        // The length word plus the text rounded up to an even size: three characters and four
        // characters both give 6, five give 8. The walk adds this value to reach the next length
        // word, which has to be at an even address for the 68000 to read it.
        const uint16_t length = static_cast<uint16_t>(2 + ((p.size() + 1) & ~size_t{1}));
        rom.put16(a, length);
        rom.put_string(a + 2, p);
        // Only an odd text leaves a byte over, and it is set to zero.
        if (p.size() & 1) rom.put8(a + 2 + p.size(), 0);
        a += length;
    }
    // The after-play step shifts the result code left by two and loads a long from here, so each
    // entry is four bytes and the index is the code.
    for (uint32_t i = 0; i < 9; ++i) rom.put32(0x01A8B8 + 4 * i, kBuilders[i]);
}

}  // namespace game_rules
