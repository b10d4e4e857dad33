// KEYSTUFF.COM: puts the keys named on its command line into the BIOS
// keyboard buffer and ends, so that the program a batch file starts next
// reads them as if they had been typed.
//
//   KEYSTUFF ENTER ESC RIGHT F1 A 5 ...
//
// Exit code 0 when every key went in, 1 for a name it does not know (no key
// is stuffed then), 2 when the buffer filled up (the BIOS buffer holds 15
// keys).
#include <stddef.h>

#include "com_entry.h"
#include "command_tail.h"
#include "platform/pc.h"

namespace {

const uint8_t kKeyboardServices = 0x16;
const uint8_t kKeyboardStoreKey = 0x05;  // CH scan code, CL character; AL 1 = full
const uint8_t kExitDone = 0;
const uint8_t kExitUnknownKey = 1;
const uint8_t kExitBufferFull = 2;

struct NamedKey {
    const char* name;
    uint8_t scan;
    uint8_t character;  // 00h for the keys without a character
};

// Scan codes of the PC keyboard; the cursor keys as the keypad gives them
// with Num Lock off; the keypad's Enter as the enhanced keyboard gives it
// (scan code E0h).
const NamedKey kNamedKeys[] = {
    {"ESC", 0x01, 0x1B},   {"ENTER", 0x1C, 0x0D}, {"TAB", 0x0F, 0x09},  {"SPACE", 0x39, 0x20},
    {"BKSP", 0x0E, 0x08},  {"UP", 0x48, 0x00},    {"DOWN", 0x50, 0x00}, {"LEFT", 0x4B, 0x00},
    {"RIGHT", 0x4D, 0x00}, {"HOME", 0x47, 0x00},  {"END", 0x4F, 0x00},  {"PGUP", 0x49, 0x00},
    {"PGDN", 0x51, 0x00},  {"F1", 0x3B, 0x00},    {"F2", 0x3C, 0x00},   {"F3", 0x3D, 0x00},
    {"F4", 0x3E, 0x00},    {"F5", 0x3F, 0x00},    {"F6", 0x40, 0x00},   {"F7", 0x41, 0x00},
    {"F8", 0x42, 0x00},    {"F9", 0x43, 0x00},    {"F10", 0x44, 0x00},  {"KPENTER", 0xE0, 0x0D},
};

// Scan codes of the letter keys A to Z and the digit keys 0 to 9.
const uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const uint8_t kDigitScans[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

CommandWords command_words;

char upper_case(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(const char* word, const char* name) {
    while (*word != 0 && upper_case(*word) == *name) {
        ++word;
        ++name;
    }
    return *word == 0 && *name == 0;
}

// The key word as scan code and character; 0 when the name is unknown.
uint16_t key_of(const char* word) {
    for (size_t i = 0; i < sizeof kNamedKeys / sizeof kNamedKeys[0]; ++i) {
        const NamedKey& key = kNamedKeys[i];
        if (same_name(word, key.name)) return make_word(key.scan, key.character);
    }
    if (word[0] != 0 && word[1] == 0) {
        const char c = word[0];
        if (c >= 'a' && c <= 'z') return make_word(kLetterScans[c - 'a'], static_cast<uint8_t>(c));
        if (c >= 'A' && c <= 'Z') return make_word(kLetterScans[c - 'A'], static_cast<uint8_t>(c));
        if (c >= '0' && c <= '9') return make_word(kDigitScans[c - '0'], static_cast<uint8_t>(c));
    }
    return 0;
}

void say(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    write_stdout(text, length);
}

NO_RETURN void fail(const char* why, const char* word, uint8_t exit_code) {
    say("KEYSTUFF: ");
    say(why);
    say(word);
    say("\n");
    end_process(exit_code);
}

}  // namespace

extern "C" void com_entry() {
    split_command_tail(psp_command_tail(), "KEYSTUFF", command_words);
    // Every name is checked before the first key goes in, so that a typing
    // error leaves the buffer as it was.
    for (int i = 1; i < command_words.argc; ++i) {
        if (key_of(command_words.argv[i]) == 0) {
            fail("unknown key ", command_words.argv[i], kExitUnknownKey);
        }
    }
    for (int i = 1; i < command_words.argc; ++i) {
        Regs regs;
        regs.ax = make_word(kKeyboardStoreKey, 0);
        regs.cx = key_of(command_words.argv[i]);
        call_interrupt(kKeyboardServices, regs);
        if (low_byte(regs.ax) != 0)
            fail("keyboard buffer full at ", command_words.argv[i], kExitBufferFull);
    }
    end_process(kExitDone);
}
