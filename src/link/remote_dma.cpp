// Remote DMA set-up and the adaptor's mode latch.
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

// The data lines released: all high, so an open-collector port lets the
// adaptor pull them during 8-bit reads.
const uint8_t kDataLinesReleased = 0xFF;

}  // namespace

void set_remote_dma(uint16_t address, uint16_t count) {
    write_register(kRegRemoteStart0, low_byte(address));
    write_register(kRegRemoteStart1, high_byte(address));
    write_register(kRegRemoteCount0, low_byte(count));
    write_register(kRegRemoteCount1, high_byte(count));
}

void write_mode_byte(uint8_t value) {
    outb(adaptor_link.data_port, value);
    if (adaptor_link.mode == LinkMode::Mode2) {
        write_control(kControlModeStrobeHigh);
        write_control(kControlModeStrobe);
        delay_reads(1);
        write_control(kControlDataStrobe);
        write_control(kControlRest);
        return;
    }
    delay_reads(2);
    write_control(kControlModeStrobeHigh);
    minimal_pause();
    write_control(kControlModeStrobe);
    delay_reads(2);
    write_control(kControlDataStrobe);
    minimal_pause();
    write_control(kControlRest);
    outb(adaptor_link.data_port, kDataLinesReleased);
}

void set_read_pattern(uint8_t value) {
    adaptor_link.read_pattern = value;
}
