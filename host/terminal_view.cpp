#include "host/terminal_view.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/cp437.h"
#include "host/cp437_narrow.h"
#include "host/terminal_check.h"
#include "host/terminal_fit.h"
#include "host/terminal_key_bindings.h"
#include "host/text_wrap.h"

namespace host {
namespace {

// Bit layout of a text attribute byte.
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundShift = 4;
// Applied after the shift: the background has three bits, since the top bit of the byte is blink.
constexpr uint8_t kBackgroundBits = 0x07;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;

// With 16 colours or more, one colour pair per attribute byte without its
// blink bit: pair = (attribute & 7Fh) + 1, as pair 0 is fixed to the
// terminal's default colours.
constexpr uint8_t kColourBits = 0x7F;
constexpr int kPairsPerAttribute = kColourBits + 1;
constexpr int kSixteenColours = 16;
// With 8: one per foreground and background of 8 colours, where light grey
// on black uses pair 0 (set to exactly that).
constexpr int kEightColours = 8;
// Terminals numbering colours as 0xRRGGBB (terminfo RGB) have this many.
constexpr int kDirectColours = 1 << 24;

// The cursor shape the PC shows (a blinking underline), as the number the
// terminal's Ss capability (DECSCUSR) takes.
constexpr int kBlinkingUnderlineCursor = 3;
// The no_color_video bit saying underline does not show with colours (the
// Linux console shows underline as a colour of its own).
constexpr int kNoColourUnderline = 2;

// The three shades: an underline on them merges into their dots in a
// bitmap font, so the seam is also shown bold there.
constexpr uint8_t kFirstShade = 0xB0;
constexpr uint8_t kLastShade = 0xB2;

// Mouse reporting off where the entry does not say how (X10 and normal
// tracking, the forms such terminals know).
const char* const kMouseReportingOff = "\033[?1000l";

// ESCDELAY in the environment as a number of milliseconds, or -1.
int escape_delay_from_environment() {
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    constexpr long kLongestDelayMs = 60000;
    if (*end != '\0' || value < 0 || value > kLongestDelayMs) return -1;
    return static_cast<int>(value);
}

}  // namespace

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
    if (!terminal_usable(error)) return nullptr;
    // The glyphs are Unicode where the terminal's locale is UTF-8; another
    // character set gets the line-drawing set and ASCII (a switch to UTF-8
    // would only send bytes such a terminal garbles).
    std::setlocale(LC_ALL, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    std::unique_ptr<TerminalView> view(new TerminalView());
    view->utf8_ = utf8;
    const std::string type = terminal_type_to_drive();
    SCREEN* screen = newterm(type.c_str(), stdout, stdin);
    if (!screen) {
        const char* terminal = std::getenv("TERM");
        error = "cannot use this terminal (TERM=" + std::string(terminal ? terminal : "") + ")";
        return nullptr;
    }
    set_term(screen);
    view->screen_ = screen;
    view->open_ = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    bind_terminal_keys();
    intrflush(stdscr, FALSE);
    const int delay_ms = escape_delay_from_environment();
    set_escdelay(delay_ms >= 0 ? delay_ms : kDefaultEscapeDelayMs);
    leaveok(stdscr, FALSE);
    mousemask(0, nullptr);
    view->set_up_colours();
    view->take_terminal_modes();
    return view;
}

TerminalView::~TerminalView() {
    close();
}

void TerminalView::close() {
    if (!open_) return;
    open_ = false;
    give_back_terminal_modes();
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
}

void TerminalView::set_up_colours() {
    // Underline marks the seam where it shows together with colours.
    const int no_colour_video = tigetnum("ncv");
    seam_underline_ = !entry_string("smul").empty() && !(has_colors() && no_colour_video > 0 &&
                                                         (no_colour_video & kNoColourUnderline));
    if (!has_colors()) return;
    start_color();
    if (COLORS >= kSixteenColours && COLOR_PAIRS > kPairsPerAttribute) {
        colours_ = kSixteenColours;
        pair_per_attribute_ = true;
        const TerminalPalette palette = COLORS >= kDirectColours   ? TerminalPalette::Direct
                                        : COLORS > kSixteenColours ? TerminalPalette::Indexed256
                                                                   : TerminalPalette::Basic;
        for (int attribute = 0; attribute < kPairsPerAttribute; ++attribute) {
            init_extended_pair(
                attribute + 1, palette_colour(attribute & kForegroundBits, palette),
                palette_colour((attribute >> kBackgroundShift) & kBackgroundBits, palette));
        }
        return;
    }
    colours_ = kEightColours;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int background = 0; background < kEightColours; ++background) {
        for (int foreground = 0; foreground < kEightColours; ++foreground) {
            const int pair = foreground + kEightColours * background;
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

void TerminalView::take_terminal_modes() {
    // Nothing here asks for mouse reports; one a program before left on
    // would only bring sequences to drop.
    const std::string mouse = entry_string("XM");
    if (!mouse.empty()) {
        putp(tiparm(mouse.c_str(), 0));
    } else if (!entry_string("kmous").empty()) {
        putp(kMouseReportingOff);
    }
    const std::string shape = entry_string("Ss");
    if (!shape.empty()) putp(tiparm(shape.c_str(), kBlinkingUnderlineCursor));
    // putp goes through stdio, curses' drawing past it.
    std::fflush(stdout);
}

void TerminalView::give_back_terminal_modes() {
    const std::string shape = entry_string("Se");
    if (!shape.empty()) putp(shape.c_str());
    std::fflush(stdout);
}

void TerminalView::suspend() {
    if (!open_) return;
    give_back_terminal_modes();
    endwin();
    // Stop as the terminal's own Ctrl-Z would: the whole process group
    // (a pipe's other end too), with the default action for the while.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction previous {};
    sigaction(SIGTSTP, &stop, &previous);
    ::kill(0, SIGTSTP);
    // Continued (or never stopped: an orphaned process group is not).
    sigaction(SIGTSTP, &previous, nullptr);
    take_terminal_modes();
    needs_full_redraw_ = true;
}

int TerminalView::escape_delay_ms() const {
    return get_escdelay();
}

bool TerminalView::mouse_reports_sgr() const {
    const std::string prefix = entry_string("kmous");
    return !prefix.empty() && prefix.back() == '<';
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
    const std::string paragraphs[] = {
        "KORVEDIA shows an 80 x 25 screen (at 80 x 24, with one spare row left out).",
        "This terminal has " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
        "Make it larger to go on; until then no key reaches the utility (Ctrl-C ends).",
    };
    int row = 0;
    for (const std::string& paragraph : paragraphs) {
        for (const std::string& line : wrap_words(paragraph, COLS)) {
            if (row < LINES) mvaddstr(row++, 0, line.c_str());
        }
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
        clearok(stdscr, TRUE);
        erase();
        needs_full_redraw_ = false;
    }
    const bool monochrome = is_monochrome_mode(screen.video_mode);
    cchar_t cells[kScreenColumns];
    for (int row = 0; row < kScreenRows; ++row) {
        if (row == left_out) continue;
        const int terminal_row = row > left_out ? row - 1 : row;
        const bool above_seam = left_out < kScreenRows && row == left_out - 1;
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t attribute = screen.attribute_at(row, column);
            const uint8_t character = screen.character_at(row, column);
            wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(character)), 0};
            attr_t attrs = A_NORMAL;
            if (!utf8_) {
                const NarrowGlyph narrow = cp437_narrow_glyph(character);
                glyph[0] = static_cast<wchar_t>(narrow.code);
                if (narrow.line_drawing) {
                    // The terminal's line-drawing character, or ncurses'
                    // ASCII stand-in where the entry has none.
                    const chtype line = NCURSES_ACS(narrow.code);
                    glyph[0] = static_cast<wchar_t>(line & A_CHARTEXT);
                    attrs |= line & A_ATTRIBUTES;
                }
            }
            int pair = 0;
            const TerminalCellLook look =
                terminal_look(attribute, monochrome, colours_ == 0 ? kEightColours : colours_);
            if (colours_ == 0) {
                // No colours: reverse video for a lit background.
                if (look.background != 0) attrs |= A_REVERSE;
            } else if (pair_per_attribute_) {
                const uint8_t colour_attribute =
                    monochrome ? monochrome_as_colour(attribute) : attribute;
                pair = (colour_attribute & kColourBits) + 1;
            } else {
                pair = pair_for(look);
            }
            if (look.bold) attrs |= A_BOLD;
            if (look.blink) attrs |= A_BLINK;
            if (look.underline) attrs |= A_UNDERLINE;
            if (above_seam) {
                if (seam_underline_) attrs |= A_UNDERLINE;
                if (!seam_underline_ || (character >= kFirstShade && character <= kLastShade))
                    attrs |= A_BOLD;
            }
            setcchar(&cells[column], glyph, attrs, static_cast<short>(pair), &pair);
        }
        mvadd_wchnstr(terminal_row, 0, cells, kScreenColumns);
    }
    if (screen.cursor_visible) {
        curs_set(1);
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
