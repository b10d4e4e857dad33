// The korvedia program in a tmux pane, on a tmux server of its own: keys go
// in by send-keys, the screen comes back by capture-pane. The pane's shell
// keeps the terminal settings before and after the run and the exit status
// in files, so that a test can tell the terminal was given back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace terminal_test {

// One captured screen: its rows as code points, the cursor, and the rows
// with their attributes as escape sequences (capture-pane -e).
struct PaneScreen {
    std::vector<std::u32string> rows;
    std::vector<std::string> styled_rows;
    int cursor_column = 0;
    int cursor_row = 0;

    bool contains(const std::string& utf8) const;
    std::string text() const;  // for failure messages
};

class TmuxPane {
public:
    // Starts `program_arguments` (shell words, already quoted) under
    // TERM=`term` in a pane of `columns` x `rows`.
    TmuxPane(const std::string& term, int columns, int rows, const std::string& program_arguments);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // tmux key names (Enter, KP5, F1, BSpace ...): one send-keys each call,
    // so that the keys of one call reach the program together.
    void send_key(const std::string& key);
    void send_keys(const std::vector<std::string>& keys);
    // Raw bytes, given as hex pairs "1b 5b 39 39 7e".
    void send_bytes(const std::string& hex);
    void resize(int columns, int rows);
    // The program's process, once its shell has started it.
    int program_pid();

    PaneScreen capture();
    // Captures until `ready` holds, for up to a few seconds; the last
    // capture either way.
    PaneScreen wait_for(const std::function<bool(const PaneScreen&)>& ready);
    // Asks `condition` until it holds, for up to as long; its last answer.
    static bool wait_until(const std::function<bool()>& condition);

    // True once the program rang the terminal's bell.
    bool bell_rung();
    // True while the pane shows the alternate screen (a curses program runs).
    bool alternate_screen_on();

    // The program's exit status once it ended (waits for it), nullopt when
    // it did not end in time.
    std::optional<int> exit_status();
    // The terminal settings (stty -g) before and after the run.
    std::string settings_before();
    std::string settings_after();

private:
    std::string tmux(const std::string& arguments);
    // Waits for the pane's shell to write file `name`; its text.
    std::string read_file(const std::string& name);

    std::string socket_;
    std::string directory_;
};

// The korvedia program the build made.
std::string program_path();

}  // namespace terminal_test
