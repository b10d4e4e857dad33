#include "host/terminal_keys.h"

#include <curses.h>

#include "host/cp437.h"
#include "host/pc_keys.h"

namespace host {
namespace {

MappedKey key(sim::KeyStroke stroke) {
    return {TerminalKeyAction::Key, stroke};
}
MappedKey named(const char* name) {
    return key(*named_key(name));
}

// The keypad's cursor keys with Num Lock off: scan code, character 00h.
constexpr uint8_t kScanKeypadHome = 0x47;
constexpr uint8_t kScanKeypadPgUp = 0x49;
constexpr uint8_t kScanKeypadCentre = 0x4C;
constexpr uint8_t kScanKeypadEnd = 0x4F;
constexpr uint8_t kScanKeypadPgDn = 0x51;
// Ctrl with the space bar or '2' gives NUL on the '2' key.
constexpr uint8_t kScan2 = 0x03;

constexpr int kCharCtrlC = 0x03;
constexpr int kCharBackspace = 0x08;
constexpr int kCharTab = 0x09;
constexpr int kCharLineFeed = 0x0A;
constexpr int kCharCarriageReturn = 0x0D;
constexpr int kCharEscape = 0x1B;
constexpr int kCharDelete = 0x7F;

// ncurses numbers the shifted function keys on from F12: Shift F13-F24,
// Ctrl F25-F36, Ctrl+Shift F37-F48, Alt F49-F60 (xterm's convention).
constexpr int kFunctionKeysPerShift = 12;

MappedKey map_function_key(int code) {
    switch (code) {
        case KEY_UP:
        case KEY_SR:
            return named("Up");
        case KEY_DOWN:
        case KEY_SF:
            return named("Down");
        case KEY_LEFT:
        case KEY_SLEFT:
            return named("Left");
        case KEY_RIGHT:
        case KEY_SRIGHT:
            return named("Right");
        case KEY_HOME:
        case KEY_SHOME:
        case KEY_FIND:
            return named("Home");
        case KEY_END:
        case KEY_SEND:
        case KEY_SELECT:
            return named("End");
        case KEY_PPAGE:
        case KEY_SPREVIOUS:
            return named("PgUp");
        case KEY_NPAGE:
        case KEY_SNEXT:
            return named("PgDn");
        case KEY_IC:
        case KEY_SIC:
            return named("Insert");
        case KEY_DC:
        case KEY_SDC:
            return named("Delete");
        case KEY_BTAB:
            return named("BackTab");
        case KEY_BACKSPACE:
            return named("Backspace");
        case KEY_ENTER:
            return named("KpEnter");
        case KEY_A1:
            return key({kScanKeypadHome, 0x00});
        case KEY_A3:
            return key({kScanKeypadPgUp, 0x00});
        case KEY_B2:
            return key({kScanKeypadCentre, 0x00});
        case KEY_C1:
            return key({kScanKeypadEnd, 0x00});
        case KEY_C3:
            return key({kScanKeypadPgDn, 0x00});
        case KEY_RESIZE:
            return {TerminalKeyAction::Resize, {}};
        default:
            break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(5 * kFunctionKeysPerShift)) {
        const int index = code - KEY_F(1);
        const int number = index % kFunctionKeysPerShift + 1;
        const KeyShift shifts[] = {KeyShift::None, KeyShift::Shift, KeyShift::Ctrl, KeyShift::Ctrl,
                                   KeyShift::Alt};
        return key(function_key(number, shifts[index / kFunctionKeysPerShift]));
    }
    return {};
}

MappedKey map_character(int code) {
    switch (code) {
        case kCharCtrlC:
            return {TerminalKeyAction::Interrupt, {}};
        case kCharEscape:
            return {TerminalKeyAction::Escape, *named_key("Esc")};
        // Enter sends carriage return; some terminals send a line feed.
        case kCharCarriageReturn:
        case kCharLineFeed:
            return named("Enter");
        case kCharTab:
            return named("Tab");
        // Backspace is DEL on most terminals and BS on some.
        case kCharBackspace:
        case kCharDelete:
            return named("Backspace");
        case 0x00:
            return key({kScan2, 0x00});
        default:
            break;
    }
    if (code >= 0x01 && code <= 0x1A) {
        return key(*ctrl_key(static_cast<char>('a' + code - 1)));
    }
    if (code >= 0x1C && code <= 0x1F) {
        // Ctrl with \ ] ^ _ : the keys' scan codes, characters 1Ch-1Fh.
        const uint8_t scans[] = {0x2B, 0x1B, 0x07, 0x0C};
        return key({scans[code - 0x1C], static_cast<uint8_t>(code)});
    }
    if (code >= 0x20 && code <= 0x7E) return key(*key_for_character(static_cast<char>(code)));
    // Any other character of code page 437 arrives as an Alt+keypad entry.
    const int byte = unicode_to_cp437(static_cast<char32_t>(code));
    if (byte >= 0x80) return key({0x00, static_cast<uint8_t>(byte)});
    return {};
}

}  // namespace

MappedKey map_terminal_key(TerminalInput input) {
    return input.function_key ? map_function_key(input.code) : map_character(input.code);
}

MappedKey map_alt_key(TerminalInput next) {
    if (next.function_key || next.code > 0x7E) return {};
    if (const auto alt = alt_key(static_cast<char>(next.code))) return key(*alt);
    return {};
}

}  // namespace host
