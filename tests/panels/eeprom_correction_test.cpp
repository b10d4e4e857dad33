// Whole runs of the system on the simulated PC through the Adaptor Data item:
// the start-up status, the data panel, the corrupt-record message and the
// EEPROM Correction dialog with its paths to the end, and what the EEPROM
// holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "eeprom/adaptor_record.h"
#include "support/system_harness.h"

namespace {

using namespace test_support;

const sim::KeyStroke kDigits[] = {{0x0B, '0'}, {0x02, '1'}, {0x03, '2'}, {0x04, '3'}, {0x05, '4'},
                                  {0x06, '5'}, {0x07, '6'}, {0x08, '7'}, {0x09, '8'}, {0x0A, '9'}};
constexpr sim::KeyStroke kInsert{0x52, 0xE0};
const char kCorrected[] = "EEPROM has been corrected. Press any key to continue.";
const char kCorruptedMessage[] = "The EEPROM data has been corrupted.";
const char kNoAdaptorMessage[] = "No Tarvik Network Adaptor is connected to this PC";
const char kInvalidMessage[] = "Invalid serial number. The number is six digits";

void add_keys(std::vector<Step>& steps, const std::string& typed) {
    for (char c : typed) steps.push_back(key(kDigits[c - '0']));
}

// From the menu at start-up to the open Adaptor Data item.
std::vector<Step> open_adaptor_data(Screen* menu_before = nullptr) {
    std::vector<Step> steps{key(keys::Tab), key(keys::Tab), key(keys::Tab)};
    if (menu_before != nullptr) steps.push_back(capture(*menu_before));
    steps.push_back(key(keys::Enter));
    return steps;
}

bool shows(const Screen& screen, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        if (screen.text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

sim::MachineConfig corrupt() {
    return preset("corrupt-eeprom");
}

std::vector<uint8_t> eeprom_bytes(SystemRun& run) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : run.pc().adaptor_model->eeprom_words()) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

// The record a correction writes, with its word 63.
std::vector<uint8_t> rebuilt_record(std::vector<uint8_t> first_sixteen, uint16_t checksum) {
    std::vector<uint8_t> bytes(kRecordBytes, 0);
    std::copy(first_sixteen.begin(), first_sixteen.end(), bytes.begin());
    std::memcpy(&bytes[112], "Dunmorrow    ", 14);
    bytes[126] = static_cast<uint8_t>(checksum >> 8);
    bytes[127] = static_cast<uint8_t>(checksum & 0xFF);
    return bytes;
}

TEST(AdaptorDataRun, StartUpStatusOfItemFour) {
    struct Case {
        const char* machine;
        const char* status;
    };
    for (const Case c :
         {Case{"default", "Serial No 115203"}, Case{"corrupt-eeprom", "No EEPROM data"},
          Case{"blank-eeprom", "No EEPROM data"}, Case{"no-adaptor", "No unit"}}) {
        SystemRun run(preset(c.machine));
        Screen menu;
        const RunResult result = run.run({}, {capture(menu), key(keys::Esc)});
        // Item 4's status row, centred in its box at column 50.
        const std::string status = c.status;
        const int column = 50 + 11 - static_cast<int>(status.size()) / 2;
        EXPECT_EQ(menu.text(14, column, static_cast<int>(status.size())), status) << c.machine;
        EXPECT_EQ(result.exit_code, 1);
    }
}

TEST(AdaptorDataRun, PanelOfAValidRecord) {
    SystemRun run(preset());
    Screen before, panel, after;
    std::vector<Step> steps = open_adaptor_data(&before);
    steps.insert(steps.end(), {capture(panel), key(keys::Enter), capture(after), key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;

    EXPECT_EQ(panel.text(5, 34, 12), "Adaptor Data");
    EXPECT_EQ(panel.at(5, 34).attribute, attribute_of(2));
    const char* const rows[][2] = {
        {"User Name", "Not set"},
        {"Company Name", "Not set"},
        {"Manufacture Date", "21-12-1993"},
        {"Model Number", "1.00"},
        {"Serial Number", "115203"},
        {"Ethernet Address", "005456115203"},
        {"Physical NIC Address", "005456115203"},
    };
    for (int i = 0; i < 7; ++i) {
        const int row = 8 + i;
        const std::string caption = rows[i][0];
        const int start = 39 - static_cast<int>(caption.size());
        EXPECT_EQ(panel.text(row, start, static_cast<int>(caption.size()) + 2), caption + " :")
            << row;
        EXPECT_EQ(panel.at(row, start).attribute, attribute_of(16)) << row;
        EXPECT_EQ(panel.at(row, 40).attribute, attribute_of(16)) << row;
        const std::string value = rows[i][1];
        EXPECT_EQ(panel.text(row, 42, static_cast<int>(value.size()) + 1), value + " ") << row;
        EXPECT_EQ(panel.at(row, 42).attribute, attribute_of(7)) << row;
    }
    EXPECT_EQ(panel.text(8, 30, 9), "User Name");
    EXPECT_EQ(panel.text(14, 19, 20), "Physical NIC Address");
    EXPECT_EQ(panel.cursor_row, 18);
    EXPECT_EQ(panel.cursor_column, 39);
    // Enter closes the panel and does not reach the menu.
    EXPECT_TRUE(after == before);
}

// 64 words of 0000h are what a chip with its data output stuck low reads
// as: not a record. The menu says so, and the Adaptor Data item takes the
// corrupted-record path into the correction instead of showing zeros.
TEST(AdaptorDataRun, AllZeroRecordIsRefusedAndOffersTheCorrection) {
    sim::MachineConfig config = preset();
    config.adaptor.eeprom = sim::EepromContents::Zero;
    SystemRun run(config);
    Screen menu, message, dialog;
    std::vector<Step> steps{capture(menu)};
    for (const Step& s : open_adaptor_data()) steps.push_back(s);
    // Escape in the field, a key at the OK button, then the data panel.
    steps.insert(steps.end(), {capture(message), key(keys::Enter), capture(dialog), key(keys::Esc),
                               key(keys::Space), key(keys::Esc), key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;
    EXPECT_TRUE(shows(menu, "No EEPROM data"));
    EXPECT_FALSE(shows(menu, "Serial No 000000"));
    EXPECT_TRUE(shows(message, kCorruptedMessage));
    EXPECT_NE(message.text(5, 34, 12), "Adaptor Data");
    EXPECT_EQ(dialog.text(5, 31, 17), "EEPROM Correction");
    EXPECT_EQ(record_valid, 0);
}

// Plugged in only after start-up: the controller is set up with the record
// as it stood before the panel's own reading, which in this run is none at
// all, whatever an earlier run in the same process read.
TEST(AdaptorDataRun, AdaptorPluggedInAfterStartUpShowsNoEarlierRecord) {
    {
        SystemRun earlier(preset());
        earlier.run({}, {key(keys::Esc)});
        ASSERT_EQ(record_valid, 1);
    }
    SystemRun run(preset());
    run.pc().unplug_adaptor();
    Screen menu, panel;
    std::vector<Step> steps{capture(menu),
                            check([&run](sim::Machine&) { run.pc().plug_adaptor(); })};
    for (const Step& s : open_adaptor_data()) steps.push_back(s);
    steps.insert(steps.end(), {capture(panel), key(keys::Esc), key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;
    EXPECT_TRUE(shows(menu, "No unit"));
    EXPECT_EQ(panel.text(13, 42, 12), "005456115203");
    EXPECT_EQ(panel.text(14, 42, 12), "000000000000");
}

// With network software loaded the panel shows the address the controller
// holds. The adaptor's own driver programmed it from the record when it
// loaded; other software leaves the controller as it came up.
TEST(AdaptorDataRun, WithSoftwareLoadedThePanelShowsWhatTheControllerHolds) {
    struct Case {
        const char* name;
        const char* machine;
        uint32_t serial;
        const char* record_address;
        const char* controller_address;
    };
    const Case cases[] = {
        {"adaptor driver", "driver-loaded", 115203, "005456115203", "005456115203"},
        {"adaptor driver, another serial", "driver-loaded", 42, "005456000042", "005456000042"},
        {"NetWare over IPX, no adaptor driver", "netware", 115203, "005456115203", "000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MachineConfig config = preset(c.machine);
        config.adaptor.serial = c.serial;
        SystemRun run(config);
        Screen panel;
        std::vector<Step> steps = open_adaptor_data();
        steps.insert(steps.end(), {capture(panel), key(keys::Esc), key(keys::Esc)});
        const RunResult result = run.run({}, steps);
        ASSERT_TRUE(result.ended) << result.fault;
        EXPECT_EQ(panel.text(13, 42, 12), c.record_address);
        EXPECT_EQ(panel.text(14, 42, 12), c.controller_address);
    }
}

TEST(AdaptorDataRun, NoAdaptorShowsItsMessageAndAnyKeyReturns) {
    SystemRun run(preset("no-adaptor"));
    Screen before, message, after;
    std::vector<Step> steps = open_adaptor_data(&before);
    steps.insert(steps.end(),
                 {capture(message), key(keys::LetterA), capture(after), key(keys::Esc)});
    const uint64_t beeps_at_start = run.machine().system_port().beep_count();
    const RunResult result = run.run({}, steps);
    EXPECT_TRUE(shows(message, kNoAdaptorMessage));
    EXPECT_EQ(run.machine().system_port().beep_count() - beeps_at_start, 1u);
    EXPECT_TRUE(after == before);
    EXPECT_EQ(result.exit_code, 1);
}

TEST(AdaptorDataRun, CorruptRecordAndAKeyOtherThanEnterReturnsWithoutThePanel) {
    for (const sim::KeyStroke k : {keys::Esc, keys::Space, keys::Up}) {
        SystemRun run(corrupt());
        Screen before, message, after;
        std::vector<Step> steps = open_adaptor_data(&before);
        steps.insert(steps.end(), {capture(message), key(k), capture(after), key(keys::Esc)});
        run.run({}, steps);
        EXPECT_TRUE(shows(message, kCorruptedMessage));
        EXPECT_TRUE(after == before) << std::hex << int(k.scan);
        EXPECT_FALSE(run.pc().adaptor_model->eeprom_changed());
    }
}

// The path of the issue: Enter at the message, the last three digits typed
// behind the prefix, Enter; three ": Done" and the closing sentence; then
// the data panel shows the new record and the EEPROM holds it.
TEST(CorrectionRun, CorruptRecordIsRebuiltAndPassesTheCheck) {
    SystemRun run(corrupt());
    Screen before, dialog, done, panel, menu;
    std::vector<Step> steps = open_adaptor_data(&before);
    steps.insert(steps.end(), {key(keys::Enter), capture(dialog), key(keys::End)});
    add_keys(steps, "203");
    steps.insert(steps.end(), {key(keys::Enter), capture(done), key(keys::Space), capture(panel),
                               key(keys::Esc), capture(menu), key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;

    EXPECT_EQ(dialog.text(5, 31, 17), "EEPROM Correction");
    EXPECT_EQ(dialog.text(7, 9, 61),
              "To correct your unit, please enter the 6 figure number on the");
    EXPECT_EQ(dialog.text(16, 22, 35), "Enter when done or Escape to abort.");
    EXPECT_EQ(dialog.text(11, 38, 6), "115...");
    EXPECT_EQ(dialog.at(11, 38).attribute, attribute_of(17));
    EXPECT_EQ(dialog.cursor_row, 11);
    EXPECT_EQ(dialog.cursor_column, 41);

    EXPECT_EQ(done.text(5, 30, 20), "EEPROM Reprogramming");
    EXPECT_EQ(done.text(8, 10, 26), "Erasing EEPROM data : Done");
    EXPECT_EQ(done.text(9, 10, 26), "Writing EEPROM      : Done");
    EXPECT_EQ(done.text(10, 10, 26), "Verifying EEPROM    : Done");
    for (int row = 8; row <= 10; ++row) {
        EXPECT_EQ(done.at(row, 10).attribute, attribute_of(16)) << row;
        EXPECT_EQ(done.at(row, 30).attribute, attribute_of(7)) << row;
    }
    EXPECT_EQ(done.text(16, 13, 53), kCorrected);
    EXPECT_EQ(done.at(16, 13).attribute, attribute_of(16));
    EXPECT_EQ(done.cursor_row, 18);
    EXPECT_EQ(done.cursor_column, 39);

    EXPECT_EQ(panel.text(5, 34, 12), "Adaptor Data");
    EXPECT_EQ(panel.text(8, 42, 8), "Not set ");
    EXPECT_EQ(panel.text(9, 42, 8), "Not set ");
    EXPECT_EQ(panel.text(10, 42, 11), "21-12-1993 ");
    EXPECT_EQ(panel.text(11, 42, 5), "1.00 ");
    EXPECT_EQ(panel.text(12, 42, 7), "115203 ");
    EXPECT_EQ(panel.text(13, 42, 12), "005456115203");

    // The one panel area was restored once, after the data panel: the menu
    // as before, with item 4 redrawn from the new record.
    EXPECT_TRUE(shows(menu, "Serial No 115203"));
    for (int row = 0; row < 25; ++row) {
        if (row == 14) continue;
        EXPECT_EQ(menu.text(row), before.text(row)) << row;
    }

    // Link mode 1, 115203, 21 December 1993.
    EXPECT_EQ(eeprom_bytes(run), rebuilt_record({0x00, 0x54, 0x56, 0x11, 0x52, 0x03, 0x01, 0x00,
                                                 0x15, 0x0C, 0x07, 0xC9, 0x00, 0x01, 0xC2, 0x03},
                                                0xD444));
    // The machine is still attached: the check the next opening would run.
    EXPECT_EQ(check_record(), 1);
}

TEST(CorrectionRun, TypeTwoAdaptorOnFifthOfMarch1994) {
    sim::MachineConfig config = corrupt();
    config.adaptor.link = 2;
    config.pc.power_on_time = sim::CalendarTime{1994, 3, 5, 8, 0, 0};
    SystemRun run(config);
    Screen dialog, done;
    std::vector<Step> steps = open_adaptor_data();
    steps.insert(steps.end(), {key(keys::Enter), capture(dialog)});
    add_keys(steps, "121007");
    steps.insert(steps.end(), {key(keys::Enter), capture(done), key(keys::Space), key(keys::Esc),
                               key(keys::Esc)});
    run.run({}, steps);
    EXPECT_EQ(dialog.text(11, 38, 6), "121...");
    EXPECT_EQ(done.text(10, 30, 6), ": Done");
    EXPECT_EQ(eeprom_bytes(run), rebuilt_record({0x00, 0x54, 0x56, 0x12, 0x10, 0x07, 0x02, 0x00,
                                                 0x05, 0x03, 0x07, 0xCA, 0x00, 0x01, 0xD8, 0xAF},
                                                0x99ED));
}

// Escape in the field writes nothing; one more key at the OK button, then
// the data panel shows the record as the EEPROM still holds it.
TEST(CorrectionRun, EscapeInTheFieldShowsTheOldRecord) {
    SystemRun run(corrupt());
    Screen at_ok, panel;
    std::vector<Step> steps = open_adaptor_data();
    steps.insert(steps.end(), {key(keys::Enter), key(keys::Esc), capture(at_ok), key(keys::Space),
                               capture(panel), key(keys::Esc), key(keys::Esc)});
    run.run({}, steps);
    EXPECT_EQ(at_ok.text(5, 31, 17), "EEPROM Correction");
    EXPECT_EQ(at_ok.cursor_row, 18);
    EXPECT_EQ(at_ok.cursor_column, 39);
    EXPECT_EQ(panel.text(5, 34, 12), "Adaptor Data");
    EXPECT_EQ(panel.text(12, 42, 6), "115203");
    EXPECT_FALSE(run.pc().adaptor_model->eeprom_changed());
}

// Escape at either message aborts: the menu comes back as it was.
TEST(CorrectionRun, EscapeAtTheMessagesAborts) {
    struct Case {
        const char* name;
        bool unplug;
        const char* typed;
        const char* message;
    };
    for (const Case c : {Case{"no adaptor", true, "203", kNoAdaptorMessage},
                         Case{"too short", false, "20", kInvalidMessage},
                         Case{"not a digit", false, "20A", kInvalidMessage}}) {
        SCOPED_TRACE(c.name);
        SystemRun run(corrupt());
        Screen before, message, after;
        std::vector<Step> steps = open_adaptor_data(&before);
        steps.push_back(key(keys::Enter));
        if (c.unplug) steps.push_back(check([&run](sim::Machine&) { run.pc().unplug_adaptor(); }));
        steps.push_back(key(keys::End));
        for (const char* p = c.typed; *p != 0; ++p) {
            steps.push_back(key(*p == 'A' ? keys::LetterA : kDigits[*p - '0']));
        }
        steps.insert(steps.end(), {key(keys::Enter), capture(message), key(keys::Esc),
                                   capture(after), key(keys::Esc)});
        const RunResult result = run.run({}, steps);
        EXPECT_TRUE(shows(message, c.message));
        EXPECT_TRUE(after == before);
        EXPECT_FALSE(run.pc().adaptor_model->eeprom_changed());
        EXPECT_EQ(result.exit_code, 1);
    }
}

// Taken off the port to read the label: the message comes back after every
// key until the adaptor answers again; then the number check and the
// reprogramming go on.
TEST(CorrectionRun, UnpluggedAdaptorIsAskedForUntilItIsBack) {
    SystemRun run(corrupt());
    Screen first, second, done;
    uint64_t beeps_first = 0, beeps_second = 0;
    std::vector<Step> steps = open_adaptor_data();
    steps.push_back(key(keys::Enter));
    steps.push_back(check([&run](sim::Machine&) { run.pc().unplug_adaptor(); }));
    steps.push_back(key(keys::End));
    add_keys(steps, "203");
    steps.push_back(key(keys::Enter));
    steps.push_back(capture(first));
    steps.push_back(check([&](sim::Machine& m) { beeps_first = m.system_port().beep_count(); }));
    steps.push_back(key(keys::Space));
    steps.push_back(capture(second));
    steps.push_back(check([&](sim::Machine& m) {
        beeps_second = m.system_port().beep_count();
        run.pc().plug_adaptor();
    }));
    steps.insert(steps.end(), {key(keys::Space), capture(done), key(keys::Space), key(keys::Esc),
                               key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;
    EXPECT_TRUE(shows(first, kNoAdaptorMessage));
    EXPECT_TRUE(shows(second, kNoAdaptorMessage));
    EXPECT_EQ(beeps_second - beeps_first, 1u);
    EXPECT_EQ(done.text(10, 10, 26), "Verifying EEPROM    : Done");
    EXPECT_TRUE(shows(done, kCorrected));
    EXPECT_EQ(check_record(), 1);
}

// A rejected number puts the prefix back, standing out again; E0h from the
// Insert key is no digit.
TEST(CorrectionRun, RejectedNumberStartsTheFieldAfresh) {
    SystemRun run(corrupt());
    Screen again, done;
    std::vector<Step> steps = open_adaptor_data();
    steps.insert(steps.end(), {key(keys::Enter), key(keys::End)});
    add_keys(steps, "20");
    steps.insert(steps.end(), {key(kInsert), key(keys::Enter), key(keys::Space), capture(again),
                               key(keys::End)});
    add_keys(steps, "203");
    steps.insert(steps.end(), {key(keys::Enter), capture(done), key(keys::Space), key(keys::Esc),
                               key(keys::Esc)});
    const RunResult result = run.run({}, steps);
    ASSERT_TRUE(result.ended) << result.fault;
    EXPECT_EQ(again.text(11, 38, 6), "115...");
    EXPECT_EQ(again.at(11, 38).attribute, attribute_of(17));
    EXPECT_EQ(again.cursor_column, 41);
    EXPECT_TRUE(shows(done, kCorrected));
    EXPECT_EQ(check_record(), 1);
}

// A dead EEPROM, or one whose programming never ends in time: the sequence
// runs to its end and says ": Failed", never the closing sentence; the data
// panel still opens with what was read back.
TEST(CorrectionRun, DeadOrSlowEepromFails) {
    for (const sim::AdaptorFault fault :
         {sim::AdaptorFault::EepromDead, sim::AdaptorFault::EepromSlow}) {
        sim::MachineConfig config = corrupt();
        config.adaptor.faults.push_back(fault);
        SystemRun run(config);
        Screen message, done, panel;
        std::vector<Step> steps = open_adaptor_data();
        steps.insert(steps.end(), {capture(message), key(keys::Enter), key(keys::End)});
        add_keys(steps, "203");
        steps.insert(steps.end(), {key(keys::Enter), capture(done), key(keys::Space),
                                   capture(panel), key(keys::Esc), key(keys::Esc)});
        const RunResult result = run.run({}, steps);
        ASSERT_TRUE(result.ended) << result.fault;
        EXPECT_TRUE(shows(message, kCorruptedMessage));
        EXPECT_EQ(done.text(8, 30, 6), ": Done");
        EXPECT_EQ(done.text(9, 30, 6), ": Done");
        EXPECT_EQ(done.text(10, 30, 8), ": Failed");
        EXPECT_FALSE(shows(done, "EEPROM has been corrected"));
        EXPECT_EQ(panel.text(5, 34, 12), "Adaptor Data");
    }
}

// The cable pulled while the words are being written. A first run finds the
// moment the last key before the reprogramming is asked for; the second run,
// identical up to there, has the cable pulled one second later, in the
// middle of the 65 writes of about 31 ms each.
TEST(CorrectionRun, AdaptorPulledOffMidWriteFails) {
    auto steps_for = [](uint64_t* time_ps, Screen* done) {
        std::vector<Step> steps = open_adaptor_data();
        steps.insert(steps.end(), {key(keys::Enter), key(keys::End)});
        add_keys(steps, "203");
        steps.push_back(check([time_ps](sim::Machine& m) { *time_ps = m.now_ps(); }));
        steps.insert(steps.end(), {key(keys::Enter), capture(*done), key(keys::Space),
                                   key(keys::Esc), key(keys::Esc)});
        return steps;
    };
    uint64_t before_enter_ps = 0;
    Screen done;
    {
        SystemRun trial(corrupt());
        trial.run({}, steps_for(&before_enter_ps, &done));
        ASSERT_TRUE(shows(done, kCorrected));
    }
    sim::MachineConfig config = corrupt();
    config.adaptor.plug_events.push_back(
        {sim::PlugTrigger::VirtualTimeUs, before_enter_ps / 1000000 + 1000000, false});
    SystemRun run(config);
    uint64_t again_ps = 0;
    const RunResult result = run.run({}, steps_for(&again_ps, &done));
    ASSERT_TRUE(result.ended) << result.fault;
    EXPECT_EQ(again_ps, before_enter_ps);
    EXPECT_EQ(done.text(10, 30, 8), ": Failed");
    EXPECT_FALSE(shows(done, "EEPROM has been corrected"));
    // Mid-write indeed: the first words are in, the last ones still erased.
    const std::vector<uint8_t> bytes = eeprom_bytes(run);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x54);
    EXPECT_EQ(bytes[124], 0xFF);
    EXPECT_EQ(bytes[127], 0xFF);
}

}  // namespace
