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
constexpr int kCharCtrlBackslash = 0x1C;
constexpr int kCharCtrlZ = 0x1A;
constexpr int kCharDelete = 0x7F;

// The keypad in application mode sends Esc O and one letter, j to y in the
// order of the characters * + , - . / 0-9. The digits are the PC keypad's
// with Num Lock on (as the PC starts): the keypad key's scan code with the
// digit, so that the menu moves on 8, 2, 4, 6 as the utility does on a PC.
constexpr char kFirstKeypadLetter = 'j';
constexpr sim::KeyStroke kKeypadKeys[] = {
    {0x37, '*'}, {0x4E, '+'}, {0x33, ','}, {0x4A, '-'}, {0x53, '.'}, {kEnhancedKeyMarker, '/'},
    {0x52, '0'}, {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x4B, '4'}, {0x4C, '5'},
    {0x4D, '6'}, {0x47, '7'}, {0x48, '8'}, {0x49, '9'},
};
constexpr int kKeypadKeyCount = sizeof kKeypadKeys / sizeof kKeypadKeys[0];

// The cursor block with modifiers. xterm numbers the modifiers 1 + (Shift
// 1, Alt 2, Ctrl 4); the extended key names carry that number (none for
// Shift alone) and the sequences carry it as their last parameter.
struct CursorKey {
    const char* name;          // the PC key (named_key)
    const char* capability;    // extended key name without its modifier
    const char* xterm_prefix;  // the sequence up to the modifier
    const char* xterm_final;   // the rest after it
    uint8_t ctrl_scan;         // what the enhanced BIOS stores with Ctrl
    uint8_t alt_scan;          // ... and with Alt (character 00h)
};
constexpr CursorKey kCursorKeys[] = {
    {"Up", "kUP", "\033[1;", "A", 0x8D, 0x98},     {"Down", "kDN", "\033[1;", "B", 0x91, 0xA0},
    {"Right", "kRIT", "\033[1;", "C", 0x74, 0x9D}, {"Left", "kLFT", "\033[1;", "D", 0x73, 0x9B},
    {"Home", "kHOM", "\033[1;", "H", 0x77, 0x97},  {"End", "kEND", "\033[1;", "F", 0x75, 0x9F},
    {"Insert", "kIC", "\033[2;", "~", 0x92, 0xA2}, {"Delete", "kDC", "\033[3;", "~", 0x93, 0xA3},
    {"PgUp", "kPRV", "\033[5;", "~", 0x84, 0x99},  {"PgDn", "kNXT", "\033[6;", "~", 0x76, 0xA1},
};
constexpr int kCursorKeyCount = sizeof kCursorKeys / sizeof kCursorKeys[0];
// Modifier numbers 2 (Shift) to 6 (Ctrl+Shift); Alt+Ctrl (7, 8) is no
// key of the PC's own, and its sequences are dropped as unknown.
constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 6;
constexpr int kModifierCount = kLastModifier - kFirstModifier + 1;

constexpr int kFirstKeypadCode = kFirstOwnKeyCode;
constexpr int kFirstCursorCode = kFirstKeypadCode + kKeypadKeyCount;
constexpr int kOwnCodeEnd = kFirstCursorCode + kCursorKeyCount * kModifierCount;

MappedKey modified_cursor_key(int index) {
    const CursorKey& cursor = kCursorKeys[index / kModifierCount];
    const int modifiers = index % kModifierCount + kFirstModifier - 1;  // Shift 1, Alt 2, Ctrl 4
    constexpr int kAlt = 2;
    constexpr int kCtrl = 4;
    if (modifiers & kCtrl) return key({cursor.ctrl_scan, kEnhancedKeyMarker});
    if (modifiers & kAlt) return key({cursor.alt_scan, 0x00});
    return named(cursor.name);  // Shift leaves the cursor keys as they are
}

MappedKey own_key(int code) {
    if (code < kFirstCursorCode) return key(kKeypadKeys[code - kFirstKeypadCode]);
    return modified_cursor_key(code - kFirstCursorCode);
}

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
        case KEY_MOUSE:
            return {TerminalKeyAction::Mouse, {}};
        default:
            break;
    }
    if (code >= kFirstOwnKeyCode && code < kOwnCodeEnd) return own_key(code);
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
        // The terminal's job-control keys, which raw input turns into
        // characters, keep their meaning to the person at the terminal.
        case kCharCtrlBackslash:
            return {TerminalKeyAction::Quit, {}};
        case kCharCtrlZ:
            return {TerminalKeyAction::Suspend, {}};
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

namespace {

constexpr int kControlSequenceIntroducer = '[';
constexpr int kSingleShift3 = 'O';
// A control sequence is parameter and intermediate bytes (20h-3Fh) and one
// final byte (40h-7Eh). No key or report comes near this length; a longer
// run is let go, so that an endless stream cannot hold the reader.
constexpr int kFirstFinalByte = 0x40;
constexpr int kLastFinalByte = 0x7E;
constexpr int kLongestSequence = 1024;
// A classic (X10) mouse report: Esc [ M and three bytes of button and
// position, each 20h plus its value.
constexpr int kX10MouseFinal = 'M';
constexpr int kX10MouseBytes = 3;
constexpr int kSgrMousePress = 'M';
constexpr int kSgrMouseRelease = 'm';

bool is_character(const std::optional<TerminalInput>& input) {
    return input && !input->function_key;
}

// Reads a sequence's parameter bytes up to and with its final byte.
void drop_sequence_rest(const std::function<std::optional<TerminalInput>(bool)>& next) {
    for (int taken = 0; taken < kLongestSequence; ++taken) {
        const std::optional<TerminalInput> byte = next(true);
        if (!is_character(byte)) return;
        if (byte->code >= kFirstFinalByte && byte->code <= kLastFinalByte) return;
        if (byte->code < 0x20) return;  // a control character breaks it off
    }
}

}  // namespace

EscapeResult read_after_escape(const std::function<std::optional<TerminalInput>(bool wait)>& next) {
    const MappedKey escape = named("Esc");
    // ncurses has already waited the escape delay for what follows.
    const std::optional<TerminalInput> first = next(false);
    if (!first) return {escape, std::nullopt};
    // Esc and then Esc or a key ncurses knew: Esc itself, and the next key.
    if (first->function_key || first->code == kCharEscape) return {escape, first};
    if (first->code == kControlSequenceIntroducer) {
        const std::optional<TerminalInput> second = next(true);
        if (!second) return {};  // Alt-[ has no meaning to the utility
        // The Linux console's F1-F5 are Esc [ [ and a letter.
        if (!second->function_key && second->code == kControlSequenceIntroducer) {
            next(true);
            return {};
        }
        if (is_character(second) && second->code == kX10MouseFinal) {
            drop_mouse_report(next, false);
            return {};
        }
        if (!is_character(second) ||
            (second->code >= kFirstFinalByte && second->code <= kLastFinalByte) ||
            second->code < 0x20)
            return {};
        drop_sequence_rest(next);
        return {};
    }
    if (first->code == kSingleShift3) {
        const std::optional<TerminalInput> second = next(true);
        if (!second) return {map_alt_key(*first), std::nullopt};
        if (is_character(second) && second->code >= 0x20 && second->code < kFirstFinalByte) {
            drop_sequence_rest(next);
        }
        return {};
    }
    return {map_alt_key(*first), std::nullopt};
}

void drop_mouse_report(const std::function<std::optional<TerminalInput>(bool wait)>& next,
                       bool sgr) {
    if (!sgr) {
        // Any byte value may stand for a button or position.
        for (int taken = 0; taken < kX10MouseBytes; ++taken) {
            if (!next(true)) return;
        }
        return;
    }
    for (int taken = 0; taken < kLongestSequence; ++taken) {
        const std::optional<TerminalInput> byte = next(true);
        if (!is_character(byte)) return;
        if (byte->code == kSgrMousePress || byte->code == kSgrMouseRelease) return;
        if (byte->code < 0x20 || byte->code >= kFirstFinalByte) return;
    }
}

const std::vector<KeyBinding>& keypad_bindings() {
    static const std::vector<KeyBinding> bindings = [] {
        std::vector<KeyBinding> list;
        list.push_back({"\033OM", "", KEY_ENTER});
        for (int index = 0; index < kKeypadKeyCount; ++index) {
            const char letter = static_cast<char>(kFirstKeypadLetter + index);
            list.push_back({std::string("\033O") + letter, "", kFirstKeypadCode + index});
        }
        return list;
    }();
    return bindings;
}

const std::vector<KeyBinding>& modified_cursor_bindings() {
    static const std::vector<KeyBinding> bindings = [] {
        std::vector<KeyBinding> list;
        for (int key_index = 0; key_index < kCursorKeyCount; ++key_index) {
            const CursorKey& cursor = kCursorKeys[key_index];
            for (int modifier = kFirstModifier; modifier <= kLastModifier; ++modifier) {
                // Shift alone has the bare name (kUP); the others add the number.
                std::string name = cursor.capability;
                if (modifier != kFirstModifier) name += std::to_string(modifier);
                const std::string sequence =
                    cursor.xterm_prefix + std::to_string(modifier) + cursor.xterm_final;
                list.push_back(
                    {sequence, name,
                     kFirstCursorCode + key_index * kModifierCount + (modifier - kFirstModifier)});
            }
        }
        return list;
    }();
    return bindings;
}

const std::vector<KeyBinding>& common_sequence_bindings() {
    static const std::vector<KeyBinding> bindings = {
        // Cursor keys, normal and application cursor mode.
        {"\033[A", "", KEY_UP},
        {"\033OA", "", KEY_UP},
        {"\033[B", "", KEY_DOWN},
        {"\033OB", "", KEY_DOWN},
        {"\033[C", "", KEY_RIGHT},
        {"\033OC", "", KEY_RIGHT},
        {"\033[D", "", KEY_LEFT},
        {"\033OD", "", KEY_LEFT},
        // Home and End: VT220, xterm, xterm application mode, rxvt.
        {"\033[1~", "", KEY_HOME},
        {"\033[H", "", KEY_HOME},
        {"\033OH", "", KEY_HOME},
        {"\033[7~", "", KEY_HOME},
        {"\033[4~", "", KEY_END},
        {"\033[F", "", KEY_END},
        {"\033OF", "", KEY_END},
        {"\033[8~", "", KEY_END},
        {"\033[2~", "", KEY_IC},
        {"\033[3~", "", KEY_DC},
        {"\033[5~", "", KEY_PPAGE},
        {"\033[6~", "", KEY_NPAGE},
        {"\033[Z", "", KEY_BTAB},
        // F1-F4: VT100 PF keys (xterm, tmux), VT220 and rxvt; F1-F5 of the
        // Linux console.
        {"\033OP", "", KEY_F(1)},
        {"\033OQ", "", KEY_F(2)},
        {"\033OR", "", KEY_F(3)},
        {"\033OS", "", KEY_F(4)},
        {"\033[11~", "", KEY_F(1)},
        {"\033[12~", "", KEY_F(2)},
        {"\033[13~", "", KEY_F(3)},
        {"\033[14~", "", KEY_F(4)},
        {"\033[[A", "", KEY_F(1)},
        {"\033[[B", "", KEY_F(2)},
        {"\033[[C", "", KEY_F(3)},
        {"\033[[D", "", KEY_F(4)},
        {"\033[[E", "", KEY_F(5)},
        {"\033[15~", "", KEY_F(5)},
        {"\033[17~", "", KEY_F(6)},
        {"\033[18~", "", KEY_F(7)},
        {"\033[19~", "", KEY_F(8)},
        {"\033[20~", "", KEY_F(9)},
        {"\033[21~", "", KEY_F(10)},
        {"\033[23~", "", KEY_F(11)},
        {"\033[24~", "", KEY_F(12)},
    };
    return bindings;
}

}  // namespace host
