// A printer on a parallel port, switched on, on line, with paper, idle.
//
// It holds its status lines still: ERROR high (no error), SELECT high (on
// line), PAPER END low, ACK high (no acknowledge pulse), BUSY low (ready),
// which the port shows as status DFh. It takes whatever the PC writes and
// never pulls a data line. Because its lines never move, no exchange of the
// adaptor link can assemble an answer from them.
#pragma once

#include <cstdint>

#include "sim/parallel/parallel_peripheral.h"

namespace sim {

class Printer : public ParallelPeripheral {
public:
    void data_latch_written(uint8_t /*value*/) override {}
    void control_written(uint8_t /*value*/) override {}
    uint8_t status_lines() override;
    uint8_t data_lines_pulled() override;
};

}  // namespace sim
