// Rebuilding the record and writing it into the simulated adaptor's EEPROM:
// the rebuilt bytes, the serial-number packing, the instructions the chip
// is sent, the interrupt flag through the write phase, and the sequence's
// outcome on sound, dead, slow and unplugged EEPROMs.
#include "eeprom/reprogramming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eeprom/adaptor_record.h"
#include "eeprom_fixture.h"

namespace {

using namespace eeprom_test;

sim::MachineConfig machine_on(uint16_t year, uint8_t month, uint8_t day, uint8_t link = 1) {
    sim::MachineConfig config;
    config.pc.power_on_time = sim::CalendarTime{year, month, day, 9, 30, 0};
    config.adaptor.link = link;
    config.adaptor.eeprom = sim::EepromContents::Corrupt;
    return config;
}

// What the screen steps saw: the trace position and the interrupt flag at
// each call.
struct ScreenLog {
    std::vector<PortAccess>* trace = nullptr;
    sim::Machine* machine = nullptr;
    std::vector<std::string> steps;
    std::vector<size_t> at;
    std::vector<bool> interrupts;
    void note(const char* step) {
        steps.push_back(step);
        at.push_back(trace == nullptr ? 0 : trace->size());
        interrupts.push_back(machine->interrupt_flag().enabled());
    }
};
ScreenLog* screen_log = nullptr;

ReprogrammingScreen logging_screen() {
    ReprogrammingScreen screen;
    screen.erase_begins = [] { screen_log->note("erase begins"); };
    screen.erase_done = [] { screen_log->note("erase done"); };
    screen.write_begins = [] { screen_log->note("write begins"); };
    screen.write_done = [] { screen_log->note("write done"); };
    return screen;
}

// Builds the record as the dialog does and runs the whole sequence.
uint8_t correct(EepromBench& bench, uint8_t model, const char* entry, ScreenLog& log) {
    log.machine = &bench.machine();
    screen_log = &log;
    build_default_record(model, 0);
    EXPECT_EQ(pack_serial_digits(entry, kSerialDigits), 0);
    const uint8_t verified = reprogram_eeprom(logging_screen());
    screen_log = nullptr;
    return verified;
}

std::vector<uint8_t> bytes_of(const sim::EepromWords& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

struct Rebuilt {
    uint8_t link;
    const char* entry;
    sim::CalendarTime date;
    std::vector<uint8_t> first_sixteen;
    uint16_t checksum;
};

const Rebuilt kRebuilt[] = {
    {2,
     "121007",
     {1994, 3, 5, 0, 0, 0},
     {0x00, 0x54, 0x56, 0x12, 0x10, 0x07, 0x02, 0x00, 0x05, 0x03, 0x07, 0xCA, 0x00, 0x01, 0xD8,
      0xAF},
     0x99ED},
    {1,
     "115203",
     {1993, 12, 21, 0, 0, 0},
     {0x00, 0x54, 0x56, 0x11, 0x52, 0x03, 0x01, 0x00, 0x15, 0x0C, 0x07, 0xC9, 0x00, 0x01, 0xC2,
      0x03},
     0xD444},
};

TEST(Reprogramming, RebuiltRecordsByteForByteInTheEeprom) {
    for (const Rebuilt& r : kRebuilt) {
        SCOPED_TRACE(r.entry);
        EepromBench bench(machine_on(r.date.year, r.date.month, r.date.day, r.link));
        ScreenLog log;
        EXPECT_EQ(correct(bench, r.link, r.entry, log), 1);

        std::vector<uint8_t> expected(kRecordBytes, 0);
        std::copy(r.first_sixteen.begin(), r.first_sixteen.end(), expected.begin());
        std::memcpy(&expected[112], "Dunmorrow    ", 14);  // and its zero byte
        expected[126] = static_cast<uint8_t>(r.checksum >> 8);
        expected[127] = static_cast<uint8_t>(r.checksum & 0xFF);
        EXPECT_EQ(bytes_of(bench.eeprom()), expected);
        const uint8_t* image = record_bytes(record_image);
        EXPECT_EQ(std::vector<uint8_t>(image, image + kRecordBytes), expected);
        // What the next look at the adaptor will find.
        EXPECT_EQ(check_record(), 1);
    }
}

TEST(Reprogramming, ChecksumIsTheSumOfWordsZeroToSixtyTwo) {
    for (const Rebuilt& r : kRebuilt) {
        EepromBench bench(machine_on(r.date.year, r.date.month, r.date.day, r.link));
        build_default_record(r.link, 0);
        ASSERT_EQ(pack_serial_digits(r.entry, kSerialDigits), 0);
        serial_from_address();
        set_record_word(record_image, kChecksumWord, 0x4321);
        clear_checksum();
        EXPECT_EQ(record_word(record_image, kChecksumWord), 0);
        EXPECT_EQ(record_sum(), r.checksum) << r.entry;
    }
}

// The old record's names and reserved bytes do not survive a rebuild.
TEST(Reprogramming, RebuildStartsFromZeroBytes) {
    EepromBench bench(machine_on(1993, 12, 21));
    std::memset(record_bytes(record_image), 0x5A, kRecordBytes);
    build_default_record(1, 0);
    EXPECT_EQ(record_image.user_name[0], 0);
    EXPECT_EQ(record_image.company_name[0], 0);
    for (uint8_t byte : record_image.reserved) ASSERT_EQ(byte, 0);
    for (uint8_t i = 3; i < 6; ++i) EXPECT_EQ(record_image.ethernet_address[i], 0);
    EXPECT_EQ(record_word(record_image, kChecksumWord), 0);
}

TEST(PackSerialDigits, DigitsOnlyAndPackedTwoToAByte) {
    struct Case {
        const char* entry;
        uint8_t result;
        uint8_t bytes[3];  // bytes 3-5 after the call, from 77h 77h 77h
    };
    const Case cases[] = {
        {"115203", 0, {0x11, 0x52, 0x03}},
        {"000000", 0, {0x00, 0x00, 0x00}},
        {"999999", 0, {0x99, 0x99, 0x99}},
        {"11520A", 1, {0x11, 0x52, 0x00}},
        {"1152 3", 1, {0x11, 0x52, 0x77}},
        {"1x5203", 1, {0x10, 0x77, 0x77}},
        {"/:0000", 1, {0x77, 0x77, 0x77}},
        {"115\xE0"
         "00",
         1,
         {0x11, 0x50, 0x77}},
    };
    for (const Case& c : cases) {
        std::memset(record_bytes(record_image), 0x77, kRecordBytes);
        EXPECT_EQ(pack_serial_digits(c.entry, kSerialDigits), c.result) << c.entry;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(record_image.ethernet_address[3 + i], c.bytes[i]) << c.entry << " " << i;
        }
    }
}

TEST(SerialFromAddress, PackedPairsToTheThirtyTwoBitNumber) {
    struct Case {
        uint8_t pairs[3];
        uint8_t serial[4];
    };
    const Case cases[] = {
        {{0x11, 0x52, 0x03}, {0x00, 0x01, 0xC2, 0x03}},
        {{0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
        {{0x99, 0x99, 0x99}, {0x00, 0x0F, 0x42, 0x3F}},
        {{0x12, 0x10, 0x07}, {0x00, 0x01, 0xD8, 0xAF}},
    };
    for (const Case& c : cases) {
        std::memset(record_bytes(record_image), 0x77, kRecordBytes);
        std::memcpy(&record_image.ethernet_address[3], c.pairs, 3);
        serial_from_address();
        EXPECT_EQ(std::memcmp(record_image.serial_number, c.serial, 4), 0)
            << std::hex << int(c.pairs[0]) << int(c.pairs[1]) << int(c.pairs[2]);
    }
}

// The chip sees EWEN, ERAL, EWDS for the erase; EWEN, the 64 words in
// address order, word 63 again with the checksum, EWDS for the write; then
// 64 READs from address 0, none thrown away.
TEST(Reprogramming, InstructionsTheEepromIsSent) {
    const Rebuilt& r = kRebuilt[1];
    EepromBench bench(machine_on(1993, 12, 21));
    ScreenLog log;
    log.trace = &bench.start_trace();
    ASSERT_EQ(correct(bench, 1, r.entry, log), 1);
    const std::vector<Instruction> sent = decode_instructions(bench.trace());

    std::string kinds;
    for (const Instruction& ins : sent) kinds.push_back(ins.kind);
    EXPECT_EQ(kinds,
              "EAD"
              "E" +
                  std::string(65, 'W') + "D" + std::string(64, 'R'));
    std::vector<int> write_addresses;
    for (size_t i = 4; i < 4 + 65; ++i) write_addresses.push_back(sent[i].address);
    std::vector<int> expected_addresses;
    for (int a = 0; a < 64; ++a) expected_addresses.push_back(a);
    expected_addresses.push_back(63);
    EXPECT_EQ(write_addresses, expected_addresses);
    // Word 63 goes out as 0000h first, then with the checksum.
    EXPECT_EQ(sent[4 + 63].data, 0x0000);
    EXPECT_EQ(sent[4 + 64].data, r.checksum);
    EXPECT_EQ(sent[4].data, 0x0054);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(sent[70 + i].address, i);
}

TEST(Reprogramming, ScreenStepsAndTheInterruptFlagBetweenThem) {
    EepromBench bench(machine_on(1993, 12, 21));
    ScreenLog log;
    std::vector<PortAccess>& trace = bench.start_trace();
    log.trace = &trace;
    bench.machine().interrupt_flag().on();
    ASSERT_EQ(correct(bench, 1, "115203", log), 1);

    ASSERT_EQ(log.steps, (std::vector<std::string>{"erase begins", "erase done", "write begins",
                                                   "write done"}));
    // Nothing reaches the port before the erase line is drawn; the erase and
    // its wait leave interrupts disabled for the screen to enable.
    EXPECT_EQ(log.at[0], 0u);
    EXPECT_TRUE(log.interrupts[0]);
    EXPECT_FALSE(log.interrupts[1]);
    // The first EWDS (which enables interrupts) comes after "erase done".
    const std::vector<PortAccess> erase_part(trace.begin(), trace.begin() + log.at[1]);
    EXPECT_EQ(decode_instructions(erase_part).size(), 2u);  // EWEN, ERAL
    // The write phase, from the EWEN's first access to the EWDS's last but
    // its own enabling, runs with interrupts disabled throughout.
    const size_t write_start = log.at[2];
    const size_t write_end = log.at[3];
    for (size_t i = write_start; i < write_end; ++i) {
        ASSERT_FALSE(trace[i].interrupts_on) << "access " << i;
    }
    EXPECT_TRUE(log.interrupts[3]);  // EWDS ended the write phase
    // The erase and every write are followed by the write wait: the next
    // instruction starts no sooner than 10 ms after chip select went low.
    const std::vector<Instruction> sent = decode_instructions(trace);
    ASSERT_EQ(sent.size(), 3u + 67u + 64u);
    for (size_t i = 0; i + 1 < sent.size(); ++i) {
        if (sent[i].kind != 'W' && sent[i].kind != 'A') continue;
        EXPECT_GE(sent[i + 1].start_ps - sent[i].end_ps, 10000000000ULL) << "instruction " << i;
    }
}

TEST(VerifyRecord, EveryByteMustMatch) {
    EepromBench bench(machine_on(1993, 12, 21));
    ScreenLog log;
    ASSERT_EQ(correct(bench, 1, "115203", log), 1);
    EXPECT_EQ(verify_record(), 1);
    for (uint8_t byte : {0, 15, 113, 126, 127}) {
        uint8_t* image = record_bytes(record_image);
        image[byte] ^= 0x01;
        EXPECT_EQ(verify_record(), 0) << int(byte);
        image[byte] ^= 0x01;
    }
    EXPECT_EQ(verify_record(), 1);
    EXPECT_EQ(std::memcmp(&verify_image, &record_image, kRecordBytes), 0);
}

// --- Faults -------------------------------------------------------------------------

sim::MachineConfig with_fault(sim::MachineConfig config, sim::AdaptorFault fault) {
    config.adaptor.faults.push_back(fault);
    return config;
}

TEST(ReprogrammingFaults, DeadOrSlowEepromFailsTheVerification) {
    struct Case {
        const char* name;
        sim::MachineConfig config;
    };
    sim::MachineConfig dead_low =
        with_fault(machine_on(1993, 12, 21), sim::AdaptorFault::EepromDead);
    dead_low.adaptor.eeprom_dead_do_high = false;
    const Case cases[] = {
        {"dead, output high", with_fault(machine_on(1993, 12, 21), sim::AdaptorFault::EepromDead)},
        {"dead, output low", dead_low},
        {"slow", with_fault(machine_on(1993, 12, 21), sim::AdaptorFault::EepromSlow)},
    };
    for (const Case& c : cases) {
        EepromBench bench(c.config);
        ScreenLog log;
        EXPECT_EQ(correct(bench, 1, "115203", log), 0) << c.name;
    }
}

// The floor of the write wait on a fast processor: a chip that takes the
// longest cycle the datasheets allow still takes every word.
TEST(ReprogrammingFaults, SlowestDatasheetCycleOnAFastProcessorStillVerifies) {
    for (uint32_t cycle_us : {4000u, 9500u, 10000u}) {
        sim::MachineConfig config =
            with_fault(machine_on(1993, 12, 21), sim::AdaptorFault::EepromSlow);
        config.pc.cpu = sim::CpuClass::I486;
        config.pc.mhz = 100;
        config.adaptor.eeprom_slow_cycle_us = cycle_us;
        EepromBench bench(config);
        ScreenLog log;
        EXPECT_EQ(correct(bench, 1, "115203", log), 1) << cycle_us;
    }
}

sim::Adaptor* probed_adaptor = nullptr;
uint64_t accesses_at_write = 0;

// The cable pulled in the middle of the write phase: the words written so far
// are there, the rest are still erased, and the verification fails.
TEST(ReprogrammingFaults, AdaptorPulledOffMidWrite) {
    // A first run finds how many port accesses the adaptor has seen when the
    // write phase begins; the simulated PC runs the same way every time.
    {
        EepromBench probe(machine_on(1993, 12, 21));
        probed_adaptor = &probe.adaptor();
        build_default_record(1, 0);
        ASSERT_EQ(pack_serial_digits("115203", kSerialDigits), 0);
        ReprogrammingScreen screen;
        screen.erase_begins = [] {};
        screen.erase_done = [] {};
        screen.write_begins = [] { accesses_at_write = probed_adaptor->port_accesses(); };
        screen.write_done = [] {};
        ASSERT_EQ(reprogram_eeprom(screen), 1);
        probed_adaptor = nullptr;
    }
    const uint64_t at_write = accesses_at_write;
    ASSERT_GT(at_write, 0u);

    sim::MachineConfig config = machine_on(1993, 12, 21);
    // About a third of the way through the 65 writes.
    config.adaptor.plug_events.push_back({sim::PlugTrigger::PortAccesses, at_write + 8000, false});
    EepromBench bench(config);
    ScreenLog log;
    EXPECT_EQ(correct(bench, 1, "115203", log), 0);
    const sim::EepromWords& words = bench.eeprom();
    EXPECT_EQ(words[0], 0x0054);
    EXPECT_EQ(words[62], 0xFFFF);
    EXPECT_EQ(words[63], 0xFFFF);
}

}  // namespace
