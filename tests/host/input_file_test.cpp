// The files a user names as input: only regular files are read, a size cap
// holds before anything is read, nothing blocks (a FIFO), and the message
// gives the real reason; every reader of the program goes through this.
#include "host/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "host/key_script.h"
#include "host/machine_file.h"
#include "host/toml_prescan.h"
#include "program_test_support.h"

namespace host {
namespace {

// Checks how files named by the user are read and refused, first by calling read_input_file
// directly and then by running the whole program and looking at its status and output. The fixture
// adds a FIFO, a dangling link and a time limit to what its base class sets up, and can make files
// of several gigabytes. The later tests cover the limits on dotted keys and nested values, on
// plain text and then through load_machine_file. Most checks are tables of inputs with their
// expected outcomes, so a new case is usually one more row.
class InputFileTest : public ProgramFilesTest {
protected:
    void SetUp() override {
        // The base class goes first because the FIFO and the link are made at paths it supplies.
        ProgramFilesTest::SetUp();
        // A FIFO that nobody writes: opening it for reading the ordinary way
        // would wait for a writer forever. The alarm ends a test that blocks.
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        // Nothing creates "nowhere", so following this link fails just as a missing name does, and
        // the tables expect the same message for both.
        ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
        ::alarm(30);
    }
    // The timer is cancelled before anything else; left running, it would end the process during
    // some later test.
    void TearDown() override {
        ::alarm(0);
        ProgramFilesTest::TearDown();
    }
    // A file of `size` bytes that takes no room on the disk.
    void write_sparse(const std::string& name, off_t size) {
        // The ASSERTs return only from this helper, so after a failure here the calling test still
        // goes on.
        const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
};

TEST_F(InputFileTest, OnlyRegularFilesWithinTheCapAreRead) {
    write("small", "abc");
    write_sparse("big", 200);
    struct Case {
        std::string path;
        InputFileStatus status;
        std::string problem;
    };
    // "small/x" uses a regular file as if it were a directory. That is Failed with the system's
    // reason, not Missing, which is kept for names that lead to nothing.
    const std::vector<Case> cases = {
        {path("small"), InputFileStatus::Read, ""},
        {path("none"), InputFileStatus::Missing, "no such test file"},
        {path("dangling"), InputFileStatus::Missing, "no such test file"},
        {directory_, InputFileStatus::Failed,
         "a test file must be a regular file; this is a directory"},
        {path("fifo"), InputFileStatus::Failed,
         "a test file must be a regular file; this is a FIFO (named pipe)"},
        {"/dev/zero", InputFileStatus::Failed,
         "a test file must be a regular file; this is a character device"},
        {path("big"), InputFileStatus::TooLarge,
         "a test file is at most 100 bytes; this file has 200 bytes"},
        {path("small/x"), InputFileStatus::Failed, "cannot read the test file: Not a directory"},
    };
    for (const Case& c : cases) {
        // The last argument is the noun the messages are built around, as in "no such test file",
        // so each caller can name its own kind of file.
        const InputFile file = read_input_file(c.path, 100, "test file");
        EXPECT_EQ(file.status, c.status) << c.path;
        EXPECT_EQ(file.problem, c.problem) << c.path;
    }
    // The cap is inclusive: three bytes pass a cap of 3 and are too large for a cap of 2.
    EXPECT_EQ(read_input_file(path("small"), 3, "test file").contents, "abc");
    EXPECT_EQ(read_input_file(path("small"), 2, "test file").status, InputFileStatus::TooLarge);
}

// Each of the program's readers, given what is not a usable file: one line
// with the reason, status 2, before the system runs.
TEST_F(InputFileTest, EveryReaderNamesTheRealReason) {
    // 3 GB that the reader must never try to hold.
    write_sparse("huge.toml", off_t{3} << 30);
    // off_t{3} makes the shift happen in off_t; 3 << 30 is 3221225472, which does not fit a 32-bit
    // int.
    write_sparse("huge-keys.txt", off_t{3} << 30);
    // A relative EEPROM name is looked up beside the machine file: "fifo" is reported with the
    // full path of the fixture's FIFO and "." as the directory followed by "/.". The key stands on
    // the second line, hence the ":2:" in both messages.
    write("eeprom-fifo.toml", "[adaptor]\neeprom = \"fifo\"\n");
    write("eeprom-dir.toml", "[adaptor]\neeprom = \".\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string regular = "must be a regular file; this is ";
    const std::vector<Case> cases = {
        {{"--machine", directory_}, directory_ + ": a machine file " + regular + "a directory"},
        {{"--machine", path("fifo")}, path("fifo") + ": a machine file " + regular + "a FIFO"},
        {{"--machine", "/dev/zero"}, "/dev/zero: a machine file " + regular + "a character device"},
        {{"--machine", path("dangling")}, path("dangling") + ": no such machine file"},
        {{"--machine", path("huge.toml")},
         path("huge.toml") + ": a machine file is at most 128 KB; this file has 3221225472 bytes"},
        {{"--keys", "@" + directory_},
         directory_ + ": a key script file " + regular + "a directory"},
        {{"--keys", "@/dev/zero"},
         "/dev/zero: a key script file " + regular + "a character device"},
        {{"--keys", "@" + path("fifo")},
         path("fifo") + ": a key script file " + regular + "a FIFO"},
        {{"--keys", "@" + path("huge-keys.txt")},
         path("huge-keys.txt") + ": a key script file is at most 1 MB"},
        {{"--keys", "@"}, "--keys @: no such key script file"},
        {{"--eeprom", path("fifo")}, path("fifo") + ": an EEPROM image " + regular + "a FIFO"},
        {{"--eeprom", "/dev/zero"}, "/dev/zero: an EEPROM image " + regular + "a character device"},
        {{"--machine", path("eeprom-fifo.toml")},
         path("eeprom-fifo.toml") + ":2: adaptor.eeprom: " + path("fifo") + ": an EEPROM image " +
             regular + "a FIFO"},
        {{"--machine", path("eeprom-dir.toml")},
         path("eeprom-dir.toml") + ":2: adaptor.eeprom: " + directory_ + "/.: an EEPROM image " +
             regular + "a directory"},
    };
    // Each case is copied because its arguments may grow. The key script is added so that a run
    // has its keys without a terminal; cases that test --keys bring their own.
    for (Case c : cases) {
        if (c.arguments[0] != "--keys") c.arguments.insert(c.arguments.end(), {"--keys", "Esc"});
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, 2) << c.message;
        // Only the start is compared, so a row may stop early, as "a FIFO" does before "(named
        // pipe)". The newline count below then holds the whole message to one line.
        EXPECT_EQ(result.standard_error.rfind("korvedia: " + c.message, 0), 0u)
            << "expected: " << c.message << "\ngot: " << result.standard_error;
        EXPECT_EQ(std::count(result.standard_error.begin(), result.standard_error.end(), '\n'), 1)
            << result.standard_error;
        EXPECT_TRUE(result.standard_output.empty());
    }
}

TEST(TomlNesting, KeysOfManyPartsAndDeepValuesAreRefusedBeforeParsing) {
    struct Case {
        std::string text;
        int line;  // 0: accepted
        std::string problem;
    };
    const std::string parts16 = "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a";
    const std::string keys = "a key has more than 16 dotted parts";
    const std::string nest = "arrays and inline tables nest more than 16 deep";
    const std::vector<Case> cases = {
        {parts16 + " = 1\n", 0, ""},
        {"x = 1\n" + parts16 + ".a = 1\n", 2, keys},
        {"[" + parts16 + ".a]\n", 1, keys},
        {"\"a\".'b'.c . d.e.f.g.h.i.j.k.l.m.n.o.p.q = 1\n", 1, keys},
        {std::string(16, '[') + std::string(16, ']') + "\n", 0, ""},
        {"x = " + std::string(17, '[') + std::string(17, ']') + "\n", 1, nest},
        {"x = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = "
         "{}}}}}}}"
         "}}}}}}}}}}}\n",
         1, nest},
        // Dots and brackets inside strings and comments are text, and a
        // list of numbers with fractions is no key.
        {"a = \"" + std::string(40, '.') + std::string(40, '[') + "\"\n", 0, ""},
        {"a = '" + std::string(40, '.') + "'\n# " + std::string(40, '[') + "\n", 0, ""},
        {"a = \"\"\"\n" + std::string(40, '.') + "\n\"\"\"\"\"\nb = '''" + std::string(40, '{') +
             "'''\n",
         0, ""},
        {"a = \"\\\"" + std::string(40, '[') + "\"\n", 0, ""},
        {"a = [1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, "
         "8.5]\n",
         0, ""},
        {"a = \"\"\"x\ny\"\"\"\n" + parts16 + ".a = 1\n", 3, keys},
        {"[[a]]\nb = [ # " + std::string(40, '[') + "\n  1, [2],\n]\n" + parts16 + ".a = 1\n", 5,
         keys},
    };
    for (const Case& c : cases) {
        const auto problem = toml_prescan_problem(c.text);
        if (c.line == 0) {
            EXPECT_FALSE(problem) << c.text << " -> " << problem->problem;
            continue;
        }
        ASSERT_TRUE(problem) << c.text;
        EXPECT_EQ(problem->line, c.line) << c.text;
        EXPECT_EQ(problem->problem, c.problem) << c.text;
    }
}

// Where the parser reads a quote as the start of a text, any character may
// follow it: in keys, table names, values, arrays and inline tables.
TEST(TomlNonAscii, TextsOfKeysAndValuesMayHoldAnyCharacter) {
    const std::string e = "\xC3\xA9";  // U+00E9, one the parser cannot classify as a blank
    const std::vector<std::string> texts = {
        "name = \"" + e + "\" # " + e + "\n",
        "a = [\"" + e + "\", '" + e + "', \"\"\"" + e + "\"\"\",  + e + ]\n",
        "x = { \"" + e + "\" = '" + e + "', b = [ '" + e + "' ] }\n",
        "\"" + e + "\".'" + e + "' = 1\n",
        "[\"" + e + "\" . '" + e + "']\n[[ '" + e + "' ]]\n",
        "a = [\n  1, # " + e + "\n  '" + e + "',\n]\n",
    };
    for (const std::string& text : texts) {
        const auto problem = toml_prescan_problem(text);
        EXPECT_FALSE(problem) << text << " -> " << problem->problem;
    }
}

TEST_F(InputFileTest, AKeyOfThirtyThousandPartsIsOneLineNotACrash) {
    std::string text = "name = \"deep\"\n";
    // This makes 30001 parts in about 60000 bytes, well under the 128 KB cap on machine files, so
    // the refusal has to come from the part count and not from the size.
    for (int i = 0; i < 30000; ++i) text += "a.";
    text += "a = 1\n";
    write("deep.toml", text);
    const MachineFileResult result = load_machine_file(path("deep.toml"));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(describe(*result.error),
              path("deep.toml") + ":2: a key has more than 16 dotted parts");
}

}  // namespace
}  // namespace host
