/*
 * Runs a command on a new pseudo-terminal and gathers what it writes there. The constructor forks
 * the child, and the parent keeps the master end for both directions. Bytes go out through send,
 * while the timed reads and the wait for the exit all go through read_once, which appends to
 * output_. That string only grows, so an offset taken from its size stays valid for later
 * searches.
 */
#include "terminal/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace terminal_test {
namespace {

constexpr int kPatienceMs = 8000;
constexpr size_t kReadChunk = 4096;

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

PtyProgram::PtyProgram(const PtyStart& start) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(start.columns);
    size.ws_row = static_cast<unsigned short>(start.rows);
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
    environment.insert(environment.end(), start.environment.begin(), start.environment.end());
    // Prepared before the fork: the child only calls exec.
    std::vector<char*> arguments;
    // These pointers borrow the strings of start.command and environment, which stay alive and
    // unchanged until the child has called exec.
    for (const std::string& word : start.command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& entry : environment)
        variables.push_back(const_cast<char*>(entry.c_str()));
    variables.push_back(nullptr);

    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        ::execve(arguments[0], arguments.data(), variables.data());
        ::_exit(127);
    }
}

PtyProgram::~PtyProgram() {
    // running() reaps a child that has already ended, so the kill and the blocking wait happen
    // only for one not yet waited for.
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ::close(master_);
}

void PtyProgram::send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (written <= 0) return;
        sent += static_cast<size_t>(written);
    }
}

bool PtyProgram::read_once(int timeout_ms) {
    struct pollfd wanted {};
    wanted.fd = master_;
    wanted.events = POLLIN;
    // A timeout counts as true, since the terminal is still open; callers watch the clock
    // themselves.
    if (::poll(&wanted, 1, timeout_ms) <= 0) return true;
    char buffer[kReadChunk];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    // EIO once the program and everything it started closed the terminal.
    if (got <= 0) return false;
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

void PtyProgram::read_for(int milliseconds) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        // Each read gets only the time left: with 400 ms asked and output after 150, the next poll
        // waits at most 250.
        const int left = milliseconds - elapsed_ms(start);
        if (left <= 0 || !read_once(left)) return;
    }
}

bool PtyProgram::read_until(const std::string& text, size_t from) {
    const Clock::time_point start = Clock::now();
    // Searching the gathered output again finds a text split over two reads.
    while (output_.find(text, from) == std::string::npos) {
        const int left = kPatienceMs - elapsed_ms(start);
        if (left <= 0 || !read_once(left)) return output_.find(text, from) != std::string::npos;
    }
    return true;
}

bool PtyProgram::running() {
    // A child can be reaped only once, so its status is kept for later calls.
    if (status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // Death by signal 3 gives 131.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

// Reading while waiting keeps the terminal's buffer from filling up, which would block the
// program's writes and keep it from ending.
std::optional<int> PtyProgram::exit_status() {
    const Clock::time_point start = Clock::now();
    while (running() && elapsed_ms(start) < kPatienceMs) read_for(20);
    return status_;
}

}  // namespace terminal_test
