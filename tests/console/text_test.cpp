// The zero-ended text helpers.
#include "console/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the length and bounded-copy helpers, with filler bytes in the output buffer to show where
// a copy stopped.
TEST(Text, LengthCountsUpToTheZero) {
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("Adaptor Tests"), 13);
    const char with_inner_zero[] = {'a', 'b', 0, 'c', 0};
    EXPECT_EQ(text_length(with_inner_zero), 2);
}

TEST(Text, CopyKeepsWithinCapacityAndZeroEnds) {
    struct Case {
        uint16_t capacity;
        const char* expected;
        uint16_t length;
    };
    // Capacity includes the closing zero: 4 leaves room for three characters, so "115203" is cut
    // to "115" and 3 is returned. At 7 it fits exactly.
    const Case cases[] = {
        {1, "", 0}, {2, "1", 1}, {4, "115", 3}, {7, "115203", 6}, {20, "115203", 6},
    };
    for (const Case& c : cases) {
        char out[24];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(copy_text(out, c.capacity, "115203"), c.length) << c.capacity;
        EXPECT_STREQ(out, c.expected) << c.capacity;
        // The largest capacity, 20, still lies inside the 24-byte buffer, so this guard read stays
        // in bounds.
        EXPECT_EQ(out[c.capacity], '#') << "wrote past capacity " << c.capacity;
    }
}

TEST(Text, CopyWithNoRoomWritesNothing) {
    char out[2] = {'#', '#'};
    EXPECT_EQ(copy_text(out, 0, "abc"), 0);
    EXPECT_EQ(out[0], '#');
}

}  // namespace
