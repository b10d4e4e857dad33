// The korvedia program (or a shell that starts it) on a pseudo-terminal of
// its own: the test writes the bytes a terminal would send, at the times it
// chooses, and reads every byte the program writes to the terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/tmux_pane.h"  // program_path

namespace terminal_test {

struct PtyStart {
    // NAME=VALUE settings on top of a plain environment (PATH and HOME
    // only), TERM among them.
    std::vector<std::string> environment;
    int columns = 80;
    int rows = 25;
    // The program and its arguments, run as they are (no shell).
    std::vector<std::string> command;
};

class PtyProgram {
public:
    explicit PtyProgram(const PtyStart& start);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    void send(const std::string& bytes);
    // Reads what comes for `milliseconds`, or until the program closed the
    // terminal.
    void read_for(int milliseconds);
    // Reads until the output from `from` on holds `text`, for up to a few
    // seconds; whether it came.
    bool read_until(const std::string& text, size_t from = 0);

    // Every byte written to the terminal so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // The exit status once the program ended (waiting a few seconds; the
    // signal number + 128 when a signal killed it), nullopt while it runs.
    std::optional<int> exit_status();
    bool running();

private:
    // One read of what is there within `timeout_ms`; false at the end.
    bool read_once(int timeout_ms);

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string output_;
};

}  // namespace terminal_test
