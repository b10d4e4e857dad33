/*
 * Records a program's end and hands out the resident area upwards by moving a single segment mark.
 */
#include "sim/firmware/dos_process.h"

namespace sim {

void end_process(DosProcess& dos, uint8_t exit_code) {
    dos.ended = true;
    dos.exit_code = exit_code;
}

uint16_t allocate_resident_paragraphs(DosProcess& dos, uint16_t paragraphs) {
    // Zero is refused because its segment would be handed out again by the next call.
    if (paragraphs == 0 || paragraphs > kResidentAreaEnd - dos.next_resident_segment) return 0;
    const uint16_t segment = dos.next_resident_segment;
    dos.next_resident_segment = static_cast<uint16_t>(dos.next_resident_segment + paragraphs);
    return segment;
}

}  // namespace sim
