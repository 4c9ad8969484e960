// The generator and the pad translation checked against the 68000 itself:
// their ROM code, placed in the image, runs in the interpreter floor from the
// same harness call as the native routine, and registers, flags, work RAM
// and stack must agree.
#include <functional>

#include "runtime/floor_capsule.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/sim_input.h"
#include "runtime/state_vars.h"
#include "tests/game_flow/flow_fixture.h"
#include "tests/support/asm68k.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// Each test builds a GuestCall, the registers and RAM one routine starts from, and hands it to
// compare(), which runs the native routine and then its ROM words from that same start and diffs
// the two outcomes. SetUp() lays out the ROM code and tables the tests share. A test that needs
// more ROM puts it in before calling compare(), which runs SetUp() again for each pass, so nothing
// written in SetUp() may overlap the words a test has placed.
class FlowFloorCompareTest : public FlowTest {
protected:
    // Runs once from gtest and again for each pass of compare(), so it has to give the same
    // starting state however often it is called.
    void SetUp() override {
        FlowTest::SetUp();
        // $01C09C: the random draw.
        rom().put_words(0x01C09C, {0x48E7, 0xE000, 0x3038, 0xE292, 0x3200, 0x3438, 0xE290,
                                   0xC0FC, 0xE62D, 0xC2FC, 0xBB40, 0xC4FC, 0xE62D, 0xD242,
                                   0x4840, 0xD041, 0x4840, 0x5280, 0x21C0, 0xE290, 0xE080,
                                   0xC0EF, 0x0002, 0x4840, 0x588F, 0x4CDF, 0x0006, 0x4E75});
        // $01C2A6: the translation, with its table at $01C2C8 right behind it.
        rom().put_words(0x01C2A6,
                        {0x4241, 0x1200, 0x48E7, 0x4080, 0x0240, 0x00F0, 0x0241, 0x000F, 0x41F9,
                         0x0001, 0xC2C8, 0x1230, 0x1000, 0x8041, 0x4CDF, 0x0102, 0x4E75});
        // Entry i has i in the high nibble and i ^ 5 in the low one, so all sixteen differ and a
        // wrong index shows. The routine looks up the low nibble of the raw byte and ORs in its
        // high nibble: raw $81 reads entry 1, $14, and gives $80 | $14 = $94.
        for (uint32_t i = 0; i < 16; ++i)
            rom().put8(0x01C2C8 + i, static_cast<uint8_t>(i * 0x11 ^ 5));
        // $01C0D4: the square root, leaving through the bare RTS at $01B672
        // for an argument of 0.
        rom().put_words(
            0x01C0D4,
            {0x4A80, 0x6700, 0xF59A, 0x0C80, 0x0000, 0x0640, 0x6332, 0x48E7, 0x7000, 0x7609, 0x323C,
             0x8000, 0x0C80, 0x00F0, 0x0000, 0x6206, 0x2200, 0xE089, 0x5441, 0x3401, 0x2200, 0x82C2,
             0xD242, 0xE249, 0xB242, 0x6704, 0x51CB, 0xFFF0, 0x3001, 0x4CDF, 0x000E, 0x4E75, 0x2F01,
             0x72FF, 0x5441, 0x9041, 0x64FA, 0xE249, 0x3001, 0x221F, 0x4E75});
        // Both auto-repeat routines below leave through this RTS as well, when D3 is 0: the BEQ.W
        // at $01C1C6 reaches it as $01C1C8 - $0B56, the one at $01C21A as $01C21C - $0BAA.
        rom().put16(0x01B672, 0x4E75);
        // $01CFA8: the weighted choice, drawing through $01C09C.
        rom().put_words(0x01CFA8, {0x48E7, 0x4040, 0x43F9, 0x00FF, 0xDE9C, 0x4241, 0x6002, 0xD259,
                                   0x51C8, 0xFFFC, 0x3001, 0x6700, 0x0012, 0x6100, 0xF0D8, 0x9061,
                                   0x6AFC, 0x92FC, 0xDE9C, 0x3009, 0xE248, 0x4CDF, 0x0202, 0x4E75});
        // The pad-state reads and the auto-repeat.
        rom().put_words(0x01C250,
                        {0x2F08, 0x41F9, 0x00FF, 0xDC44, 0x1030, 0x4000, 0x6100, 0x0048, 0x4242,
                         0x1430, 0x4004, 0x1181, 0x4004, 0x3601, 0xB342, 0xC242, 0x205F, 0x4E75});
        // The read for pad 0 alone, with fixed addresses in place of the D4 index. After the
        // translation D3 holds the raw byte, D2 the bits that differ from the byte kept at
        // $FFDC48, and D1 the bits newly set: raw $48 over kept $08 gives D2 = D1 = $40. D2 is
        // loaded as a byte without being cleared first, so the upper byte of its low word comes
        // through from the caller.
        rom().put_words(0x01C276, {0x1038, 0xDC44, 0x6100, 0x002A, 0x1438, 0xDC48, 0x11C1, 0xDC48,
                                   0x3601, 0xB342, 0xC242, 0x4E75});
        // With D3 not 0, a change in D2 sets the delay at $FFDC4C to 15. Without a change the
        // delay counts down, and when it turns negative it is set to 4 and D1 gets the low four
        // bits of D3. So the first repeat comes on the 16th unchanged call and later ones on every
        // fifth. The BPL looks at the sign of the result only: $80 - 1 is $7F and does not repeat.
        rom().put_words(0x01C1C4, {0x4A43, 0x6700, 0xF4AA, 0x4A42, 0x670A, 0x13FC, 0x000F,
                                   0x00FF, 0xDC4C, 0x4E75, 0x5338, 0xDC4C, 0x6A0E, 0x13FC,
                                   0x0004, 0x00FF, 0xDC4C, 0x3203, 0x0241, 0x000F, 0x4E75});
        // The same repeat for the pad in D4. A0 is pushed only after the D3 test, so the early
        // exit through the bare RTS has nothing to take off the stack.
        rom().put_words(0x01C218, {0x4A43, 0x6700, 0xF456, 0x2F08, 0x41F9, 0x00FF, 0xDC4C, 0x4A42,
                                   0x6708, 0x11BC, 0x000F, 0x4000, 0x6012, 0x5330, 0x4000, 0x6A0C,
                                   0x11BC, 0x0004, 0x4000, 0x3203, 0x0241, 0x000F, 0x205F, 0x4E75});
        // The per-frame service and the per-frame pad read, laid out between
        // their call sites ($024C34 ... $024C90, $024CD6, $024D00): each pad
        // read ends in its own bus release, the BEQ skips a BRA to the
        // four-pad read, and the extra pass branches back to the pass, which
        // runs on into the bit test.
        rom().put_words(
            0x024C12,
            {0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839, 0x0000, 0x00A1, 0x1100, 0x66F6, 0x0838, 0x0001,
             0xE8D8, 0x6702, 0x6024, 0x41F9, 0x00A1, 0x0003, 0x6100, 0x006A, 0x11C0, 0xDC44, 0x41F9,
             0x00A1, 0x0005, 0x6100, 0x005C, 0x11C0, 0xDC45, 0x4279, 0x00A1, 0x1100, 0x4E75, 0x41F9,
             0x00A1, 0x0003, 0x13FC, 0x000C, 0x00A1, 0x0005, 0x6100, 0x003E, 0x11C0, 0xDC44, 0x13FC,
             0x001C, 0x00A1, 0x0005, 0x6100, 0x002E, 0x11C0, 0xDC45, 0x13FC, 0x002C, 0x00A1, 0x0005,
             0x6100, 0x001E, 0x11C0, 0xDC46, 0x13FC, 0x003C, 0x00A1, 0x0005, 0x6100, 0x000E, 0x11C0,
             0xDC47, 0x4279, 0x00A1, 0x1100, 0x4E75});
        // After the pad read, $FFE8E6, the long at $FFE8E8 and the byte at $FFE8EC are cleared, so
        // what the slot steps set there belongs to this call. With bit 0 of $FFE8D8 set, the word
        // at $FFE8DA counts down, and a negative result adds 6 and repeats the pass: 0 becomes -1,
        // then 5, and the bit test after the extra pass leaves 4. The next extra pass comes five
        // calls later. The age at +5 of a record stops at $FF: the increment wraps to 0 and is
        // taken back.
        rom().put_words(0x024CC0, {0x6100, 0xFF50, 0x4238, 0xE8E6, 0x42B8, 0xE8E8, 0x4238, 0xE8EC,
                                   0x7E07, 0x4BF8, 0xEB3A, 0x6100, 0x009E, 0x5C4D, 0x51CF, 0xFFF8,
                                   0x0838, 0x0000, 0xE8D8, 0x6700, 0x0010, 0x5378, 0xE8DA, 0x6A00,
                                   0x0008, 0x5C78, 0xE8DA, 0x60D8, 0x4A38, 0xE8E6, 0x6700, 0x0006,
                                   0x6100, 0x0028, 0x7005, 0x41F8, 0xEB0A, 0x5228, 0x0005, 0x6600,
                                   0x0006, 0x5328, 0x0005, 0x5048, 0x51C8, 0xFFF0, 0x4E75});
        // The TH read of one pad, the mailbox write with its retry, and the
        // sample-step clear.
        rom().put_words(0x024CA0, {0x10BC, 0x0000, 0x4E71, 0x4E71, 0x1010, 0x10BC, 0x0040, 0xE500,
                                   0x0200, 0x00C0, 0x1210, 0x0201, 0x003F, 0x8001, 0x4600, 0x4E75});
        // Two entries share this code. $024D2A takes the Z80 bus and looks at the mailbox; if $97
        // is not 0 or $96 is not $7D it branches back to $024D1E, which releases the bus, idles
        // through 101 passes of a DBF and falls into $024D2A again. Once both match, $96 gets $D1,
        // $97 gets 0, and 33 bytes go from $FFE8E8 to Z80 address $0002 onward.
        rom().put_words(0x024D1E,
                        {0x4279, 0x00A1, 0x1100, 0x7064, 0x51C8, 0xFFFE, 0x33FC, 0x0100, 0x00A1,
                         0x1100, 0x0839, 0x0000, 0x00A1, 0x1100, 0x66F6, 0x41F9, 0x00A0, 0x0000,
                         0x4A28, 0x0097, 0x66D6, 0x0C28, 0x007D, 0x0096, 0x66CE, 0x117C, 0x00D1,
                         0x0096, 0x117C, 0x0000, 0x0097, 0x41F9, 0x00A0, 0x0002, 0x43F8, 0xE8E8,
                         0x7020, 0x10D9, 0x51C8, 0xFFFC, 0x4279, 0x00A1, 0x1100, 0x4E75});
        // The Z80 RAM byte at $8E is written only between the bus grant and the release, the same
        // bracket the mailbox code uses.
        rom().put_words(0x024E24, {0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839, 0x0000, 0x00A1, 0x1100,
                                   0x66F6, 0x4239, 0x00A0, 0x008E, 0x4279, 0x00A1, 0x1100, 0x4E75});
        // The slot step, the note off and the program change, with the bare
        // returns of the sound code.
        rom().put_words(0x024D76, {0x536D, 0x0004, 0x6A00, 0xFD4C, 0x4A55, 0x6B00, 0xFD46, 0x2055,
                                   0x5895, 0x426D, 0x0004, 0x1B68, 0x0004, 0x0005, 0x1028, 0x0001,
                                   0x6612, 0x1ABC, 0x00FF, 0x4A68, 0x0002, 0x6B00, 0xFD26, 0x2AA8,
                                   0x0002, 0x60D4, 0x1028, 0x0001, 0x0240, 0x0070, 0xE648, 0x45FA,
                                   0x000A, 0xD4F2, 0x0000, 0x4E92, 0x60B6});
        // Bits 6-4 of an event's second byte choose the handler. The byte $47 gives 4, so
        // handlers[4], $025412, runs, and the low nibble 7 is left for the handler as the channel.
        const uint32_t handlers[8] = {0x024DD0, 0x024E44, 0x0254A2, 0x025464,
                                      0x025412, 0x0254A2, 0x02542C, 0x0254A2};
        // The slot step adds the table word to the table's own address, so the entries are offsets
        // from $024DC0: $024DD0 is stored as $0010 and $0254A2 as $06E2.
        for (int k = 0; k < 8; ++k)
            rom().put16(0x024DC0 + 2 * k, static_cast<uint16_t>(handlers[k] - 0x024DC0));
        // The note off builds track << 8 | note, where the track is channel * 8 | D7, and compares
        // it as one word with the first two bytes of each record, from $FFEB32 down to $FFEB0A. A
        // match whose bit 0 at +6 is clear lets the search go on. A sounding match branches to
        // $024E02, just behind this RTS, so a test that reaches one must place the release there
        // first.
        rom().put_words(0x024DD0,
                        {0x1028, 0x0001, 0x0240, 0x000F, 0xE740, 0x8047, 0xE140, 0x1028, 0x0002,
                         0x45F8, 0xEB3A, 0x7205, 0x514A, 0xB052, 0x57C9, 0xFFFA, 0x6600, 0xFCD6,
                         0x082A, 0x0000, 0x0006, 0x6606, 0x51C9, 0xFFEA, 0x4E75});
        // The program change stores the event's third byte at +3 of the track's eight-byte entry
        // from $FFE90A, with the track formed as channel * 8 | D7.
        rom().put_words(0x025412, {0x47F8, 0xE90A, 0x1028, 0x0001, 0x0240, 0x000F, 0xE740, 0x8047,
                                   0xE740, 0x17A8, 0x0002, 0x0003, 0x4E75});
        // $024AC8 is where the slot step returns while its delay runs or its pointer is negative,
        // and where a note off without a match ends. $0254A2 is the handler of the events that do
        // nothing.
        rom().put16(0x024AC8, 0x4E75).put16(0x0254A2, 0x4E75);
        // A sequence: program change, a note off that finds nothing sounding,
        // two events without a handler, a jump, a program change on
        // sequence channel 7, an event three steps on, the end.
        // Note events: four notes, the last with velocity 0.
        rom().put_bytes(0x041200,
                        {0, 0x10, 69, 100, 0, 0x13, 12, 127, 0, 0x17, 108, 10, 0, 0x12, 60, 0});
        // A record is four bytes: the steps to wait, the kind and channel, and two of data. The
        // wait is read ahead, from the fifth byte on, while the record before it is being handled.
        // A second byte of 0 marks a jump, six bytes long with the target as a long at +2, or the
        // end when the word at +2 is negative. The jump at $041010 goes to $041018, whose event
        // runs at once.
        rom().put_bytes(0x041000,
                        {0, 0x40, 0x21, 0,    0,    0x05, 0x3C, 0, 0, 0x20, 1,    2, 0, 0xD0, 9, 9,
                         0, 0x00, 0x00, 0x04, 0x10, 0x18, 0,    0, 0, 0x47, 0x33, 0, 3, 0xF1, 0, 0,
                         0, 0,    0xFF, 0xFF, 0xFF, 0xFF});
        // The clocks, the wind indicator and the crowd phase of the frame
        // step, with bare returns for the banner step and the statistic, and
        // a sound call that removes its word.
        rom().put_words(
            0x00ED30,
            {0x4EB9, 0x0002, 0x24EA, 0xDF78, 0xDC6A, 0x9F78, 0xDC6E, 0x6A6A, 0x0678, 0x002D, 0xDC6E,
             0x0838, 0x0002, 0xDC58, 0x6706, 0x0678, 0x000F, 0xDC6E, 0x0838, 0x0003, 0xDC60, 0x664E,
             0x0838, 0x0007, 0xDC58, 0x6646, 0x4A78, 0xDC70, 0x6B0C, 0x5378, 0xDC70, 0x6A06, 0x08F8,
             0x0007, 0xDC5E, 0x0838, 0x0005, 0xDC58, 0x662C, 0x4A78, 0xDC74, 0x6726, 0x0838, 0x0001,
             0xDC62, 0x660E, 0x7001, 0x7244, 0x4EB9, 0x0001, 0xB19E, 0x5278, 0xE366, 0x5378, 0xDC74,
             0x660A, 0x3F3C, 0x0004, 0x4EB9, 0x0001, 0xC128, 0x4E75});
        rom().put16(0x0224EA, 0x4E75).put16(0x01B19E, 0x4E75);
        // Moves the return address up over the argument word and raises the stack pointer by 2
        // before returning, so the caller finds its stack level without removing the word itself.
        rom().put_words(0x01C128, {0x2F57, 0x0002, 0x548F, 0x4E75});
        // Does nothing unless bit 2 of $FFDC60 is set. $FFDA5A gets $046B, plus a table word if
        // $FFE6B0 is not negative, plus 1 if bit 3 of $FFB017 is clear. Bit 6 of $FFDC58 flips bit
        // 2 of the index, so 1 reads as 5. The flag is then cleared, but with bit 2 of $FFDC58 set
        // only if $FFDC70 is at most 996, bit 3 of $FFDC58 is clear and bit 1 of $FFDC60 is clear.
        rom().put_words(0x00EDD0, {0x0838, 0x0002, 0xDC60, 0x6752, 0x303C, 0x046B, 0x3238, 0xE6B0,
                                   0x6B1E, 0x0838, 0x0006, 0xDC58, 0x6704, 0x0A41, 0x0004, 0x41FA,
                                   0x004D, 0xD070, 0x1000, 0x0838, 0x0003, 0xB017, 0x6602, 0x5240,
                                   0x31C0, 0xDA5A, 0x0838, 0x0002, 0xDC58, 0x6718, 0x0C78, 0x03E4,
                                   0xDC70, 0x6E16, 0x0838, 0x0003, 0xDC58, 0x660E, 0x0838, 0x0001,
                                   0xDC60, 0x6606, 0x08B8, 0x0002, 0xDC60, 0x4E75});
        // The table base is odd, so it goes in as bytes. With 1 in $FFE6B0 the word comes from
        // $00EE3E and is $1020.
        rom().put_bytes(0x00EE3D, {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80});
        // When the timer at $FFE6C2 goes below 0 it gets (512 - level) / 32 + 4 added, with the
        // difference held at 0 or above. Level 300 adds 6 + 4 = 10 and levels from 512 up add 4.
        // The phase at $FFE6C0 steps on and wraps from 7 to 0.
        rom().put_words(0x00EEBE, {0x9F78, 0xE6C2, 0x6A1E, 0x303C, 0x0200, 0x9078, 0xE6BE, 0x6A02,
                                   0x7000, 0xEA48, 0x5840, 0xD178, 0xE6C2, 0x5278, 0xE6C0, 0x0278,
                                   0x0007, 0xE6C0, 0x4E75});
        // The list menu's entry lookup and the menu pad's side, with a list
        // of five items at $030000.
        rom().put_words(0x00F486,
                        {0x48E7, 0x3000, 0x2278, 0xE8B2, 0xD2D1, 0xD2D1, 0xD2D1, 0x7400, 0x3638,
                         0xE8B0, 0x0503, 0x660A, 0x51C8, 0x0008, 0x4CDF, 0x000C, 0x4E75, 0x5242,
                         0xD2D1, 0x5849, 0x4A51, 0x6AE8, 0x4CDF, 0x000C, 0x4E75});
        // A2 comes back as $FFE6D6, or as $FFE73E when the word at $FFE6CA for the pad in $FFDC42
        // is exactly 2.
        rom().put_words(0x00F28A,
                        {0x48E7, 0x8080, 0x45F8, 0xE6D6, 0x3038, 0xDC42, 0xD040, 0x41F8, 0xE6CA,
                         0x0C70, 0x0002, 0x0000, 0x6604, 0x45EA, 0x0068, 0x4CDF, 0x0101, 0x4E75});
        // Three records stand before the items, each starting with its own length as the offset to
        // the next. The lookup adds that word three times: $030004 + 4, + 6, + 4 reaches the first
        // item at $030012.
        rom().put_words(0x030004, {0x0004, 0x2020, 0x0006, 0x2020, 0x2020, 0x0004, 0x3E3E});
        uint32_t at = 0x030012;
        // An item is its length, the text and a long the lookup steps over. The lengths differ, so
        // the items start at uneven distances, $030012, $03001A, $030024, $030030 and $03003E, and
        // a lookup that assumed a fixed size would miss.
        for (uint32_t i = 0; i < 5; ++i) {
            const uint32_t length = 4 + 2 * i;  // a record of 2 + 2i text bytes
            rom().put16(at, static_cast<uint16_t>(length));
            rom().put32(at + length, 0x001100 + i);
            at += length + 4;
        }
        // The negative word ends the walk: the lookup goes on only while the next length is zero
        // or positive.
        rom().put16(at, 0x8000);
        rom().install();
    }
    // Bus accesses are compared for routines whose calls are all direct
    // (a call by address reads its slot back without counting as direct).
    bool compare_accesses = true;
    // Cycles are compared where the floor runs the routine's own code at its
    // own address and every routine it calls is the real one: a stand-in
    // charges nothing where the floor runs the ROM behind it, and a routine
    // laid out elsewhere for the floor calls with other instruction forms.
    bool compare_cycles = true;
    // Runs the routine natively, then as ROM words in the floor, and with compare_cycles set a
    // third time to price the path. prepare runs after SetUp() in each pass, for state a GuestCall
    // does not carry, such as Z80 RAM or pads. floor_address is given when a test has assembled
    // the ROM words away from the routine's address, and 0 means they stand at that address.
    // ignore is a range of RAM left out of the diff, both ends included; the default {1, 0} is
    // empty.
    void compare(
        const GuestCall &c, uint32_t address, RecompRoutine unit,
        const std::function<void()> &prepare = [] {}, uint32_t floor_address = 0,
        std::pair<uint32_t, uint32_t> ignore = {1, 0}) {
        SetUp();
        prepare();
        // The seed is read before the native run, which may advance it, and written back before
        // the later passes so that they draw the same numbers. A test that sets the seed through
        // its GuestCall has its own value in each pass.
        const uint32_t seed = r32(0xFFE290);
        // This counter is the measure of bus accesses here, so it is zeroed directly before each
        // of the two calls and read directly after.
        s_watchdog_counter = 0;
        const uint64_t calls_before = g_native_direct_calls;
        const uint32_t cycles_before = g_audio_cycle_counter;
        GuestCallResult native = call(c, address, unit);
        const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
        const int32_t native_accesses = s_watchdog_counter;
        const int32_t native_calls = static_cast<int32_t>(g_native_direct_calls - calls_before);
        // Copied now because the next SetUp() and the floor run write the same Z80 RAM.
        const std::vector<uint8_t> z80_native(g_machine.bus.z80_ram,
                                              g_machine.bus.z80_ram + 0x2000);
        SetUp();
        // Without its native entry the address can only be served by the ROM words. The removal
        // has to follow SetUp() and come before install().
        table.remove(address);
        install();
        prepare();
        w32(0xFFE290, seed);
        s_watchdog_counter = 0;
        GuestCallResult floor = call(c, floor_address ? floor_address : address, nullptr);
        const int32_t floor_accesses = s_watchdog_counter;
        // Every memory operand read and written as the 68000 does it (CLR
        // reads first, a second MOVE from memory reads again), apart from the
        // harnesses' own: the floor run reads the return address at A7 once
        // when it begins, and each native call site reads its slot back.
        if (compare_accesses) {
            // With 12 accesses in the floor and one native call, the native count must be 12 - 1 +
            // 1 = 12.
            EXPECT_EQ(native_accesses, floor_accesses - 1 + native_calls)
                << std::hex << address << std::dec << ": bus accesses native " << native_accesses
                << ", floor " << floor_accesses << ", native calls " << native_calls;
        }
        const std::vector<uint8_t> z80_floor(g_machine.bus.z80_ram, g_machine.bus.z80_ram + 0x2000);
        EXPECT_TRUE(z80_native == z80_floor) << std::hex << address << ": Z80 RAM differs";
        EXPECT_EQ(g_miss_count_any, 1u) << "the ROM code ran as one floor capsule";
        EXPECT_EQ(floor_unsafe_count(), 0u);
        tvxq_test::GuestDiffOptions o = native.stack_options();
        if (ignore.first <= ignore.second) o.ignore_ram.push_back(ignore);
        tvxq_test::GuestDiff d = tvxq_test::guest_diff(native.after, floor.after, o);
        EXPECT_TRUE(d.empty()) << std::hex << address << " native -> floor:\n" << d.text();
        // Without the cycle check the machine stays as the floor run left it; with it, a caller
        // that looks at g_cpu or RAM after compare() sees what the third pass leaves.
        if (!compare_cycles) return;
        // The cycles: what the routine charged is the native table's cost of
        // the instructions the floor runs on the same path.
        SetUp();
        table.remove(address);
        install();
        prepare();
        w32(0xFFE290, seed);
        // The pass needs the start state again, since the floor run has changed registers and RAM.
        // No call is made here, so the GuestCall is applied by hand.
        c.apply();
        uint64_t path_cycles = 0;
        // A failed ASSERT leaves compare() only; the calling test goes on with its next case.
        ASSERT_TRUE(tvxq_test::native_cost_of_floor_path(floor_address ? floor_address : address,
                                                         &path_cycles))
            << std::hex << address;
        EXPECT_EQ(native_cycles, path_cycles)
            << std::hex << address << ": charged vs the floor's path";
    }
};

// The routine steps the seed to seed * $BB40E62D + 1 and scales bits 8-23 of the result by the
// bound, which it reads back from the saved D0 on the stack. Seed 1 steps to $BB40E62E, which is
// also in the list; its bits 8-23 are $40E6 = 16614, and 16614 * 100 / 65536 gives 25. The upper
// half of D0 must not affect the draw.
TEST_F(FlowFloorCompareTest, RandomDrawAgreesWithTheFloor) {
    const uint32_t seeds[] = {0, 1, 0xBB40E62E, 0x80000000, 0xFFFFFFFF, 0x12345678};
    const uint16_t bounds[] = {0, 1, 100, 0x8000, 0xFFFF};
    for (uint32_t seed : seeds) {
        for (uint16_t n : bounds) {
            GuestCall c;
            c.d(0, 0xABCD0000u | n)
                .d(1, 0x11112222)
                .d(2, 0x33334444)
                .sr(0x2710)
                .ram32(0xFFE290, seed);
            compare(c, 0x01C09C, func_01C09C);
        }
    }
}

// The arguments sit on the routine's case limits. Up to 1600 it subtracts 1, 3, 5 and so on until
// a borrow and halves the last odd number: 1600 takes 40 of them and 81 / 2 gives 40. From 1601 it
// averages guess and quotient, at most ten times, starting from n / 256 + 2, so from 8 for 1601.
// Above 15728640 ($F00000) the first guess is $8000.
TEST_F(FlowFloorCompareTest, SquareRootAgreesWithTheFloor) {
    for (uint32_t n : {0u, 1u, 2u, 1600u, 1601u, 1680u, 2024u, 65535u, 65536u, 1000000u, 15728640u,
                       15728641u, 0x3FFFFFFEu}) {
        GuestCall c;
        c.d(0, n).d(1, 0x1111).d(2, 0x2222).d(3, 0x3333).sr(0x2700);
        compare(c, 0x01C0D4, func_01C0D4);
    }
}

// The routine sums the first count weights, draws below that sum and subtracts weights from the
// last one back until the result is negative. With count 3 the sum is 66: a draw of 59 stops at
// index 2, while 60 leaves 0, passes the zero weight at index 1 and ends at index 0. Count 0 gives
// the sum 0, which returns without drawing.
TEST_F(FlowFloorCompareTest, WeightedChoiceAgreesWithTheFloor) {
    for (uint32_t seed : {3u, 77u, 0xDEADBEEFu}) {
        for (uint16_t count : {0, 1, 3, 5}) {
            GuestCall c;
            c.d(0, count).d(1, 0x0BAD).a(1, 0x00C0FFEE).sr(0x2704).ram32(0xFFE290, seed);
            const uint16_t weights[5] = {6, 0, 60, 1, 9};
            for (int i = 0; i < 5; ++i) c.ram16(0xFFDE9C + 2 * i, weights[i]);
            compare(c, 0x01CFA8, func_01CFA8);
        }
    }
}

// The unpacking and the scaling of the weight table, as this implementation
// reads them (LEA $DE9C.w; the BRA into the DBF).
TEST_F(FlowFloorCompareTest, UnpackAndScaleAgreeWithTheFloor) {
    // The routine takes one nibble per entry, the high one first, so $3A gives 3 and then 10. The
    // BCHG on D2 tells which half is due: on the first half the pointer is set back so that the
    // same byte is read again. D2 enters as an odd number, so the CLR.W before the loop matters.
    // The second routine is the same but multiplies the nibble by the word already in the table.
    rom().put_words(
        0x01CF22, {0x48E7, 0xE0C0, 0x43F8, 0xDE9C, 0x4242, 0x6012, 0x1218, 0x0842, 0x0000, 0x6604,
                   0x5388, 0xE849, 0x0241, 0x000F, 0x32C1, 0x51C8, 0xFFEC, 0x4CDF, 0x0307, 0x4E75});
    rom().put_words(0x01CF4E, {0x48E7, 0xE0C0, 0x43F8, 0xDE9C, 0x4242, 0x6014, 0x1218,
                               0x0842, 0x0000, 0x6604, 0x5388, 0xE849, 0x0241, 0x000F,
                               0xC2D1, 0x32C1, 0x51C8, 0xFFEA, 0x4CDF, 0x0307, 0x4E75});
    rom().put_bytes(0x070000, {0x3A, 0xF1, 0x21, 0x40, 0x0F, 0xF0, 0x9C});
    rom().install();
    for (uint16_t count : {0, 1, 2, 3, 7, 14}) {
        for (uint32_t a0 : {0x070000u, 0x070003u}) {
            GuestCall c;
            c.d(0, 0xABCD0000u | count)
                .d(1, 0x11111111)
                .d(2, 0x22222223)
                .a(0, a0)
                .a(1, 0x00C0FFEE)
                .sr(0x2715);
            // The scaling routine reads these words as factors, so they are nonzero and differ
            // from one another. Nibble 3 over the first entry, 7, gives 21.
            for (int i = 0; i < 16; ++i)
                c.ram16(0xFFDE9C + 2 * i, static_cast<uint16_t>(0x1111 * i + 7));
            compare(c, 0x01CF22, func_01CF22);
            compare(c, 0x01CF4E, func_01CF4E);
        }
    }
}

TEST_F(FlowFloorCompareTest, PadReadsAndRepeatAgreeWithTheFloor) {
    struct Case {
        uint8_t raw, kept, delay;
        uint16_t d2, d3;
    };
    // The fields are the raw byte, the byte kept from the last read, the repeat delay, and D2 and
    // D3. For the pad reads the rows cover a new press, an unchanged hold, a second button joining
    // a held one ($48 over $08), a release of everything ($00 over $81) and all bits held.
    const Case kCases[] = {{0x08, 0x00, 0, 0x0000, 0x0008},
                           {0x08, 0x08, 0, 0x0000, 0x0008},
                           {0x48, 0x08, 3, 0x0040, 0x0048},
                           {0x00, 0x81, 1, 0x0081, 0x0000},
                           {0xFF, 0xFF, 0x80, 0x0000, 0x00FF}};
    for (const Case &c : kCases) {
        for (uint16_t pad : {0, 2}) {
            GuestCall g;
            g.d(0, 0x11110000)
                .d(1, 0x22220000 | c.raw)
                .d(2, 0x3333FF00 | c.d2)
                .d(3, c.d3)
                .d(4, pad);
            g.a(0, 0x00FF8000).sr(0x2700);
            g.ram8(0xFFDC44 + pad, c.raw)
                .ram8(0xFFDC48 + pad, c.kept)
                .ram8(0xFFDC4C + pad, c.delay);
            compare(g, 0x01C250, func_01C250);
            compare(g, 0x01C218, func_01C218);
            // These two use the addresses of pad 0 without an index, so they have no case for pad
            // 2.
            if (pad == 0) {
                compare(g, 0x01C276, func_01C276);
                compare(g, 0x01C1C4, func_01C1C4);
            }
        }
    }
}

// The ROM code drives TH low for two of the buttons, shifts them into bits 7-6, drives it high for
// the other six and inverts the whole, so a pressed button reads as 1. The $40 in each control
// register makes TH an output. The second pad holds the complement of the first, so a read of the
// wrong port cannot agree by chance.
TEST_F(FlowFloorCompareTest, PadPortReadAgreesWithTheFloor) {
    for (uint16_t pad : {0, kPadUp | kPadA, kPadStart | kPadC | kPadRight, 0xFF}) {
        for (uint32_t port : {0xA10003u, 0xA10005u}) {
            GuestCall c;
            c.a(0, port).d(0, 0x12345600).d(1, 0xABCDEF00).sr(0x2700);
            compare(c, 0x024CA0, func_024CA0, [pad] {
                m68k_write8(0xA10009, 0x40);
                m68k_write8(0xA1000B, 0x40);
                g_machine.bus.pad[0] = pad;
                g_machine.bus.pad[1] = static_cast<uint16_t>(~pad & 0xFF);
            });
        }
    }
}

TEST_F(FlowFloorCompareTest, PerFrameReadAgreesWithTheFloor) {
    // Only bit 1 chooses the four-pad read; $FD has all the others set and still reads two. The
    // two-pad read must leave $33 and $44 at $FFDC46 and $FFDC47.
    for (uint8_t io : {0x00, 0x02, 0xFD}) {  // two pads, four through the adapter
        GuestCall c;
        c.ram8(0xFFE8D8, io).ram32(0xFFDC44, 0x11223344).d(0, 0x12345600).d(1, 0xABCDEF00);
        c.a(0, 0x5555).sr(0x2700);
        compare(c, 0x024C12, func_024C12, [] {
            m68k_write8(0xA10009, 0x40);
            m68k_write8(0xA1000B, 0x40);
            g_machine.bus.pad[0] = kPadLeft | kPadC | kPadA;
            g_machine.bus.pad[1] = kPadDown | kPadStart;
        });
    }
}

TEST_F(FlowFloorCompareTest, MailboxAndSampleClearAgreeWithTheFloor) {
    GuestCall c;
    c.d(0, 0x55555555).a(0, 0x1234).a(1, 0x5678).sr(0x2700);
    for (uint32_t i = 0; i < 33; ++i) c.ram8(0xFFE8E8 + i, static_cast<uint8_t>(0xC0 + i));
    // The mailbox has to be ready before the call: with any other bytes at $96 or $97 the code
    // keeps going round its retry. The $44 at $8E lets the sample clear show.
    auto ready = [] {
        z80(0x96) = 0x7D;
        z80(0x97) = 0x00;
        z80(0x8E) = 0x44;
    };
    compare(c, 0x024D2A, func_024D2A, ready);
    compare(c, 0x024D1E, func_024D1E, ready);
    compare(c, 0x024E24, func_024E24, ready);
}

// The service end to end: pads, the eight slot passes (and the extra ones),
// the block hand-over when a step set the send flag, the channel ages.
TEST_F(FlowFloorCompareTest, PerFrameServiceAgreesWithTheFloor) {
    // gtest builds a new fixture for each test, so the setting ends with this one.
    compare_cycles = false;  // the channel release and the pad read are stand-ins
    // The channel release, as the stand-in does it.
    rom().put_words(0x024E02, {0x08AA, 0x0000, 0x0006, 0x102A, 0x0004, 0x01F8, 0xE8E8, 0x11FC,
                               0x00FF, 0xE8E6, 0x4E75});
    rom().install();
    struct Case {
        const char *name;
        uint8_t io;
        uint16_t counter;
        uint32_t next;
        bool sounding;
    };
    // The release is what sets $FFE8E6 in these sequences, so the block is sent only in the rows
    // with a sounding note. The program changes alone do not set it. Counter $8000 steps to $7FFF,
    // which is positive, so it gives no extra pass, just like 1.
    const Case kCases[] = {
        {"quiet", 0x00, 0, 0xFFFFFFFF, false},
        {"events, nothing to send", 0x00, 0, 0x041000, false},
        {"a release sends the block", 0x00, 0, 0x041000, true},
        {"extra pass from 0", 0x01, 0, 0x041000, true},
        {"extra pass from 0, quiet", 0x01, 0, 0xFFFFFFFF, false},
        {"counter 1: no extra pass", 0x01, 1, 0x041000, false},
        {"counter $8000", 0x01, 0x8000, 0x041000, false},
        {"four pads", 0x02, 0, 0x041000, true},
    };
    for (const Case &k : kCases) {
        GuestCall c;
        c.d(0, 0x12340000).d(1, 0x56780000).d(4, 0x9ABC0000).a(5, 0x1111).sr(0x2700);
        c.ram8(0xFFE8D8, k.io).ram16(0xFFE8DA, k.counter).ram8(0xFFE8E6, 0x77);
        for (uint32_t i = 0; i < 33; ++i) c.ram8(0xFFE8E8 + i, static_cast<uint8_t>(0x90 + i));
        // A slot is a long pointer and a delay word. Slot 0 is stepped first, with D7 = 7. The
        // others have delays of 3 to 21, and even two passes do not bring those below 0.
        for (uint32_t i = 0; i < 8; ++i) {
            c.ram32(0xFFEB3A + 6 * i, i == 0 ? k.next : 0xFFFFFFFF);
            c.ram16(0xFFEB3E + 6 * i, static_cast<uint16_t>(i == 0 ? 0 : 3 * i));
        }
        // Record 3 holds track 47's note 60, the note off's; the ages cover
        // the stop at $FF.
        static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
        // A call turns these into 1, $FF, $FF, 6, $80 and $81.
        static const uint8_t kAges[6] = {0, 0xFE, 0xFF, 5, 0x7F, 0x80};
        for (uint32_t r = 0; r < 6; ++r) {
            const uint32_t rec = 0xFFEB0A + 8 * r;
            c.ram8(rec, 0xFF).ram8(rec + 4, kCodes[r]).ram8(rec + 5, kAges[r]);
        }
        // Track 47 is channel 5 * 8 | 7, from the note off $05 played in the slot with D7 = 7. The
        // other records hold track $FF, which no channel and slot can form, the highest being 127.
        c.ram8(0xFFEB0A + 24, 47).ram8(0xFFEB0A + 25, 60).ram8(0xFFEB0A + 30, k.sounding ? 1 : 0);
        compare(c, 0x024CC0, func_024CC0, [] {
            z80(0x96) = 0x7D;
            z80(0x97) = 0x00;
            m68k_write8(0xA10009, 0x40);
            m68k_write8(0xA1000B, 0x40);
            g_machine.bus.pad[0] = kPadUp | kPadB | kPadStart;
            g_machine.bus.pad[1] = kPadRight | kPadA;
        });
        // Stops at the first case that fails and adds its name, since the messages of compare()
        // give only the address.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << k.name;
            break;
        }
    }
}

TEST_F(FlowFloorCompareTest, SlotStepAndHandlersAgreeWithTheFloor) {
    struct Case {
        uint32_t next;
        uint16_t delay;
    };
    // In order: the events of one step, a delay that only counts from 2 to 1, a start at the last
    // event that runs on into the end record, a slot that is off, and a slot as the end record
    // leaves it. That record puts $FF over the top byte of the pointer already moved to $041024.
    for (const Case &s : {Case{0x041000, 0}, Case{0x041000, 2}, Case{0x04101C, 0},
                          Case{0xFFFFFFFF, 5}, Case{0xFF041024, 0}}) {
        GuestCall c;
        c.a(5, 0xFFFFEB3A).d(7, 7).d(0, 0xAAAA0000).d(1, 0xBBBB0000).sr(0x2700);
        c.ram32(0xFFEB3A, s.next).ram16(0xFFEB3E, s.delay);
        // Channel records: record 3 holds track 47's note 60, not sounding.
        for (uint32_t k = 0; k < 6; ++k) c.ram8(0xFFEB0A + 8 * k, 0xFF);
        c.ram8(0xFFEB0A + 24, 47).ram8(0xFFEB0A + 25, 60).ram8(0xFFEB0A + 30, 0);
        compare(c, 0x024D76, func_024D76);
        if (s.next == 0x041000 && s.delay == 0) {
            // The event $40 $21 is channel 0, so track 0 * 8 | 7 = 7; $47 $33 is channel 7, track
            // 7 * 8 | 7 = 63. The second is reached only through the jump.
            EXPECT_EQ(r8(0xFFE90A + 8 * 7 + 3), 0x21) << "the events of one step ran";
            EXPECT_EQ(r8(0xFFE90A + 8 * 63 + 3), 0x33);
            EXPECT_EQ(r32(0xFFEB3A), 0x04101Cu);
            // The event at $04101C waits 3 steps, and the loop takes off the first of them before
            // it leaves.
            EXPECT_EQ(r16(0xFFEB3E), 2);
        }
    }
}

TEST_F(FlowFloorCompareTest, ClocksWindAndCrowdPhaseAgreeWithTheFloor) {
    compare_accesses = false;  // the clocks call the banner step by address
    compare_cycles = false;    // and its stand-in charges nothing, the floor an RTS
    struct Clock {
        uint16_t d7, tick, play, game;
        uint8_t state, menu, f62;
    };
    // The tick drops by d7 and the clocks move only when it goes negative; 45 is then added, or 60
    // with bit 2 of the state set, so 2 - 4 becomes 43 or 58. The rows then cover a tick that
    // stays positive, a play clock running out from 0, one already negative while the game clock
    // reaches 0 and makes the sound call, a stopped game clock, and the flags that hold back the
    // game clock, the statistic or both clocks.
    const Clock kClocks[] = {{4, 2, 500, 100, 0x00, 0, 0}, {4, 2, 40, 100, 0x04, 0, 0},
                             {1, 5, 500, 100, 0, 0, 0},    {1, 0, 0, 100, 0, 0, 0},
                             {1, 0, 0xFFFF, 1, 0, 0, 0},   {1, 0, 500, 0, 0, 0, 0},
                             {1, 0, 500, 50, 0x20, 0, 0},  {1, 0, 500, 50, 0, 0, 2},
                             {1, 0, 500, 50, 0, 0x08, 0},  {1, 0, 500, 50, 0x80, 0, 0}};
    for (const Clock &k : kClocks) {
        GuestCall c;
        c.d(7, k.d7).d(0, 0x00AA0000).d(1, 0x00BB0000).sr(0x2700);
        c.ram16(0xFFDC6E, k.tick).ram16(0xFFDC70, k.play).ram16(0xFFDC74, k.game);
        c.ram8(0xFFDC58, k.state).ram8(0xFFDC60, k.menu).ram8(0xFFDC62, k.f62).ram16(0xFFDC6A, 7);
        compare(c, 0x00ED30, func_00ED30);
    }
    // The two routines that follow call nothing, so their cycles can be compared again.
    compare_cycles = true;
    struct Wind {
        uint16_t wind;
        uint8_t state, menu, frame;
        uint16_t play;
    };
    // 997 and 996 lie on either side of the limit for clearing the flag. A wind of $FFFF skips the
    // table and writes $046B alone, and the last row, with the flag clear, must write nothing.
    const Wind kWinds[] = {{0xFFFF, 0, 0x04, 0, 0}, {1, 0, 0x04, 8, 0},     {2, 0, 0x04, 0, 0},
                           {1, 0x40, 0x04, 8, 0},   {0xFFFF, 4, 4, 0, 997}, {0xFFFF, 4, 4, 0, 996},
                           {7, 0x0C, 0x04, 0, 5},   {3, 0x04, 0x06, 0, 5},  {3, 0, 0, 0, 0}};
    for (const Wind &w : kWinds) {
        GuestCall c;
        c.d(0, 0x12340000).d(1, 0x56780000).a(0, 0x9999).sr(0x2700);
        c.ram16(0xFFE6B0, w.wind).ram8(0xFFDC58, w.state).ram8(0xFFDC60, w.menu);
        c.ram8(0xFFB017, w.frame).ram16(0xFFDC70, w.play);
        compare(c, 0x00EDD0, func_00EDD0);
    }
    // With d7 = 2 the timers 0 and 1 run out and 3 does not. Levels 511 and 512 both add 4, and
    // $8000 gives a negative difference, which counts as 0. The phase starts at 7 so that its wrap
    // is covered.
    for (uint16_t level : {0, 300, 511, 512, 900, 0x8000}) {
        for (uint16_t timer : {0, 1, 3}) {
            GuestCall c;
            c.d(7, 2).d(0, 0x77770000).sr(0x2700);
            c.ram16(0xFFE6BE, level).ram16(0xFFE6C2, timer).ram16(0xFFE6C0, 7);
            compare(c, 0x00EEBE, func_00EEBE);
        }
    }
}

// A set mask bit hides that item, and hidden items do not count towards the position. Mask $001F
// hides all five, and positions 5 and 100 lie behind the last, so these walks end at the negative
// word. Bit 15 has no item and must change nothing.
TEST_F(FlowFloorCompareTest, EntryLookupAndMenuSideAgreeWithTheFloor) {
    for (uint16_t mask : {0x0000, 0x0002, 0x0011, 0x8000, 0x801F, 0x001F}) {
        for (uint16_t position : {0, 1, 2, 4, 5, 100}) {
            GuestCall c;
            c.d(0, 0xAB000000u | position)
                .d(2, 0x22222222)
                .d(3, 0xFFFF0000)
                .a(1, 0x4321)
                .sr(0x2700);
            c.ram32(0xFFE8B2, 0x030004).ram16(0xFFE8B0, mask);
            compare(c, 0x00F486, func_00F486);
            if (mask == 0x0002 && position == 1) {
                EXPECT_EQ(g_cpu.A[1], 0x030024u) << "visible position 1 is item 2";
            }
        }
    }
    for (uint16_t pad : {0, 1, 2, 3}) {
        for (uint16_t side : {0, 1, 2, 3}) {
            GuestCall c;
            c.d(0, 0x5555).a(0, 0x6666).a(2, 0x7777).sr(0x2700);
            c.ram16(0xFFDC42, pad).ram16(0xFFE6CA + 2 * pad, side);
            compare(c, 0x00F28A, func_00F28A);
        }
    }
}

// The level and pitch routines as this implementation reads them, assembled
// away from their own addresses (the tables sit in between there); neither
// calls anything, so only the entry address differs.
TEST_F(FlowFloorCompareTest, LevelAndPitchAgreeWithTheFloor) {
    rom().put_words(
        0x060000,
        {0x2F00, 0x4240, 0x102A, 0x0002, 0x4241, 0x1212, 0xE741, 0xC0F3, 0x1004, 0xEE48, 0x0C2A,
         0x005F, 0x0003, 0x6246, 0xE648, 0x49F9, 0x0002, 0x53CA, 0x1034, 0x0000, 0x4243, 0x162A,
         0x0003, 0xEB43, 0x49F9, 0x0009, 0xC260, 0x1634, 0x301C, 0x0243, 0x0007, 0x49F9, 0x0002,
         0x53DA, 0xD034, 0x3000, 0x4243, 0x162A, 0x0004, 0x49F8, 0xE8ED, 0x1980, 0x3000, 0x07F8,
         0xE8EA, 0x11FC, 0x00FF, 0xE8E6, 0x6028, 0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839, 0x0000,
         0x00A1, 0x1100, 0x66F6, 0xE408, 0x0C40, 0x0003, 0x6E02, 0x7003, 0x13C0, 0x00A0, 0x0083,
         0x4279, 0x00A1, 0x1100, 0x201F, 0x4E75});
    rom().put_words(
        0x060200,
        {0x7600, 0x162A, 0x0001, 0x86FC, 0x000C, 0x3F03, 0x4843, 0xD643, 0x49F9, 0x0002, 0x5048,
         0x3434, 0x3000, 0x4241, 0x1212, 0xE741, 0x3633, 0x1000, 0x6736, 0x720C, 0x0C2A, 0x005F,
         0x0003, 0x6212, 0x122A, 0x0003, 0xEB41, 0x49F9, 0x0009, 0xC260, 0x1234, 0x101E, 0x4881,
         0xC7C1, 0xE483, 0xEE43, 0x0643, 0x00C0, 0xD643, 0x49F9, 0x0002, 0x5060, 0xC4F4, 0x3000,
         0xE382, 0x4842, 0x361F, 0x0C2A, 0x005F, 0x0003, 0x6222, 0xE743, 0xE14B, 0x8443, 0x4243,
         0x162A, 0x0004, 0x07F8, 0xE8EB, 0xD643, 0x49F8, 0xE8F4, 0x3982, 0x3000, 0x11FC, 0x00FF,
         0xE8E6, 0x4E75, 0x082A, 0x0000, 0x0006, 0x6724, 0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839,
         0x0000, 0x00A1, 0x1100, 0x66F6, 0x4443, 0x5043, 0xE66A, 0x13C2, 0x00A0, 0x008E, 0x4279,
         0x00A1, 0x1100, 0x4E75});
    // One word for each semitone: the pitch routine divides the note by 12, indexes this table
    // with the remainder and keeps the quotient as the octave.
    for (int i = 0; i < 12; ++i)
        rom().put16(0x025048 + 2 * i, static_cast<uint16_t>(0x269 + 23 * i));
    // The index is bend * range / 512 + 192, rounded down. The extremes tested are -8192 * 12,
    // which gives 0, and -8192 * -12, which gives 384, so 385 words are needed.
    for (int i = 0; i < 385; ++i)
        rom().put16(0x025060 + 2 * i, static_cast<uint16_t>(20000 + 61 * i));
    for (int i = 0; i < 16; ++i) rom().put8(0x0253CA + i, static_cast<uint8_t>(0x7F - 5 * i));
    for (int i = 0; i < 8; ++i) rom().put8(0x0253DA + i, static_cast<uint8_t>(0x10 * i + 3));
    // An instrument record is 32 bytes. The low three bits of byte 28 choose an entry of the
    // eight-byte table above, and byte 30 is the bend range, read as signed, hence the -12 on even
    // records.
    for (int p = 0; p < 32; ++p) {
        rom().put8(0x09C260 + 32 * p + 28, static_cast<uint8_t>(p * 3));
        rom().put8(0x09C260 + 32 * p + 30, static_cast<uint8_t>(p % 2 ? 2 : -12));
    }
    rom().install();
    uint32_t lcg = 12345;
    // A fixed generator with a fixed start, so a failing case comes back in the next run.
    auto next = [&lcg](uint32_t n) {
        lcg = lcg * 1103515245u + 12345u;
        return (lcg >> 16) % n;
    };
    // Programs up to $5F go to the block at $FFE8E8 and higher ones straight to Z80 RAM, so both
    // sides of that limit are in the list. The notes sit on octave limits, and bend 0 skips the
    // scaling while $FFFF, being -1, rounds down to index 191 for a positive range.
    const uint8_t programs[] = {0x00, 0x05, 0x1F, 0x5F, 0x60, 0x61, 0x7F};
    const uint8_t notes[] = {0, 11, 12, 69, 95, 96, 107, 108, 127, 255};
    const uint8_t velocities[] = {0, 10, 11, 100, 127, 255};
    const uint16_t bends[] = {0, 0x1000, 0xE000, 0x1FFF, 0x0001, 0xFFFF};
    const uint16_t volumes[] = {0x007F, 0x00FF, 0x0040, 0x0100};
    for (int n = 0; n < 60; ++n) {
        const uint8_t track = static_cast<uint8_t>(next(64));
        const uint32_t rec = 0xFFEB0A + 8 * next(6);
        GuestCall c;
        c.a(2, rec)
            .a(3, 0xFFFFE90A)
            .d(0, 0x11110000)
            .d(1, 0x22220000)
            .d(2, 0x33330000)
            .d(3, 0x44440000)
            .a(4, 0x5555)
            .sr(0x2700);
        c.ram8(rec, track).ram8(rec + 1, notes[next(10)]).ram8(rec + 2, velocities[next(6)]);
        c.ram8(rec + 3, programs[next(7)]).ram8(rec + 4, static_cast<uint8_t>(next(7)));
        c.ram8(rec + 6, static_cast<uint8_t>(next(2)));
        c.ram16(0xFFE90A + 8 * track, bends[next(6)])
            .ram16(0xFFE90A + 8 * track + 4, volumes[next(4)]);
        compare(
            c, 0x025362, func_025362, [] {}, 0x060000);
        compare(
            c, 0x024F90, func_024F90, [] {}, 0x060200);
    }
}

// The note on as this implementation reads it, at $023000, calling the level
// routine above by JSR (its return address on the stack is not compared) and
// continuing in the pitch routine, placed at its own address.
TEST_F(FlowFloorCompareTest, NoteOnAgreesWithTheFloor) {
    compare_cycles = false;  // the floor runs a copy at $023000 that calls by JSR
    rom().put_words(
        0x060000,
        {0x2F00, 0x4240, 0x102A, 0x0002, 0x4241, 0x1212, 0xE741, 0xC0F3, 0x1004, 0xEE48, 0x0C2A,
         0x005F, 0x0003, 0x6246, 0xE648, 0x49F9, 0x0002, 0x53CA, 0x1034, 0x0000, 0x4243, 0x162A,
         0x0003, 0xEB43, 0x49F9, 0x0009, 0xC260, 0x1634, 0x301C, 0x0243, 0x0007, 0x49F9, 0x0002,
         0x53DA, 0xD034, 0x3000, 0x4243, 0x162A, 0x0004, 0x49F8, 0xE8ED, 0x1980, 0x3000, 0x07F8,
         0xE8EA, 0x11FC, 0x00FF, 0xE8E6, 0x6028, 0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839, 0x0000,
         0x00A1, 0x1100, 0x66F6, 0xE408, 0x0C40, 0x0003, 0x6E02, 0x7003, 0x13C0, 0x00A0, 0x0083,
         0x4279, 0x00A1, 0x1100, 0x201F, 0x4E75});
    rom().put_words(
        0x024F90,
        {0x7600, 0x162A, 0x0001, 0x86FC, 0x000C, 0x3F03, 0x4843, 0xD643, 0x49F9, 0x0002, 0x5048,
         0x3434, 0x3000, 0x4241, 0x1212, 0xE741, 0x3633, 0x1000, 0x6736, 0x720C, 0x0C2A, 0x005F,
         0x0003, 0x6212, 0x122A, 0x0003, 0xEB41, 0x49F9, 0x0009, 0xC260, 0x1234, 0x101E, 0x4881,
         0xC7C1, 0xE483, 0xEE43, 0x0643, 0x00C0, 0xD643, 0x49F9, 0x0002, 0x5060, 0xC4F4, 0x3000,
         0xE382, 0x4842, 0x361F, 0x0C2A, 0x005F, 0x0003, 0x6222, 0xE743, 0xE14B, 0x8443, 0x4243,
         0x162A, 0x0004, 0x07F8, 0xE8EB, 0xD643, 0x49F8, 0xE8F4, 0x3982, 0x3000, 0x11FC, 0x00FF,
         0xE8E6, 0x4E75, 0x082A, 0x0000, 0x0006, 0x6724, 0x33FC, 0x0100, 0x00A1, 0x1100, 0x0839,
         0x0000, 0x00A1, 0x1100, 0x66F6, 0x4443, 0x5043, 0xE66A, 0x13C2, 0x00A0, 0x008E, 0x4279,
         0x00A1, 0x1100, 0x4E75});
    rom().put_words(
        0x023000,
        {0x4A28, 0x0003, 0x6700, 0x1DCA, 0x45F8, 0xEB32, 0x47F8, 0xE90A, 0x1028, 0x0001, 0x0240,
         0x000F, 0xE740, 0x8047, 0x3C00, 0xE740, 0x1033, 0x0003, 0x0C00, 0x005F, 0x6300, 0x0094,
         0x08EA, 0x0000, 0x0006, 0x6708, 0xB02A, 0x0003, 0x6300, 0x1A8E, 0x1540, 0x0003, 0x422A,
         0x0005, 0x1486, 0x1568, 0x0002, 0x0001, 0x1568, 0x0003, 0x0002, 0x0240, 0x00FF, 0x0440,
         0x0060, 0xE740, 0x43F9, 0x0002, 0x581E, 0x2231, 0x0004, 0x2031, 0x0000, 0x33FC, 0x0100,
         0x00A1, 0x1100, 0x0839, 0x0000, 0x00A1, 0x1100, 0x66F6, 0x43F9, 0x00A0, 0x0000, 0x1340,
         0x0025, 0xE048, 0x1340, 0x0024, 0x4840, 0x1340, 0x0023, 0x1341, 0x0028, 0xE049, 0x1341,
         0x0027, 0x4841, 0x1341, 0x0026, 0x137C, 0x0029, 0x0096, 0x137C, 0x0000, 0x0097, 0x4279,
         0x00A1, 0x1100, 0x4EB9, 0x0006, 0x0000, 0x6000, 0x1ED4, 0x514A, 0x7204, 0x284A, 0x142A,
         0x0005, 0xB42A, 0x0005, 0x6206, 0x284A, 0x142A, 0x0005, 0x514A, 0x51C9, 0xFFF0, 0x7204,
         0x45F8, 0xEB32, 0x514A, 0x082A, 0x0000, 0x0006, 0x57C9, 0xFFF6, 0x660C, 0x384A, 0xB02C,
         0x0003, 0x57C9, 0xFFEA, 0x6724, 0xB02C, 0x0003, 0x671E, 0x244C, 0x1540, 0x0003, 0x4241,
         0x122A, 0x0004, 0x03F8, 0xE8EC, 0x49F8, 0xE902, 0x1980, 0x1000, 0x11FC, 0x00FF, 0xE8E6,
         0x422A, 0x0005, 0x08EA, 0x0000, 0x0006, 0x1486, 0x1568, 0x0002, 0x0001, 0x1568, 0x0003,
         0x0002, 0x4241, 0x122A, 0x0004, 0x03F8, 0xE8E8, 0x03F8, 0xE8E9, 0x4EB9, 0x0006, 0x0000,
         0x6000, 0x1E44});
    for (int i = 0; i < 12; ++i)
        rom().put16(0x025048 + 2 * i, static_cast<uint16_t>(0x269 + 23 * i));
    for (int i = 0; i < 16; ++i) rom().put8(0x0253CA + i, static_cast<uint8_t>(0x7F - 5 * i));
    // Each program from $60 up has two longs here, so these four cover $60 and $61. Program $61
    // reads at offset 8 and gets $00369D02 and $0048D158.
    for (int i = 0; i < 4; ++i) rom().put32(0x02581E + 4 * i, 0x00123456u * (i + 1));
    rom().install();
    uint32_t lcg = 777;
    auto next = [&lcg](uint32_t n) {
        lcg = lcg * 1103515245u + 12345u;
        return (lcg >> 16) % n;
    };
    rom().put_words(0x024E02, {0x08AA, 0x0000, 0x0006, 0x102A, 0x0004, 0x01F8, 0xE8E8, 0x11FC,
                               0x00FF, 0xE8E6, 0x4E75});
    rom().install();
    // Programs above $5F take the sample path, which uses the sixth record only and drops the note
    // if that record is sounding with the same or a higher program. The others look among the
    // first five records for a silent one with the same program, then any silent one, then the one
    // with the highest age.
    const uint8_t programs[] = {0x05, 0x07, 0x09, 0x61, 0x62};
    int samples = 0, instrument_changes = 0, releases = 0;
    for (int n = 0; n < 80; ++n) {
        const uint32_t d7 = next(8);
        GuestCall c;
        c.a(0, 0x041200 + 4 * (n % 4))
            .d(7, d7)
            .d(0, 0xAA000000)
            .d(1, 0xBB000000)
            .d(2, 0xCC000000)
            .d(3, 0xDD000000)
            .d(6, 0xEE000000)
            .a(4, 0x4444)
            .sr(0x2700);
        static const uint8_t kCodes[6] = {0, 1, 2, 4, 5, 6};
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t r = 0xFFEB0A + 8 * k;
            c.ram8(r, static_cast<uint8_t>(next(64))).ram8(r + 1, static_cast<uint8_t>(next(128)));
            c.ram8(r + 3, programs[next(5)]).ram8(r + 4, kCodes[k]);
            c.ram8(r + 5, static_cast<uint8_t>(next(4) * 60))
                .ram8(r + 6, static_cast<uint8_t>(next(3) ? 1 : 0));
        }
        for (uint32_t t = 0; t < 64; ++t) {
            c.ram8(0xFFE90A + 8 * t + 3, programs[next(5)]);
            c.ram16(0xFFE90A + 8 * t + 4, 0x007F);
        }
        // Event 3 is on channel 2, so its track is 2 * 8 | d7 = 16 + d7, with note 60. The record
        // that holds it moves on through all six from one such case to the next.
        if (n % 4 == 3) {  // the velocity-0 note finds a sounding channel with it
            const uint32_t r = 0xFFEB0A + 8 * ((n / 4) % 6);
            c.ram8(r, static_cast<uint8_t>(16 + d7)).ram8(r + 1, 60).ram8(r + 6, 1);
        }
        // The four ignored bytes are the return address that the JSR in the copy at $023000 leaves
        // on the stack.
        compare(c, 0x024E44, func_024E44, [] {}, 0x023000, {0xFFFEF8, 0xFFFEFB});
        // The three counts show which paths the generated cases took: $29 in the mailbox is a
        // sample start, a bit in $FFE8EC a channel given another program, and a bit in $FFE8E8
        // after a velocity of 0 a release.
        samples += z80(0x96) == 0x29;
        instrument_changes += r8(0xFFE8EC) != 0;
        releases += n % 4 == 3 && r8(0xFFE8E8) != 0;
    }
    // Without these checks a change to the generator or the lists could leave a path untried while
    // the comparisons still pass.
    EXPECT_GT(samples, 0);
    EXPECT_GT(instrument_changes, 0);
    EXPECT_GT(releases, 0);
}

TEST_F(FlowFloorCompareTest, TranslationAgreesWithTheFloor) {
    for (uint32_t raw : {0x00u, 0x0Fu, 0xF0u, 0x5Au, 0xFFu, 0x81u}) {
        GuestCall c;
        // All five flags are set on entry. The routine's instructions leave X alone, so a native
        // version that cleared it would be caught here.
        c.d(0, 0x76543200u | raw).d(1, 0x89ABCDEF).a(0, 0x00FF1234).sr(0x271F);
        compare(c, 0x01C2A6, func_01C2A6);
    }
}

}  // namespace
}  // namespace flow_test
