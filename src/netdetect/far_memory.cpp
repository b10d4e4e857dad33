/*
 * Gets handler addresses from DOS and compares bytes there with a signature, so a check can
 * recognise resident software without calling it.
 */
#include "netdetect/far_memory.h"

#include "platform/pc.h"
#include "platform/pc_constants.h"

FarAddress read_vector(uint8_t vector) {
    Regs regs;
    regs.ax = make_word(kDosGetVector, vector);
    call_interrupt(kDosInterrupt, regs);
    FarAddress handler = {0, 0};
    handler.segment = regs.es;
    handler.offset = regs.bx;
    return handler;
}

uint8_t vector_is_empty(FarAddress handler) {
    return (handler.segment == 0 && handler.offset == 0) ? 1 : 0;
}

uint8_t far_bytes_match(uint16_t segment, uint16_t offset, const char* signature, uint8_t length) {
    for (uint8_t i = 0; i < length; ++i) {
        // The sum is cut to 16 bits: from offset 0xFFFE the third byte comes from 0x0000.
        const uint16_t at = static_cast<uint16_t>(offset + i);
        if (peek_byte(segment, at) != static_cast<uint8_t>(signature[i])) return 0;
    }
    return 1;
}
