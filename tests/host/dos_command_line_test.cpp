// The DOS arguments reach the utility as one command tail split the DOS
// way: `korvedia -- "/B /?"` is `KORVEDIA /B /?`, and a command line that
// only asks for the usage text needs no terminal.
#include "host/dos_command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "program_test_support.h"

namespace host {
namespace {

std::vector<std::string> words_of(const std::vector<std::string>& arguments) {
    CommandWords words{};
    std::string problem;
    EXPECT_TRUE(dos_command_words(arguments, "KORVEDIA", words, problem)) << problem;
    return std::vector<std::string>(words.argv, words.argv + words.argc);
}

TEST(DosCommandLine, ArgumentsAreJoinedIntoOneTailAndSplitAsDosDoes) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {{}, {"KORVEDIA"}},
        {{"/B /?"}, {"KORVEDIA", "/B", "/?"}},
        {{"/B", "/?"}, {"KORVEDIA", "/B", "/?"}},
        {{"  /b\t", "", "x  y"}, {"KORVEDIA", "/b", "x", "y"}},
        // A carriage return ends the tail, as it ends the one DOS stores.
        {{"/B\r/?"}, {"KORVEDIA", "/B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(words_of(c.arguments), c.words);
    EXPECT_EQ(dos_command_tail({"/B", "/?"}), " /B /?");
}

TEST(DosCommandLine, ATailLongerThanDosPassesIsRefused) {
    CommandWords words{};
    std::string problem;
    EXPECT_TRUE(dos_command_words({std::string(125, 'x')}, "KORVEDIA", words, problem));
    EXPECT_FALSE(dos_command_words({std::string(126, 'x')}, "KORVEDIA", words, problem));
    EXPECT_EQ(problem,
              "the DOS arguments make a command tail of 127 characters; DOS passes at most 126");
    const ProgramResult result = run_korvedia({"--keys", "Esc", "--", std::string(200, 'x')});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error,
              "korvedia: the DOS arguments make a command tail of 201 characters; DOS passes at "
              "most 126\n");
}

// Without --keys and without a terminal: the usage text, status 1, as
// KORVEDIA /? prints it on DOS; with /B alone a screen is needed.
TEST(DosCommandLine, TheUsageTextNeedsNoTerminal) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--", "/?"}, {"--", "/B /?"}, {"-x"}, {"/B", "-"}}) {
        const ProgramResult result = run_korvedia(arguments);
        EXPECT_EQ(result.exit_status, 1) << arguments.back() << ": " << result.standard_error;
        EXPECT_TRUE(result.standard_error.empty()) << result.standard_error;
        EXPECT_NE(result.standard_output.find("usage  : KORVEDIA [/B] [/?]"), std::string::npos)
            << arguments.back();
    }
}

}  // namespace
}  // namespace host
