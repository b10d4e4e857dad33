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
    write("empty.com", "");
    write("program.exe", std::string("MZ\x90\x00\x03\x00", 6));
    write("zm.com", std::string("ZM\x90\x00", 4));
    write("both-clocks.toml", "[pc]\nmhz = 33\nkhz = 5000\n");
    write("network-line.toml",
          "[adaptor]\nram_kb = 8\n\n[network]\npacket_driver = true\n"
          "packet_driver_vector = 0x69\ndecnet = true\n");
    write("late-plug.toml", "[[adaptor.plug_events]]\nat_us = 18446744073710\n");
    std::string month_of_waits;
    for (int i = 0; i < 721; ++i) month_of_waits += "wait:65535\n";
    write("waits.keys", month_of_waits + "Esc Esc\n");
    ASSERT_EQ(::symlink(path("loop-b").c_str(), path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink(path("loop-a").c_str(), path("loop-b").c_str()), 0);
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
        {{"--dos", path("empty.com"), "--keys", "Esc"},
         "korvedia: " + path("empty.com") +
             ": a DOS program is at least one byte; this file is "
             "empty"},
        {{"--dos", path("program.exe"), "--keys", "Esc"},
         "korvedia: " + path("program.exe") +
             ": this is an .EXE program (its header starts with MZ); --dos runs .COM programs"},
        {{"--dos", path("zm.com"), "--keys", "Esc"},
         "korvedia: " + path("zm.com") + ": this is an .EXE program (its header starts with ZM)"},
        {{"--machine", path("both-clocks.toml"), "--keys", "Esc"},
         "korvedia: " + path("both-clocks.toml") + ":3: give pc.mhz or pc.khz, not both"},
        // A problem only the whole file shows is put on the key's own line.
        {{"--machine", path("network-line.toml"), "--keys", "Esc"},
         "korvedia: " + path("network-line.toml") +
             ":6: the packet driver and DECnet both hook vector 69h"},
        {{"--machine", path("late-plug.toml"), "--keys", "Esc"},
         "korvedia: " + path("late-plug.toml") +
             ":2: adaptor.plug_events.at_us must be 0 to 2592000000000, not 18446744073710"},
        {{"--keys", "@" + path("waits.keys")},
         "korvedia: " + path("waits.keys") +
             ":721: word 1 \"wait:65535\": the script's waits add up to more than 30 days of "
             "virtual time, the longest a run may take"},
        {{"--machine", path("loop-a"), "--keys", "Esc"},
         "korvedia: " + path("loop-a") +
             ": cannot read the machine file: Too many levels of symbolic links"},
        {{"--eeprom", path("short.bin"), "--keys", "Esc"},
         "korvedia: " + path("short.bin") +
             ": an EEPROM image is exactly 128 bytes (64 words, high byte first); this file has "
             "100 bytes"},
        {{"--list-machines", "--keys", "Dwon"}, "korvedia: --list-machines takes no other options"},
        // Control characters in a path the user gave stay escapes on the line.
        {{"--dos", path("new\nline.com"), "--keys", "Esc"},
         "korvedia: " + path("new\\nline.com") + ": no such DOS program"},
        {{"--keys", "Esc", "--trace", path("no/\x1b[31m/t.txt")},
         "korvedia: " + path("no/\\x1B[31m/t.txt") + ": the trace cannot be written in "},
        {{"--keys", "Esc", "--trace", path("no/dir/trace.txt")},
         "korvedia: " + path("no/dir/trace.txt") + ": the trace cannot be written in"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = run(c.arguments);
        // One line, and the system never ran.
        expect_refused(result, c.message);
        EXPECT_TRUE(result.standard_output.empty()) << result.standard_output;
        EXPECT_TRUE(result.snapshots.empty());
    }
    // The short image is left exactly as it was.
    std::ifstream image(path("short.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), std::string(100, '\xAA'));
}

// Non-ASCII characters where the TOML parser asks whether they are blanks,
// among them ones its table of blanks has no answer for (U+00E9, U+0499,
// U+3001, U+FB30, U+FEFE): refused before it sees them, on their line.
TEST_F(RunErrorsTest, NonAsciiCharactersOutsideTextsAreRefusedOnTheirLine) {
    const std::string outside = " may stand only inside a quoted text or a comment";
    const std::string after_backslash = " cannot follow a backslash in a multi-line text";
    struct Case {
        std::string text;
        std::string problem;  // after "FILE:"
    };
    const std::vector<Case> cases = {
        {"[pc]\ncpu = \"386\"\xC3\xA9\n", "2: the character U+00E9" + outside},
        {"\xC3\xA9 = 1\n", "1: the character U+00E9" + outside},
        {"[pc]\nmhz = 33\xD2\x99\n", "2: the character U+0499" + outside},
        {"[pc]\nmhz = 33\xE3\x80\x81\n", "2: the character U+3001" + outside},
        {"[pc]\nmhz = 33\xEF\xBB\xBE\n", "2: the character U+FEFE" + outside},
        // Outside the holes too: TOML takes no non-ASCII character there.
        {"[pc]\nmhz = 33 \xE4\xB8\x80\n", "2: the character U+4E00" + outside},
        {"[pc\xC2\xA0]\n", "1: the character U+00A0" + outside},
        // A quote inside a number or a date opens no text: the parser reads
        // on through it as part of the value.
        {"[pc]\nmhz = 33\"\xC3\xA9\"\n", "2: the character U+00E9" + outside},
        {"[pc]\nmhz = 33'\xC3\xA9'\n", "2: the character U+00E9" + outside},
        {"[pc]\nmhz = 3.'\xC3\xA9'\n", "2: the character U+00E9" + outside},
        {"[pc]\nmhz = 3=\"\xC3\xA9\"\n", "2: the character U+00E9" + outside},
        {"[pc]\nmhz = [3[\"\xC3\xA9\"]]\n", "2: the character U+00E9" + outside},
        {"[pc]\nmhz = 1979-05-27 \"\xC3\xA9\"\n", "2: the character U+00E9" + outside},
        {"description = \"\"\"\\\xC3\xA9\"\"\"\n", "1: the character U+00E9" + after_backslash},
        {"description = \"\"\"a \\\n  \xC3\xA9\"\"\"\n",
         "2: the character U+00E9" + after_backslash},
        // The first character of a hole, and the last.
        {"description = \"\"\"a\\\n\xE2\xB1\x9E\"\"\"\n",
         "2: the character U+2C5E" + after_backslash},
        {"description = \"\"\"a\\\n\xE3\x81\x97\"\"\"\n",
         "2: the character U+3057" + after_backslash},
        // A blank the parser knows (U+00A0), then one it does not.
        {"description = \"\"\"a\\\r\n\n\xC2\xA0\xEF\xAC\xB0\"\"\"\n",
         "3: the character U+FB30" + after_backslash},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "non-ascii-" + std::to_string(i) + ".toml";
        write(file, cases[i].text);
        const ProgramResult result = run({"--machine", path(file), "--keys", "Esc"});
        expect_refused(result, "korvedia: " + path(file) + ":" + cases[i].problem + "\n");
    }
}

TEST_F(RunErrorsTest, HelpVersionAndTheMachineListEndWithZero) {
    const ProgramResult help = run({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.standard_output.find("Usage: korvedia [OPTIONS] [--] [DOS ARGUMENTS]"),
              std::string::npos);
    const ProgramResult version = run({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    // Only the start is fixed; more text may follow the number.
    EXPECT_EQ(version.standard_output.rfind("korvedia 2.0.0", 0), 0u);
    const ProgramResult list = run({"--list-machines"});
    EXPECT_EQ(list.exit_status, 0);
    EXPECT_TRUE(list.standard_error.empty());
    // The space after a name makes it match as a whole word, so "ps2 " would not be satisfied by a
    // longer name that begins with ps2.
    for (const char* name :
         {"default ", "no-adaptor ", "no-ports ", "corrupt-eeprom ", "blank-eeprom ", "type2 ",
          "ram-8k ", "ram-fail ", "netware ", "driver-loaded ", "ps2 ", "mono ", "xt "}) {
        // A line feed in front of both strings ties the name to the start of a line; adding it to
        // the output lets the first line match as well.
        EXPECT_NE(("\n" + list.standard_output).find(std::string("\n") + name), std::string::npos)
            << name;
    }
    // Among the names only the order of the first is fixed.
    EXPECT_EQ(list.standard_output.rfind("default ", 0), 0u);
}

TEST_F(RunErrorsTest, TheTerminalViewNeedsATerminal) {
    // With a terminal on both ends the program would have no reason to refuse, and the test could
    // not see the message.
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) GTEST_SKIP() << "run on a terminal";
    // No words at all means no --keys either, and without a script the program goes for the
    // terminal view.
    const ProgramResult result = run({});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error.rfind("korvedia: the terminal view needs a terminal", 0), 0u)
        << result.standard_error;
}

}  // namespace
}  // namespace host
