/*
 * Answers the port with constants, so no write can change what it reads.
 */
#include "sim/parallel/printer.h"

#include "sim/parallel/parallel_registers.h"

namespace sim {

uint8_t Printer::status_lines() {
    return kLptStatusError | kLptStatusSelect | kLptStatusAck;
}

uint8_t Printer::data_lines_pulled() {
    return kLptNoPull;
}

}  // namespace sim
