// Key scripts: the words become keys as the enhanced BIOS stores them, the
// commands become steps, and every mistake is one clear message.
#include "host/key_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace host {
namespace {

// Feeds key script text to the parser and compares the steps it returns. A key step is checked as
// one 16-bit word, scan code in the high byte and character in the low byte, so Enter's 0x1C and
// 0x0D make 0x1C0D. Tests of plain keys go through a helper that fails on errors and on other step
// kinds; tests of commands and mistakes read the result themselves. Scripts come as text or, after
// an @, from a file, where messages also carry the line.
uint16_t word_of(const ScriptStep& step) {
    return static_cast<uint16_t>(step.key.scan << 8 | step.key.character);
}

// The checks here do not stop the test, so the words are returned even after a failure. The
// streamed text is evaluated just when a check fails, which is when there is an error to
// dereference.
std::vector<uint16_t> keys_of(const std::string& text) {
    const KeyScriptResult result = parse_key_script(text, "--keys");
    EXPECT_FALSE(result.error) << describe(*result.error);
    std::vector<uint16_t> words;
    for (const ScriptStep& step : result.script.steps) {
        EXPECT_EQ(step.kind, ScriptStepKind::Key);
        words.push_back(word_of(step));
    }
    return words;
}

TEST(KeyScript, NamedKeysAreStoredAsTheEnhancedBiosHoldsThem) {
    struct Case {
        const char* word;
        uint16_t stored;
    };
    // Enter and Ctrl-M share the character 0x0D and differ in the scan code alone. The cursor and
    // editing keys carry 0xE0 as their character, the function keys 0. The last two rows show that
    // case does not matter.
    const Case cases[] = {
        {"Enter", 0x1C0D},   {"Esc", 0x011B},       {"Tab", 0x0F09},    {"BackTab", 0x0F00},
        {"Space", 0x3920},   {"Backspace", 0x0E08}, {"Delete", 0x53E0}, {"Insert", 0x52E0},
        {"Home", 0x47E0},    {"End", 0x4FE0},       {"PgUp", 0x49E0},   {"PgDn", 0x51E0},
        {"Up", 0x48E0},      {"Down", 0x50E0},      {"Left", 0x4BE0},   {"Right", 0x4DE0},
        {"F1", 0x3B00},      {"F10", 0x4400},       {"F11", 0x8500},    {"F12", 0x8600},
        {"KpEnter", 0xE00D}, {"Ctrl-M", 0x320D},    {"enter", 0x1C0D},  {"PGDN", 0x51E0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(c.word), std::vector<uint16_t>{c.stored}) << c.word;
    }
}

TEST(KeyScript, CharactersTypeTheirUsKeys) {
    // Shift changes the character and not the scan code: a and A are both 0x1E, 1 and ! both 0x02.
    EXPECT_EQ(keys_of("a A 1 ! / ?"),
              (std::vector<uint16_t>{0x1E61, 0x1E41, 0x0231, 0x0221, 0x352F, 0x353F}));
    // A quoted string types each character, spaces and an escaped quote too.
    EXPECT_EQ(keys_of("\"115203\""),
              (std::vector<uint16_t>{0x0231, 0x0231, 0x0635, 0x0332, 0x0B30, 0x0433}));
    // As the parser sees it, one backslash stands before the inner quote, which makes four keys;
    // the last is the quote itself on scan code 0x28.
    EXPECT_EQ(keys_of("\"a b\\\"\""), (std::vector<uint16_t>{0x1E61, 0x3920, 0x3062, 0x2822}));
    // A lone quote is the character itself; a code page glyph has no key.
    EXPECT_EQ(keys_of("\" \xC3\xA9"), (std::vector<uint16_t>{0x2822, 0x0082}));
}

TEST(KeyScript, CommandsBecomeStepsAndUnnamedSnapshotsAreNumbered) {
    const KeyScriptResult result =
        parse_key_script("snap Down snap:menu wait:18 unplug snap plug", "--keys");
    ASSERT_FALSE(result.error);
    const auto& steps = result.script.steps;
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].kind, ScriptStepKind::Snap);
    EXPECT_EQ(steps[0].snap_name, "01");
    EXPECT_EQ(steps[1].kind, ScriptStepKind::Key);
    EXPECT_EQ(steps[2].snap_name, "menu");
    EXPECT_EQ(steps[3].kind, ScriptStepKind::Wait);
    EXPECT_EQ(steps[3].wait_ticks, 18u);
    EXPECT_EQ(steps[4].kind, ScriptStepKind::Unplug);
    // The menu snapshot in between uses up no number, so the second unnamed one is 02.
    EXPECT_EQ(steps[5].snap_name, "02");
    EXPECT_EQ(steps[6].kind, ScriptStepKind::Plug);
}

TEST(KeyScript, MistakesNameTheWordAndTheProblem) {
    struct Case {
        const char* script;
        const char* message;
    };
    // A C++ hex escape runs on as long as hex digits follow, so the b after \xAF needs a literal
    // of its own. The euro sign is valid UTF-8 without a code page byte, and its message differs
    // from that for broken UTF-8.
    const Case cases[] = {
        {"Esc Entr", "--keys: word 2 \"Entr\": not a key or command"},
        {"wait:0",
         "--keys: word 1 \"wait:0\": the wait is a number of timer ticks from 1 to 65535"},
        {"wait:65536", "--keys: word 1 \"wait:65536\": the wait is a number"},
        {"wait:x", "--keys: word 1 \"wait:x\": the wait is a number"},
        {"wait:", "--keys: word 1 \"wait:\": the wait is a number"},
        {"wait:-3", "--keys: word 1 \"wait:-3\": the wait is a number"},
        {"snap:", "--keys: word 1 \"snap:\": a snapshot name is"},
        {"snap:../x", "--keys: word 1 \"snap:../x\": a snapshot name is"},
        {"snap:.hidden", "--keys: word 1 \"snap:.hidden\": a snapshot name is"},
        {"a \"abc", "--keys: word 2 \"\"abc\": the quoted string has no closing quote"},
        {"\"ab\"c", "--keys: word 1 \"\"ab\"c\": a space must follow the closing quote"},
        {"F0", "--keys: word 1 \"F0\": not a key or command"},
        {"F13", "--keys: word 1 \"F13\": not a key or command"},
        {"\xE2\x82\xAC", "--keys: word 1 \"\xE2\x82\xAC\": this character cannot be typed"},
        // Overlong forms of '/' in two, three and four bytes, and a surrogate.
        {"\xC0\xAF", "--keys: word 1 \"\xC0\xAF\": not valid UTF-8"},
        {"\xE0\x80\xAF", "--keys: word 1 \"\xE0\x80\xAF\": not valid UTF-8"},
        {"\"a\xF0\x80\x80\xAF"
         "b\"",
         "--keys: word 1 \"\"a\xF0\x80\x80\xAF"
         "b\"\": the quoted string is not valid UTF-8"},
        {"\"\xED\xA0\x80\"",
         "--keys: word 1 \"\"\xED\xA0\x80\"\": the quoted string is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const KeyScriptResult result = parse_key_script(c.script, "--keys");
        ASSERT_TRUE(result.error) << c.script;
        // Messages are compared by their start, so the full range of wait is spelled out in one
        // row alone.
        EXPECT_EQ(describe(*result.error).rfind(c.message, 0), 0u)
            << c.script << " gave: " << describe(*result.error);
    }
}

// A mistake in a huge word quotes its start only.
TEST(KeyScript, AMessageQuotesAShortExcerptOfAHugeWord) {
    // 10 MiB in one word; the message may hold kMaxQuotedBytes of it and three dots, and stays
    // under 1000 bytes as a whole.
    const std::string huge(10 * 1024 * 1024, 'x');
    const KeyScriptResult result = parse_key_script("Esc " + huge, "--keys");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(describe(*result.error)
                  .rfind("--keys: word 2 \"" + std::string(kMaxQuotedBytes, 'x') +
                             "...\": not a key or command",
                         0),
              0u);
    EXPECT_LT(describe(*result.error).size(), 1000u);
}

TEST(KeyScript, ScriptFilesHaveCommentsAndLineNumbers) {
    const std::string path = ::testing::TempDir() + "/keys.txt";
    {
        std::ofstream file(path);
        file << "# open Help\nEnd Enter snap\n  # and leave\nEsc Bogus\n";
    }
    const KeyScriptResult bad = load_key_script("@" + path);
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(describe(*bad.error).rfind(path + ":4: word 2 \"Bogus\": not a key", 0), 0u)
        << describe(*bad.error);

    {
        std::ofstream file(path);
        file << "# open Help\nEnd Enter snap\nEsc\n";
    }
    const KeyScriptResult good = load_key_script("@" + path);
    ASSERT_FALSE(good.error) << describe(*good.error);
    ASSERT_EQ(good.script.steps.size(), 4u);
    EXPECT_EQ(good.script.steps[2].line, 2);
    std::remove(path.c_str());

    const KeyScriptResult missing = load_key_script("@/nonexistent/keys.txt");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(describe(*missing.error), "/nonexistent/keys.txt: no such key script file");
}

// An editor's byte order mark before the first word is no key.
TEST(KeyScript, ALeadingByteOrderMarkIsSkipped) {
    // The mark is a literal of its own because the E of Enter would be read as another hex digit
    // of \xBF.
    const KeyScriptResult result = parse_key_script(
        "\xEF\xBB\xBF"
        "Enter Esc",
        "s.keys");
    ASSERT_FALSE(result.error) << describe(*result.error);
    ASSERT_EQ(result.script.steps.size(), 2u);
    EXPECT_EQ(result.script.steps[0].key.scan, 0x1C);
}

}  // namespace
}  // namespace host
