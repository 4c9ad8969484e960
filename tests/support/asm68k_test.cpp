// The listing assembler against the 68000's own encodings: the form table
// (tools/cart/asm68k_forms.txt, which the cartridge maker's assembler is
// held to as well) gives a line per case and the words the 68000 reads for
// it, worked out by hand from the instruction formats; the interpreter's
// decoder must take the same words for the same instruction class and
// length. Then labels, the origin and the table's fault messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::Asm68k;
using tvxq_test::Asm68kError;

constexpr uint32_t kAt = 0x010000;  // where each line is assembled

// One case of the form table: a line, the words it assembles to and the
// class the interpreter's decoder gives them ("-" for data).
struct Encoding {
    std::string line;
    std::vector<uint16_t> words;
    std::string cls;
};

void PrintTo(const Encoding &e, std::ostream *os) { *os << e.line; }

// A faulty listing and a part of the error's text.
struct Fault {
    std::string listing;
    std::string message;
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.listing; }

std::string trimmed(const std::string &s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The forms and faults that both listing assemblers are held to (the
// cartridge maker's and this one): tools/cart/asm68k_forms.txt.
struct FormTable {
    std::vector<Encoding> encodings;
    std::vector<Fault> faults;
};

const FormTable &form_table() {
    static const FormTable table = [] {
        FormTable t;
        std::ifstream in(std::string(TVXQ77_SOURCE_DIR) + "/tools/cart/asm68k_forms.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("form:", 0) == 0) {
                const std::string rest = line.substr(5);
                const size_t a = rest.find('|'), b = rest.find('|', a + 1);
                Encoding e{trimmed(rest.substr(0, a)), {}, trimmed(rest.substr(b + 1))};
                std::istringstream words(rest.substr(a + 1, b - a - 1));
                std::string w;
                while (words >> w)
                    e.words.push_back(static_cast<uint16_t>(std::stoul(w, nullptr, 16)));
                t.encodings.push_back(e);
            } else if (line.rfind("fault:", 0) == 0) {
                const std::string rest = line.substr(6);
                const size_t a = rest.find('|');
                std::string listing = trimmed(rest.substr(0, a));
                for (size_t n; (n = listing.find("\\n")) != std::string::npos;)
                    listing.replace(n, 2, "\n");
                t.faults.push_back({listing, trimmed(rest.substr(a + 1))});
            }
        }
        return t;
    }();
    return table;
}

TEST(Asm68kForms, TheTableIsRead) {
    EXPECT_GT(form_table().encodings.size(), 150u);
    EXPECT_GT(form_table().faults.size(), 20u);
}

class Asm68kEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(Asm68kEncoding, AssemblesToTheWordsThe68000Reads) {
    const Encoding &e = GetParam();
    const Asm68k a(kAt, e.line);
    EXPECT_EQ(a.words(), e.words);
    if (e.cls == "-") return;
    tvxq_test::SyntheticRom rom;
    a.put(rom);
    rom.install();
    DecodedInsn d;
    ASSERT_TRUE(m68k_decode(kAt, &d));
    EXPECT_EQ(m68k_class_name(d.cls), e.cls);
    EXPECT_EQ(d.length, static_cast<int32_t>(2 * e.words.size()));
}

INSTANTIATE_TEST_SUITE_P(Lines, Asm68kEncoding, ::testing::ValuesIn(form_table().encodings));

// Labels forward and back, PC-relative data and the layout they give at the
// origin; comments, blank lines and labels on lines of their own.
TEST(Asm68k, LabelsResolveToAddressesFromTheOrigin) {
    const Asm68k a(0x020000, R"(
    start:  LEA     table(PC),A0    ; the four bytes below
            MOVEQ   #2,D0
    loop:   MOVE.B  (A0)+,D1
            DBRA    D0,loop

            BRA.S   done
            NOP
    done:
            RTS
    table:  DC.B    1,2,3,4
    )");
    EXPECT_EQ(a.words(), (std::vector<uint16_t>{0x41FA, 0x0010, 0x7002, 0x1218, 0x51C8, 0xFFFC,
                                                0x6002, 0x4E71, 0x4E75, 0x0102, 0x0304}));
    EXPECT_EQ(a.address("start"), 0x020000u);
    EXPECT_EQ(a.address("loop"), 0x020006u);
    EXPECT_EQ(a.address("done"), 0x020010u);
    EXPECT_EQ(a.address("table"), 0x020012u);
    EXPECT_EQ(a.end(), 0x020016u);
    EXPECT_THROW(a.address("missing"), Asm68kError);
}

// A test's parameters stand in the listing by name; * is the instruction's
// own address and terms add up.
TEST(Asm68k, SymbolsAndExpressions) {
    const Asm68k a(0x030000, R"(
            MOVE.W  #count,D0
            LEA     buffer.w,A0
            BTST    #bit,$DC5C.w
            BRA.S   *+4
            MOVE.W  D0,buffer+2.w
            MOVEQ   #count-8,D1
    )",
                   {{"count", 7}, {"buffer", 0xD584}, {"bit", 5}});
    EXPECT_EQ(a.words(), (std::vector<uint16_t>{0x303C, 0x0007, 0x41F8, 0xD584, 0x0838, 0x0005,
                                                0xDC5C, 0x6002, 0x31C0, 0xD586, 0x72FF}));
}

class Asm68kFault : public ::testing::TestWithParam<Fault> {};

TEST_P(Asm68kFault, NamesTheLineAndWhatIsWrong) {
    const Fault &f = GetParam();
    try {
        Asm68k a(kAt, f.listing);
        ADD_FAILURE() << "assembled to " << a.words().size() << " words";
    } catch (const Asm68kError &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(f.message));
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, Asm68kFault, ::testing::ValuesIn(form_table().faults));

}  // namespace
