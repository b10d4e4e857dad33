// What a run writes never costs the user what an earlier run wrote: every
// output is looked at before the run (a refused run touches nothing), goes
// to a new file beside the old one and replaces it whole, keeps the old
// file's owner, and a write that fails ends the run with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "host/adaptor_eeprom.h"
#include "host/eeprom_image.h"
#include "program_test_support.h"

namespace host {
namespace {

// Adaptor Data on a corrupt record, the correction with the label's serial
// typed in, and the menu left.
constexpr const char* kCorrection = "Right Down Enter Enter \"115203\" Enter Space Esc Esc";
// The same correction, with the script running out at the menu afterwards.
constexpr const char* kCorrectionThenNoKeys = "Right Down Enter Enter \"115203\" Enter Space";

class OutputSafetyTest : public ProgramFilesTest {
protected:
    // The hidden files in the test's directory and its snapshot directory.
    std::vector<std::string> hidden_files() const {
        std::vector<std::string> found = hidden_files_in(directory_);
        for (const std::string& name : hidden_files_in(path("snaps"))) found.push_back(name);
        return found;
    }

    // A corrupt image: the corrected record of an earlier run, one byte off.
    void write_corrupt_image(const std::string& name) {
        const ProgramResult made = run({"--machine", "corrupt-eeprom", "--eeprom", path(name),
                                        "--keys", kCorrection, "--snap-dir", path("made")});
        ASSERT_EQ(made.exit_status, 1) << made.standard_error;
        std::string image = read(name);
        ASSERT_EQ(image.size(), 128u);
        image[40] ^= 0x01;
        write(name, image);
    }

    // The program in a child process under a file-size limit, as on a
    // full disk; its exit status, and its standard error in `messages`.
    int run_with_file_size_limit(rlim_t bytes, std::vector<std::string> words,
                                 std::string& messages) {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            const int errors = ::open((directory_ + "/stderr").c_str(), O_WRONLY | O_CREAT, 0644);
            ::dup2(errors, STDERR_FILENO);
            const std::vector<const char*> argv = argv_of(words);
            ::_exit(host_main(static_cast<int>(argv.size()), argv.data()));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        messages = read("stderr");
        ::unlink((directory_ + "/stderr").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(OutputSafetyTest, ARefusedRunTouchesNothingAnEarlierRunWrote) {
    ASSERT_EQ(::setenv("TERM", "dumb", 1), 0);
    ASSERT_EQ(::mkdir(path("snaps").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(path("snaps/01.json").c_str(), 0644), 0);
    write("old.txt", "OLD\n");
    write("image.bin", std::string(128, '\x11'));
    ASSERT_EQ(::chmod(path("image.bin").c_str(), 0444), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the start of the one line
    };
    const std::vector<Case> cases = {
        // Refused for want of a terminal, after the trace was named.
        {{"--trace", path("old.txt")}, "korvedia: the terminal "},
        // A snapshot directory nothing can be made in, known before the run.
        {{"--snap-dir", "/proc/self", "--keys", "snap Esc", "--trace", path("old.txt")},
         "korvedia: /proc/self: the snapshot directory cannot take new files: "},
        // A FIFO where a snapshot goes would block the run for ever.
        {{"--snap-dir", path("snaps"), "--keys", "snap Esc Esc", "--trace", path("old.txt")},
         "korvedia: " + path("snaps/01.json") +
             ": the snapshot must be a regular file; this is a FIFO (named pipe)"},
        // A write-protected image is the user's "keep this", even for root.
        {{"--eeprom", path("image.bin"), "--keys", "Esc", "--trace", path("old.txt")},
         "korvedia: " + path("image.bin") +
             ": the EEPROM image is write-protected (mode 0444); make it writable"},
        // A snapshot directory to be made, and a refusal after it was named.
        {{"--snap-dir", path("new/deep"), "--keys", "Esc", "--trace", path("no/dir/t.txt")},
         "korvedia: " + path("no/dir/t.txt") + ": the trace cannot be written in "},
    };
    for (const Case& c : cases) {
        expect_refused(run(c.arguments), c.message);
        EXPECT_EQ(read("old.txt"), "OLD\n") << c.message;
    }
    ::unsetenv("TERM");
    EXPECT_EQ(read("image.bin"), std::string(128, '\x11'));
    struct stat info {};
    ASSERT_EQ(::stat(path("image.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_NE(::access(path("new").c_str(), F_OK), 0) << "the refused run made its directory";
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

// Each output replaced whole, or left as it was when the new one cannot
// be written; never a cut-off file, a 0-byte picture or a temporary left.
TEST_F(OutputSafetyTest, OutputsAreReplacedWholeOrNotAtAll) {
    ASSERT_EQ(::mkdir(path("snaps").c_str(), 0755), 0);
    const std::string old_snapshot(9000, 'x');
    struct Case {
        std::string what;
        rlim_t file_size_limit;  // RLIM_INFINITY: no limit
        std::vector<std::string> arguments;
        int status;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an old snapshot replaced by the new one",
         RLIM_INFINITY,
         {"--snap-dir", path("snaps"), "--keys", "snap Esc"},
         1,
         [&] { EXPECT_EQ(read("snaps/01.json").rfind("{\n  \"rows\"", 0), 0u); }},
        {"an old snapshot kept when the new one does not fit",
         4096,
         {"--snap-dir", path("snaps"), "--keys", "snap Esc"},
         2,
         [&] { EXPECT_EQ(read("snaps/01.json"), old_snapshot); }},
    };
    for (const Case& c : cases) {
        write("snaps/01.json", old_snapshot);
        std::string messages;
        const int status = run_with_file_size_limit(c.file_size_limit, c.arguments, messages);
        EXPECT_EQ(status, c.status) << c.what << ": " << messages;
        EXPECT_LE(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
        c.check();
        EXPECT_EQ(hidden_files(), std::vector<std::string>{}) << c.what;
    }
}

// A picture that cannot be written whole leaves no file and one line: not
// a cut-off PNG, nor libpng's own line beside the run's.
TEST_F(OutputSafetyTest, APictureThatDoesNotFitLeavesNoFileAndOneLine) {
    // Adaptor Data's screen, whose picture is larger than its JSON: under a
    // file-size limit of the JSON's size, the JSON is written and the
    // picture is not.
    const std::vector<std::string> words = {"--snap-dir", path("snaps"), "--snap-png", "--keys",
                                            "Right Down Enter snap:pic Esc Esc"};
    std::string messages;
    ASSERT_EQ(run_with_file_size_limit(RLIM_INFINITY, words, messages), 1) << messages;
    struct stat json {};
    struct stat png {};
    ASSERT_EQ(::stat(path("snaps/pic.json").c_str(), &json), 0);
    ASSERT_EQ(::stat(path("snaps/pic.png").c_str(), &png), 0);
    ASSERT_GT(png.st_size, json.st_size) << "pick a screen whose picture is the larger file";
    ::unlink(path("snaps/pic.png").c_str());

    const int status = run_with_file_size_limit(static_cast<rlim_t>(json.st_size), words, messages);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(messages, "korvedia: " + path("snaps/pic.png") +
                            ": cannot write the picture: File too large\n");
    EXPECT_NE(::access(path("snaps/pic.png").c_str(), F_OK), 0);
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

// What a killed run left beside an output (the new file's name for the
// moment before its rename) is removed by the next run that writes there.
TEST_F(OutputSafetyTest, ATemporaryFileOfAKilledRunIsRemoved) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string leftover = ".t.txt." + std::to_string(gone) + ".korvedia-new";
    write(leftover, "half");
    // One of a live process (this one) is not touched.
    const std::string running = ".t.txt." + std::to_string(::getppid()) + ".korvedia-new";
    write(running, "busy");
    const ProgramResult result = run({"--trace", path("t.txt"), "--keys", "Esc"});
    EXPECT_EQ(result.exit_status, 1) << result.standard_error;
    EXPECT_EQ(hidden_files(), std::vector<std::string>{running});
}

// A correction replaces the image with the old one's owner, group and mode.
TEST_F(OutputSafetyTest, TheReplacedImageKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    write_corrupt_image("image.bin");
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(path("image.bin").c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(path("image.bin").c_str(), 0640), 0);
    const ProgramResult result =
        run({"--eeprom", path("image.bin"), "--keys", kCorrection, "--snap-dir", path("made")});
    ASSERT_EQ(result.exit_status, 1) << result.standard_error;
    EXPECT_TRUE(is_whole_record(load_eeprom_image(path("image.bin")).words));
    struct stat info {};
    ASSERT_EQ(::stat(path("image.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, nobody);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A lost output decides the status, and its line comes first.
TEST_F(OutputSafetyTest, AWriteThatFailsIsStatusTwoWhateverElseHappened) {
    const ProgramResult result =
        run({"--machine", "corrupt-eeprom", "--keys", kCorrectionThenNoKeys, "--snap-dir",
             path("snaps"), "--trace", "/dev/full"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error.rfind("korvedia: /dev/full: the trace could not be written "
                                          "whole: No space left on device\nkorvedia: the key "
                                          "script ran out",
                                          0),
              0u)
        << result.standard_error;
}

}  // namespace
}  // namespace host
