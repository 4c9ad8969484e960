/*
 * Checks the replay hash against fixed values and shows that the streaming ReplayHash agrees with
 * the one-shot replay_hash however the input is cut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/replay_hash.h"

using recomp::diagnostics::replay_hash;
using recomp::diagnostics::ReplayHash;

TEST(ReplayHash, KnownValues) {
    struct Case {
        const char *text;
        uint64_t hash;
    };
    // These constants fix the algorithm. Replay logs store such hashes, so a changed result would
    // make existing logs disagree.
    const Case cases[] = {
        {"", 0xB8CB396DE59EAB6Aull},
        {"abc", 0x4D406D7A5EB2181Bull},
        {"abcdefgh", 0x51F0CCE371EF0590ull},
        {"abcdefghi", 0x4DDE0BAFC5013908ull},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replay_hash(c.text, std::strlen(c.text)), c.hash) << c.text;
}

TEST(ReplayHash, AnySplitOfTheStreamGivesTheSameValue) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    const uint64_t whole = replay_hash(text.data(), text.size());
    for (size_t cut1 = 0; cut1 <= text.size(); ++cut1)
        for (size_t cut2 = cut1; cut2 <= text.size(); cut2 += 5) {
            ReplayHash h;
            h.update(text.data(), cut1);
            // finish is called in mid-stream on purpose: it must return the hash of the prefix and
            // leave the state able to take more bytes.
            const uint64_t mid = h.finish();
            h.update(text.data() + cut1, cut2 - cut1);
            h.update(text.data() + cut2, text.size() - cut2);
            EXPECT_EQ(h.finish(), whole) << cut1 << " " << cut2;
            EXPECT_EQ(h.finish(), whole);
            EXPECT_EQ(mid, replay_hash(text.data(), cut1));
        }
    ReplayHash bytewise;
    for (char c : std::string("abcdefghi")) bytewise.update(&c, 1);
    EXPECT_EQ(bytewise.finish(), 0x4DDE0BAFC5013908ull);
}

TEST(ReplayHash, HighBytesEnterTheTailUnsigned) {
    // A signed tail byte would fold 0xFF as -1; the two differ.
    const uint8_t ff = 0xFF, one = 0x01;
    EXPECT_NE(replay_hash(&ff, 1), replay_hash(&one, 1));
    ReplayHash h;
    // A null pointer with length 0 adds nothing, so the result is that of an empty stream.
    h.update(nullptr, 0);
    EXPECT_EQ(h.finish(), 0xB8CB396DE59EAB6Aull);
}
