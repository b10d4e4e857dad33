/*
 * Runs a program in a tmux pane and lets a test type into it and read back what it shows. The
 * constructor writes a shell script into a fresh directory and starts it on a private tmux server;
 * later calls to that server go through tmux(), which runs one command line and returns its
 * output. Screens are polled with capture(), while the process number, exit status and terminal
 * settings come from files the script leaves in the directory. Both kinds of waiting share
 * wait_until() and its time limit.
 */
#include "terminal/tmux_pane.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace terminal_test {
namespace {

// How long a screen or an exit may take to come: generous for a loaded
// machine; a passing test waits only as long as the program needs.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) {
        if (c == '\'') {
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

// The first byte gives the length and the top bits, each further byte six more: E2 95 94 gives 2,
// then 95h, then 2554h. One element per code point lets tests use a column as an index while
// characters are one cell wide.
std::u32string decode_utf8(const std::string& text) {
    std::u32string result;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k) {
            code =
                code << 6 | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        }
        result += code;
        i += static_cast<size_t>(length);
    }
    return result;
}

// Empty lines between others stay, so an index is still the screen row; the newline at the end
// adds no extra row.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

}  // namespace

bool PaneScreen::contains(const std::string& utf8) const {
    const std::u32string wanted = decode_utf8(utf8);
    for (const std::u32string& row : rows) {
        if (row.find(wanted) != std::u32string::npos) return true;
    }
    return false;
}

std::string PaneScreen::text() const {
    std::string result;
    for (const std::string& row : styled_rows) result += row + "\n";
    return result + "cursor at column " + std::to_string(cursor_column) + ", row " +
           std::to_string(cursor_row) + "\n";
}

std::string program_path() {
    return KORVEDIA_PROGRAM;
}

TmuxPane::TmuxPane(const std::string& term, int columns, int rows,
                   const std::string& program_arguments) {
    // The process number keeps test processes apart, the counter the panes within one process, so
    // no two running panes share a server.
    static std::atomic<int> panes{0};
    socket_ = "korvedia-term-" + std::to_string(::getpid()) + "-" + std::to_string(panes++);
    char directory[] = "/tmp/korvedia-term-XXXXXX";
    if (::mkdtemp(directory) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = directory;
    // The inner shell writes its process number and becomes the program, so
    // that the program runs in the foreground of the pane under that number.
    const std::string d = quoted(directory_);
    std::ofstream script(directory_ + "/run.sh");
    // The order matters: status is renamed into place last, so whoever sees it finds the settings
    // in after already written. The rename also keeps a reader from meeting a half-written number.
    // The closing sleep keeps the pane open, so its screen can still be captured after the program
    // ends.
    script << "stty -g > " << d << "/before\n"
           << "TERM=" << quoted(term)
           << " sh -c 'echo $$ > \"$0/pid.new\"; mv \"$0/pid.new\" \"$0/pid\"; exec \"$@\"' " << d
           << " " << quoted(program_path()) << " " << program_arguments << "\n"
           << "echo $? > " << d << "/status.new\n"
           << "stty -g > " << d << "/after\n"
           << "mv " << d << "/status.new " << d << "/status\n"
           << "exec sleep 600\n";
    // Flushes the script to disk before the pane's shell reads it.
    script.close();
    // The script's path is quoted twice, once for the shell of popen and once for the shell tmux
    // starts. The empty configuration keeps the user's own tmux settings out.
    tmux("-f /dev/null new-session -d -s pane -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quoted("sh " + d + "/run.sh"));
}

TmuxPane::~TmuxPane() {
    // The server goes first, so that the script is stopped before its directory is removed.
    tmux("kill-server");
    std::system(("rm -rf " + quoted(directory_)).c_str());
}

std::string TmuxPane::tmux(const std::string& arguments) {
    // Error messages join the output, so a failed command returns its message as text instead of
    // throwing.
    const std::string command = "tmux -L " + quoted(socket_) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run tmux");
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

void TmuxPane::send_key(const std::string& key) {
    tmux("send-keys -t pane " + quoted(key));
}

void TmuxPane::send_keys(const std::vector<std::string>& keys) {
    std::string words;
    for (const std::string& key : keys) words += " " + quoted(key);
    tmux("send-keys -t pane" + words);
}

void TmuxPane::send_bytes(const std::string& hex) {
    // The pairs stay unquoted, so that the shell passes each as an argument of its own.
    tmux("send-keys -t pane -H " + hex);
}

void TmuxPane::resize(int columns, int rows) {
    tmux("resize-window -t pane -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

PaneScreen TmuxPane::capture() {
    PaneScreen screen;
    for (const std::string& line : split_lines(tmux("capture-pane -p -t pane"))) {
        screen.rows.push_back(decode_utf8(line));
    }
    screen.styled_rows = split_lines(tmux("capture-pane -p -e -t pane"));
    std::istringstream cursor(tmux("display-message -p -t pane '#{cursor_x} #{cursor_y}'"));
    cursor >> screen.cursor_column >> screen.cursor_row;
    return screen;
}

// The condition is asked before the clock is looked at, so it is tried at least once, and once
// more after the last pause.
bool TmuxPane::wait_until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// Returns the very capture that was last tested, so a caller can check it again to tell success
// from a timeout.
PaneScreen TmuxPane::wait_for(const std::function<bool(const PaneScreen&)>& ready) {
    PaneScreen screen;
    wait_until([&] {
        screen = capture();
        return ready(screen);
    });
    return screen;
}

bool TmuxPane::bell_rung() {
    return tmux("display-message -p -t pane '#{window_bell_flag}'").rfind('1', 0) == 0;
}

bool TmuxPane::alternate_screen_on() {
    return tmux("display-message -p -t pane '#{alternate_on}'").rfind('1', 0) == 0;
}

std::string TmuxPane::read_file(const std::string& name) {
    std::string text;
    // Only a file that cannot be opened is retried; an empty one ends the wait. After a timeout
    // the text stays empty.
    const auto read = [&] {
        std::ifstream file(directory_ + "/" + name);
        if (!file) return false;
        std::ostringstream contents;
        contents << file.rdbuf();
        text = contents.str();
        return true;
    };
    wait_until(read);
    return text;
}

int TmuxPane::program_pid() {
    const std::string text = read_file("pid");
    // 0 means that no number came in time.
    return text.empty() ? 0 : std::stoi(text);
}

std::optional<int> TmuxPane::exit_status() {
    const std::string text = read_file("status");
    if (text.empty()) return std::nullopt;
    return std::stoi(text);
}

std::string TmuxPane::settings_before() {
    return read_file("before");
}

// Call it after exit_status() has returned a value: only then is the file sure to be complete.
std::string TmuxPane::settings_after() {
    return read_file("after");
}

}  // namespace terminal_test
