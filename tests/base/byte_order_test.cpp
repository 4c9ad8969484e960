// The stored layouts' byte order: least significant byte first at every
// width, whatever the host's, and the appenders the same as the stores.
#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ByteOrder, LeastSignificantByteFirstAtEveryWidth) {
    const uint8_t bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(le::get16(bytes), 0x2301u);
    EXPECT_EQ(le::get32(bytes), 0x67452301u);
    EXPECT_EQ(le::get64(bytes), 0xEFCDAB8967452301ull);
    struct Case {
        int width;
        uint64_t value;
    };
    for (const Case c : {Case{2, 0x2301}, Case{4, 0x67452301}, Case{8, 0xEFCDAB8967452301ull}}) {
        uint8_t out[8] = {};
        if (c.width == 2) le::put16(out, uint16_t(c.value));
        if (c.width == 4) le::put32(out, uint32_t(c.value));
        if (c.width == 8) le::put64(out, c.value);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.width),
                  std::vector<uint8_t>(bytes, bytes + c.width))
            << c.width;
    }
    std::vector<uint8_t> grown = {0xFF};
    le::append16(grown, 0x2301);
    le::append32(grown, 0x67452301);
    EXPECT_EQ(grown, (std::vector<uint8_t>{0xFF, 0x01, 0x23, 0x01, 0x23, 0x45, 0x67}));
}

}  // namespace
