// KORVEDIA.COM in DOSBox: the usage text on standard output, byte for byte
// with DOS line ends, and errorlevel 1, for /? and every other option, before
// the screen is touched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dos/dosbox_session.h"
#include "panels/product_texts.h"

namespace {

// Turns each UsageCase into one DOSBox run, with its arguments appended to the KORVEDIA command
// line, and compares the output, both exit values and the captured screens. One expected text
// serves all the cases, so an unknown option must print the same as /? with no message of its own.
std::string expected_usage() {
    return dos_test::with_dos_line_ends(
        std::string("\n\n") + "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00" +
        "\n" + kMakerCopyrightLine + "\n\n" + "usage  : KORVEDIA [/B] [/?]\n" +
        "options: /B = Set black and white menu colour\n" +
        "         /? = Display this help screen\n" + "\n\n");
}

struct UsageCase {
    const char* name;
    const char* arguments;
};

void PrintTo(const UsageCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class UsageInDosbox : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageInDosbox, PrintsTheUsageTextAndEndsWithErrorlevel1) {
    // SCRNCAP goes in ahead of the program so that a screen shown at a key read would turn up in
    // run.screens; without it the empty check below would prove nothing.
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({"SCRNCAP"}, std::string("KORVEDIA ") + GetParam().arguments);
    EXPECT_EQ(run.runner_status, 1);
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output, expected_usage());
    EXPECT_TRUE(run.screens.empty()) << "the usage ends the program before any key is read";
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so the option text itself cannot serve.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageInDosbox,
    ::testing::Values(UsageCase{"Question", "/?"}, UsageCase{"UnknownOption", "/x"},
                      UsageCase{"LoneDash", "-"}, UsageCase{"BlackAndWhiteThenQuestion", "/B /?"},
                      UsageCase{"TabsAndSpacesAround", "\t /? "}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
