// The bindings on a real curses screen: for each terminal type, what xterm
// and tmux send for a key reaches the PC as that key, through ncurses' own
// matching of the terminal entry plus the view's bindings.
#define NCURSES_WIDECHAR 1
#include "host/terminal_key_bindings.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/terminal_keys.h"

namespace host {
namespace {

// A curses screen of terminal type `term` that reads from a pipe.
class PipeScreen {
public:
    explicit PipeScreen(const char* term) {
        if (::pipe(pipe_) != 0) return;
        input_ = ::fdopen(pipe_[0], "r");
        output_ = std::fopen("/dev/null", "w");
        screen_ = newterm(term, output_, input_);
        if (screen_ == nullptr) return;
        set_term(screen_);
        raw();
        noecho();
        keypad(stdscr, TRUE);
        set_escdelay(10);
        bind_terminal_keys();
    }
    ~PipeScreen() {
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (input_ != nullptr) std::fclose(input_);
        if (output_ != nullptr) std::fclose(output_);
        ::close(pipe_[1]);
    }
    bool ready() const { return screen_ != nullptr; }

    // The PC keys (scan << 8 | character) that `bytes` come to.
    std::vector<int> keys_for(const std::string& bytes) {
        EXPECT_EQ(::write(pipe_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        std::vector<int> keys;
        // The bytes are all in the pipe before the first read.
        while (const auto input = read()) {
            MappedKey mapped = map_terminal_key(*input);
            if (mapped.action == TerminalKeyAction::Escape) {
                mapped = read_after_escape([this](bool) { return read(); }).key;
            }
            if (mapped.action == TerminalKeyAction::Key)
                keys.push_back(mapped.key.scan << 8 | mapped.key.character);
        }
        return keys;
    }

private:
    std::optional<TerminalInput> read() {
        timeout(0);
        wint_t code = 0;
        const int result = get_wch(&code);
        if (result == ERR) return std::nullopt;
        return TerminalInput{result == KEY_CODE_YES, static_cast<int>(code)};
    }

    int pipe_[2] = {-1, -1};
    FILE* input_ = nullptr;
    FILE* output_ = nullptr;
    SCREEN* screen_ = nullptr;
};

struct Case {
    const char* bytes;
    int stored;  // 0: nothing at all
    const char* key;
};

// What xterm and tmux send, whatever the terminal entry says.
const Case kCases[] = {
    {"\033OM", 0xE00D, "keypad Enter"},
    {"\033Ox", 0x4838, "keypad 8"},
    {"\033Ou", 0x4C35, "keypad 5 (vt100's entry calls it F6)"},
    {"\033Op", 0x5230, "keypad 0"},
    {"\033[A", 0x48E0, "Up"},
    {"\033OA", 0x48E0, "Up, application cursor mode"},
    {"\033[1~", 0x47E0, "Home"},
    {"\033OH", 0x47E0, "Home, application cursor mode"},
    {"\033[4~", 0x4FE0, "End"},
    {"\033OF", 0x4FE0, "End, application cursor mode"},
    {"\033[2~", 0x52E0, "Insert"},
    {"\033[3~", 0x53E0, "Delete"},
    {"\033[5~", 0x49E0, "PgUp"},
    {"\033[6~", 0x51E0, "PgDn"},
    {"\033[Z", 0x0F00, "Shift-Tab"},
    {"\033OP", 0x3B00, "F1"},
    {"\033OQ", 0x3C00, "F2"},
    {"\033[15~", 0x3F00, "F5"},
    {"\033[24~", 0x8600, "F12"},
    {"\033[1;2A", 0x48E0, "Shift-Up"},
    {"\033[1;5C", 0x74E0, "Ctrl-Right"},
    {"\033[1;3D", 0x9B00, "Alt-Left"},
    {"\033[3;5~", 0x93E0, "Ctrl-Delete"},
    {"\x7f", 0x0E08, "Backspace"},
    {"\033x", 0x2D00, "Alt-x"},
    {"\033[99~", 0, "no key"},
    {"\033[1;8A", 0, "Ctrl-Alt-Shift-Up, no PC key"},
    {"\033Oz", 0, "no keypad key"},
};

class KeyBindings : public testing::TestWithParam<const char*> {};

TEST_P(KeyBindings, WhatTheTerminalSendsIsThePcKey) {
    PipeScreen screen(GetParam());
    ASSERT_TRUE(screen.ready()) << GetParam();
    for (const Case& c : kCases) {
        const std::vector<int> expected =
            c.stored == 0 ? std::vector<int>{} : std::vector<int>{c.stored};
        EXPECT_EQ(screen.keys_for(c.bytes), expected) << GetParam() << ": " << c.key;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyBindings,
                         testing::Values("xterm-256color", "tmux-256color", "screen",
                                         "screen-256color", "linux", "vt100"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace host
