// Signals end a run cleanly at any moment: a long run of virtual time stops
// at SIGTERM at once, and an EEPROM correction killed by SIGKILL, SIGINT,
// SIGTERM or SIGHUP anywhere leaves the image old or new, never torn, and
// no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <vector>

#include "eeprom/adaptor_record.h"
#include "eeprom/reprogramming.h"
#include "link/adaptor_link.h"
#include "program_test_support.h"

namespace host {
namespace {

constexpr const char* kCorrection = "Right Down Enter Enter \"115203\" Enter Space Esc Esc";

using Clock = std::chrono::steady_clock;

class RunSignalsTest : public ProgramFilesTest {
protected:
    // Starts the program in a child process, its standard output dropped and
    // its standard error into `errors_name`.
    pid_t start(std::vector<std::string> words, const std::string& errors_name) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            const int errors =
                ::open(path(errors_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errors, STDERR_FILENO);
            const std::vector<const char*> argv = argv_of(words);
            ::_exit(host_main(static_cast<int>(argv.size()), argv.data()));
        }
        return child;
    }
};

// Runs that go on in virtual time for long stop at once at a stop signal,
// with 128 + the signal: seven hundred hours of key-script waits, and a
// DOS program looping for ever with neither a key script nor a terminal
// (its usage-text command line needs none) to look for signals.
TEST_F(RunSignalsTest, ALongRunOfVirtualTimeEndsAtOnceAtAStopSignal) {
    std::string waits;
    for (int i = 0; i < 700; ++i) waits += "wait:65535\n";
    write("waits.keys", waits + "Esc Esc\n");
    write("loop.com", "\xEB\xFE");  // JMP $
    struct Case {
        std::vector<std::string> arguments;
        int signal_number;
    };
    const std::vector<Case> cases = {
        {{"--keys", "@" + path("waits.keys"), "--snap-dir", path("snaps")}, SIGTERM},
        {{"--keys", "@" + path("waits.keys"), "--snap-dir", path("snaps")}, SIGINT},
        {{"--keys", "@" + path("waits.keys"), "--snap-dir", path("snaps")}, SIGHUP},
        {{"--dos", path("loop.com"), "--", "/?"}, SIGTERM},
    };
    for (const Case& c : cases) {
        const pid_t child = start(c.arguments, "errors.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point sent = Clock::now();
        ASSERT_EQ(::kill(child, c.signal_number), 0);
        // A run that would not stop is killed after a while, failing.
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() - sent > std::chrono::seconds(5)) ::kill(child, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(500)) << c.arguments[0];
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number) << c.arguments[0];
        EXPECT_EQ(read("errors.txt"), "korvedia: interrupted\n");
    }
}

// 300 corrections, each stopped at a random moment by one of the four
// signals, eight at a time, each on an image of its own that starts
// corrupt. The image afterwards is the corrupt one or the corrected one,
// byte for byte; a run a stop signal caught programming the chip says so
// in one line and leaves the corrupt image. No temporary file is left but
// the new file of a run SIGKILL ended in the moment between naming it and
// the rename, and the next run there removes that.
TEST_F(RunSignalsTest, AnImageIsOldOrNewWhereverACorrectionIsStopped) {
    constexpr int kRuns = 300;
    constexpr int kLanes = 8;
    const int kSignals[] = {SIGKILL, SIGINT, SIGTERM, SIGHUP};

    // The corrupt image and the corrected one, and how long a whole run takes.
    const ProgramResult made =
        run({"--machine", "corrupt-eeprom", "--eeprom", path("new.bin"), "--keys", kCorrection});
    ASSERT_EQ(made.exit_status, 1) << made.standard_error;
    const std::string corrected = read("new.bin");
    std::string corrupt = corrected;
    corrupt[40] ^= 0x01;
    write("lane.bin", corrupt);
    const Clock::time_point begun = Clock::now();
    int whole_status = 0;
    ::waitpid(start({"--eeprom", path("lane.bin"), "--keys", kCorrection}, "whole.txt"),
              &whole_status, 0);
    const auto whole_run = Clock::now() - begun;
    ASSERT_EQ(read("lane.bin"), corrected) << read("whole.txt");

    std::mt19937 random(20270103);
    const auto whole_us = std::chrono::duration_cast<std::chrono::microseconds>(whole_run).count();
    std::uniform_int_distribution<long> moment_us(0, whole_us + whole_us / 5);
    int caught_programming = 0;
    int left_by_kill = 0;
    std::vector<std::vector<std::string>> left_over(kLanes);
    for (int first = 0; first < kRuns; first += kLanes) {
        struct Lane {
            pid_t child;
            int signal_number;
            Clock::time_point at;
            std::string directory;
        };
        std::vector<Lane> lanes;
        for (int lane = 0; lane < kLanes && first + lane < kRuns; ++lane) {
            const std::string directory = path("lane" + std::to_string(lane));
            ::mkdir(directory.c_str(), 0755);
            write("lane" + std::to_string(lane) + "/image.bin", corrupt);
            const pid_t child = start({"--eeprom", directory + "/image.bin", "--keys", kCorrection},
                                      "lane" + std::to_string(lane) + "/errors.txt");
            lanes.push_back({child, kSignals[(first + lane) % 4],
                             Clock::now() + std::chrono::microseconds(moment_us(random)),
                             directory});
        }
        for (const Lane& lane : lanes) {
            std::this_thread::sleep_until(lane.at);
            ::kill(lane.child, lane.signal_number);
        }
        for (size_t i = 0; i < lanes.size(); ++i) {
            const Lane& lane = lanes[i];
            int status = 0;
            ASSERT_EQ(::waitpid(lane.child, &status, 0), lane.child);
            const std::string name = "lane" + std::to_string(i);
            const std::string image = read(name + "/image.bin");
            const std::string errors = read(name + "/errors.txt");
            EXPECT_TRUE(image == corrupt || image == corrected)
                << "run " << first + i << ", signal " << lane.signal_number << ": torn\n"
                << errors;
            if (errors.find("while the EEPROM was being programmed") != std::string::npos) {
                ++caught_programming;
                EXPECT_EQ(image, corrupt);
                EXPECT_EQ(errors, "korvedia: interrupted\nkorvedia: " + lane.directory +
                                      "/image.bin: the run ended while the EEPROM was being "
                                      "programmed; the image is left as it was before the "
                                      "correction\n");
            }
            // Only what a SIGKILL at the rename left may be there.
            const std::string own = ".image.bin." + std::to_string(lane.child) + ".korvedia-new";
            for (const std::string& name : hidden_files_in(lane.directory)) {
                if (name == own && lane.signal_number == SIGKILL) {
                    ++left_by_kill;
                    left_over[i].push_back(name);
                    continue;
                }
                EXPECT_NE(std::find(left_over[i].begin(), left_over[i].end(), name),
                          left_over[i].end())
                    << "run " << first + i << ", signal " << lane.signal_number << ": " << name;
            }
        }
    }
    // The next whole run on each image removes what a killed one left.
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::string directory = path("lane" + std::to_string(lane));
        write("lane" + std::to_string(lane) + "/image.bin", corrupt);
        int status = 0;
        ::waitpid(start({"--eeprom", directory + "/image.bin", "--keys", kCorrection},
                        "lane" + std::to_string(lane) + "/errors.txt"),
                  &status, 0);
        EXPECT_EQ(read("lane" + std::to_string(lane) + "/image.bin"), corrected);
        EXPECT_EQ(hidden_files_in(directory), std::vector<std::string>{}) << directory;
    }
    std::printf("%d runs caught programming, %d temporaries left by SIGKILL\n", caught_programming,
                left_by_kill);
}

// The signal a correction step below raises, and at which step.
int signal_to_raise = 0;
void raise_signal() {
    std::raise(signal_to_raise);
}
void draw_nothing() {}

// In place of the utility: the correction sequence itself, on the adaptor
// at LPT1, with a signal arriving at one of its steps, as a Ctrl-C while
// "Writing EEPROM : Wait" shows.
ReprogrammingScreen signalling_screen = {};
void correct_and_be_stopped(int /*argc*/, const char* const* /*argv*/) {
    reset_adaptor_link();
    adaptor_link.data_port = 0x378;
    adaptor_link.status_port = 0x379;
    adaptor_link.control_port = 0x37A;
    adaptor_link.unit_base = 0x378;
    select_link_mode(LinkMode::Mode1);
    build_default_record(1, 0);
    pack_serial_digits("115203", 6);
    reprogram_eeprom(signalling_screen);
}

// A stop signal while the chip is being programmed ends the run with 128 +
// the signal and leaves the image as it was before the correction (the
// chip then holds part of the new record, or nothing), with one line
// saying so.
TEST_F(RunSignalsTest, AStopSignalWhileProgrammingLeavesTheImageAsItWas) {
    const ProgramResult made =
        run({"--machine", "corrupt-eeprom", "--eeprom", path("new.bin"), "--keys", kCorrection});
    ASSERT_EQ(made.exit_status, 1) << made.standard_error;
    std::string corrupt = read("new.bin");
    corrupt[40] ^= 0x01;
    struct Case {
        const char* step;
        void (*ReprogrammingScreen::*moment)();
        int signal_number;
    };
    const Case cases[] = {
        {"the chip erased", &ReprogrammingScreen::erase_done, SIGINT},
        {"the record being written", &ReprogrammingScreen::write_begins, SIGTERM},
        {"the record being written", &ReprogrammingScreen::write_begins, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        write("image.bin", corrupt);
        signalling_screen.erase_begins = draw_nothing;
        signalling_screen.erase_done = draw_nothing;
        signalling_screen.write_begins = draw_nothing;
        signalling_screen.write_done = draw_nothing;
        signalling_screen.*c.moment = raise_signal;
        signal_to_raise = c.signal_number;
        HostOptions options;
        options.eeprom_path = path("image.bin");
        options.keys = "Esc";
        options.snap_dir = path("snaps");
        const RunOutcome outcome = run_host(options, correct_and_be_stopped);
        EXPECT_EQ(outcome.exit_status, 128 + c.signal_number);
        EXPECT_EQ(outcome.messages,
                  (std::vector<std::string>{
                      "korvedia: interrupted",
                      "korvedia: " + path("image.bin") +
                          ": the run ended while the EEPROM was being programmed; the image is "
                          "left as it was before the correction"}));
        EXPECT_EQ(read("image.bin"), corrupt);
        EXPECT_EQ(hidden_files_in(directory_), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace host
