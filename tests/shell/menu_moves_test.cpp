// The key loop's moves: which item each move key selects from each item.
#include <gtest/gtest.h>

#include "shell/menu.h"

namespace {

enum Scan : uint8_t {
    Tab = 0x0F,
    Home = 0x47,
    Up = 0x48,
    PgUp = 0x49,
    Left = 0x4B,
    Right = 0x4D,
    End = 0x4F,
    Down = 0x50,
    PgDn = 0x51,
};

struct Move {
    uint8_t scan;
    uint8_t after[7];  // index: the item before the move (0 unused)
};

// Items 1 3 5 form the left column, 2 4 6 the right one.
const Move kMoves[] = {
    {Tab, {0, 2, 3, 4, 5, 6, 1}},  {Right, {0, 2, 3, 4, 5, 6, 1}}, {Left, {0, 6, 1, 2, 3, 4, 5}},
    {Home, {0, 1, 1, 1, 1, 1, 1}}, {End, {0, 6, 6, 6, 6, 6, 6}},   {Up, {0, 6, 5, 1, 2, 3, 4}},
    {Down, {0, 3, 4, 5, 6, 2, 1}}, {PgUp, {0, 5, 6, 1, 2, 3, 4}},  {PgDn, {0, 3, 4, 5, 6, 1, 2}},
};

TEST(MenuMoves, EveryMoveKeyFromEveryItem) {
    for (const Move& move : kMoves) {
        for (uint8_t item = 1; item <= 6; ++item) {
            EXPECT_EQ(item_after_move(item, move.scan), move.after[item])
                << "scan " << int(move.scan) << " from item " << int(item);
        }
    }
}

TEST(MenuMoves, UpAndDownWalkOneCycleThroughAllSixItems) {
    const uint8_t cycle[] = {1, 3, 5, 2, 4, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(item_after_move(cycle[i], Down), cycle[(i + 1) % 6]);
        EXPECT_EQ(item_after_move(cycle[(i + 1) % 6], Up), cycle[i]);
    }
}

TEST(MenuMoves, KeysThatAreNotMovesEndTheLoop) {
    for (uint8_t scan : {0x01, 0x39, 0x1E, 0x3B, 0x00, 0x1C}) {
        EXPECT_EQ(item_after_move(3, scan), 0) << "scan " << int(scan);
    }
}

}  // namespace
