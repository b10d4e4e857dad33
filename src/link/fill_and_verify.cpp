// Filling a range of the adaptor's on-board RAM with one byte through the
// controller's remote DMA and reading it back over the port, with the block
// transfers of controller_access.h.
#include "diagnostics/test_verdicts.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

// Time for a Type I adaptor to fetch the next byte from RAM and put its low
// half on the status lines.
const uint8_t kNibbleSettlePauses = 32;
// Each 8-bit byte needs the adaptor's data drivers settled on the lines.
const uint8_t kWideSettleDelayReads = 8;
const uint8_t kMode2ReadDelayReads = 2;
const uint8_t kWideReadsOn = 1;

bool wide_reads() {
    return test_verdicts.bidirectional == kWideReadsOn;
}

// Clocks `count` copies of `fill` into the adaptor, one per STROBE edge,
// starting from the clock's low phase (the first byte is followed by the
// high value).
void clock_out_block(uint16_t count, uint8_t fill) {
    uint8_t clock = kControlBlockWrite;
    for (uint16_t i = 0; i < count; ++i) {
        clock = clock_byte_out(clock, fill);
        delay_reads(1);
    }
}

// Link mode 1 block write preamble: the quiet mode strobe of the block
// write value (framed by the end-of-block lines), then the write clock.
void start_block_write_mode1() {
    write_control(kControlBlockEndHigh);
    outb(adaptor_link.data_port, kModeByteBlockWrite);
    write_control(kControlQuietModeStrobeHigh);
    write_control(kControlQuietModeStrobe);
    delay_reads(1);
    write_control(kControlBlockEnd);
    write_control(kControlBlockEndHigh);
    start_block_clock(kControlBlockWrite);
}

uint8_t compare_nibbles_mode1(uint16_t count, uint8_t fill) {
    start_block_clock(kControlNibbleRead);
    for (uint16_t i = 0; i < count; ++i) {
        minimal_pauses(kNibbleSettlePauses);
        const uint8_t first = inb(adaptor_link.status_port);
        write_control(kControlNibbleReadHigh);
        const uint8_t second = inb(adaptor_link.status_port);
        write_control(kControlNibbleRead);
        if (assemble_mode1_byte(first, second) != fill) return 1;
    }
    return 0;
}

uint8_t compare_wide_mode1(uint16_t count, uint8_t fill) {
    write_mode_byte(kModeByteWide);
    minimal_pauses(2);
    uint8_t clock = adaptor_link.read_pattern;
    start_block_clock(clock);
    uint8_t result = 0;
    for (uint16_t i = 0; i < count; ++i) {
        delay_reads(kWideSettleDelayReads);
        const uint8_t byte = inb(adaptor_link.data_port);
        clock ^= kControlStrobeBit;
        write_control(clock);
        if (byte != fill) {
            result = 1;
            break;
        }
    }
    write_mode_byte(kModeByteNibble);
    return result;
}

uint8_t fill_and_verify_mode1(uint16_t address, uint16_t count, uint8_t fill) {
    write_register(kRegCommand, kCmdStopPage0);
    set_remote_dma(address, count);
    write_register(kRegCommand, kCmdRemoteWrite);
    write_mode_byte(kModeByteNibble);
    interrupts_off();
    start_block_write_mode1();
    clock_out_block(count, fill);
    end_block();
    write_mode_byte(kModeByteNibble);

    set_remote_dma(address, count);
    write_register(kRegCommand, kCmdRemoteRead);
    const uint8_t result =
        wide_reads() ? compare_wide_mode1(count, fill) : compare_nibbles_mode1(count, fill);
    // Whatever the comparison found, the adaptor goes back to rest with
    // 8-bit reads off.
    end_block();
    write_mode_byte(kModeByteNibble);
    write_register(kRegCommand, kCmdStartPage0);
    interrupts_on();
    return result;
}

uint8_t fill_and_verify_mode2(uint16_t address, uint16_t count, uint8_t fill) {
    set_remote_dma(address, count);
    write_register(kRegCommand, kCmdRemoteWrite);
    start_block_clock(kControlBlockWrite);
    clock_out_block(count, fill);
    end_block();

    set_remote_dma(address, count);
    write_register(kRegCommand, kCmdRemoteRead);
    const bool wide = wide_reads();
    uint8_t clock = kControlNibbleRead;
    if (wide) {
        write_mode_byte(kModeByteWide);
        clock = adaptor_link.read_pattern;
    }
    start_block_clock(clock);
    uint8_t result = 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (wide) {
            byte = inb(adaptor_link.data_port);
            clock ^= kControlStrobeBit;
            write_control(clock);
        } else {
            const uint8_t first = inb(adaptor_link.status_port);
            write_control(kControlNibbleReadHigh);
            const uint8_t second = inb(adaptor_link.status_port);
            write_control(kControlNibbleRead);
            byte = assemble_mode2_byte(first, second);
        }
        delay_reads(kMode2ReadDelayReads);
        if (byte != fill) {
            result = 1;
            break;
        }
    }
    end_block();
    if (wide) write_mode_byte(kModeByteNibble);
    // The command register stays in remote read; the next command replaces it.
    return result;
}

}  // namespace

uint8_t fill_and_verify(uint16_t address, uint16_t count, uint8_t fill) {
    if (adaptor_link.mode == LinkMode::Mode2) return fill_and_verify_mode2(address, count, fill);
    return fill_and_verify_mode1(address, count, fill);
}
