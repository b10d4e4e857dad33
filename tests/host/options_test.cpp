// The command line: options for the host, every other word for DOS in order,
// and one clear line for each kind of mistake.
#include "host/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// The words come in by value, so putting the program name in front changes only this copy and the
// case tables below stay as they were. The array has no null pointer at its end, as main's argv
// would, so the count alone says where the words stop.
ParsedOptions parse(std::vector<const char*> words) {
    words.insert(words.begin(), "korvedia");
    return parse_options(static_cast<int>(words.size()), words.data());
}

TEST(Options, DefaultsWithoutArguments) {
    const ParsedOptions parsed = parse({});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
    EXPECT_EQ(parsed.options.machine, "default");
    EXPECT_FALSE(parsed.options.keys);
    EXPECT_EQ(parsed.options.snap_dir, ".");
    EXPECT_TRUE(parsed.options.dos_arguments.empty());
}

TEST(Options, EveryOptionIsTakenAndTheRestGoesToDosInOrder) {
    // Both ways of giving a value are mixed here: "--machine xt" as two words and "--eeprom=e.bin"
    // as one. The bare "--" ends the options and is itself dropped, so the second "--machine" is a
    // DOS word and neither repeats the first nor takes "/?" as its value.
    const ParsedOptions parsed = parse(
        {"/B", "--machine", "xt", "-b", "--eeprom=e.bin", "--keys", "snap Esc", "--snap-dir", "out",
         "--snap-png", "--trace", "t.txt", "--fast", "/Bogus", "-", "/", "--", "--machine", "/?"});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.text;
    const HostOptions& o = parsed.options;
    EXPECT_EQ(o.machine, "xt");
    EXPECT_EQ(o.eeprom_path, "e.bin");
    // Must stop the test when no script was taken, since the next line dereferences keys.
    ASSERT_TRUE(o.keys);
    EXPECT_EQ(*o.keys, "snap Esc");
    EXPECT_EQ(o.snap_dir, "out");
    EXPECT_TRUE(o.snap_png);
    EXPECT_EQ(o.trace_path, "t.txt");
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.dos_arguments,
              (std::vector<std::string>{"/B", "-b", "/Bogus", "-", "/", "--machine", "/?"}));
}

TEST(Options, HelpVersionAndListFinishWithoutRunning) {
    const ParsedOptions help = parse({"--help"});
    EXPECT_EQ(help.outcome, OptionsOutcome::Finished);
    EXPECT_NE(help.text.find("--list-machines"), std::string::npos);
    EXPECT_NE(help.text.find("DOS ARGUMENTS"), std::string::npos);
    // It fits a terminal of 80 columns.
    size_t line_start = 0;
    while (line_start < help.text.size()) {
        size_t line_end = help.text.find('\n', line_start);
        // A last line without a newline ends at the end of the text. Left at npos, line_end + 1
        // would wrap to 0 and the loop would start over for ever.
        if (line_end == std::string::npos) line_end = help.text.size();
        // Exactly 80 passes; the length is in bytes and leaves out the newline.
        EXPECT_LE(line_end - line_start, 80u)
            << help.text.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
    }
    const ParsedOptions version = parse({"--version"});
    EXPECT_EQ(version.outcome, OptionsOutcome::Finished);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(version.text.rfind("korvedia ", 0), 0u);
    const ParsedOptions list = parse({"--list-machines"});
    // Unlike help and version, the list is not made by the parser: the outcome is Run with a flag
    // set, and the caller has to act on it.
    EXPECT_EQ(list.outcome, OptionsOutcome::Run);
    EXPECT_TRUE(list.options.list_machines);
}

TEST(Options, UsageErrorsAreOneLine) {
    const std::vector<std::vector<const char*>> cases = {
        {"--machine"},
        {"--keys"},
        {"--machne", "xt"},
        {"--fast=maybe"},
        {"--snap-png"},
        {"--snap-dir", "out"},
        {"--machine", "a", "--machine", "b"},
    };
    for (const auto& words : cases) {
        const ParsedOptions parsed = parse(words);
        EXPECT_EQ(parsed.outcome, OptionsOutcome::UsageError) << words[0];
        EXPECT_EQ(parsed.text.rfind("korvedia: ", 0), 0u) << parsed.text;
        // Even a newline at the end would fail: the text is the bare line.
        EXPECT_EQ(parsed.text.find('\n'), std::string::npos) << parsed.text;
    }
}

// Each mistake in this program's own words, whatever library formats --help.
TEST(Options, MistakesAreNamedInTheProgramsOwnWords) {
    struct Case {
        std::vector<const char*> words;
        std::string text;
    };
    // Every expected message ends with this, so the table leaves it out and the comparisons add
    // it.
    const std::string see = " (see korvedia --help)";
    const std::vector<Case> cases = {
        {{"--machine", "a", "--machine", "b"}, "korvedia: --machine is given twice; give it once"},
        {{"--trace=a", "--trace", "b"}, "korvedia: --trace is given twice; give it once"},
        {{"--eeprom"}, "korvedia: --eeprom needs a value: FILE"},
        {{"--keys"}, "korvedia: --keys needs a value: SCRIPT"},
        // An empty value names nothing: it is refused, not taken as the
        // option left out (only an empty key script means something).
        {{"--dos", ""}, "korvedia: --dos needs a value: FILE.COM; it is empty"},
        {{"--eeprom="}, "korvedia: --eeprom needs a value: FILE; it is empty"},
        {{"--trace", ""}, "korvedia: --trace needs a value: FILE; it is empty"},
        {{"--machine", ""}, "korvedia: --machine needs a value: NAME-OR-FILE; it is empty"},
        {{"--keys", "", "--snap-dir", ""}, "korvedia: --snap-dir needs a value: DIR; it is empty"},
        {{"--fast=yes"}, "korvedia: --fast takes no value"},
        {{"--version=2"}, "korvedia: --version takes no value"},
        {{"--machne=xt"},
         "korvedia: unknown option --machne; DOS arguments that start with -- go after --"},
        {{"--snap-dir", "out"},
         "korvedia: --snap-dir and --snap-png need --keys (snapshots are taken by key scripts)"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parse(c.words);
        EXPECT_EQ(parsed.outcome, OptionsOutcome::UsageError) << c.text;
        // The whole text is compared, so the option named matters too: in the case with empty
        // --keys and empty --snap-dir, the complaint about --snap-dir shows that the empty script
        // was accepted.
        EXPECT_EQ(parsed.text, c.text + see);
    }
    // A long unknown option is quoted only in part.
    const std::string long_option = "--" + std::string(100000, 'x');
    const ParsedOptions parsed = parse({long_option.c_str()});
    // The quoted part is 48 characters, the two dashes and 46 of the 100000 x's, followed by
    // "...".
    EXPECT_EQ(parsed.text, "korvedia: unknown option --" + std::string(46, 'x') +
                               "...; DOS arguments that start with -- go after --" + see);
}

TEST(Options, AValueMayStartWithADashAndFlagsMayRepeat) {
    // The word after an option that needs a value is taken as it stands, so "--odd" becomes the
    // directory instead of an unknown option. A repeated --fast is harmless, whereas a repeated
    // option with a value is refused.
    const ParsedOptions parsed =
        parse({"--keys", "-", "--fast", "--fast", "--snap-dir", "--odd", "-h2"});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.text;
    EXPECT_EQ(*parsed.options.keys, "-");
    EXPECT_EQ(parsed.options.snap_dir, "--odd");
    EXPECT_TRUE(parsed.options.fast);
    EXPECT_EQ(parsed.options.dos_arguments, std::vector<std::string>{"-h2"});
    // Only the exact word "-h" asks for help: "-h2" above went to DOS whole, and after "--" even
    // "-h" does.
    EXPECT_EQ(parse({"-h"}).outcome, OptionsOutcome::Finished);
    EXPECT_EQ(parse({"--", "-h"}).options.dos_arguments, std::vector<std::string>{"-h"});
}

}  // namespace
}  // namespace host
