#include "sim/adaptor/nibble_layout.h"

#include "sim/adaptor/link_lines.h"

namespace sim {

namespace {

// Which data bit drives BUSY, PAPER END, SELECT and ERROR, in that order.
struct HalfWiring {
    uint8_t busy_bit = 0;
    uint8_t paper_end_bit = 0;
    uint8_t select_bit = 0;
    uint8_t error_bit = 0;
};

constexpr HalfWiring kTypeIFirst{3, 2, 1, 0};
constexpr HalfWiring kTypeISecond{7, 6, 5, 4};
constexpr HalfWiring kTypeIIFirst{6, 2, 1, 0};
constexpr HalfWiring kTypeIISecond{7, 5, 4, 3};

bool bit_of(uint8_t value, uint8_t bit) {
    return ((value >> bit) & 1u) != 0;
}

}  // namespace

uint8_t nibble_lines(AdaptorType type, NibblePhase phase, uint8_t value) {
    const HalfWiring& wiring = type == AdaptorType::TypeI
                                   ? (phase == NibblePhase::First ? kTypeIFirst : kTypeISecond)
                                   : (phase == NibblePhase::First ? kTypeIIFirst : kTypeIISecond);
    uint8_t lines = kLineAck;
    // The port inverts BUSY, so a 1 goes out as a low line.
    if (!bit_of(value, wiring.busy_bit)) lines |= kLineBusy;
    if (bit_of(value, wiring.paper_end_bit)) lines |= kLinePaperEnd;
    if (bit_of(value, wiring.select_bit)) lines |= kLineSelect;
    if (bit_of(value, wiring.error_bit)) lines |= kLineError;
    return lines;
}

}  // namespace sim
