// KORVEDIA.COM in DOSBox with less conventional memory free than its 64 KB
// segment: the program's heap is what lies between its data and its stack,
// so when the block DOS gives it is too small for the two screen-save
// buffers, the system prints its memory message and ends.
#include <gtest/gtest.h>

#include <string>

#include "dos/dosbox_session.h"

namespace {

// 32 KB: the image and its zeroed data take some 25 KB and the stack's
// reserve 4 KB, which leaves the heap less than the two 4 KB buffers.
TEST(MemoryInDosbox, TooSmallABlockGivesTheMemoryMessage) {
    const dos_test::DosboxRun run = dos_test::run_in_dosbox({"MEMHOLD 32", "SCRNCAP"}, "KORVEDIA");
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "\r\n\r\nInsufficient memory. Clear out some of your applications\r\n"
              "from DOS memory.");
    EXPECT_TRUE(run.screens.empty());
}

// A block below 64 KB that still holds code, data, both buffers and the
// stack: the block is left as it is and the program runs.
TEST(MemoryInDosbox, ABlockBelow64KbThatHoldsEverythingRuns) {
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({"MEMHOLD 62", "KEYSTUFF ESC"}, "KORVEDIA");
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\r\n ");
}

}  // namespace
