#include "link/adaptor_link.h"

// The start values: no port tried, no adaptor, mode 1 at the longest delays.
// Written out as a literal, so that the record is in the image as loaded and
// no code has to run before it holds them.
#define ADAPTOR_LINK_AT_START                                                        \
    {                                                                                \
        0, 0, 0, 0, 0, LinkMode::Mode1, 0, IoDelayLevel::Long, write_register_mode1, \
            read_register_mode1, kInitialReadPattern, {0}, {                         \
            0                                                                        \
        }                                                                            \
    }

AdaptorLink adaptor_link = ADAPTOR_LINK_AT_START;

void reset_adaptor_link() {
    const AdaptorLink at_start = ADAPTOR_LINK_AT_START;
    adaptor_link = at_start;
}

void write_register(uint8_t reg, uint8_t value) {
    adaptor_link.write_operation(reg, value);
}

uint8_t read_register(uint8_t reg) {
    return adaptor_link.read_operation(reg);
}

void select_link_mode(LinkMode::Value mode) {
    adaptor_link.mode = mode;
    if (mode == LinkMode::Mode2) {
        adaptor_link.write_operation = write_register_mode2;
        adaptor_link.read_operation = read_register_mode2;
    } else {
        adaptor_link.write_operation = write_register_mode1;
        adaptor_link.read_operation = read_register_mode1;
    }
}
