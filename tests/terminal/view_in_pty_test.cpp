// The terminal view on a pseudo-terminal, byte for byte: what the program
// writes under each kind of terminal (locale, TERM, colours) and what it
// makes of the bytes a terminal sends (split keys, mouse reports, long
// sequences, the job-control keys).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "terminal/pty_program.h"

namespace terminal_test {
namespace {

// The menu's last line, in ASCII whatever the locale.
const char* const kMenuShown = "Adaptor Data";
// U+2554, the corner of the selected item's double frame, in UTF-8: drawn
// anew whenever the selection moves.
const char* const kDoubleCorner = "\xE2\x95\x94";
const char* const kRightArrow = "\x1b[C";
const char* const kEnterAlternateScreen = "\x1b[?1049h";
const char* const kLeaveAlternateScreen = "\x1b[?1049l";
// DECSCUSR: the blinking underline cursor, and xterm's reset.
const char* const kUnderlineCursor = "\x1b[3 q";
const char* const kResetCursor = "\x1b[2 q";
const int kSettleMs = 400;  // for the program to act on what it was sent

// One thing the terminal sends after the menu shows: `bytes` in pieces
// `gap_ms` apart (a slow link), then what comes is read for kSettleMs.
struct Send {
    std::vector<std::string> pieces;
    int gap_ms = 0;
};

struct PtyRun {
    PtyProgram& program;
    // What the program wrote up to the menu, and after each Send.
    std::string before;
    std::vector<std::string> after;
};

struct TerminalCase {
    const char* name;
    std::vector<std::string> environment;
    int columns;
    int rows;
    std::vector<Send> sends;
    std::function<void(PtyRun&)> expect;
    bool menu_expected = true;
    // Started from an interactive shell, which gives it job control.
    bool from_shell = false;
};

bool has_high_byte(const std::string& bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7F) return true;
    }
    return false;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x1B) {
            text += "\\e";
        } else if (byte < 0x20 || byte > 0x7E) {
            static const char kHex[] = "0123456789abcdef";
            text += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0x0F];
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::vector<std::string> utf8_terminal(const std::string& term) {
    return {"TERM=" + term, "LANG=C.UTF-8"};
}

Send key(const std::string& bytes) {
    return Send{{bytes}, 0};
}

// The selection moved on and the program runs on.
void moved(PtyRun& run, size_t index) {
    EXPECT_TRUE(contains(run.after[index], kDoubleCorner)) << printable(run.after[index]);
    EXPECT_TRUE(run.program.running());
}

// Nothing came of it: not a byte written, and the next arrow key moves the
// selection as ever.
void ignored_then_arrow_moves(PtyRun& run) {
    ASSERT_EQ(run.after.size(), 2u);
    EXPECT_EQ(printable(run.after[0]), "");
    moved(run, 1);
}

std::string forty_byte_sequence() {
    std::string sequence = "\x1b[";
    for (int i = 0; i < 18; ++i) sequence += "1;";
    return sequence + "1A";
}

const TerminalCase kCases[] = {
    // Locales whose character set is not UTF-8: ASCII and the line-drawing
    // set only, frames from it (xterm's ACS switch, then corner and lines).
    {"NotUtf8Xterm",
     {"TERM=xterm-256color", "LANG=C"},
     80,
     25,
     {},
     [](PtyRun& run) {
         EXPECT_FALSE(has_high_byte(run.before)) << printable(run.before);
         EXPECT_TRUE(contains(run.before, "\x1b(0")) << printable(run.before);
         EXPECT_TRUE(contains(run.before, "lq")) << printable(run.before);
     }},
    {"NotUtf8LinuxConsole",
     {"TERM=linux", "LANG=POSIX"},
     80,
     25,
     {key(kRightArrow)},
     [](PtyRun& run) {
         EXPECT_FALSE(has_high_byte(run.before + run.after[0]));
         EXPECT_TRUE(contains(run.before, "lqqq")) << printable(run.before);
         EXPECT_TRUE(run.program.running());
     }},
    // Colours: the header is blue (0000AAh) on cyan (00AAAAh).
    {"TwoHundredFiftySixColours",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {},
     [](PtyRun& run) {
         EXPECT_TRUE(contains(run.before, "\x1b[38;5;19m")) << printable(run.before);
         EXPECT_TRUE(contains(run.before, "\x1b[48;5;37m")) << printable(run.before);
         EXPECT_FALSE(contains(run.before, "\x1b[46m")) << printable(run.before);
     }},
    {"DirectColour",
     utf8_terminal("xterm-direct"),
     80,
     25,
     {},
     [](PtyRun& run) {
         EXPECT_TRUE(contains(run.before, "\x1b[38:2::0:0:170m")) << printable(run.before);
         EXPECT_TRUE(contains(run.before, "\x1b[48:2::0:170:170m")) << printable(run.before);
     }},
    {"SixteenColours",
     utf8_terminal("xterm-16color"),
     80,
     25,
     {},
     [](PtyRun& run) {
         // Bright white (the title) as colour 15, not as bold.
         EXPECT_TRUE(contains(run.before, "\x1b[97m")) << printable(run.before);
         EXPECT_FALSE(contains(run.before, "\x1b[1m")) << printable(run.before);
     }},
    {"EightColours",
     utf8_terminal("xterm"),
     80,
     25,
     {},
     [](PtyRun& run) {
         EXPECT_TRUE(contains(run.before, "\x1b[46m")) << printable(run.before);
         EXPECT_FALSE(contains(run.before, "38;5;")) << printable(run.before);
     }},
    {"EightColourEntryInVte",
     {"TERM=xterm", "LANG=C.UTF-8", "VTE_VERSION=7006"},
     80,
     25,
     {},
     [](PtyRun& run) {
         EXPECT_TRUE(contains(run.before, "\x1b[48;5;37m")) << printable(run.before);
     }},
    // Key timing: an arrow key whose bytes cross a slow link 40 ms apart.
    {"SplitArrowKey",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {Send{{"\x1b[", "C"}, 40}},
     [](PtyRun& run) { moved(run, 0); }},
    // ... and one 200 ms apart where the user set a longer delay (by the
    // default delay it would be Esc, which ends the utility in the menu).
    {"SplitArrowKeyUnderLongEscdelay",
     {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=500"},
     80,
     25,
     {Send{{"\x1b[", "C"}, 200}},
     [](PtyRun& run) { moved(run, 0); }},
    // Mouse reports and sequences no key has are read whole.
    {"SgrMouseReport",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key("\x1b[<0;10;10M"), key(kRightArrow)},
     ignored_then_arrow_moves},
    {"X10MouseReport",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key("\x1b[M !!"), key(kRightArrow)},
     ignored_then_arrow_moves},
    {"SgrMouseReportUnderAnX10Entry",
     utf8_terminal("xterm"),
     80,
     25,
     {key("\x1b[<0;10;10m"), key(kRightArrow)},
     ignored_then_arrow_moves},
    {"X10MouseReportUnderAnX10Entry",
     utf8_terminal("xterm"),
     80,
     25,
     {key("\x1b[M#\x7e\x7e"), key(kRightArrow)},
     ignored_then_arrow_moves},
    {"FortyByteSequence",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key(forty_byte_sequence()), key(kRightArrow)},
     ignored_then_arrow_moves},
    // The job-control keys and the terminal given back.
    {"CtrlBackslashQuits",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key("\x1c")},
     [](PtyRun& run) {
         EXPECT_EQ(run.program.exit_status(), 128 + 3);
         EXPECT_TRUE(contains(run.before, kUnderlineCursor)) << printable(run.before);
         EXPECT_TRUE(contains(run.after[0], kResetCursor)) << printable(run.after[0]);
         EXPECT_TRUE(contains(run.after[0], kLeaveAlternateScreen));
         EXPECT_TRUE(contains(run.after[0], "korvedia: interrupted"));
     }},
    {"CtrlZSuspendsAndFgRedraws",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key("\x1a"), key("fg\r"), key(kRightArrow)},
     [](PtyRun& run) {
         // Stopped with the terminal given back: the shell says so.
         EXPECT_TRUE(contains(run.after[0], kLeaveAlternateScreen)) << printable(run.after[0]);
         EXPECT_TRUE(contains(run.after[0], kResetCursor)) << printable(run.after[0]);
         EXPECT_TRUE(contains(run.after[0], "Stopped")) << printable(run.after[0]);
         // Continued: the whole screen again, and keys act.
         EXPECT_TRUE(contains(run.after[1], kEnterAlternateScreen)) << printable(run.after[1]);
         EXPECT_TRUE(contains(run.after[1], kUnderlineCursor)) << printable(run.after[1]);
         EXPECT_TRUE(contains(run.after[1], kMenuShown)) << printable(run.after[1]);
         moved(run, 2);
     },
     true,
     true},
    // The utility ends (Space in the menu): its closing line ends there.
    {"ClosingLineEnded",
     utf8_terminal("xterm-256color"),
     80,
     25,
     {key(" ")},
     [](PtyRun& run) {
         EXPECT_EQ(run.program.exit_status(), 1);
         const std::string& last = run.after[0];
         ASSERT_GE(last.size(), 3u);
         EXPECT_EQ(printable(last.substr(last.size() - 3)), printable(" \r\n"));
     }},
    // Too small: the message wraps, its end included.
    {"SizeMessageWraps",
     utf8_terminal("xterm-256color"),
     40,
     10,
     {},
     [](PtyRun& run) {
         EXPECT_TRUE(contains(run.before, "(Ctrl-C")) << printable(run.before);
         EXPECT_TRUE(contains(run.before, "ends).")) << printable(run.before);
     },
     false},
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewInPty : public testing::TestWithParam<TerminalCase> {};

TEST_P(ViewInPty, WritesAndReads) {
    const TerminalCase& c = GetParam();
    const std::string start = program_path() + " --fast";
    std::vector<std::string> command = {program_path(), "--fast"};
    if (c.from_shell) command = {"/bin/bash", "--norc", "--noprofile", "-i"};
    PtyProgram program(PtyStart{c.environment, c.columns, c.rows, command});
    if (c.from_shell) program.send(start + "\r");
    PtyRun run{program, {}, {}};
    if (c.menu_expected) {
        ASSERT_TRUE(program.read_until(kMenuShown)) << printable(program.output());
        program.read_for(kSettleMs);
    } else {
        program.read_for(2 * kSettleMs);
    }
    run.before = program.output();
    for (const Send& send : c.sends) {
        const size_t from = program.output().size();
        for (size_t piece = 0; piece < send.pieces.size(); ++piece) {
            if (piece > 0) program.read_for(send.gap_ms);
            program.send(send.pieces[piece]);
        }
        program.read_for(kSettleMs);
        run.after.push_back(program.output().substr(from));
    }
    c.expect(run);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ViewInPty, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TerminalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace terminal_test
