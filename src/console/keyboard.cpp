// Reading keys through the BIOS and DOS.
#include "console/console.h"
#include "console/scan_codes.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

// The INT 16h function that reads a key: 00h at start, 10h on a keyboard
// with the enhanced functions.
uint8_t key_read_function = kKeyboardRead;

}  // namespace

void init_keyboard() {
    const uint8_t flags = peek_byte(kBiosDataSegment, kBdaKeyboardFlags3);
    key_read_function = (flags & kEnhancedKeyboardBit) ? kKeyboardEnhancedRead : kKeyboardRead;
}

// The enhanced read gives the keypad's '/' and Enter the scan code E0h; they
// are given the standard keys' scan codes so both keyboards read alike. The
// separate cursor block (character E0h, standard scan code) passes unchanged.
uint16_t read_key() {
    Regs regs;
    regs.ax = make_word(key_read_function, 0);
    call_interrupt(kKeyboardInterrupt, regs);
    uint8_t scan = high_byte(regs.ax);
    const uint8_t character = low_byte(regs.ax);
    if (scan == kEnhancedKeypadScan) {
        if (character == kSlashCharacter) scan = ScanSlash;
        if (character == kEnterCharacter) scan = ScanEnter;
    }
    return make_word(scan, character);
}

uint8_t key_ready() {
    Regs regs;
    regs.ax = make_word(kDosInputStatus, 0);
    call_interrupt(kDosInterrupt, regs);
    return low_byte(regs.ax) != 0 ? 1 : 0;
}

// A key without a character arrives as 00h and then its scan code; the
// second stays pending in DOS until the next call.
uint8_t wait_char() {
    Regs regs;
    regs.ax = make_word(kDosReadCharacterNoEcho, 0);
    call_interrupt(kDosInterrupt, regs);
    return low_byte(regs.ax);
}
