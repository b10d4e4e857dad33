// The user's own files first: no output of a run overwrites another output
// or a file the run reads, the EEPROM image's place is checked before the
// run, and a write that fails (a full disk, a file-size limit) ends the
// program with status 2 and the system's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/output_files.h"
#include "program_test_support.h"

namespace host {
namespace {

using OwnDataTest = ProgramFilesTest;

// Each case gives one file two roles in a run. The program must answer with status 2 and one exact
// line, and the files are read back at the end to show that the refusal came before anything was
// opened for writing.
TEST_F(OwnDataTest, TwoOutputsOrAnOutputAndAnInputInOneFileAreRefused) {
    const std::string image(128, '\x5A');
    write("image.bin", image);
    write("machine.toml", "[pc]\ncpu = \"386\"\n");
    write("keys.txt", "snap Esc\n");
    // The symbolic link and the hard link give the image two more names, so comparing the path
    // texts alone would miss that the files are one.
    ASSERT_EQ(::symlink(path("image.bin").c_str(), path("link.bin").c_str()), 0);
    ASSERT_EQ(::link(path("image.bin").c_str(), path("hard.bin").c_str()), 0);
    // The directory has to exist, because paths such as snaps/../image.bin are only reachable when
    // snaps can be looked up.
    ASSERT_EQ(::mkdir(path("snaps").c_str(), 0755), 0);
    const std::string program = "\xB8\x00\x4C\xCD\x21";  // MOV AX,4C00h; INT 21h
    write("program.com", program);
    // Here the image is named inside the machine file and not on the command line, so the last
    // case covers an input found only by reading another input.
    write("names-image.toml", "[adaptor]\neeprom = \"image.bin\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The two endings tell the conflicts apart: the first is for two outputs in one place, the
    // second for an output aimed at something the run reads.
    const std::string own = " are one file; give each output a file of its own";
    const std::string read_by_run = " are one file; an output never overwrites what the run reads";
    // The snapshot cases fix the file names a script leads to: a plain snap writes 01.json, snap:a
    // with --snap-png also claims a.png, and last.json is claimed even when the script holds only
    // Esc.
    const std::vector<Case> cases = {
        {{"--eeprom", path("image.bin"), "--trace", path("image.bin")},
         "--eeprom " + path("image.bin") + " and --trace " + path("image.bin") + own},
        {{"--eeprom", path("image.bin"), "--trace", path("link.bin")},
         "--eeprom " + path("image.bin") + " and --trace " + path("link.bin") + own},
        {{"--eeprom", path("hard.bin"), "--trace", directory_ + "/./snaps/../image.bin"},
         "--eeprom " + path("hard.bin") + " and --trace " + directory_ + "/./snaps/../image.bin" +
             own},
        // Not there yet: the same place once resolved.
        {{"--eeprom", path("new.bin"), "--trace", path("snaps/../new.bin")},
         "--eeprom " + path("new.bin") + " and --trace " + path("snaps/../new.bin") + own},
        {{"--trace", path("snaps/01.json"), "--snap-dir", path("snaps"), "--keys", "snap Esc"},
         "--trace " + path("snaps/01.json") + " and the snapshot " + path("snaps/01.json") + own},
        {{"--eeprom", path("snaps/last.json"), "--snap-dir", path("snaps"), "--keys", "Esc"},
         "--eeprom " + path("snaps/last.json") + " and the snapshot " + path("snaps/last.json") +
             own},
        {{"--trace", path("snaps/a.png"), "--snap-dir", path("snaps"), "--snap-png", "--keys",
          "snap:a Esc"},
         "--trace " + path("snaps/a.png") + " and the snapshot " + path("snaps/a.png") + own},
        {{"--machine", path("machine.toml"), "--trace", path("machine.toml")},
         "--trace " + path("machine.toml") + " and the machine file " + path("machine.toml") +
             read_by_run},
        {{"--keys", "@" + path("keys.txt"), "--snap-dir", directory_, "--trace", path("keys.txt")},
         "--trace " + path("keys.txt") + " and the key script " + path("keys.txt") + read_by_run},
        {{"--dos", path("program.com"), "--trace", path("program.com")},
         "--trace " + path("program.com") + " and --dos " + path("program.com") + read_by_run},
        {{"--machine", path("names-image.toml"), "--trace", path("image.bin")},
         "--trace " + path("image.bin") + " and the machine file's EEPROM image " +
             path("image.bin") + read_by_run},
    };
    // Taken by value, since the arguments may be extended below while the table is const.
    for (Case c : cases) {
        // Without a key script the program would ask for a terminal and fail with a different
        // message, so cases that bring no --keys of their own get a script of one Esc.
        if (std::find(c.arguments.begin(), c.arguments.end(), "--keys") == c.arguments.end())
            c.arguments.insert(c.arguments.end(), {"--keys", "Esc"});
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, 2) << c.message;
        EXPECT_EQ(result.standard_error, "korvedia: " + c.message + "\n");
        EXPECT_TRUE(result.standard_output.empty());
    }
    // Nothing was written over.
    EXPECT_EQ(read("image.bin"), image);
    EXPECT_EQ(read("machine.toml"), "[pc]\ncpu = \"386\"\n");
    EXPECT_EQ(read("keys.txt"), "snap Esc\n");
    EXPECT_EQ(read("program.com"), program);
    // Both paths of that case named a file that did not exist, and the refused run must not have
    // created it.
    EXPECT_NE(::access(path("new.bin").c_str(), F_OK), 0);
}

// The counterpart to the refusals: a script may write the same snapshot name twice, and a trace
// and an image in separate files are no conflict.
TEST_F(OwnDataTest, ASnapshotNameUsedTwiceAndSeparateFilesAreAccepted) {
    const ProgramResult result = run({"--keys", "snap:a snap:a Esc", "--snap-dir", directory_,
                                      "--trace", path("t.txt"), "--eeprom", path("e.bin")});
    // Status 1 is how a run ends normally here; 2 would mean a refusal or a failed write.
    EXPECT_EQ(result.exit_status, 1) << result.standard_error;
    EXPECT_TRUE(result.standard_error.empty()) << result.standard_error;
    EXPECT_FALSE(read("t.txt").empty());
    // The second path leaves the directory and enters it again by its last component, as in
    // /tmp/x/../x/t.txt, so same_file must resolve paths and not compare their text.
    EXPECT_TRUE(
        same_file(path("t.txt"),
                  directory_ + "/../" + directory_.substr(directory_.rfind('/') + 1) + "/t.txt"));
    EXPECT_FALSE(same_file(path("t.txt"), path("a.json")));
}

TEST_F(OwnDataTest, AnImageThatCouldNotBeSavedIsRefusedBeforeTheRun) {
    // The target is never created, so the link dangles.
    ASSERT_EQ(::symlink(path("gone.bin").c_str(), path("dangling.bin").c_str()), 0);
    struct Case {
        std::string image;
        std::string message;
    };
    // The /proc/self message stops before the system's reason, which is left open; the comparison
    // below is by prefix for that purpose.
    const std::vector<Case> cases = {
        {path("no/dir/e.bin"), path("no/dir/e.bin") + ": the EEPROM image cannot be written in " +
                                   path("no/dir") + ": No such file or directory"},
        {"/proc/self/e.bin",
         "/proc/self/e.bin: the EEPROM image cannot be written in /proc/self: "},
        {path("dangling.bin"), path("dangling.bin") + ": the EEPROM image is a symbolic link to " +
                                   path("gone.bin") + ", which does not exist"},
    };
    for (const Case& c : cases) {
        // The script asks for a snapshot, so an empty snapshot list shows that the system never
        // started.
        const ProgramResult result =
            run({"--eeprom", c.image, "--keys", "snap Esc", "--snap-dir", directory_});
        EXPECT_EQ(result.exit_status, 2) << c.image;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(result.standard_error.rfind("korvedia: " + c.message, 0), 0u)
            << result.standard_error;
        // Refused before the system ran: no snapshot taken.
        EXPECT_TRUE(result.snapshots.empty());
    }
}

TEST_F(OwnDataTest, AFailedTraceWriteGivesStatusTwoAndTheReason) {
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the error arises at the
    // write and not in the check before the run.
    const ProgramResult result = run({"--trace", "/dev/full", "--keys", "Esc"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(
        result.standard_error,
        "korvedia: /dev/full: the trace could not be written whole: No space left on device\n");
    // The utility's own closing line is still shown.
    EXPECT_NE(result.standard_output.find("Finished"), std::string::npos);
}

// What the program prints, into a full device or a pipe nobody reads any
// more: a line saying so on standard error and a status that is not 0 or
// 1 (never death by SIGPIPE).
TEST_F(OwnDataTest, OutputIntoAFullDeviceOrAClosedPipeIsAnError) {
    // The full device makes a write fail with ENOSPC, the pipe without a reader with EPIPE.
    for (const bool closed_pipe : {false, true}) {
        for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
                 {"--help"}, {"--version"}, {"--list-machines"}, {"--keys", "Esc"}}) {
            const std::string first = words[0];
            // The run gets a process of its own so that the redirected descriptors, and a death by
            // signal if it came to that, stay out of the test program.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int pipe_ends[2] = {-1, -1};
                // The child holds the only read end, so closing it leaves the pipe without a
                // reader.
                if (closed_pipe && ::pipe(pipe_ends) == 0) ::close(pipe_ends[0]);
                const int sink = closed_pipe ? pipe_ends[1] : ::open("/dev/full", O_WRONLY);
                ::dup2(sink, STDOUT_FILENO);
                // The file is reused by each run, and truncating matters: "Broken pipe" is shorter
                // than the "No space left on device" written before it, whose tail would otherwise
                // remain.
                const int messages =
                    ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(messages, STDERR_FILENO);
                // The pointers refer to the strings in words, which must outlive the call. Leaving
                // through _exit keeps the child from running the test program's exit handlers or
                // the fixture's removal of the directory.
                const std::vector<const char*> argv = argv_of(words);
                ::_exit(host_main(static_cast<int>(argv.size()), argv.data()));
            }
            int status = 0;
            // Waiting first ensures that the message file is complete before it is read.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << first << " ended by signal " << WTERMSIG(status);
            // This holds for --help, --version and --list-machines too, which end with 0 when
            // their text can be written.
            EXPECT_EQ(WEXITSTATUS(status), 2) << first;
            EXPECT_EQ(read("stderr.txt"),
                      std::string("korvedia: cannot write to standard output: ") +
                          (closed_pipe ? "Broken pipe" : "No space left on device") + "\n")
                << first;
        }
    }
}

// Under a file-size limit the write fails with EFBIG instead of the
// program dying of SIGXFSZ.
TEST_F(OwnDataTest, AFileSizeLimitIsAWriteErrorNotASignal) {
    const std::string trace = path("trace.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit counts bytes per file and belongs to the process, so it is set in the child
        // only. The one-line message on standard error also goes to a file but stays far below
        // 4096 bytes.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Standard output goes to a device, which the file-size limit does not touch, so the trace
        // is the output that fails.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        const int messages = ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ::dup2(messages, STDERR_FILENO);
        std::vector<std::string> words{"--trace", trace, "--keys", "Esc"};
        const std::vector<const char*> argv = argv_of(words);
        ::_exit(host_main(static_cast<int>(argv.size()), argv.data()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    // The trace has to grow past 4096 bytes for this to hold; a shorter one would be written whole
    // and the run would end with 1.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(read("stderr.txt"),
              "korvedia: " + trace + ": the trace could not be written whole: File too large\n");
}

}  // namespace
}  // namespace host
