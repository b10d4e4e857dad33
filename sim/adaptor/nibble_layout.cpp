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

constexpr bool bit_of(uint8_t value, uint8_t bit) {
    return ((value >> bit) & 1u) != 0;
}

constexpr uint8_t lines_for(const HalfWiring& wiring, uint8_t value) {
    uint8_t lines = kLineAck;
    // The port inverts BUSY, so a 1 goes out as a low line.
    if (!bit_of(value, wiring.busy_bit)) lines |= kLineBusy;
    if (bit_of(value, wiring.paper_end_bit)) lines |= kLinePaperEnd;
    if (bit_of(value, wiring.select_bit)) lines |= kLineSelect;
    if (bit_of(value, wiring.error_bit)) lines |= kLineError;
    return lines;
}

// Every half of every byte for both types, worked out once: the link shows
// one half per register read step and per half-byte block read clock.
constexpr unsigned kByteValues = 256;
struct NibbleTable {
    uint8_t lines[2][2][kByteValues] = {};  // [type][phase][value]
    constexpr NibbleTable() {
        const HalfWiring wirings[2][2] = {{kTypeIFirst, kTypeISecond},
                                          {kTypeIIFirst, kTypeIISecond}};
        for (unsigned type = 0; type < 2; ++type) {
            for (unsigned phase = 0; phase < 2; ++phase) {
                for (unsigned value = 0; value < kByteValues; ++value) {
                    lines[type][phase][value] =
                        lines_for(wirings[type][phase], static_cast<uint8_t>(value));
                }
            }
        }
    }
};
constexpr NibbleTable kNibbleTable{};

}  // namespace

uint8_t nibble_lines(AdaptorType type, NibblePhase phase, uint8_t value) {
    return kNibbleTable.lines[static_cast<unsigned>(type)][static_cast<unsigned>(phase)][value];
}

}  // namespace sim
