// Number and clock texts as string records in their work-RAM buffers.
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/library/text_fixture.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;
using Bytes = std::vector<uint8_t>;

// Both the address and the bytes are compared, because some routines build the text towards a
// fixed end and the start of the record then depends on its length.
struct Want {
    uint32_t at;
    Bytes record;  // length word, then the bytes behind it
};

// Shared check for routines that return the record's address in A1 and give D0 back whole.
class Numbers : public GameText {
protected:
    void SetUp() override {
        GameText::SetUp();
        install();
    }
    void check(const tvxq_test::GuestCallResult &r, const Want &w, const std::string &what) {
        // A1 holds the sign-extended short form, such as 0xFFFFxxxx, so it is cut to the 24 bits
        // of the bus before the comparison.
        EXPECT_EQ(r.after.cpu.A[1] & 0xFFFFFF, w.at) << what;
        EXPECT_EQ(ram_bytes(w.at, w.record.size()), w.record) << what;
        EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]) << what;
        EXPECT_TRUE(r.returned_to_slot()) << what;
    }
};

// The length word counts itself and is rounded up to an even number: 7 in width 3 needs 2 + 3 = 5
// bytes, so the length is 6 and a zero pad follows the text. A minus sign takes the first column,
// with blanks between it and the digits.
TEST_F(Numbers, FixedWidthDecimal) {
    struct Case {
        int16_t value;
        uint16_t width;
        Bytes record;
    } cases[] = {
        {7, 3, {0, 6, 0x20, 0x20, 0x37, 0}},
        {-5, 3, {0, 6, 0x2D, 0x20, 0x35, 0}},
        {105, 3, {0, 6, 0x31, 0x30, 0x35, 0}},
        {0, 2, {0, 4, 0x20, 0x30}},
        {42, 2, {0, 4, 0x34, 0x32}},
        {9, 1, {0, 4, 0x39, 0}},
        {-12, 4, {0, 6, 0x2D, 0x20, 0x31, 0x32}},
        {30000, 5, {0, 8, 0x33, 0x30, 0x30, 0x30, 0x30, 0}},
    };
    for (const Case &c : cases) {
        // A fresh setup for each case keeps the text of the previous one out of the buffer.
        SetUp();
        const auto r = GuestCall()
                           .d(0, 0xAAAA0000u | static_cast<uint16_t>(c.value))
                           .d(1, c.width)
                           .d(2, 0x2222)
                           .d(3, 0x3333)
                           .run(0x01CE5A, func_01CE5A);
        check(r, {ram::kNumberTextBuffer, c.record}, std::to_string(c.value));
        for (int d : {1, 2, 3}) EXPECT_EQ(r.after.cpu.D[d], r.before.cpu.D[d]);
    }
}

// Here the end is fixed and the pad goes in front: 42 fills 4 bytes, while -42 needs 2 + 3 = 5,
// gets a zero before the minus sign and starts 6 bytes before the end.
TEST_F(Numbers, MinimalDecimalEndsBeforeE2D4) {
    struct Case {
        int16_t value;
        Want want;
    } cases[] = {
        {0, {ram::kNumberTextEnd - 4, {0, 4, 0, 0x30}}},
        {42, {ram::kNumberTextEnd - 4, {0, 4, 0x34, 0x32}}},
        {-42, {ram::kNumberText, {0, 6, 0, 0x2D, 0x34, 0x32}}},
        {12345, {ram::kNumberTextBuffer, {0, 8, 0, 0x31, 0x32, 0x33, 0x34, 0x35}}},
        {-12345, {ram::kNumberTextBuffer, {0, 8, 0x2D, 0x31, 0x32, 0x33, 0x34, 0x35}}},
        {-32767, {ram::kNumberTextBuffer, {0, 8, 0x2D, 0x33, 0x32, 0x37, 0x36, 0x37}}},
        // -32,768 negates to itself; printed by its magnitude, and nothing
        // is written in front of the buffer.
        {-32768, {ram::kNumberTextBuffer, {0, 8, 0x2D, 0x33, 0x32, 0x37, 0x36, 0x38}}},
    };
    for (const Case &c : cases) {
        SetUp();
        // A marker right in front of the buffer; the longest texts start at the buffer's first
        // byte, so one digit too many would overwrite it.
        g_ram[(ram::kNumberTextBuffer - 1) & 0xFFFF] = 0x99;
        const auto r = GuestCall()
                           .d(0, 0x5555u << 16 | static_cast<uint16_t>(c.value))
                           .run(0x01CE12, func_01CE12);
        check(r, c.want, std::to_string(c.value));
        EXPECT_EQ(r8(ram::kNumberTextBuffer - 1), 0x99);
    }
}

// Below an hour the minutes are padded with a blank, as in " 1:15" for 75. From 3600 on an hour
// digit appears and the minutes get a leading zero: 32767 is 9 hours and 367 seconds, so
// "9:06:07".
TEST_F(Numbers, ClockText) {
    struct Case {
        uint16_t seconds;
        Want want;
    } cases[] = {
        {0, {ram::kClockTextEnd - 8, {0, 8, 0, 0x20, 0x30, 0x3A, 0x30, 0x30}}},
        {75, {ram::kClockTextEnd - 8, {0, 8, 0, 0x20, 0x31, 0x3A, 0x31, 0x35}}},
        {600, {ram::kClockTextEnd - 8, {0, 8, 0, 0x31, 0x30, 0x3A, 0x30, 0x30}}},
        {3599, {ram::kClockTextEnd - 8, {0, 8, 0, 0x35, 0x39, 0x3A, 0x35, 0x39}}},
        {3600, {ram::kClockTextEnd - 10, {0, 10, 0, 0x31, 0x3A, 0x30, 0x30, 0x3A, 0x30, 0x30}}},
        {32767, {ram::kClockTextEnd - 10, {0, 10, 0, 0x39, 0x3A, 0x30, 0x36, 0x3A, 0x30, 0x37}}},
    };
    for (const Case &c : cases) {
        SetUp();
        const auto r = GuestCall().d(0, c.seconds).run(0x01CD94, func_01CD94);
        check(r, c.want, std::to_string(c.seconds));
    }
}

TEST_F(Numbers, AppendedNumberLosesItsPad) {
    GuestCall().d(0, 7).run(0x01CE12, func_01CE12);  // $0004 $00 $37 at $FFE2D0
    put_ram(0xFF3000, {0, 4, 'N', '='});
    // The source record begins with a zero pad that must not land between "=" and "7". Three
    // characters and the length word make 5 bytes, so the new length is 6 and the pad moves to the
    // end.
    GuestCall().a(1, ram::kNumberTextEnd - 4).a(3, 0xFF3000).run(0x01CEDE, func_01CEDE);
    EXPECT_EQ(ram_bytes(0xFF3000, 6), (Bytes{0, 6, 'N', '=', 0x37, 0}));
}

}  // namespace
}  // namespace game_text_test
