// The field scene's VDP layout and background: ROM $022BE2-$022D1F.
//
// Plane B carries the backdrop picture, stored as its left half and written
// with its mirror image; plane A carries the field, 28 rows that reference
// the 140 tiles of tile_buffer (five tiles a row: two slanting edge pairs
// and the plain field, $07FF outside the edges), also mirrored about the
// centre. The perspective comes from the per-line scroll.
#include <cstdio>

#include "game/mend.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kRowBufferEnd = ram::kTileBuffer;  // row_buffer ends where tile_buffer begins
constexpr uint16_t kOutside = 0x07FF;
constexpr uint16_t kFlip = 0x0800;
constexpr uint16_t kRows = 28;
constexpr uint16_t kPlaneBRowOffset = 0x0400;
constexpr uint16_t kFieldColumn = 112;  // tile_buffer column of the plain field
constexpr uint16_t kEdgeStep = 28;      // one tile_buffer column
constexpr uint16_t kPrefixRows = 10;    // rows that start with twenty field cells

// One cell to the data port and to the row buffer.
void cell(int dn) {
    move<W>(Dn(dn), Ind(0));
    move<W>(Dn(dn), PostInc(1));
}

// An edge pair from v = D1 (D3 = the flip bit): the port gets v and v + 28
// through the flip toggle, the row buffer their flipped forms for the
// mirror half.
void edge_pair() {
    move<W>(Dn(1), Ind(0));
    eor<W>(Dn(3), Dn(1));
    move<W>(Dn(1), PostInc(1));
    addi<W>(kEdgeStep, Dn(1));
    move<W>(Dn(1), PostInc(1));
    eor<W>(Dn(3), Dn(1));
    move<W>(Dn(1), Ind(0));
}

uint32_t peek32(uint32_t a) { return uint32_t(gbus_peek16(a)) << 16 | gbus_peek16(a + 2); }

mend::Count s_refused;

bool refused(const char *detail) {
    mend::report(s_refused, 0x022C1E, "background build refused: %s would write past row_buffer",
                 detail);
    return false;
}

// The ROM data the build's loops count from must keep them inside the 64
// cells of row_buffer: the backdrop's half row 1..64 cells, and each field
// row's $07FF run, edge pairs and middle short of its centre line so that
// the inner part ends on the buffer's end. A count of 0 or below would run
// 65,536 times and an inner part that starts past the end would never
// stop, writing over work RAM. The cells are counted exactly as the loops
// count them, so every row the loops keep inside the buffer passes. Peeks
// only: a valid build makes the same bus accesses as without the check.
bool background_data_fits() {
    const uint16_t width = gbus_peek16((rom::kBackdrop + peek32(rom::kBackdrop + 4)) & 0xFFFFFF);
    char detail[64];
    if (width < 1 || width > 64) {
        std::snprintf(detail, sizeof detail, "backdrop width %u", width);
        return refused(detail);
    }
    const uint32_t rows = static_cast<uint16_t>(gbus_peek16(ram::kBackgroundRows)) + 1u;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint16_t a = gbus_peek16(rom::kFieldRows + 4 * r);
        const uint16_t b = gbus_peek16(rom::kFieldRows + 4 * r + 2);
        const bool prefix = static_cast<int16_t>(r) < static_cast<int16_t>(kPrefixRows);
        const uint16_t prefix_cells = prefix ? 20 : 0;
        uint32_t cells = prefix_cells + static_cast<uint16_t>(61 - a - prefix_cells) + 1u;
        cells += 2 + static_cast<uint16_t>(a - b - 3) + 1u + 2;
        if (cells >= 64) {
            std::snprintf(detail, sizeof detail, "field row %u (a %d, b %d)", r,
                          static_cast<int16_t>(a), static_cast<int16_t>(b));
            return refused(detail);
        }
    }
    return true;
}

}  // namespace

extern "C" {

// The scene's VDP layout from the block behind the call; the set-up resumes
// behind the block, in the scroll set-up and the background.
void func_022BE2(void) {
    if (bsr_w(0x022BE2, at_01C50E)) return;
    recomp_illegal(0x022BE6, m68k_read16(0x022BE6));
}

// Vertical scroll 0 and 32, per-line horizontal scroll, all 28 rows.
void func_022BF8(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    lea(AbsL(port::kVdpData), An(0));
    move<L>(Imm(0x40000010), Disp(0, 4));  // VSRAM write at 0
    move<L>(Imm(0x00000020), Ind(0));
    move<W>(Imm(0x8B03), Disp(0, 4));
    move<W>(Imm(kRows - 1), AbsW(ram::kBackgroundRows));
    fall_to(at_022C1E);
}

// Rows 0 .. $FFB066 of both planes. ROM data that would take a loop past
// row_buffer draws nothing: the VDP is handed back as at the end.
void func_022C1E(void) {
    if (!background_data_fits()) {
        bclr(Imm(4), AbsW(ram::kDisplayFlags));
        return rts();
    }
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneBBase), Dn(0));
    addi<W>(kPlaneBRowOffset, Dn(0));
    if (bsr_w(0x022C2C, at_01CAD8)) return;
    lea(AbsL(rom::kBackdrop), An(1));
    adda<L>(Disp(1, 4), An(1));  // the tile map
    move<W>(PostInc(1), Dn(0));
    {
        Span span;
        subq<W>(1, Dn(0));  // cells per half row, less one
        addq<L>(2, An(1));
    }
    move<W>(AbsW(ram::kBackgroundRows), Dn(1));
    lea(AbsW(ram::kRowBuffer), An(2));
    do {
        move<W>(Dn(0), Dn(2));
        do {
            move<W>(PostInc(1), Dn(3));
            add<W>(AbsW(ram::kBackdropTileBase), Dn(3));
            move<W>(Dn(3), Ind(0));
            eori<W>(kFlip, Dn(3));
            move<W>(Dn(3), PostInc(2));
        } while (dbf(Dn(2)));
        do {
            move<W>(PreDec(2), Ind(0));  // the mirror half
            cmpa<W>(Imm(ram::kRowBuffer & 0xFFFF), An(2));
        } while (bne());
    } while (dbf(Dn(1)));
    move<W>(AbsW(ram::kPlaneABase), Dn(0));
    if (bsr_w(0x022C6C, at_01CAD8)) return;
    move<W>(AbsW(ram::kBackgroundRows), Dn(0));
    move<W>(AbsW(ram::kTileBufferTile), Dn(1));
    lea(AbsL(rom::kFieldRows), An(2));
    do {
        // D1 = t, the row's first-edge tile.
        {
            Span span;
            lea(AbsW(ram::kRowBuffer), An(1));
            moveq(61, Dn(2));
        }
        sub<W>(Ind(2), Dn(2));  // 61 - a
        move<W>(Dn(1), Dn(3));
        sub<W>(AbsW(ram::kTileBufferTile), Dn(3));
        cmpi<W>(kPrefixRows, Dn(3));
        if (blt()) {
            {
                Span span;
                addi<W>(kFieldColumn, Dn(1));
                subi<W>(20, Dn(2));
                moveq(19, Dn(3));
            }
            do {
                cell(1);
            } while (dbf(Dn(3)));
            subi<W>(kFieldColumn, Dn(1));
        }
        move<W>(Imm(kOutside), Dn(3));
        do {
            cell(3);
        } while (dbf(Dn(2)));
        addq<W>(1, Dn(3));  // $0800, the flip bit
        edge_pair();
        {
            Span span;
            addi<W>(kFieldColumn - kEdgeStep, Dn(1));  // the field tile
            moveq(-3, Dn(2));
        }
        add<W>(PostInc(2), Dn(2));
        sub<W>(PostInc(2), Dn(2));  // a - b - 3
        do {
            cell(1);
        } while (dbf(Dn(2)));
        subi<W>(2 * kEdgeStep, Dn(1));
        edge_pair();
        addi<W>(kEdgeStep, Dn(1));
        do {
            cell(1);
            cmpa<W>(Imm(kRowBufferEnd & 0xFFFF), An(1));
        } while (bne());
        moveq(15, Dn(2));
        do {  // the mirror half, four cells a turn
            move<W>(PreDec(1), Ind(0));
            move<W>(PreDec(1), Ind(0));
            move<W>(PreDec(1), Ind(0));
            move<W>(PreDec(1), Ind(0));
        } while (dbf(Dn(2)));
        subi<W>(kFieldColumn - 1, Dn(1));  // t + 1
    } while (dbf(Dn(0)));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    rts();
}

}  // extern "C"
