// Scan codes are the keyboard's set 1 make codes; the characters are what the
// BIOS puts beside them for the US layout.
#include "host/pc_keys.h"

#include "host/text_compare.h"

#include <array>
#include <cctype>
#include <cstring>

namespace host {
namespace {

// Scan codes of the function keys.
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF11 = 0x85;  // as the enhanced BIOS stores it
constexpr uint8_t kScanF12 = 0x86;

// Shifted function keys: F1-F10 have one block each from 54h (Shift),
// 5Eh (Ctrl) and 68h (Alt); F11/F12 follow from 87h in pairs.
constexpr uint8_t kScanShiftF1 = 0x54;
constexpr uint8_t kScanCtrlF1 = 0x5E;
constexpr uint8_t kScanAltF1 = 0x68;
constexpr uint8_t kScanShiftF11 = 0x87;

// Printable ASCII 20h-7Eh: the scan code of the key that types it on the US
// layout; the shifted and unshifted characters of a key share its scan code.
constexpr std::array<uint8_t, 0x5F> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

struct NamedKey {
    const char* name = nullptr;
    sim::KeyStroke key{};
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", keys::Enter},
    {"Esc", keys::Esc},
    {"Tab", keys::Tab},
    {"BackTab", keys::ShiftTab},
    {"Space", keys::Space},
    {"Backspace", keys::Backspace},
    {"Delete", keys::Delete},
    {"Insert", keys::Insert},
    {"Home", keys::Home},
    {"End", keys::End},
    {"PgUp", keys::PgUp},
    {"PgDn", keys::PgDn},
    {"Up", keys::Up},
    {"Down", keys::Down},
    {"Left", keys::Left},
    {"Right", keys::Right},
    {"KpEnter", keys::KeypadEnter},
    {"Ctrl-M", keys::CtrlM},
};

}  // namespace

uint8_t function_key_scan(int number) {
    if (number == 11) return kScanF11;
    if (number == 12) return kScanF12;
    return static_cast<uint8_t>(kScanF1 + number - 1);
}

sim::KeyStroke function_key(int number, KeyShift shift) {
    if (shift == KeyShift::None) return {function_key_scan(number), 0x00};
    const int shift_index = shift == KeyShift::Shift ? 0 : shift == KeyShift::Ctrl ? 1 : 2;
    if (number >= 11) {
        return {static_cast<uint8_t>(kScanShiftF11 + 2 * shift_index + (number - 11)), 0x00};
    }
    constexpr uint8_t kFirst[] = {kScanShiftF1, kScanCtrlF1, kScanAltF1};
    return {static_cast<uint8_t>(kFirst[shift_index] + number - 1), 0x00};
}

std::optional<sim::KeyStroke> key_for_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) return std::nullopt;
    return sim::KeyStroke{kPrintableScan[byte - 0x20], byte};
}

std::optional<sim::KeyStroke> ctrl_key(char letter) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') return std::nullopt;
    return sim::KeyStroke{kPrintableScan[lower - 0x20], static_cast<uint8_t>(lower - 'a' + 1)};
}

std::optional<sim::KeyStroke> alt_key(char c) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool letter = lower >= 'a' && lower <= 'z';
    const bool digit = lower >= '0' && lower <= '9';
    if (!letter && !digit) return std::nullopt;
    // Alt with a digit of the top row is stored on scan codes 78h-81h.
    constexpr uint8_t kScanAlt1 = 0x78;
    if (digit) {
        const int index = lower == '0' ? 9 : lower - '1';
        return sim::KeyStroke{static_cast<uint8_t>(kScanAlt1 + index), 0x00};
    }
    return sim::KeyStroke{kPrintableScan[lower - 0x20], 0x00};
}

std::optional<sim::KeyStroke> named_key(const std::string& name) {
    for (const NamedKey& entry : kNamedKeys) {
        if (same_text_ignoring_case(entry.name, name)) return entry.key;
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
            number = number * 10 + (name[i] - '0');
        }
        if (name[1] != '0' && number >= 1 && number <= 12) return function_key(number);
    }
    return std::nullopt;
}

const char* named_key_list() {
    return "Enter Esc Tab BackTab Space Backspace Delete Insert Home End PgUp PgDn Up Down Left "
           "Right F1-F12 KpEnter Ctrl-M";
}

}  // namespace host
