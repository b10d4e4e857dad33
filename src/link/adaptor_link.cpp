#include "link/adaptor_link.h"

AdaptorLink adaptor_link;

void reset_adaptor_link() {
    adaptor_link = AdaptorLink{};
}

void write_register(uint8_t reg, uint8_t value) {
    adaptor_link.write_operation(reg, value);
}

uint8_t read_register(uint8_t reg) {
    return adaptor_link.read_operation(reg);
}

void select_link_mode(LinkMode mode) {
    adaptor_link.mode = mode;
    if (mode == LinkMode::Mode2) {
        adaptor_link.write_operation = write_register_mode2;
        adaptor_link.read_operation = read_register_mode2;
    } else {
        adaptor_link.write_operation = write_register_mode1;
        adaptor_link.read_operation = read_register_mode1;
    }
}
