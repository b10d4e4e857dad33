// Every kind of bad input ends the program before the system runs, with one
// line on standard error naming the file, the line and the problem, and exit
// status 2; --help, --version and --list-machines end with 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "program_test_support.h"

namespace host {
namespace {

using RunErrorsTest = ProgramFilesTest;

TEST_F(RunErrorsTest, BadInputsGetOneClearLineAndStatusTwo) {
    write("bad-line.toml", "[pc]\ncpu = \"386\"\nturbo = true\n");
    write("short.bin", std::string(100, '\xAA'));
    write("keys.txt", "Down\nsnap Entr\n");
    write("a-file", "");
    // A value holding a line feed (the TOML escape \n): quoted back escaped.
    write("newline-value.toml", "[pc]\ncpu = \"3\\n86\"\n");
    // A raw control character in the text, which the TOML parser quotes.
    write("control-byte.toml", "[pc]\ncpu = \"386\x01\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the start of the one line on standard error
    };
    const std::vector<Case> cases = {
        {{"--machine"}, "korvedia: --machine needs a value: NAME-OR-FILE (see korvedia --help)"},
        {{"--machien", "xt"}, "korvedia: unknown option --machien"},
        {{"--snap-png"}, "korvedia: --snap-dir and --snap-png need --keys"},
        {{"--machine", "cray", "--keys", "Esc"}, "korvedia: --machine: no built-in machine"},
        {{"--machine", path("none.toml"), "--keys", "Esc"},
         "korvedia: " + path("none.toml") + ": no such machine file"},
        {{"--machine", path("bad-line.toml"), "--keys", "Esc"},
         "korvedia: " + path("bad-line.toml") + ":3: unknown key 'turbo' in [pc]"},
        {{"--machine", path("newline-value.toml"), "--keys", "Esc"},
         "korvedia: " + path("newline-value.toml") + ":2: pc.cpu must be one of"},
        {{"--machine", path("control-byte.toml"), "--keys", "Esc"},
         "korvedia: " + path("control-byte.toml") + ":2: "},
        {{"--eeprom", path("short.bin"), "--keys", "Esc"},
         "korvedia: " + path("short.bin") + ": an EEPROM image is exactly 128 bytes"},
        {{"--eeprom", directory_, "--keys", "Esc"},
         "korvedia: " + directory_ +
             ": an EEPROM image must be a regular file; this is a directory"},
        {{"--keys", "Down Dwon"}, "korvedia: --keys: word 2 \"Dwon\": not a key or command"},
        {{"--keys", "wait:0 Esc"}, "korvedia: --keys: word 1 \"wait:0\": the wait is a number"},
        {{"--keys", "@" + path("keys.txt")},
         "korvedia: " + path("keys.txt") + ":2: word 2 \"Entr\": not a key or command"},
        {{"--keys", "@" + path("nokeys.txt")},
         "korvedia: " + path("nokeys.txt") + ": no such key script file"},
        {{"--keys", "snap", "--snap-dir", path("a-file")},
         "korvedia: " + path("a-file") + ": the snapshot directory is not a directory"},
        {{"--keys", "Esc", "--trace", path("no/dir/trace.txt")},
         "korvedia: " + path("no/dir/trace.txt") + ": the trace cannot be written in"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, 2) << c.message;
        EXPECT_EQ(result.standard_error.rfind(c.message, 0), 0u)
            << "expected: " << c.message << "\ngot: " << result.standard_error;
        // Exactly one line, and the system never ran.
        EXPECT_EQ(std::count(result.standard_error.begin(), result.standard_error.end(), '\n'), 1)
            << result.standard_error;
        EXPECT_TRUE(result.standard_output.empty()) << result.standard_output;
        EXPECT_TRUE(result.snapshots.empty());
    }
    // The short image is left exactly as it was.
    std::ifstream image(path("short.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), std::string(100, '\xAA'));
}

TEST_F(RunErrorsTest, HelpVersionAndTheMachineListEndWithZero) {
    const ProgramResult help = run({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.standard_output.find("Usage: korvedia [OPTIONS] [--] [DOS ARGUMENTS]"),
              std::string::npos);
    const ProgramResult version = run({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.standard_output.rfind("korvedia 2.0.0", 0), 0u);
    const ProgramResult list = run({"--list-machines"});
    EXPECT_EQ(list.exit_status, 0);
    EXPECT_TRUE(list.standard_error.empty());
    for (const char* name :
         {"default ", "no-adaptor ", "no-ports ", "corrupt-eeprom ", "blank-eeprom ", "type2 ",
          "ram-8k ", "ram-fail ", "netware ", "driver-loaded ", "ps2 ", "mono ", "xt "}) {
        EXPECT_NE(("\n" + list.standard_output).find(std::string("\n") + name), std::string::npos)
            << name;
    }
    EXPECT_EQ(list.standard_output.rfind("default ", 0), 0u);
}

TEST_F(RunErrorsTest, TheTerminalViewNeedsATerminal) {
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) GTEST_SKIP() << "run on a terminal";
    const ProgramResult result = run({});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error.rfind("korvedia: the terminal view needs a terminal", 0), 0u)
        << result.standard_error;
}

}  // namespace
}  // namespace host
