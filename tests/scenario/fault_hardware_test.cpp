// Faults of the adaptor's own parts, each through a whole session: start-up,
// the Adaptor Tests item twice, the Adaptor Data item (with the correction
// when the record is refused) and the Adaptor Data item once more. The
// faults: a dead EEPROM (DO stuck high or low), a slow one, a stuck RAM bit
// at the start, the middle and the end of the 8 KB bank and of the 32 KB
// range (on 32 KB, 8 KB and Type II boards), and every loopback fault.
//
// Every case checks: exit code 1, no machine fault; the documented start-up
// status, verdicts and screens; no verdict claims a pass for a test the
// faulty part fails, and a RAM pass names a range that leaves the stuck cell
// out; a lasting fault gives the same verdicts on the second run; the menu
// is put back after each panel and message; the EEPROM is as it was unless
// a correction ran, and "EEPROM has been corrected" only when it then holds
// a record that passes the check.
#include <gtest/gtest.h>

#include <optional>

#include "fault_checks.h"

namespace fault_injection {
namespace {

using namespace test_support;

const sim::KeyStroke kDigit0{0x0B, '0'};
const sim::KeyStroke kDigit2{0x03, '2'};
const sim::KeyStroke kDigit3{0x04, '3'};

const Verdicts kSound = {"Pass", "7", "Pass - 32K", "Pass", "Bidirectional", "Pass", "Pass"};

Verdicts with(Verdicts verdicts, VerdictRow row, const char* text) {
    verdicts[row] = text;
    return verdicts;
}
Verdicts nic_fails(const char* text) {
    return with(with(kSound, NicRow, text), SniRow, "Void");
}
Verdicts ram_fails(bool searched, const Verdicts& base = kSound) {
    Verdicts v = with(base, RamRow, "Fail");
    v[PortRow] = searched ? "Bidirectional" : "Unidirectional";
    v[NicRow] = "Void - RAM failed";
    v[SniRow] = "Void - RAM failed";
    return v;
}

sim::MachineConfig with_fault(sim::AdaptorFault fault, const char* machine = "default") {
    sim::MachineConfig config = preset(machine);
    config.adaptor.faults.push_back(fault);
    return config;
}
sim::MachineConfig stuck_bit(const char* machine, uint16_t address, uint8_t bit, bool high) {
    sim::MachineConfig config = with_fault(sim::AdaptorFault::RamFail, machine);
    config.adaptor.ram_fail_address = address;
    config.adaptor.ram_fail_bit = bit;
    config.adaptor.ram_fail_stuck_high = high;
    return config;
}
sim::MachineConfig dead_eeprom(bool do_high) {
    sim::MachineConfig config = with_fault(sim::AdaptorFault::EepromDead);
    config.adaptor.eeprom_dead_do_high = do_high;
    return config;
}
sim::MachineConfig aborting(uint8_t transmissions) {
    sim::MachineConfig config = with_fault(sim::AdaptorFault::TransmitFailsFirst);
    config.adaptor.transmit_failures = transmissions;
    return config;
}

// What the Adaptor Data item shows when it is opened.
enum class DataItem : uint8_t {
    Panel,            // the record passed its check
    CorrectionDone,   // the corrupted-record message; the correction verifies
    CorrectionFailed  // the corrupted-record message; the verify says ": Failed"
};

struct Case {
    const char* name;
    sim::MachineConfig config;
    const char* start_status;  // item 4 after start-up
    Verdicts verdicts;
    std::vector<VerdictRow> failed_by_hardware;  // no pass may be claimed for these
    DataItem data_item;
    bool reopen_corrupted;                 // the second opening of item 4 shows the message
    std::optional<Verdicts> second_run{};  // when the fault does not last
};

const std::vector<VerdictRow> kLoopbacks = {NicRow, SniRow};
const char kValidStatus[] = "Serial No 115203";
const char kNoDataStatus[] = "No EEPROM data";

// A board with a sound EEPROM holding the default record.
Case sound_record(const char* name, sim::MachineConfig config, Verdicts verdicts,
                  std::vector<VerdictRow> failed_by_hardware = {},
                  std::optional<Verdicts> second_run = std::nullopt) {
    return Case{name,     std::move(config),  kValidStatus,
                verdicts, failed_by_hardware, DataItem::Panel,
                false,    second_run};
}

std::vector<Case> eeprom_cases() {
    sim::MachineConfig slow_corrupt = preset("corrupt-eeprom");
    slow_corrupt.adaptor.faults.push_back(sim::AdaptorFault::EepromSlow);
    // A blank EEPROM, or a dead one whose DO stays high, reads FFFFh: no
    // record. The test run still takes the station address from it, and a
    // frame sent to FF FF FF FF FF FF is a broadcast, which the receiver
    // (RCR 00h) refuses: the sound controller's NIC loopback fails as
    // "Cannot receive".
    const Verdicts ffff_record = with(nic_fails("Fail - Cannot receive"), EepromRow, "Fail");
    return {
        sound_record("sound adaptor", preset(), kSound),
        {"corrupt record",
         preset("corrupt-eeprom"),
         kNoDataStatus,
         with(kSound, EepromRow, "Fail"),
         {},
         DataItem::CorrectionDone,
         false},
        {"blank EEPROM",
         preset("blank-eeprom"),
         kNoDataStatus,
         ffff_record,
         {},
         DataItem::CorrectionDone,
         false},
        {"dead EEPROM, DO high",
         dead_eeprom(true),
         kNoDataStatus,
         ffff_record,
         {EepromRow},
         DataItem::CorrectionFailed,
         true},
        // DO stuck low reads as 0000h words: a record of zeros, which no
        // adaptor ships with, is refused like one that fails its sum. The
        // test run still sends its frames to 00 00 00 00 00 00, which the
        // receiver takes as its own station address, so the loopbacks pass.
        {"dead EEPROM, DO low",
         dead_eeprom(false),
         kNoDataStatus,
         with(kSound, EepromRow, "Fail"),
         {EepromRow},
         DataItem::CorrectionFailed,
         true},
        sound_record("slow EEPROM, valid record", with_fault(sim::AdaptorFault::EepromSlow),
                     kSound),
        {"slow EEPROM, corrupt record",
         slow_corrupt,
         kNoDataStatus,
         with(kSound, EepromRow, "Fail"),
         {EepromRow},
         DataItem::CorrectionFailed,
         true},
    };
}

// One stuck bit at the start, in the middle and at the end of the 8 KB bank
// (2000h-3FFFh, tested first with fill 03h and half-byte reads) and of the
// 32 KB range (0000h-7FFFh, after the size probe with 03h at 0000h, filled
// with 00h, FFh and 03h). The first cell of the 32 KB range failing the
// size probe makes the board an 8 KB one at 2000h, which passes.
std::vector<Case> ram_cases() {
    enum class Found : uint8_t { ByBankTest, ByFullTest, BySizeProbe };
    struct Stuck {
        const char* name;
        const char* machine;
        uint16_t address;
        uint8_t bit;
        bool high;
        Found found;
    };
    const Stuck stuck[] = {
        {"32 KB, bit 0 low at 0000h", "default", 0x0000, 0, false, Found::BySizeProbe},
        {"32 KB, bit 7 low at 0000h", "default", 0x0000, 7, false, Found::ByFullTest},
        {"32 KB, bit 0 low at 2000h", "default", 0x2000, 0, false, Found::ByBankTest},
        {"32 KB, bit 1 low at 3000h", "default", 0x3000, 1, false, Found::ByBankTest},
        {"32 KB, bit 7 high at 3FFFh", "default", 0x3FFF, 7, true, Found::ByBankTest},
        {"32 KB, bit 7 high at 4000h", "default", 0x4000, 7, true, Found::ByFullTest},
        {"32 KB, bit 0 low at 7FFFh", "default", 0x7FFF, 0, false, Found::ByFullTest},
        {"32 KB, bit 1 high at 7FFFh", "default", 0x7FFF, 1, true, Found::ByFullTest},
        {"8 KB, bit 7 low at 2000h", "ram-8k", 0x2000, 7, false, Found::ByFullTest},
        {"8 KB, bit 0 high at 3000h", "ram-8k", 0x3000, 0, true, Found::ByFullTest},
        {"8 KB, bit 1 low at 3FFFh", "ram-8k", 0x3FFF, 1, false, Found::ByBankTest},
        {"Type II, bit 0 low at 7FFFh", "type2", 0x7FFF, 0, false, Found::ByFullTest},
    };
    std::vector<Case> list;
    for (const Stuck& s : stuck) {
        const Verdicts verdicts = s.found == Found::BySizeProbe
                                      ? with(kSound, RamRow, "Pass - 8K")
                                      : ram_fails(s.found == Found::ByFullTest);
        list.push_back(
            sound_record(s.name, stuck_bit(s.machine, s.address, s.bit, s.high), verdicts));
    }
    return list;
}

std::vector<Case> loopback_cases() {
    // A controller fault fails the NIC loopback and leaves the SNI's void; a
    // fault of the SNI alone lets the NIC loopback pass and fails the SNI's.
    const struct {
        const char* name;
        sim::AdaptorFault fault;
        VerdictRow path;
        const char* verdict;
    } broken[] = {
        {"no remote DMA complete", sim::AdaptorFault::NoRdc, NicRow, "Fail - Cannot DMA"},
        {"nothing transmitted", sim::AdaptorFault::NoTransmit, NicRow, "Fail - Cannot transmit"},
        {"transmit error without PTX", sim::AdaptorFault::TxeWithoutPtx, NicRow,
         "Fail - Cannot transmit"},
        {"nothing received", sim::AdaptorFault::NoReceive, NicRow, "Fail - Cannot receive"},
        {"FIFO read-back wrong", sim::AdaptorFault::FifoMismatch, NicRow, "Fail - Data error"},
        {"looped frame counted as missed", sim::AdaptorFault::MpaInsteadOfPrx, NicRow,
         "Fail - Data error"},
        {"carrier sense inverted", sim::AdaptorFault::CarrierSenseWrong, NicRow,
         "Fail - Data error"},
        {"SNI: no remote DMA complete", sim::AdaptorFault::SniNoRdc, SniRow, "Fail - Cannot DMA"},
        {"SNI: no transmit clock", sim::AdaptorFault::SniNoTransmit, SniRow,
         "Fail - Cannot transmit"},
        {"SNI: nothing decoded", sim::AdaptorFault::SniNoReceive, SniRow, "Fail - Cannot receive"},
        {"SNI: decoder bit errors", sim::AdaptorFault::SniDataError, SniRow, "Fail - Data error"},
    };
    std::vector<Case> list;
    for (const auto& b : broken) {
        if (b.path == NicRow) {
            list.push_back(
                sound_record(b.name, with_fault(b.fault), nic_fails(b.verdict), kLoopbacks));
        } else {
            list.push_back(sound_record(b.name, with_fault(b.fault),
                                        with(kSound, SniRow, b.verdict), {SniRow}));
        }
    }
    // The third attempt goes through: the transmitter did work.
    list.push_back(sound_record("two transmissions abort", aborting(2), kSound));
    // Three aborts fail the NIC loopback; the next run's go through.
    list.push_back(sound_record("three transmissions abort", aborting(3),
                                nic_fails("Fail - Cannot transmit"), kLoopbacks, kSound));
    // Type II runs no loopback: both pass with the RAM and no frame is sent,
    // so the broken transmitter is never asked.
    list.push_back(sound_record("Type II, nothing transmitted",
                                with_fault(sim::AdaptorFault::NoTransmit, "type2"), kSound));
    return list;
}

std::vector<Case> cases() {
    std::vector<Case> list = eeprom_cases();
    for (std::vector<Case> more : {ram_cases(), loopback_cases()}) {
        list.insert(list.end(), more.begin(), more.end());
    }
    return list;
}

struct Screens {
    Screen start;
    Screen before_tests, tests, after_tests, tests_again, after_tests_again;
    Screen before_data, data_opened, done, data_panel, after_data, data_again, after_data_again;
};

std::vector<Step> session(Screens& s, DataItem data_item) {
    std::vector<Step> steps = {
        capture(s.start),
        key(keys::Right),
        capture(s.before_tests),
        key(keys::Enter),
        capture(s.tests),
        key(keys::Esc),
        capture(s.after_tests),
        key(keys::Enter),
        capture(s.tests_again),
        key(keys::Esc),
        capture(s.after_tests_again),
        key(keys::Right),
        key(keys::Right),
        capture(s.before_data),
        key(keys::Enter),
        capture(s.data_opened),
    };
    if (data_item == DataItem::Panel) {
        steps.push_back(key(keys::Esc));
    } else {
        steps.insert(steps.end(), {key(keys::Enter), key(keys::End), key(kDigit2), key(kDigit0),
                                   key(kDigit3), key(keys::Enter), capture(s.done),
                                   key(keys::Space), capture(s.data_panel), key(keys::Esc)});
    }
    steps.insert(steps.end(), {capture(s.after_data), key(keys::Enter), capture(s.data_again),
                               key(keys::Esc), capture(s.after_data_again), key(keys::Esc)});
    return steps;
}

// The RAM range a passing verdict names.
bool range_holds(const std::string& verdict, uint16_t address) {
    if (verdict == "Pass - 8K") return address >= 0x2000 && address <= 0x3FFF;
    if (verdict == "Pass - 32K") return address <= 0x7FFF;
    return false;
}

bool has_fault(const sim::MachineConfig& config, sim::AdaptorFault fault) {
    for (sim::AdaptorFault f : config.adaptor.faults) {
        if (f == fault) return true;
    }
    return false;
}

TEST(FaultInjection, FaultyPartsThroughAWholeSession) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        SystemRun run(c.config);
        sim::Adaptor& adaptor = *run.pc().adaptor_model;
        const sim::EepromWords at_power_on = adaptor.eeprom_words();
        Screens s;
        const RunResult result = run.run({}, session(s, c.data_item));
        ASSERT_TRUE(result.ended) << result.fault << (result.keys_ran_out ? " keys ran out" : "");
        EXPECT_EQ(result.exit_code, 1);

        EXPECT_EQ(item_status(s.start, 4), c.start_status);

        // Item 2, twice.
        const Verdicts shown = panel_verdicts(s.tests);
        EXPECT_EQ(shown, c.verdicts);
        for (VerdictRow row : c.failed_by_hardware) {
            EXPECT_FALSE(claims_pass(shown[row])) << "row " << row << ": " << shown[row];
        }
        if (has_fault(c.config, sim::AdaptorFault::RamFail) && claims_pass(shown[RamRow])) {
            EXPECT_FALSE(range_holds(shown[RamRow], c.config.adaptor.ram_fail_address));
        }
        EXPECT_EQ(panel_verdicts(s.tests_again), c.second_run.value_or(c.verdicts));
        // Frames go out only on Type I, after the RAM passed, once the
        // remote DMA has put the frame into the adaptor's RAM.
        const bool loopbacks_run = c.config.adaptor.link == 1 &&
                                   c.verdicts[NicRow].rfind("Void", 0) != 0 &&
                                   c.verdicts[NicRow] != "Fail - Cannot DMA";
        EXPECT_EQ(adaptor.controller().transmissions_started() != 0, loopbacks_run);
        expect_menu_put_back(s.before_tests, s.after_tests);
        expect_menu_put_back(s.before_tests, s.after_tests_again);
        EXPECT_EQ(item_status(s.after_tests, 2), "On LPT1");
        EXPECT_EQ(item_status(s.after_tests, 4), c.start_status);

        // Item 4, and what the EEPROM holds after it.
        const sim::EepromWords after = adaptor.eeprom_words();
        if (c.data_item == DataItem::Panel) {
            EXPECT_EQ(s.data_opened.text(5, 34, 12), "Adaptor Data");
            EXPECT_EQ(after, at_power_on);
        } else {
            EXPECT_TRUE(shows(s.data_opened, kCorruptedMessage));
            const bool done = c.data_item == DataItem::CorrectionDone;
            EXPECT_EQ(s.done.text(10, 30, 8), done ? ": Done  " : ": Failed");
            EXPECT_EQ(shows(s.done, kCorrected), done);
            if (shows(s.done, kCorrected)) {
                EXPECT_TRUE(record_passes_check(after));
                EXPECT_EQ(after[2], 0x5203);  // 00 54 56 11 52 03: the serial typed
            }
            EXPECT_EQ(s.data_panel.text(5, 34, 12), "Adaptor Data");
        }
        expect_menu_put_back(s.before_data, s.after_data);
        EXPECT_EQ(shows(s.data_again, kCorruptedMessage), c.reopen_corrupted);
        expect_menu_put_back(s.before_data, s.after_data_again);
    }
}

}  // namespace
}  // namespace fault_injection
