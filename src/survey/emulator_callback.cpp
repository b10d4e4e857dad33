/*
 * Recognises an emulator's interrupt handler by reading its first bytes through the vector table,
 * without calling it.
 */
#include "survey/emulator_callback.h"

#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint8_t kStiOpcode = 0xFB;
const uint8_t kCallbackOpcode = 0xFE;
const uint8_t kCallbackModrm = 0x38;

}  // namespace

bool printer_service_is_emulated() {
    return handler_is_emulator_callback(kBiosPrinterServices) ||
           handler_is_emulator_callback(kBiosEquipmentList);
}

bool handler_is_emulator_callback(uint8_t number) {
    // A vector is an offset word followed by a segment word, so INT 17h has them at 5Ch and 5Eh.
    const uint16_t entry = static_cast<uint16_t>(number * kBytesPerVector);
    uint16_t offset = peek_word(kInterruptTableSegment, entry);
    const uint16_t segment = peek_word(kInterruptTableSegment, static_cast<uint16_t>(entry + 2));
    // Steps over a leading STI so that both forms of the stub compare alike.
    if (peek_byte(segment, offset) == kStiOpcode) ++offset;
    return peek_byte(segment, offset) == kCallbackOpcode &&
           peek_byte(segment, static_cast<uint16_t>(offset + 1)) == kCallbackModrm;
}
