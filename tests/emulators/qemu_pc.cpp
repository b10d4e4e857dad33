/*
 * Runs QEMU as a child process and drives it through its monitor on a UNIX socket. The constructor
 * starts the process, connects once the socket accepts, and reads up to the first prompt; after
 * that each key press or memory save is one command line followed by a wait for the next prompt.
 * Memory comes back through a file in the run's temporary directory. The first failure is kept as
 * the problem text, and from then on commands are refused. The guest runs in real time between
 * commands, so letting it run on is only a sleep.
 */
#include "emulators/qemu_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace emulator_test {

namespace {

constexpr int kMonitorTimeoutMs = 10000;
constexpr int kStartTimeoutMs = 10000;
// Used both as the pause between connection attempts and as the length of one moment between
// screen reads.
constexpr int kMomentMs = 50;
constexpr int kMillisecondsPerSecond = 1000;
// How long a key is held: QEMU's default of 100 ms would let the BIOS see
// typematic repeats on a slow host.
constexpr int kKeyHoldMs = 50;
const char kPrompt[] = "(qemu) ";
// The date and time the guest's clock starts at, and kept on the guest's
// own time so that a slow host does not move it on.
const char kClockStart[] = "base=2027-01-01T00:00:00,clock=vm";

}  // namespace

QemuPc::QemuPc(const QemuConfiguration& configuration, const std::string& image)
    : process_("qemu") {
    if (process_.directory.empty()) {
        problem_ = "no temporary directory";
        return;
    }
    const std::string socket_path = process_.directory + "/monitor.sock";
    std::vector<std::string> arguments = {"qemu-system-i386",
                                          "-machine",
                                          configuration.machine,
                                          "-cpu",
                                          configuration.cpu,
                                          "-m",
                                          std::to_string(configuration.memory_mb),
                                          "-display",
                                          "none",
                                          "-monitor",
                                          "unix:" + socket_path + ",server,nowait",
                                          "-drive",
                                          "file=" + image + ",format=raw,if=floppy,snapshot=on",
                                          "-boot",
                                          "a",
                                          "-rtc",
                                          kClockStart,
                                          "-serial",
                                          "none",
                                          "-net",
                                          "none"};
    // Without an explicit none QEMU adds a parallel port of its own.
    if (configuration.parallel_ports == 0) {
        arguments.insert(arguments.end(), {"-parallel", "none"});
    }
    // Each repeated option adds the next port, and what the guest prints is discarded.
    for (int port = 0; port < configuration.parallel_ports; ++port) {
        arguments.insert(arguments.end(), {"-parallel", "file:/dev/null"});
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = process_.directory + "/qemu.log";
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of the log, so that error messages go there too and can be quoted if
    // QEMU ends early.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const bool started = process_.start(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        problem_ = "qemu-system-i386 cannot be started (scripts/install-deps installs it)";
        return;
    }

    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    // The socket exists only once QEMU has set it up, so early attempts are expected to fail. With
    // 50 ms between them, 10000 ms allows 200 attempts, each on a new socket.
    for (int waited = 0; waited < kStartTimeoutMs; waited += kMomentMs) {
        monitor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (monitor_ >= 0 &&
            connect(monitor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        if (monitor_ >= 0) close(monitor_);
        monitor_ = -1;
        int status = 0;
        // A nonblocking check, so that a QEMU that exits at once is reported with its log instead
        // of after the full wait. The child is reaped here, so the pid is cleared to keep the
        // destructor from signalling a number the system may have given to another process.
        if (waitpid(process_.pid, &status, WNOHANG) == process_.pid) {
            process_.pid = -1;
            problem_ = "QEMU ended at start: " + read_whole_file(log);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kMomentMs));
    }
    if (monitor_ < 0) {
        problem_ = "QEMU's monitor socket never opened";
        return;
    }
    // Must be consumed here, or the first command would take the greeting's prompt for the end of
    // its own answer.
    read_prompt();  // the greeting
}

// This body runs before the members are destroyed, so the socket is closed first and QEMU is then
// killed and its directory removed.
QemuPc::~QemuPc() {
    if (monitor_ >= 0) close(monitor_);
}

// The monitor echoes the line as typed, with terminal control sequences,
// then the answer and a fresh prompt; the answer is complete when the text
// after the echoed line's end is followed by the prompt.
bool QemuPc::read_prompt() {
    std::string received;
    for (;;) {
        const size_t prompt = received.rfind(kPrompt);
        // The prompt counts only at the very end of what has arrived. It is 7 characters and
        // sizeof adds the null, so with 120 bytes received it must start at 113: 113 + 8 - 1 =
        // 120.
        if (prompt != std::string::npos && prompt + sizeof kPrompt - 1 == received.size()) {
            return true;
        }
        pollfd waiting = {monitor_, POLLIN, 0};
        // The limit applies to each wait for more data, not to the whole answer.
        if (poll(&waiting, 1, kMonitorTimeoutMs) <= 0) {
            problem_ = "QEMU's monitor did not answer";
            return false;
        }
        char buffer[4096];
        const ssize_t got = read(monitor_, buffer, sizeof buffer);
        if (got <= 0) {
            problem_ = "QEMU's monitor closed";
            return false;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
}

bool QemuPc::command(const std::string& line) {
    // After a failure an old answer might still arrive and be mistaken for the next command's, so
    // nothing more is sent.
    if (!problem_.empty()) return false;
    const std::string sent = line + "\n";
    if (write(monitor_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
        problem_ = "QEMU's monitor cannot be written";
        return false;
    }
    return read_prompt();
}

bool QemuPc::press(const WalkKey& key) {
    return command(std::string("sendkey ") + key.qemu_name + " " + std::to_string(kKeyHoldMs));
}

bool QemuPc::save_memory(uint32_t address, uint32_t bytes, std::string& contents) {
    const std::string file = process_.directory + "/memory.bin";
    // Removing the previous dump keeps old contents from passing the size check below if this save
    // writes nothing.
    std::remove(file.c_str());
    char line[256];
    std::snprintf(line, sizeof line, "pmemsave 0x%X %u \"%s\"", address, bytes, file.c_str());
    if (!command(line)) return false;
    contents = read_whole_file(file);
    if (contents.size() != bytes) {
        problem_ = "pmemsave wrote no memory";
        return false;
    }
    return true;
}

void QemuPc::run_on() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kMomentMs));
}

int QemuPc::moments_for(int seconds) const {
    // Multiplying first keeps the division exact: 30 seconds are 30000 / 50 = 600 moments. Time
    // spent on the monitor commands comes on top, so a wait can last longer than the seconds asked
    // for.
    return seconds * kMillisecondsPerSecond / kMomentMs;
}

}  // namespace emulator_test
