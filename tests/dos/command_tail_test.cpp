// The DOS command tail split into argc and argv as the start-up code hands
// them to the system.
#include "command_tail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A tail as DOS stores it: the length byte, the text, a carriage return.
std::vector<uint8_t> tail_of(const std::string& text) {
    std::vector<uint8_t> tail;
    tail.push_back(static_cast<uint8_t>(text.size()));
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back('\r');
    tail.resize(129, 0);
    return tail;
}

std::vector<std::string> words_of(const std::vector<uint8_t>& tail) {
    CommandWords words{};
    split_command_tail(tail.data(), "KORVEDIA", words);
    std::vector<std::string> out;
    for (int i = 0; i < words.argc; ++i) out.emplace_back(words.argv[i]);
    EXPECT_EQ(words.argv[words.argc], nullptr);
    return out;
}

struct TailCase {
    const char* name;
    const char* tail;
    std::vector<std::string> argv;
};

void PrintTo(const TailCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, SplitsAtSpacesAndTabs) {
    EXPECT_EQ(words_of(tail_of(GetParam().tail)), GetParam().argv);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTail,
    ::testing::Values(TailCase{"Empty", "", {"KORVEDIA"}}, TailCase{"OneSpace", " ", {"KORVEDIA"}},
                      TailCase{"OneOption", " /B", {"KORVEDIA", "/B"}},
                      TailCase{"TwoOptions", " /B /?", {"KORVEDIA", "/B", "/?"}},
                      TailCase{"TabsAndSpaces", "\t/b\t\t-x  ", {"KORVEDIA", "/b", "-x"}},
                      TailCase{"OptionsWithoutSpace", " /B/?", {"KORVEDIA", "/B/?"}}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

TEST(CommandTailLimits, EndsAtTheCarriageReturnEvenWhenTheLengthSaysMore) {
    std::vector<uint8_t> tail = tail_of(" /B /?");
    tail[0] = 20;  // the bytes after CR are not part of the tail
    tail[8] = 'Z';
    EXPECT_EQ(words_of(tail), (std::vector<std::string>{"KORVEDIA", "/B", "/?"}));
}

TEST(CommandTailLimits, EndsAtTheLengthWithoutACarriageReturn) {
    std::vector<uint8_t> tail = tail_of(" /B /?");
    tail[0] = 3;
    EXPECT_EQ(words_of(tail), (std::vector<std::string>{"KORVEDIA", "/B"}));
}

TEST(CommandTailLimits, AFullTailOfOneLetterWordsGivesEveryWord) {
    std::string text;
    for (int i = 0; i < 63; ++i) text += " x";
    text += " ";  // 127 characters, the most DOS stores
    const std::vector<std::string> argv = words_of(tail_of(text));
    EXPECT_EQ(argv.size(), 64u);
    EXPECT_EQ(argv.back(), "x");
}

}  // namespace
