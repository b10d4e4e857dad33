// The PC's side of every exchange with the adaptor, written out port access
// by port access from the system's link, controller, loopback and EEPROM
// tables, so that the model is driven exactly as the utility drives it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/adaptor/port_harness.h"

namespace adaptor_test {

enum class LinkMode : uint8_t { One = 1, Two = 2 };
enum class ReadWidth : uint8_t { HalfByte, EightBit };

// Control-port values of the link.
constexpr uint8_t kCtlRest = 0x1B;
constexpr uint8_t kCtlStrobe = 0x1A;
constexpr uint8_t kCtlWriteSelect = 0x1D;
constexpr uint8_t kCtlWriteLatch = 0x1C;
constexpr uint8_t kCtlReadSelect = 0x15;
constexpr uint8_t kCtlReadLatch = 0x14;
constexpr uint8_t kCtlReset = 0x18;
constexpr uint8_t kCtlResetEnd = 0x19;
constexpr uint8_t kCtlModeStrobe = 0x13;
constexpr uint8_t kCtlModeLatch = 0x12;
constexpr uint8_t kCtlModeStrobeQuiet = 0x03;
constexpr uint8_t kCtlModeLatchQuiet = 0x02;
constexpr uint8_t kCtlBlockWrite = 0x0F;
constexpr uint8_t kCtlBlockWriteIrq = 0x1F;
constexpr uint8_t kCtlHalfRead = 0x07;
constexpr uint8_t kCtlBlockEnd = 0x0B;
constexpr uint8_t kCtlBlockEndStrobe = 0x0A;
constexpr uint8_t kCtlEepromLow = 0x10;
constexpr uint8_t kCtlEepromHigh = 0x11;

// Controller registers and commands the PC uses.
constexpr uint8_t kCr = 0x00;
constexpr uint8_t kCrStop = 0x21;
constexpr uint8_t kCrStart = 0x22;
constexpr uint8_t kCrStopPage1 = 0x61;
constexpr uint8_t kCrRemoteWrite = 0x12;
constexpr uint8_t kCrRemoteRead = 0x0A;
constexpr uint8_t kCrTransmit = 0x26;
constexpr uint8_t kPstart = 0x01;
constexpr uint8_t kPstop = 0x02;
constexpr uint8_t kBnry = 0x03;
constexpr uint8_t kTpsr = 0x04;
constexpr uint8_t kTsr = 0x04;
constexpr uint8_t kTbcr0 = 0x05;
constexpr uint8_t kTbcr1 = 0x06;
constexpr uint8_t kFifo = 0x06;
constexpr uint8_t kIsr = 0x07;
constexpr uint8_t kRsar0 = 0x08;
constexpr uint8_t kRsar1 = 0x09;
constexpr uint8_t kRbcr0 = 0x0A;
constexpr uint8_t kRbcr1 = 0x0B;
constexpr uint8_t kRcr = 0x0C;
constexpr uint8_t kRsr = 0x0C;
constexpr uint8_t kTcr = 0x0D;
constexpr uint8_t kDcr = 0x0E;
constexpr uint8_t kImr = 0x0F;
constexpr uint8_t kPar0 = 0x01;
constexpr uint8_t kCurr = 0x07;
constexpr uint8_t kIsrRdc = 0x40;
constexpr uint8_t kIsrPtxOrTxe = 0x0A;
constexpr uint8_t kTcrNicLoopback = 0x03;
constexpr uint8_t kTcrSniLoopback = 0x05;

using StationAddress = std::array<uint8_t, 6>;
constexpr StationAddress kStation{0x00, 0x54, 0x56, 0x11, 0x52, 0x03};

class PcSide {
public:
    PcSide(PcPort& port, LinkMode mode) : port_(port), mode_(mode) {}

    LinkMode mode() const { return mode_; }
    void set_mode(LinkMode mode) { mode_ = mode; }

    // --- Register access (link mode as set) ---
    void write_register(uint8_t reg, uint8_t value);
    uint8_t read_register(uint8_t reg);
    void write_register_mode1(uint8_t reg, uint8_t value);
    uint8_t read_register_mode1(uint8_t reg);
    void write_register_mode2(uint8_t reg, uint8_t value);
    uint8_t read_register_mode2(uint8_t reg);
    // Status values seen by the last read, first and second.
    uint8_t last_first_status() const { return first_status_; }
    uint8_t last_second_status() const { return second_status_; }

    // --- Reset, probe, set-up ---
    void reset_adaptor();
    // 0 = answered the mode-1 read, 2 = the mode-2 read, 1 = no answer.
    uint8_t probe_unit();
    void write_mode_byte(uint8_t value);
    void set_remote_dma(uint16_t address, uint16_t count);
    void init_controller(const StationAddress& station = kStation);

    // --- Block transfers (fill_and_verify's sequences) ---
    void block_write(uint16_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> block_read(uint16_t address, uint16_t count, ReadWidth width,
                                    uint8_t read_pattern = 0x06);
    // 0 = every byte read equals fill, 1 = a byte differs.
    uint8_t fill_and_verify(uint16_t address, uint16_t count, uint8_t fill, ReadWidth width,
                            uint8_t read_pattern = 0x06);

    // --- Loopback ---
    static std::vector<uint8_t> loopback_frame(const StationAddress& station = kStation);
    uint8_t transmit_frame(const std::vector<uint8_t>& frame, uint8_t loopback_mode);
    uint8_t wait_transmit_done();
    uint8_t check_received();
    std::array<uint8_t, 7> read_fifo_bytes();
    uint8_t recorded_tsr() const { return tsr_; }
    uint8_t recorded_rsr() const { return rsr_; }
    uint8_t recorded_isr() const { return isr_; }

    // --- EEPROM ---
    uint16_t eeprom_read_word(uint8_t address);
    void eeprom_write_word(uint8_t address, uint16_t value);
    void eeprom_write_enable();
    void eeprom_write_disable();
    void eeprom_erase_all();
    // The instruction bits after the opening clock, as eeprom_send_bit sends them.
    void eeprom_instruction(const std::vector<int>& bits, bool select_first);
    void eeprom_clock();
    void eeprom_end_instruction();

private:
    void block_end();

    PcPort& port_;
    LinkMode mode_;
    uint8_t first_status_ = 0;
    uint8_t second_status_ = 0;
    uint8_t tsr_ = 0;
    uint8_t rsr_ = 0;
    uint8_t isr_ = 0;
};

// The byte the PC assembles from two status reads.
uint8_t assemble_mode1(uint8_t first, uint8_t second);
uint8_t assemble_mode2(uint8_t first, uint8_t second);

}  // namespace adaptor_test
