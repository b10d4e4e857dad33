// The 93C46 driven bit by bit by the utility's own EEPROM routines over the
// port lines (READ, WRITE, EWEN, EWDS, ERAL and the write wait), and pin by
// pin for what the utility never sends (ERASE, WRAL, the ready line polled):
// the programming cycle on the virtual clock, the dead and the slow chip,
// and the factory record it holds.
#include <gtest/gtest.h>

#include "adaptor/adaptor_fixture.h"
#include "eeprom/serial_eeprom.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/unit_detection.h"
#include "sim/adaptor/eeprom_93c46.h"
#include "sim/adaptor/factory_record.h"

namespace adaptor_test {
namespace {

sim::EepromWords numbered_words() {
    sim::EepromWords words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x1100 * (i % 15) + i);
    return words;
}

sim::AdaptorConfig with_image(const sim::EepromWords& words) {
    sim::AdaptorConfig config;
    config.eeprom = sim::EepromContents::Image;
    config.eeprom_image = words;
    return config;
}

uint16_t read_word(uint8_t address) {
    uint16_t value = 0;
    eeprom_read_word(address, &value);
    return value;
}

class EepromOverThePort : public ::testing::Test {
protected:
    EepromOverThePort() : bench(with_image(numbered_words())) {}
    AdaptorBench bench;
};

TEST_F(EepromOverThePort, EveryWordReadsBackBitByBit) {
    const sim::EepromWords words = numbered_words();
    EXPECT_EQ(read_word(5), words[5]);
    for (uint8_t address = 0; address < 64; ++address) {
        EXPECT_EQ(read_word(address), words[address]) << int(address);
    }
    // Only the six low address bits are sent.
    EXPECT_EQ(read_word(64 + 9), words[9]);
}

TEST_F(EepromOverThePort, AReadAfterARegisterNumberWithD1AndD0SetIsLost) {
    // A register read of ISR leaves 07h on the data lines: chip selected and
    // DI high, so the opening clock of the next READ is taken as its start
    // bit and the instruction slips. The one after it reads right.
    probe_unit();
    read_register(kRegInterruptStatus);
    EXPECT_EQ(read_word(5), 0xFFFF);
    EXPECT_EQ(read_word(5), numbered_words()[5]);
}

TEST_F(EepromOverThePort, WriteWithoutEwenChangesNothing) {
    eeprom_write_word(5, 0xBEEF);
    bench.wait_us(20000);
    EXPECT_EQ(read_word(5), numbered_words()[5]);
    EXPECT_FALSE(bench.adaptor().eeprom_changed());
}

TEST_F(EepromOverThePort, EwenThenWriteProgramsTheWordWhenTheCycleEnds) {
    eeprom_write_enable();
    eeprom_write_word(5, 0xBEEF);
    EXPECT_FALSE(bench.eeprom_ready());  // busy
    EXPECT_EQ(bench.adaptor().eeprom_words()[5], numbered_words()[5]);
    const uint64_t cycle_us = bench.us_until_eeprom_ready();
    EXPECT_GE(cycle_us, sim::kEepromProgramCycleUs - 200);
    EXPECT_LE(cycle_us, sim::kEepromProgramCycleUs + 100);
    EXPECT_LT(cycle_us, sim::kEepromProgramCycleMaxUs);
    EXPECT_EQ(read_word(5), 0xBEEF);
    EXPECT_TRUE(bench.adaptor().eeprom_changed());
}

TEST_F(EepromOverThePort, TheUtilitysWriteWaitOutlastsTheCycle) {
    eeprom_write_enable();
    eeprom_write_word(5, 0xBEEF);
    eeprom_write_wait();
    EXPECT_TRUE(bench.eeprom_ready());
    EXPECT_EQ(read_word(5), 0xBEEF);
}

TEST_F(EepromOverThePort, AnInstructionDuringTheProgrammingCycleIsIgnored) {
    eeprom_write_enable();
    eeprom_write_word(5, 0x1234);
    eeprom_write_word(6, 0x5678);  // issued at once, while word 5 programs
    bench.wait_us(20000);
    EXPECT_EQ(read_word(5), 0x1234);
    EXPECT_EQ(read_word(6), numbered_words()[6]);
    // A READ during a cycle gets no data either.
    eeprom_write_word(7, 0x0000);
    EXPECT_EQ(read_word(8), 0x0000);  // DO shows busy throughout
    bench.wait_us(20000);
    EXPECT_EQ(read_word(8), numbered_words()[8]);
}

TEST_F(EepromOverThePort, EwdsShutsWritingOffAgain) {
    eeprom_write_enable();
    eeprom_write_disable();
    eeprom_write_word(5, 0xBEEF);
    bench.wait_us(20000);
    EXPECT_EQ(read_word(5), numbered_words()[5]);
}

TEST_F(EepromOverThePort, EralLeavesFfffhEverywhere) {
    eeprom_erase_all();  // write-disabled: nothing happens
    bench.wait_us(20000);
    EXPECT_EQ(bench.adaptor().eeprom_words(), numbered_words());

    eeprom_select();  // as before the correction's erase
    eeprom_write_enable();
    eeprom_erase_all();
    EXPECT_EQ(bench.us_until_eeprom_ready() / 1000, sim::kEepromProgramCycleUs / 1000);
    for (uint8_t address = 0; address < 64; ++address) {
        EXPECT_EQ(read_word(address), 0xFFFF);
    }
}

TEST_F(EepromOverThePort, EraseAndWralDoWhatTheDatasheetSays) {
    // Neither instruction is one the utility sends: driven pin by pin.
    eeprom_write_enable();
    bench.eeprom_instruction({1, 1, 1, 0, 0, 1, 0, 1, 0});  // ERASE 0Ah
    bench.wait_us(20000);
    EXPECT_EQ(read_word(0x0A), 0xFFFF);
    EXPECT_EQ(read_word(0x0B), numbered_words()[0x0B]);

    std::vector<int> wral{1, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 15; i >= 0; --i) wral.push_back((0xA55A >> i) & 1);
    bench.eeprom_instruction(wral);
    EXPECT_GE(bench.us_until_eeprom_ready(), sim::kEepromWriteAllCycleUs - 200);
    sim::EepromWords expected{};
    expected.fill(0xA55A);
    EXPECT_EQ(bench.adaptor().eeprom_words(), expected);
}

TEST_F(EepromOverThePort, ContentsSurviveAResetOfTheBoard) {
    eeprom_write_enable();
    eeprom_write_word(1, 0x4321);
    bench.wait_us(20000);
    probe_unit();
    init_controller();
    EXPECT_EQ(read_word(1), 0x4321);
}

TEST(EepromPins, ReadGivesADummyZeroThenD15FirstAndRunsOnIntoTheNextWord) {
    sim::VirtualClock clock;
    sim::EepromWords words{};
    words[5] = 0xC003;
    words[6] = 0x8000;
    sim::Eeprom93c46 eeprom(clock, words, sim::EepromBehaviour{});
    auto clock_bit = [&](bool di) {
        eeprom.set_pins(true, false, di);
        eeprom.set_pins(true, true, di);
    };
    eeprom.set_pins(true, false, false);
    clock_bit(false);  // leading zeros before the start bit are ignored
    clock_bit(false);
    for (bool b : {true, true, false, false, false, false, true, false, true}) clock_bit(b);
    EXPECT_FALSE(eeprom.data_out());  // the dummy 0
    uint32_t value = 0;
    for (int i = 0; i < 32; ++i) {
        clock_bit(false);
        value = (value << 1) | (eeprom.data_out() ? 1u : 0u);
    }
    EXPECT_EQ(value, 0xC0038000u);
    eeprom.set_pins(false, false, false);
    EXPECT_TRUE(eeprom.data_out());  // not driven: the board's pull-up
}

TEST(EepromPins, AWriteCutShortByChipSelectDoesNotProgram) {
    sim::VirtualClock clock;
    sim::Eeprom93c46 eeprom(clock, sim::EepromWords{}, sim::EepromBehaviour{});
    auto send = [&](std::initializer_list<int> bits) {
        for (int b : bits) {
            eeprom.set_pins(true, false, b != 0);
            eeprom.set_pins(true, true, b != 0);
        }
    };
    send({1, 0, 0, 1, 1, 0, 0, 0, 0});  // EWEN
    eeprom.set_pins(false, false, false);
    EXPECT_TRUE(eeprom.write_enabled());
    send({1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});  // WRITE 03h with 4 of 16 data bits
    eeprom.set_pins(false, false, false);
    EXPECT_FALSE(eeprom.busy());
    clock.advance_ps(20000 * sim::kPicosecondsPerMicrosecond);
    EXPECT_EQ(eeprom.words()[3], 0x0000);
}

TEST(EepromFaults, ADeadChipReadsItsStuckLevelAndTakesNothing) {
    for (bool high : {true, false}) {
        sim::AdaptorConfig config = with_image(numbered_words());
        config.faults = {sim::AdaptorFault::EepromDead};
        config.eeprom_dead_do_high = high;
        AdaptorBench bench(config);
        EXPECT_EQ(read_word(5), high ? 0xFFFF : 0x0000);
        eeprom_write_enable();
        eeprom_erase_all();
        bench.wait_us(20000);
        eeprom_write_word(5, 0x1111);
        bench.wait_us(20000);
        EXPECT_EQ(bench.adaptor().eeprom_words(), numbered_words());
        EXPECT_FALSE(bench.adaptor().eeprom_changed());
    }
}

TEST(EepromFaults, ASlowChipIsStillBusyLongAfterTheDatasheetsMaximum) {
    sim::AdaptorConfig config = with_image(numbered_words());
    config.faults = {sim::AdaptorFault::EepromSlow};
    AdaptorBench bench(config);
    eeprom_write_enable();
    eeprom_write_word(5, 0x2222);
    // The utility's fixed write wait on the slowest machine it knows (an
    // 8088 at 4.77 MHz) lasts about a quarter of a second.
    bench.wait_us(300000);
    EXPECT_FALSE(bench.eeprom_ready());
    eeprom_write_word(6, 0x3333);  // ignored: still busy
    EXPECT_EQ(read_word(5), 0x0000);
    const uint64_t rest_us = bench.us_until_eeprom_ready();
    EXPECT_GT(300000 + rest_us, 10 * sim::kEepromProgramCycleMaxUs);
    EXPECT_EQ(read_word(5), 0x2222);
    EXPECT_EQ(read_word(6), numbered_words()[6]);
}

TEST(EepromImage, LoadingAnImageMakesItTheReferenceForChanges) {
    AdaptorBench bench;
    bench.adaptor().load_eeprom_words(numbered_words());
    EXPECT_FALSE(bench.adaptor().eeprom_changed());
    EXPECT_EQ(read_word(12), numbered_words()[12]);
    eeprom_write_enable();
    eeprom_write_word(12, numbered_words()[12]);  // the same value again
    bench.wait_us(20000);
    EXPECT_FALSE(bench.adaptor().eeprom_changed());
}

// --- The factory record ---

std::vector<uint8_t> record_bytes(const sim::EepromWords& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

TEST(FactoryRecord, HoldsTheAddressDateSerialAndMakerWithItsChecksum) {
    struct Case {
        uint32_t serial;
        sim::CalendarTime made;
        uint8_t model;
        std::vector<uint8_t> first16;
        uint16_t checksum;
    };
    const Case cases[] = {
        {115203,
         {1993, 12, 21, 0, 0, 0},
         1,
         {0x00, 0x54, 0x56, 0x11, 0x52, 0x03, 0x01, 0x00, 0x15, 0x0C, 0x07, 0xC9, 0x00, 0x01, 0xC2,
          0x03},
         0xD444},
        {121007,
         {1994, 3, 5, 0, 0, 0},
         2,
         {0x00, 0x54, 0x56, 0x12, 0x10, 0x07, 0x02, 0x00, 0x05, 0x03, 0x07, 0xCA, 0x00, 0x01, 0xD8,
          0xAF},
         0x99ED},
    };
    for (const Case& c : cases) {
        const sim::EepromWords words = sim::factory_record(c.serial, c.made, c.model);
        const std::vector<uint8_t> bytes = record_bytes(words);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), c.first16);
        EXPECT_EQ(std::string(bytes.begin() + 112, bytes.begin() + 126),
                  std::string("Dunmorrow    \0", 14));
        for (size_t i = 16; i < 112; ++i) EXPECT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(words[63], c.checksum);
        EXPECT_EQ(sim::record_checksum(words), c.checksum);
    }
}

TEST(FactoryRecord, TheDescriptionPicksTheContents) {
    sim::AdaptorConfig config;
    const sim::EepromWords valid = sim::eeprom_contents_for(config);
    EXPECT_EQ(valid[63], sim::record_checksum(valid));
    EXPECT_EQ(valid[3], 0x0100);  // model 1.00 for Type I

    config.eeprom = sim::EepromContents::Corrupt;
    const sim::EepromWords corrupt = sim::eeprom_contents_for(config);
    EXPECT_NE(corrupt[63], sim::record_checksum(corrupt));
    EXPECT_TRUE(std::equal(valid.begin(), valid.begin() + 63, corrupt.begin()));

    config.eeprom = sim::EepromContents::Blank;
    for (uint16_t w : sim::eeprom_contents_for(config)) EXPECT_EQ(w, 0xFFFF);
    config.eeprom = sim::EepromContents::Zero;
    for (uint16_t w : sim::eeprom_contents_for(config)) EXPECT_EQ(w, 0x0000);
    config.eeprom = sim::EepromContents::Image;
    config.eeprom_image = numbered_words();
    EXPECT_EQ(sim::eeprom_contents_for(config), numbered_words());
}

}  // namespace
}  // namespace adaptor_test
