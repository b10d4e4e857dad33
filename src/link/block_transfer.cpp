// The block transfers into and out of the adaptor's on-board RAM. Once the
// controller's remote DMA runs, each byte moves with one data-register
// access and one edge of STROBE; none of these goes through write_register.
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

// The pause of the frame clock at every byte: before the byte on Type I,
// after it on Type II.
const uint8_t kMode1FrameByteDelayReads = 6;
const uint8_t kMode2FrameByteDelayReads = 2;

// Link mode 1: the data strobe and the rest state, each after one delay
// read, take the lines out of a transfer.
void strobe_to_rest_mode1() {
    delay_reads(1);
    write_control(kControlDataStrobe);
    delay_reads(1);
    write_control(kControlRest);
}

// The Type I adaptor takes a frame with the block write clock running with
// the port interrupt on, and needs no end-of-block phase after it.
void write_frame_mode1(const uint8_t* bytes, uint16_t length) {
    uint8_t clock = kControlFrameWrite;
    write_control(clock);
    delay_reads(1);
    for (uint16_t i = 0; i < length; ++i) {
        delay_reads(kMode1FrameByteDelayReads);
        clock = clock_byte_out(clock, bytes[i]);
    }
    strobe_to_rest_mode1();
}

void write_frame_mode2(const uint8_t* bytes, uint16_t length) {
    uint8_t clock = kControlBlockWrite;
    start_block_clock(clock);
    for (uint16_t i = 0; i < length; ++i) {
        clock = clock_byte_out(clock, bytes[i]);
        delay_reads(kMode2FrameByteDelayReads);
    }
    end_block();
}

}  // namespace

void start_block_clock(uint8_t clock) {
    write_control(static_cast<uint8_t>(clock | kControlStrobeBit));
    write_control(clock);
    delay_reads(1);
}

uint8_t clock_byte_out(uint8_t clock, uint8_t value) {
    outb(adaptor_link.data_port, value);
    const uint8_t next = static_cast<uint8_t>(clock ^ kControlStrobeBit);
    write_control(next);
    return next;
}

void end_block() {
    if (adaptor_link.mode == LinkMode::Mode2) {
        delay_reads(1);
        write_control(kControlBlockEnd);
        write_control(kControlBlockEndHigh);
        delay_reads(1);
        write_control(kControlDataStrobe);
        write_control(kControlRest);
        return;
    }
    delay_reads(1);
    write_control(kControlBlockEnd);
    strobe_to_rest_mode1();
}

void write_frame(const uint8_t* bytes, uint16_t length) {
    if (adaptor_link.mode == LinkMode::Mode2) {
        write_frame_mode2(bytes, length);
    } else {
        write_frame_mode1(bytes, length);
    }
}
