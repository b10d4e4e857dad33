// The terminal back-end of the Linux program: draws the PC's text screen
// with ncursesw (code page 437 glyphs, the text attributes' colours and
// blink, the cursor) and reads the terminal's keys. A terminal whose
// locale is not UTF-8 gets the frames from its line-drawing set and plain
// ASCII for the rest; one with 256 or direct colours gets the PC's own
// colours, one with 16 its bright colours, one with 8 bold for bright.
//
// One TerminalView owns the curses screen from open() until close() or its
// destruction, which restore the terminal as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/screen_snapshot.h"
#include "host/terminal_colours.h"
#include "host/terminal_keys.h"

namespace host {

// How a text attribute looks on a terminal: colour numbers in the
// terminal's RGB order and the curses attribute bits.
struct TerminalCellLook {
    short foreground = 7;  // 0-15 (8-15 bright) with 16 colours, 0-7 with 8
    short background = 0;  // 0-7
    bool bold = false;     // bright foreground on an 8-colour terminal
    bool blink = false;
    bool underline = false;  // monochrome underline attribute
};

// The colour attribute that shows monochrome attribute `attribute` in grey.
uint8_t monochrome_as_colour(uint8_t attribute);

// `colours` is the number the terminal has (8, 16, 256 ...).
TerminalCellLook terminal_look(uint8_t attribute, bool monochrome, int colours);

class TerminalView {
public:
    // Escape sequences of keys arrive within this time; a lone Esc is
    // taken as Esc after it. The curses default of one second makes Esc
    // feel dead, and 25 ms splits an arrow key whose bytes cross a slow
    // link 30 ms apart; ESCDELAY in the environment has the last word.
    static constexpr int kDefaultEscapeDelayMs = 100;

    // Takes over the terminal on standard input and output; nullptr with
    // `error` set when they are no terminal, terminfo does not know it, it
    // cannot move its cursor (TERM=dumb), or curses cannot start.
    static std::unique_ptr<TerminalView> open(std::string& error);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // Gives the terminal back (idempotent).
    void close();

    // Shows `screen` (on 24 rows without one spare row), or the size
    // message when the terminal is too small for that.
    void show(const ScreenSnapshot& screen);
    // False while the terminal is too small to show the screen: keys must
    // then not reach the utility.
    bool shows_screen() const;
    // After a resize: everything is drawn again on the next show().
    void note_resize();
    void ring_bell();

    // The next key within `timeout_ms` (0: only one already there).
    std::optional<TerminalInput> read_input(int timeout_ms);
    // The escape delay in use, in milliseconds.
    int escape_delay_ms() const;
    // What follows the terminal's mouse prefix (KEY_MOUSE): the rest of an
    // SGR report (Esc [ <) or the three bytes of a classic one (Esc [ M).
    bool mouse_reports_sgr() const;

    // Ctrl-Z: gives the terminal back, stops the process as SIGTSTP does,
    // and takes the terminal again when the shell continues it (the next
    // show() draws everything).
    void suspend();

private:
    TerminalView() = default;
    void set_up_colours();
    void take_terminal_modes();
    void give_back_terminal_modes();
    void draw_size_message();
    short pair_for(const TerminalCellLook& look) const;

    bool open_ = false;
    void* screen_ = nullptr;  // SCREEN*
    int colours_ = 0;         // 0 (none), 8 or 16 (the attribute's 16 foregrounds)
    bool pair_per_attribute_ = false;
    bool utf8_ = true;            // else frames from the line-drawing set, ASCII
    bool seam_underline_ = true;  // underline shows together with colours
    bool needs_full_redraw_ = true;
    int input_timeout_ms_ = -2;
};

}  // namespace host
