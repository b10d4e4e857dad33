/*
 * Draws captured 80-column PC text screens through ncursesw and reads the terminal's keys through
 * the same curses screen. open() starts curses and calls set_up_colours(), which fixes a numbering
 * of colour pairs that show() relies on afterwards. For each cell show() turns the attribute byte
 * into a TerminalCellLook, picks the pair and curses attributes from it, and sends the finished
 * rows with one refresh. A resize or a too small terminal sets needs_full_redraw_, which the next
 * picture that fits uses up. The open_ flag turns calls on a closed view into harmless returns.
 */
#include "host/terminal_view.h"

// Must come before curses.h, which declares get_wch, setcchar and the other wide-character calls
// under this macro.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cp437.h"
#include "host/terminal_check.h"
#include "host/terminal_fit.h"
#include "host/terminal_key_bindings.h"

namespace host {
namespace {

// Bit layout of a text attribute byte.
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundShift = 4;
// Applied after the shift: the background has three bits, since the top bit of the byte is blink.
constexpr uint8_t kBackgroundBits = 0x07;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;

// Colour pairs with one pair per attribute byte: pair = attribute + 1, as
// pair 0 is fixed to the terminal's default colours.
constexpr int kPairsPerAttribute = 256;
// With fewer pairs: one per foreground and background of 8 colours, where
// light grey on black uses pair 0 (set to exactly that).
constexpr int kEightColours = 8;

}  // namespace

// Swaps bits 0 and 2 through the table and keeps bit 3: 0Ch (bright, 4) becomes 8 | 1 = 9. The
// mask keeps the table index in 0 to 7.
short terminal_colour(int pc_colour) {
    static const short kBgrToRgb[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<short>(kBgrToRgb[pc_colour & 0x07] | (pc_colour & kBrightBit));
}

uint8_t monochrome_as_colour(uint8_t attribute) {
    // The monochrome adapter knows normal (07h), intense (0Fh), reverse
    // (70h) and invisible (00h); other shapes show as normal or intense.
    const uint8_t shape = attribute & 0x77;
    // The mask drops bright and blink, so 78h counts as reverse and comes out as 70h without its
    // bright bit; F0h keeps its blink.
    if (shape == 0x00 || shape == 0x70)
        return static_cast<uint8_t>(shape | (attribute & kBlinkBit));
    // Any other shape becomes light grey on black: 09h gives 0Fh, and 01h gives 07h, so its
    // underline has to be read from the original byte.
    return static_cast<uint8_t>(0x07 | (attribute & (kBrightBit | kBlinkBit)));
}

TerminalCellLook terminal_look(uint8_t attribute, bool monochrome, int colours) {
    TerminalCellLook look;
    const uint8_t colour_attribute = monochrome ? monochrome_as_colour(attribute) : attribute;
    // Underline is the monochrome attribute with foreground 1 and no background.
    look.underline = monochrome && (attribute & 0x77) == 0x01;
    const int foreground = colour_attribute & kForegroundBits;
    look.background = terminal_colour((colour_attribute >> kBackgroundShift) & kBackgroundBits);
    look.blink = (attribute & kBlinkBit) != 0;
    // With 16 colours brightness is part of the colour number; below that bold carries it. For
    // 1Eh, foreground 14 maps to 11: kept as 11 with 16 colours, or 3 plus bold with 8. The
    // background is 4 either way.
    if (colours >= 16) {
        look.foreground = terminal_colour(foreground);
    } else {
        look.foreground = static_cast<short>(terminal_colour(foreground) & 0x07);
        look.bold = (foreground & kBrightBit) != 0;
    }
    return look;
}

std::unique_ptr<TerminalView> TerminalView::open(std::string& error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "the terminal view needs a terminal on standard input and output" +
                std::string(kNoTerminalHint);
        return nullptr;
    }
    // Checked before curses starts, so a refusal leaves the terminal's modes alone.
    if (!terminal_usable(error)) return nullptr;
    // The glyphs are Unicode: take the user's locale, or UTF-8 if it has
    // another character set.
    std::setlocale(LC_ALL, "");
    // Replaces the character type category alone; the other categories stay as the user's locale
    // set them.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    std::unique_ptr<TerminalView> view(new TerminalView());
    // newterm returns null on failure, where initscr would end the program. On that path open_ is
    // still false, so destroying the view makes no curses call.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char* terminal = std::getenv("TERM");
        error = "cannot use this terminal (TERM=" + std::string(terminal ? terminal : "") + ")";
        return nullptr;
    }
    set_term(screen);
    view->screen_ = screen;
    view->open_ = true;
    // Raw mode hands Ctrl-C over as a character instead of raising a signal, so it goes through
    // the key mapping.
    raw();
    noecho();
    // Without carriage return translation, Enter (13) and Ctrl-J (10) stay distinct.
    nonl();
    keypad(stdscr, TRUE);
    bind_terminal_keys();
    intrflush(stdscr, FALSE);
    set_escdelay(kEscapeDelayMs);
    // The hardware cursor must end up where show() moves it, not wherever drawing happened to
    // leave it.
    leaveok(stdscr, FALSE);
    view->set_up_colours();
    return view;
}

TerminalView::~TerminalView() {
    close();
}

// open_ is cleared first, so a second call, or the destructor after an explicit close, does
// nothing. The cursor is made visible while curses is still active, and the SCREEN is freed after
// endwin().
void TerminalView::close() {
    if (!open_) return;
    open_ = false;
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
}

void TerminalView::set_up_colours() {
    if (!has_colors()) return;
    start_color();
    colours_ = COLORS;
    // Attributes 0 to 255 use pairs 1 to 256, so with pair 0 at least 257 are needed. A terminal
    // with 16 colours but fewer pairs takes the 8-colour path, and colours_ is lowered so that
    // terminal_look() uses bold there.
    if (colours_ >= 16 && COLOR_PAIRS > kPairsPerAttribute) {
        pair_per_attribute_ = true;
        for (int attribute = 0; attribute < kPairsPerAttribute; ++attribute) {
            // Monochrome is false here because show() converts a monochrome attribute to its
            // colour equivalent before choosing the pair.
            const TerminalCellLook look = terminal_look(static_cast<uint8_t>(attribute), false, 16);
            init_extended_pair(attribute + 1, look.foreground, look.background);
        }
        return;
    }
    colours_ = kEightColours;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int background = 0; background < kEightColours; ++background) {
        for (int foreground = 0; foreground < kEightColours; ++foreground) {
            const int pair = foreground + kEightColours * background;
            // Numbers 7 (white on black) and 0 (black on black) trade places, because pair 0
            // cannot be set with init_pair.
            if (pair == COLOR_WHITE || pair == 0) continue;
            init_pair(static_cast<short>(pair), static_cast<short>(foreground),
                      static_cast<short>(background));
        }
    }
    // White on black lives in pair 0; black on black takes its number.
    init_pair(COLOR_WHITE, COLOR_BLACK, COLOR_BLACK);
}

// Must match the numbering of set_up_colours(): white on blue is 7 + 8 * 4 = 39. The foreground
// has to be 0 to 7, as terminal_look() gives for 8 colours; a larger one would run into the next
// background's pairs.
short TerminalView::pair_for(const TerminalCellLook& look) const {
    const int pair = look.foreground + kEightColours * look.background;
    if (pair == COLOR_WHITE) return 0;
    if (pair == 0) return COLOR_WHITE;
    return static_cast<short>(pair);
}

void TerminalView::note_resize() {
    needs_full_redraw_ = true;
}

// A closed view counts as showing the screen, so callers don't hold keys back on its account.
bool TerminalView::shows_screen() const {
    return !open_ || (LINES >= kShortestTerminalRows && COLS >= kScreenColumns);
}

void TerminalView::draw_size_message() {
    erase();
    curs_set(0);
    const std::string lines[] = {
        "KORVEDIA shows an 80 x 25 screen (at 80 x 24, with one spare row left out).",
        "This terminal has " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
        "Make it larger to go on; until then no key reaches the utility (Ctrl-C ends).",
    };
    int row = 0;
    for (const std::string& line : lines) {
        // The length limit cuts a line at the terminal's width instead of letting it wrap over the
        // next one.
        mvaddnstr(row++, 0, line.c_str(), COLS);
    }
    refresh();
}

void TerminalView::show(const ScreenSnapshot& screen) {
    if (!open_) return;
    if (!shows_screen()) {
        draw_size_message();
        needs_full_redraw_ = true;
        return;
    }
    // A terminal of 24 rows leaves one spare row out and underlines the row
    // above the seam, so that the cut is plain to see.
    const int left_out = LINES < kScreenRows ? row_to_leave_out(screen) : kScreenRows;
    if (needs_full_redraw_) {
        // Makes the next refresh repaint the whole terminal rather than send differences from
        // contents a resize may have spoiled.
        clearok(stdscr, TRUE);
        erase();
        needs_full_redraw_ = false;
    }
    const bool monochrome = is_monochrome_mode(screen.video_mode);
    cchar_t cells[kScreenColumns];
    for (int row = 0; row < kScreenRows; ++row) {
        if (row == left_out) continue;
        // With row 10 left out, row 9 stays in place and gets the underline, and row 11 moves up
        // to terminal row 10.
        const int terminal_row = row > left_out ? row - 1 : row;
        const bool above_seam = left_out < kScreenRows && row == left_out - 1;
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t attribute = screen.attribute_at(row, column);
            wchar_t glyph[2] = {
                static_cast<wchar_t>(cp437_to_unicode(screen.character_at(row, column))), 0};
            attr_t attrs = A_NORMAL;
            int pair = 0;
            if (colours_ == 0) {
                // No colours: reverse video for a lit background.
                const TerminalCellLook look = terminal_look(attribute, monochrome, 8);
                if (look.background != 0) attrs |= A_REVERSE;
                if (look.bold) attrs |= A_BOLD;
                if (look.blink) attrs |= A_BLINK;
                if (look.underline) attrs |= A_UNDERLINE;
            } else {
                const TerminalCellLook look = terminal_look(attribute, monochrome, colours_);
                if (pair_per_attribute_) {
                    // The same attribute + 1 as in set_up_colours(): 07h uses pair 8.
                    pair = (monochrome ? monochrome_as_colour(attribute) : attribute) + 1;
                } else {
                    pair = pair_for(look);
                }
                if (look.bold) attrs |= A_BOLD;
                if (look.blink) attrs |= A_BLINK;
                if (look.underline) attrs |= A_UNDERLINE;
            }
            if (above_seam) attrs |= A_UNDERLINE;
            setcchar(&cells[column], glyph, attrs, static_cast<short>(pair), &pair);
        }
        // Writes the row without wrapping or advancing the cursor, so filling the bottom right
        // cell cannot scroll the screen.
        mvadd_wchnstr(terminal_row, 0, cells, kScreenColumns);
    }
    if (screen.cursor_visible) {
        curs_set(1);
        // Comes after all rows, since each row write moves the cursor; a cursor below the seam
        // moves up with its row.
        move(screen.cursor_row > left_out ? screen.cursor_row - 1 : screen.cursor_row,
             screen.cursor_column);
    } else {
        curs_set(0);
    }
    refresh();
}

void TerminalView::ring_bell() {
    if (open_) beep();
}

std::optional<TerminalInput> TerminalView::read_input(int timeout_ms) {
    if (!open_) return std::nullopt;
    // The curses timeout persists between calls, so it is set again when the value changes. The
    // initial -2 differs from any wait asked for, so the first call sets it.
    if (timeout_ms != input_timeout_ms_) {
        timeout(timeout_ms);
        input_timeout_ms_ = timeout_ms;
    }
    wint_t code = 0;
    const int result = get_wch(&code);
    // ERR covers a wait that ran out, so callers see it as no input. KEY_CODE_YES separates
    // function key codes from characters, whose numbers can overlap.
    if (result == ERR) return std::nullopt;
    return TerminalInput{result == KEY_CODE_YES, static_cast<int>(code)};
}

}  // namespace host
