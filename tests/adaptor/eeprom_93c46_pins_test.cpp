// The 93C46 model on its own, driven by its pins (CS, SK, DI in, DO out)
// with the instruction set of the 64 x 16 organisation as the datasheets
// give it: start bit, two opcode bits, six address bits, sixteen data bits.
// No code of the system takes part.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/adaptor/eeprom_93c46.h"
#include "sim/virtual_clock.h"

namespace {

constexpr uint64_t kUs = sim::kPicosecondsPerMicrosecond;
// The longest self-timed cycle any maker gives for WRITE, ERASE and ERAL,
// and for WRAL on the slowest parts.
constexpr uint64_t kMakersMaximumCycleUs = 10000;
constexpr uint64_t kWriteAllMaximumCycleUs = 15000;

// Opcodes and the two address bits that tell the 00 group apart.
constexpr uint8_t kRead = 0x2, kWrite = 0x1, kErase = 0x3, kSpecial = 0x0;
constexpr uint8_t kEwen = 0x30, kEwds = 0x00, kEral = 0x20, kWral = 0x10;

class Pins {
public:
    explicit Pins(const sim::EepromWords& contents = sim::EepromWords{})
        : chip_(clock_, contents, sim::EepromBehaviour{}) {}

    // One SK period with DI at `di`: low, then the rising edge.
    void clock_bit(bool di) {
        chip_.set_pins(true, false, di);
        chip_.set_pins(true, true, di);
    }
    void select() { chip_.set_pins(true, false, false); }
    void deselect() { chip_.set_pins(false, false, false); }

    // Start bit, opcode and address, most significant bit first.
    void send(uint8_t opcode, uint8_t address) {
        select();
        clock_bit(true);
        for (int bit = 1; bit >= 0; --bit) clock_bit(((opcode >> bit) & 1) != 0);
        for (int bit = 5; bit >= 0; --bit) clock_bit(((address >> bit) & 1) != 0);
    }
    void send_data(uint16_t data) {
        for (int bit = 15; bit >= 0; --bit) clock_bit(((data >> bit) & 1) != 0);
    }
    // A whole instruction, ended by CS low.
    void instruction(uint8_t opcode, uint8_t address) {
        send(opcode, address);
        deselect();
    }
    void instruction(uint8_t opcode, uint8_t address, uint16_t data) {
        send(opcode, address);
        send_data(data);
        deselect();
    }
    uint16_t read_word(uint8_t address) {
        send(kRead, address);
        uint16_t value = 0;
        for (int i = 0; i < 16; ++i) {
            clock_bit(false);
            value = static_cast<uint16_t>((value << 1) | (chip_.data_out() ? 1 : 0));
        }
        deselect();
        return value;
    }
    // DO with CS raised again after a programming instruction: 0 busy, 1 ready.
    bool ready() {
        select();
        const bool level = chip_.data_out();
        deselect();
        return level;
    }
    // Microseconds from now until the chip shows ready, at 1 us steps.
    uint64_t us_until_ready(uint64_t limit_us) {
        uint64_t waited = 0;
        while (!ready() && waited < limit_us) {
            clock_.advance_ps(kUs);
            ++waited;
        }
        return waited;
    }

    sim::VirtualClock clock_;
    sim::Eeprom93c46 chip_;
};

sim::EepromWords numbered() {
    sim::EepromWords words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(0x0101 * i + 0x1000);
    return words;
}

TEST(Eeprom93c46Pins, PowersUpWriteDisabledAndReadsInEitherState) {
    Pins pins(numbered());
    EXPECT_FALSE(pins.chip_.write_enabled());
    pins.instruction(kWrite, 7, 0xBEEF);
    pins.instruction(kErase, 8);
    pins.instruction(kSpecial, kEral);
    pins.instruction(kSpecial, kWral, 0x1234);
    EXPECT_TRUE(pins.ready()) << "nothing started a programming cycle";
    EXPECT_EQ(pins.chip_.words(), numbered());
    EXPECT_EQ(pins.read_word(7), numbered()[7]);
    pins.instruction(kSpecial, kEwen);
    EXPECT_EQ(pins.read_word(7), numbered()[7]);
}

// DO changes on rising SK edges only: it holds between them.
TEST(Eeprom93c46Pins, ReadShiftsOutOnRisingEdgesOnly) {
    Pins pins(numbered());
    pins.send(kRead, 3);
    EXPECT_FALSE(pins.chip_.data_out()) << "the dummy 0 after the last address bit";
    const uint16_t word = numbered()[3];
    bool shown = false;  // the dummy 0
    for (int bit = 15; bit >= 0; --bit) {
        const bool expected = ((word >> bit) & 1) != 0;
        pins.chip_.set_pins(true, false, false);
        EXPECT_EQ(pins.chip_.data_out(), shown) << "falling edge before D" << bit;
        pins.chip_.set_pins(true, true, false);
        EXPECT_EQ(pins.chip_.data_out(), expected) << "rising edge, D" << bit;
        shown = expected;
    }
    pins.deselect();
}

TEST(Eeprom93c46Pins, ChipSelectLowInTheMiddleResetsTheDecoder) {
    Pins pins(numbered());
    // Start, READ and three of six address bits, then CS low.
    pins.select();
    for (const bool b : {true, true, false, true, true, true}) pins.clock_bit(b);
    pins.deselect();
    EXPECT_EQ(pins.read_word(12), numbered()[12]);
}

TEST(Eeprom93c46Pins, ProgrammingInstructionsEachDoWhatTheTableSays) {
    struct Case {
        const char* name;
        uint8_t opcode;
        uint8_t address;
        bool with_data;
        uint16_t data;
        uint64_t limit_us;
    };
    const Case cases[] = {
        {"WRITE", kWrite, 9, true, 0x5AA5, kMakersMaximumCycleUs},
        {"ERASE", kErase, 9, false, 0, kMakersMaximumCycleUs},
        {"ERAL", kSpecial, kEral, false, 0, kMakersMaximumCycleUs},
        {"WRAL", kSpecial, kWral, true, 0x0F0F, kWriteAllMaximumCycleUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pins pins(numbered());
        pins.instruction(kSpecial, kEwen);
        pins.send(c.opcode, c.address);
        if (c.with_data) pins.send_data(c.data);
        EXPECT_EQ(pins.chip_.words(), numbered()) << "nothing before CS goes low";
        pins.deselect();
        EXPECT_FALSE(pins.ready()) << "CS low starts the self-timed cycle";
        const uint64_t took_us = pins.us_until_ready(c.limit_us + 1);
        EXPECT_GT(took_us, 0u);
        EXPECT_LE(took_us, c.limit_us);

        sim::EepromWords expected = numbered();
        if (c.opcode == kWrite) expected[c.address] = c.data;
        if (c.opcode == kErase) expected[c.address] = 0xFFFF;
        if (c.opcode == kSpecial) expected.fill(c.address == kEral ? 0xFFFF : c.data);
        EXPECT_EQ(pins.chip_.words(), expected);
        EXPECT_EQ(pins.read_word(c.address & 0x3F), expected[c.address & 0x3F]);
    }
}

TEST(Eeprom93c46Pins, InstructionsDuringTheCycleAreIgnored) {
    Pins pins(numbered());
    pins.instruction(kSpecial, kEwen);
    pins.instruction(kWrite, 1, 0x1111);
    pins.instruction(kWrite, 2, 0x2222);  // while busy
    pins.instruction(kSpecial, kEwds);    // while busy: writing stays enabled
    pins.us_until_ready(kMakersMaximumCycleUs);
    EXPECT_EQ(pins.chip_.words()[1], 0x1111);
    EXPECT_EQ(pins.chip_.words()[2], numbered()[2]);
    EXPECT_TRUE(pins.chip_.write_enabled());

    pins.instruction(kSpecial, kEwds);
    pins.instruction(kWrite, 2, 0x2222);
    EXPECT_TRUE(pins.ready());
    EXPECT_EQ(pins.chip_.words()[2], numbered()[2]) << "EWDS holds until EWEN";
}

TEST(Eeprom93c46Pins, OnlySixAddressBitsAreDecoded) {
    Pins pins(numbered());
    for (uint8_t address = 0; address < 64; ++address) {
        EXPECT_EQ(pins.read_word(address), numbered()[address]) << int{address};
    }
}

}  // namespace
