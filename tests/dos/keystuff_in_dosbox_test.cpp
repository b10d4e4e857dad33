// KEYSTUFF.COM in DOSBox: its refusals, which keep a walk from running on
// with the wrong keys.
#include <gtest/gtest.h>

#include <string>

#include "dos/dosbox_session.h"

namespace {

TEST(KeystuffInDosbox, AnUnknownKeyNameStuffsNothingAndEndsWithErrorlevel1) {
    // ESC would end KORVEDIA at once; with the typing error nothing goes in.
    const dos_test::DosboxRun run = dos_test::run_in_dosbox({}, "KEYSTUFF ESC ENTRE");
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output, "KEYSTUFF: unknown key ENTRE\r\n");
}

TEST(KeystuffInDosbox, TheSixteenthKeyFindsTheBiosBufferFull) {
    std::string keys;
    for (int i = 0; i < 16; ++i) keys += " A";
    const dos_test::DosboxRun run = dos_test::run_in_dosbox({}, "KEYSTUFF" + keys);
    EXPECT_EQ(run.errorlevel, 2);
    EXPECT_EQ(run.standard_output, "KEYSTUFF: keyboard buffer full at A\r\n");
}

}  // namespace
