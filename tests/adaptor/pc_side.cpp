/*
 * Drives a parallel-port network adaptor through timed writes to the data and control ports and
 * reads of the status port. Register reads and writes form the base layer: controller set-up,
 * remote DMA blocks and the loopback test are built on them, and mode_ selects which of two port
 * sequences they use. The loopback steps run in order: transmit_frame loads and starts the frame,
 * wait_transmit_done records the transmit status, then check_received polls the receive status.
 * The EEPROM routines bypass the registers and clock bits straight through the ports. Sequences
 * finish with control at kCtlRest, so the next one starts from a known level.
 */
#include "tests/adaptor/pc_side.h"

namespace adaptor_test {

namespace {

// The EEPROM short delay (80 passes of a five-instruction loop) as it runs
// on a 386 at 33 MHz.
constexpr uint64_t kShortDelayUs = 68;
constexpr int kLoopbackPayloadRepeats = 12;

bool bit(uint8_t value, int n) {
    return ((value >> n) & 1) != 0;
}

}  // namespace

// Four usable bits arrive per status read, at positions 7, 5, 4 and 3; here s supplies the low
// nibble and t the high one. With s = 0x88 and t = 0x20 the result is 0x49: s gives bits 3 and 0,
// t gives bit 6.
uint8_t assemble_mode1(uint8_t s, uint8_t t) {
    return static_cast<uint8_t>((bit(t, 7) << 7) | (bit(t, 5) << 6) | (bit(t, 4) << 5) |
                                (bit(t, 3) << 4) | (bit(s, 7) << 3) | (bit(s, 5) << 2) |
                                (bit(s, 4) << 1) | bit(s, 3));
}

// Uses the same status bits as mode 1 but interleaves them: bit 7 of s lands in result bit 6, and
// bits 5 to 3 of t stay in place. The inputs s = 0x88 and t = 0x20 now give 0x61 rather than 0x49,
// so the assembler must match the link mode.
uint8_t assemble_mode2(uint8_t s, uint8_t t) {
    return static_cast<uint8_t>((bit(t, 7) << 7) | (bit(s, 7) << 6) | (bit(t, 5) << 5) |
                                (bit(t, 4) << 4) | (bit(t, 3) << 3) | (bit(s, 5) << 2) |
                                (bit(s, 4) << 1) | bit(s, 3));
}

// --- Register access ---

void PcSide::write_register_mode1(uint8_t reg, uint8_t value) {
    // The data port carries the register number first and the value second. The number has to stay
    // there until kCtlWriteLatch has been written and waited on; only then may the value replace
    // it for the strobe.
    port_.out_data(reg);
    port_.out_control(kCtlWriteSelect);
    port_.delay_reads(4);
    port_.out_control(kCtlWriteLatch);
    port_.delay_reads(2);  // slot A, Long
    port_.out_data(value);
    port_.out_control(kCtlStrobe);
    port_.delay_reads(4);
    port_.out_control(kCtlRest);
    port_.delay_reads(8);
}

uint8_t PcSide::read_register_mode1(uint8_t reg) {
    // The select, latch and strobe cycle runs twice with the register number left on the data
    // port. No status is taken in the first pass; the second samples it once while latched and
    // once after the return to rest, which gives the two halves of the byte.
    port_.out_data(reg);
    port_.out_control(kCtlReadSelect);
    port_.delay_reads(4);
    port_.out_control(kCtlReadLatch);
    port_.delay_reads(2);  // slot B, Long
    port_.out_control(kCtlStrobe);
    port_.delay_reads(4);
    port_.out_control(kCtlRest);
    port_.delay_reads(4);
    port_.out_control(kCtlReadSelect);
    port_.delay_reads(4);
    port_.out_control(kCtlReadLatch);
    port_.delay_reads(1);  // slot C
    first_status_ = port_.in_status();
    port_.out_control(kCtlStrobe);
    port_.delay_reads(4);
    port_.out_control(kCtlRest);
    second_status_ = port_.in_status();
    port_.delay_reads(8);
    return assemble_mode1(first_status_, second_status_);
}

// Same order as mode 1 but without delay_reads; the latch value is written twice, which holds it
// for one more port access before the data changes.
void PcSide::write_register_mode2(uint8_t reg, uint8_t value) {
    port_.out_data(reg);
    port_.out_control(kCtlWriteSelect);
    port_.out_control(kCtlWriteLatch);
    port_.out_control(kCtlWriteLatch);
    port_.out_data(value);
    port_.out_control(kCtlStrobe);
    port_.out_control(kCtlRest);
}

uint8_t PcSide::read_register_mode2(uint8_t reg) {
    port_.out_data(reg);
    port_.out_control(kCtlReadSelect);
    port_.out_control(kCtlReadLatch);
    port_.out_control(kCtlReadLatch);
    // The first sample must precede the strobe and the second must follow the return to rest,
    // since the two carry different bits of the byte. Both are kept in members so a caller can
    // inspect the raw status values.
    first_status_ = port_.in_status();
    port_.out_control(kCtlStrobe);
    port_.out_control(kCtlRest);
    port_.out_control(kCtlRest);
    second_status_ = port_.in_status();
    return assemble_mode2(first_status_, second_status_);
}

void PcSide::write_register(uint8_t reg, uint8_t value) {
    if (mode_ == LinkMode::One) {
        write_register_mode1(reg, value);
    } else {
        write_register_mode2(reg, value);
    }
}

uint8_t PcSide::read_register(uint8_t reg) {
    return mode_ == LinkMode::One ? read_register_mode1(reg) : read_register_mode2(reg);
}

// --- Reset, probe, set-up ---

void PcSide::reset_adaptor() {
    // Starts and ends at the idle level, with kCtlReset held for 24 reads in between, the longest
    // wait of the sequence. It touches the link only; controller registers are set up separately
    // by init_controller.
    port_.out_control(kCtlRest);
    port_.delay_reads(4);
    port_.out_control(kCtlStrobe);
    port_.delay_reads(4);
    port_.out_control(kCtlReset);
    port_.delay_reads(24);
    port_.out_control(kCtlResetEnd);
    port_.delay_reads(4);
    port_.out_control(kCtlStrobe);
    port_.delay_reads(4);
    port_.out_control(kCtlRest);
    port_.delay_reads(4);
}

// Overwrites mode_ whatever it was before: Two if the second read answers, One otherwise,
// including when nothing answers. Both attempts write the command in mode 1, and only the read
// differs. kCrStart is written after each read and before its result is tested, so every return
// leaves that as the last command.
uint8_t PcSide::probe_unit() {
    mode_ = LinkMode::One;
    reset_adaptor();
    write_register_mode1(kCr, kCrStop);
    const uint8_t r1 = read_register_mode1(kCr);
    write_register_mode1(kCr, kCrStart);
    // The value just written was 0x21; a reading with bit 1 also set, 0x23, counts as an answer
    // too.
    if (r1 == 0x21 || r1 == 0x23) return 0;
    write_register_mode1(kCr, kCrStop);
    const uint8_t r2 = read_register_mode2(kCr);
    write_register_mode1(kCr, kCrStart);
    if (r2 == 0x21 || r2 == 0x23) {
        mode_ = LinkMode::Two;
        return 2;
    }
    return 1;
}

// The value must be on the data port before kCtlModeStrobe. The two modes leave different data
// behind: mode 1 finishes by writing 0xFF, while mode 2 leaves the value itself there.
void PcSide::write_mode_byte(uint8_t value) {
    port_.out_data(value);
    if (mode_ == LinkMode::One) {
        port_.delay_reads(2);
        port_.out_control(kCtlModeStrobe);
        port_.pause();
        port_.out_control(kCtlModeLatch);
        port_.delay_reads(2);
        port_.out_control(kCtlStrobe);
        port_.pause();
        port_.out_control(kCtlRest);
        port_.out_data(0xFF);
    } else {
        port_.out_control(kCtlModeStrobe);
        port_.out_control(kCtlModeLatch);
        port_.delay_reads(1);
        port_.out_control(kCtlStrobe);
        port_.out_control(kCtlRest);
    }
}

// Splits both 16-bit values low byte first, so address 0x2000 is sent as 0x00 then 0x20. Register
// page 0 must be selected when this is called, and the transfer starts only when the caller writes
// a remote command to kCr.
void PcSide::set_remote_dma(uint16_t address, uint16_t count) {
    write_register(kRsar0, static_cast<uint8_t>(address & 0xFF));
    write_register(kRsar1, static_cast<uint8_t>(address >> 8));
    write_register(kRbcr0, static_cast<uint8_t>(count & 0xFF));
    write_register(kRbcr1, static_cast<uint8_t>(count >> 8));
}

void PcSide::init_controller(const StationAddress& station) {
    port_.out_control(kCtlReset);
    port_.delay_reads(8);
    port_.out_control(kCtlRest);
    port_.delay_reads(8);
    const auto reg = [this](uint8_t number, uint8_t value, int delays) {
        write_register(number, value);
        port_.delay_reads(delays);
    };
    // The controller is stopped before any other register is touched and started again only once
    // the ring, the interrupt registers and the station address are in place.
    reg(kCr, kCrStop, 8);
    reg(kDcr, 0x40, 8);
    reg(kRbcr0, 0x00, 8);
    reg(kRbcr1, 0x00, 8);
    reg(kRcr, 0x00, 8);
    reg(kTcr, 0x02, 8);
    // Pages are 256 bytes. The receive ring runs from page 0x26 up to, but not including, 0x40,
    // which is 26 pages. kCurr is set one page past kBnry. The transmit buffer starts at page
    // 0x20, leaving six pages (1536 bytes) below the ring.
    reg(kPstart, 0x26, 4);
    reg(kBnry, 0x26, 4);
    reg(kPstop, 0x40, 4);
    // kCurr and kPar0 share their numbers with kIsr and kPstart, so page 1 has to be selected
    // around them. Without the switch back to kCrStop, the writes that follow would land in page 1
    // registers.
    reg(kCr, kCrStopPage1, 4);
    reg(kCurr, 0x27, 4);
    reg(kCr, kCrStop, 4);
    reg(kTpsr, 0x20, 4);
    reg(kIsr, 0xFF, 4);
    reg(kImr, 0x00, 4);
    reg(kCr, kCrStopPage1, 4);
    for (uint8_t i = 0; i < 6; ++i) reg(static_cast<uint8_t>(kPar0 + i), station[i], 4);
    reg(kCr, kCrStop, 4);
    reg(kCr, kCrStart, 4);
    // kTcr keeps its set-up value of 0x02 until the controller has been started, and only then
    // goes to 0x00.
    reg(kTcr, 0x00, 4);
}

// --- Block transfers ---

void PcSide::block_end() {
    // Closes a block by passing through kCtlBlockEndStrobe and kCtlStrobe to rest. Mode 2 adds a
    // return to kCtlBlockEnd between the two and drops some of the delays.
    if (mode_ == LinkMode::One) {
        port_.delay_reads(1);
        port_.out_control(kCtlBlockEndStrobe);
        port_.delay_reads(1);
        port_.out_control(kCtlStrobe);
        port_.delay_reads(1);
        port_.out_control(kCtlRest);
    } else {
        port_.delay_reads(1);
        port_.out_control(kCtlBlockEndStrobe);
        port_.out_control(kCtlBlockEnd);
        port_.delay_reads(1);
        port_.out_control(kCtlStrobe);
        port_.out_control(kCtlRest);
    }
}

// The length is programmed as a 16-bit count, so bytes may hold at most 65535 entries. In mode 1
// the controller is stopped first and is not restarted here; the kCrStart at the end of a mode 1
// block_read does that.
void PcSide::block_write(uint16_t address, const std::vector<uint8_t>& bytes) {
    const uint16_t count = static_cast<uint16_t>(bytes.size());
    if (mode_ == LinkMode::One) {
        write_register(kCr, kCrStop);
        set_remote_dma(address, count);
        write_register(kCr, kCrRemoteWrite);
        write_mode_byte(0x00);
        port_.out_control(kCtlBlockEnd);
        // A second mode value, 0x40, is sent by hand because write_mode_byte would use the
        // ordinary strobe values. The quiet ones differ from those in bit 4 alone, the interrupt
        // enable of a PC parallel port.
        port_.out_data(0x40);
        port_.out_control(kCtlModeStrobeQuiet);
        port_.out_control(kCtlModeLatchQuiet);
        port_.delay_reads(1);
        port_.out_control(kCtlBlockEndStrobe);
        port_.out_control(kCtlBlockEnd);
    } else {
        set_remote_dma(address, count);
        write_register(kCr, kCrRemoteWrite);
    }
    uint8_t control = kCtlBlockWrite;
    port_.out_control(control);
    control ^= 1;
    port_.out_control(control);
    port_.delay_reads(1);
    // Each change of control bit 0, in either direction, marks one byte, so the data must be
    // written before the flip. After the opening 0x0F, 0x0E, the first byte goes with 0x0F, the
    // second with 0x0E, and so on.
    for (uint8_t value : bytes) {
        port_.out_data(value);
        control ^= 1;
        port_.out_control(control);
        port_.delay_reads(1);
    }
    block_end();
    if (mode_ == LinkMode::One) write_mode_byte(0x00);
}

std::vector<uint8_t> PcSide::block_read(uint16_t address, uint16_t count, ReadWidth width,
                                        uint8_t read_pattern) {
    std::vector<uint8_t> bytes;
    set_remote_dma(address, count);
    write_register(kCr, kCrRemoteRead);
    const bool eight_bit = width == ReadWidth::EightBit;
    if (mode_ == LinkMode::One) {
        uint8_t control = kCtlHalfRead;
        if (eight_bit) {
            write_mode_byte(0x80);
            // Bit 0 is forced on so that the next two control writes give a high then a low level.
            // The default pattern 0x06 yields 0x07, 0x06, then 0x07 after the first byte.
            control = static_cast<uint8_t>(read_pattern | 1);
        }
        port_.out_control(control);
        control ^= 1;
        port_.out_control(control);
        port_.delay_reads(1);
        for (uint16_t i = 0; i < count; ++i) {
            // An eight-bit read takes the byte from the data port and then flips bit 0 to ask for
            // the next. A half-byte read needs a full high and low cycle per byte, one status
            // sample at each level, and ignores read_pattern.
            if (eight_bit) {
                port_.delay_reads(8);
                bytes.push_back(port_.in_data());
                control ^= 1;
                port_.out_control(control);
            } else {
                const uint8_t s = port_.in_status();
                port_.out_control(kCtlHalfRead);
                const uint8_t t = port_.in_status();
                port_.out_control(kCtlHalfRead & 0xFE);
                bytes.push_back(assemble_mode1(s, t));
            }
        }
        if (eight_bit) write_mode_byte(0x00);
        block_end();
        write_mode_byte(0x00);
        write_register(kCr, kCrStart);
    } else {
        uint8_t control = 0x06;
        if (eight_bit) {
            write_mode_byte(0x80);
            // The pattern is used as given here, so its bit 0 must be clear for the two opening
            // writes to differ.
            control = read_pattern;
        }
        port_.out_control(static_cast<uint8_t>(control | 1));
        port_.out_control(control);
        port_.delay_reads(1);
        for (uint16_t i = 0; i < count; ++i) {
            if (eight_bit) {
                bytes.push_back(port_.in_data());
                control ^= 1;
                port_.out_control(control);
            } else {
                const uint8_t s = port_.in_status();
                port_.out_control(kCtlHalfRead);
                const uint8_t t = port_.in_status();
                port_.out_control(kCtlHalfRead & 0xFE);
                bytes.push_back(assemble_mode2(s, t));
            }
            port_.delay_reads(2);
        }
        block_end();
        if (eight_bit) write_mode_byte(0x00);
    }
    return bytes;
}

// Writing before reading also matters for state: in mode 1 the read restarts the controller that
// the write stopped. A count of zero compares nothing and returns 0.
uint8_t PcSide::fill_and_verify(uint16_t address, uint16_t count, uint8_t fill, ReadWidth width,
                                uint8_t read_pattern) {
    block_write(address, std::vector<uint8_t>(count, fill));
    const std::vector<uint8_t> back = block_read(address, count, width, read_pattern);
    for (uint8_t value : back) {
        if (value != fill) return 1;
    }
    return 0;
}

// --- Loopback ---

std::vector<uint8_t> PcSide::loopback_frame(const StationAddress& station) {
    // Destination and source are both the station's own address, so the frame is addressed to its
    // sender. The total is 6 + 6 + 2 + 12 * 4 + 2 = 64 bytes.
    std::vector<uint8_t> frame(station.begin(), station.end());
    frame.insert(frame.end(), station.begin(), station.end());
    frame.push_back(0x40);
    frame.push_back(0x00);
    for (int i = 0; i < kLoopbackPayloadRepeats; ++i) {
        frame.insert(frame.end(), {0x12, 0x34, 0x56, 0x78});
    }
    frame.insert(frame.end(), {0x12, 0x34});
    return frame;
}

// Returns 0 once transmission has been commanded, not once it has finished, and 1 if the upload
// never completes. The failure codes of the three loopback steps are 1, 2 and 4, so they stay
// distinct.
uint8_t PcSide::transmit_frame(const std::vector<uint8_t>& frame, uint8_t loopback_mode) {
    const uint16_t length = static_cast<uint16_t>(frame.size());
    port_.delay_reads(8);
    write_register(kTcr, 0x00);
    port_.delay_reads(8);
    write_register(kTcr, loopback_mode);
    write_register(kRbcr0, 0x01);
    write_register(kCr, kCrRemoteRead);
    // Address 0x2000 is page 0x20, the transmit page that init_controller puts in kTpsr; the two
    // must change together. The length goes to both the remote DMA count and the transmit count.
    write_register(kRsar0, 0x00);
    write_register(kRsar1, 0x20);
    write_register(kRbcr0, static_cast<uint8_t>(length & 0xFF));
    write_register(kRbcr1, static_cast<uint8_t>(length >> 8));
    write_register(kTbcr0, static_cast<uint8_t>(length & 0xFF));
    write_register(kTbcr1, static_cast<uint8_t>(length >> 8));
    write_register(kCr, kCrRemoteWrite);
    port_.delay_reads(1);
    if (mode_ == LinkMode::One) {
        // Mode 1 starts at 0x1E with no opening pair, so the first byte is marked by the change to
        // 0x1F. Mode 2 uses the same opening as block_write.
        uint8_t control = kCtlBlockWriteIrq & 0xFE;
        port_.out_control(control);
        port_.delay_reads(1);
        for (uint8_t value : frame) {
            port_.delay_reads(6);
            port_.out_data(value);
            control ^= 1;
            port_.out_control(control);
        }
        port_.delay_reads(1);
        port_.out_control(kCtlStrobe);
        port_.delay_reads(1);
        port_.out_control(kCtlRest);
    } else {
        uint8_t control = kCtlBlockWrite;
        port_.out_control(control);
        control ^= 1;
        port_.out_control(control);
        port_.delay_reads(1);
        for (uint8_t value : frame) {
            port_.out_data(value);
            control ^= 1;
            port_.out_control(control);
            port_.delay_reads(2);
        }
        block_end();
    }
    bool complete = false;
    // Waits for remote DMA complete, at most 1024 polls. On a timeout the transmit command is
    // never issued.
    for (int i = 0; i < 1024 && !complete; ++i) {
        port_.delay_reads(2);
        complete = (read_register(kIsr) & kIsrRdc) != 0;
    }
    if (!complete) return 1;
    // Writing ones clears the interrupt flags, so wait_transmit_done sees only those raised by
    // this transmission.
    write_register(kIsr, 0xFF);
    port_.delay_reads(32);
    write_register(kCr, kCrTransmit);
    port_.delay_reads(64);
    return 0;
}

// Polls until the transmitted or the transmit error flag appears, up to 65520 times. Running out
// of polls is not reported separately: the result then still comes from bit 0 of kTsr.
uint8_t PcSide::wait_transmit_done() {
    for (int i = 0; i < 0xFFF0; ++i) {
        port_.delay_reads(32);
        isr_ = read_register(kIsr);
        if ((isr_ & kIsrPtxOrTxe) != 0) break;
    }
    write_register(kIsr, kIsrPtxOrTxe);
    port_.delay_reads(8);
    tsr_ = read_register(kTsr);
    port_.delay_reads(8);
    return (tsr_ & 0x01) != 0 ? 0 : 2;
}

// Polls kRsr up to 64 times for bit 0 or bit 4 and returns 4 if neither appears. rsr_ keeps the
// last value read either way, and all interrupt flags are cleared before returning.
uint8_t PcSide::check_received() {
    read_register(kIsr);
    port_.delay_reads(4);
    uint8_t result = 4;
    for (int i = 0; i < 64; ++i) {
        rsr_ = read_register(kRsr);
        port_.delay_reads(1);
        if ((rsr_ & 0x11) != 0) {
            result = 0;
            break;
        }
    }
    write_register(kIsr, 0xFF);
    port_.delay_reads(8);
    read_register(kIsr);
    port_.delay_reads(8);
    return result;
}

std::array<uint8_t, 7> PcSide::read_fifo_bytes() {
    std::array<uint8_t, 7> bytes{};
    port_.delay_reads(4);
    for (uint8_t& value : bytes) {
        port_.delay_reads(2);
        // kFifo has the same number as kTbcr1: reading it gives FIFO data, writing it sets the
        // transmit count.
        value = read_register(kFifo);
    }
    return bytes;
}

// --- EEPROM ---

void PcSide::eeprom_clock() {
    // One low then high clock pulse, each level stretched by repeating the write five times. The
    // data bit must already be on the port.
    for (int i = 0; i < 5; ++i) port_.out_control(kCtlEepromLow);
    for (int i = 0; i < 5; ++i) port_.out_control(kCtlEepromHigh);
}

void PcSide::eeprom_end_instruction() {
    // Data bit 1 acts as the select line, so writing zero ends the instruction before control
    // returns to rest.
    port_.out_data(0x00);
    port_.delay_reads(1);
    port_.out_control(kCtlStrobe);
    port_.out_control(kCtlStrobe);
    port_.delay_reads(1);
    port_.out_control(kCtlRest);
    port_.out_control(kCtlRest);
}

// Sends one opening clock, then each bit with select held: 0x02 for a 0 and 0x03 for a 1. Entries
// must therefore be 0 or 1. Without select_first the opening clock runs with whatever the data
// port last held.
void PcSide::eeprom_instruction(const std::vector<int>& bits, bool select_first) {
    if (select_first) port_.out_data(0x02);
    eeprom_clock();
    for (int b : bits) {
        port_.out_data(static_cast<uint8_t>(0x02 + b));
        port_.wait_us(kShortDelayUs);
        eeprom_clock();
    }
}

namespace {

// Most significant bit first: value 5 with count 6 appends 0, 0, 0, 1, 0, 1.
void append_bits(std::vector<int>& bits, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(static_cast<int>((value >> i) & 1));
}

}  // namespace

uint16_t PcSide::eeprom_read_word(uint8_t address) {
    std::vector<int> bits{1, 1, 0};
    // Only six address bits are sent, so 0x41 reads the same word as 0x01.
    append_bits(bits, address & 0x3F, 6);
    eeprom_instruction(bits, false);
    port_.out_data(0x02);
    uint16_t value = 0;
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) port_.out_control(kCtlEepromLow);
        for (int k = 0; k < 3; ++k) port_.out_control(kCtlEepromHigh);
        // Status bit 7 is sampled after the clock goes high and shifted in from the right, so the
        // first bit received ends up as bit 15.
        value = static_cast<uint16_t>((value << 1) | (port_.in_status() >> 7));
    }
    port_.out_data(0x00);
    port_.delay_reads(1);
    port_.out_control(kCtlStrobe);
    port_.delay_reads(1);
    port_.out_control(kCtlRest);
    return value;
}

// Sends 25 bits: three of start and opcode, six of address, sixteen of data. It neither sends the
// write enable instruction nor polls for completion, so both are left to the caller.
void PcSide::eeprom_write_word(uint8_t address, uint16_t value) {
    std::vector<int> bits{1, 0, 1};
    append_bits(bits, address & 0x3F, 6);
    append_bits(bits, value, 16);
    eeprom_instruction(bits, false);
    eeprom_end_instruction();
}

void PcSide::eeprom_write_enable() {
    // Enable, disable and erase-all share the prefix 1, 0, 0; the next two bits tell them apart:
    // 1, 1 here, 0, 0 for disable and 1, 0 for erase-all.
    eeprom_instruction({1, 0, 0, 1, 1, 1, 1, 1, 1}, true);
    eeprom_end_instruction();
}

void PcSide::eeprom_write_disable() {
    eeprom_instruction({1, 0, 0, 0, 0, 0, 0, 0, 0}, true);
    eeprom_end_instruction();
}

void PcSide::eeprom_erase_all() {
    eeprom_instruction({1, 0, 0, 1, 0, 1, 1, 1, 1}, true);
    eeprom_end_instruction();
}

}  // namespace adaptor_test
