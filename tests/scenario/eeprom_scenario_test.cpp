// EEPROM images: --eeprom puts an image into the adaptor at power-on, and a
// run that leaves the EEPROM as it found it does not touch the file.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "host/eeprom_image.h"
#include "scenario_fixture.h"

namespace scenario {
namespace {

class EepromScenario : public ScenarioTest {
protected:
    // A valid adaptor record for `serial` (six digits): the maker's prefix
    // and the serial in packed decimal as the Ethernet address, the serial
    // as a 32-bit number, the checksum of words 0-62 in word 63.
    static host::EepromWords record_for(uint32_t serial) {
        std::array<uint8_t, host::kEepromImageBytes> bytes{};
        const auto bcd = [](uint32_t two_digits) {
            return static_cast<uint8_t>((two_digits / 10) << 4 | (two_digits % 10));
        };
        bytes[0] = 0x00;
        bytes[1] = 0x54;
        bytes[2] = 0x56;
        bytes[3] = bcd(serial / 10000);
        bytes[4] = bcd(serial / 100 % 100);
        bytes[5] = bcd(serial % 100);
        bytes[6] = 1;   // model 1.0
        bytes[8] = 21;  // made 21 December 1993
        bytes[9] = 12;
        bytes[10] = 1993 >> 8;
        bytes[11] = 1993 & 0xFF;
        bytes[12] = static_cast<uint8_t>(serial >> 24);
        bytes[13] = static_cast<uint8_t>(serial >> 16);
        bytes[14] = static_cast<uint8_t>(serial >> 8);
        bytes[15] = static_cast<uint8_t>(serial);
        host::EepromWords words = host::eeprom_words_from_bytes(bytes.data());
        uint16_t sum = 0;
        for (size_t i = 0; i < 63; ++i) sum = static_cast<uint16_t>(sum + words[i]);
        words[63] = sum;
        return words;
    }

    host::RunOutcome run_with_image(const std::string& image, const std::string& keys,
                                    const std::string& machine = "default") {
        host::HostOptions options;
        options.machine = machine;
        options.keys = keys;
        options.snap_dir = snap_dir_;
        options.eeprom_path = image;
        return host::run_host(options);
    }
};

TEST_F(EepromScenario, AnImageReplacesTheDescribedContentsAndStaysUntouched) {
    const std::string image = snap_dir_ + "/adaptor.bin";
    std::string error;
    ASSERT_TRUE(host::save_eeprom_image(image, record_for(123456), error)) << error;
    struct stat before {};
    ASSERT_EQ(::stat(image.c_str(), &before), 0);

    const host::RunOutcome outcome = run_with_image(image, "snap Esc");
    ASSERT_EQ(outcome.exit_status, 1) << (outcome.messages.empty() ? "" : outcome.messages[0]);
    const host::ScreenSnapshot& menu = snapshot(outcome, "01");
    EXPECT_EQ(text_at(menu, 14, 50 + 11 - 8, 16), "Serial No 123456");

    // Read only: the file is the same file with the same bytes.
    struct stat after {};
    ASSERT_EQ(::stat(image.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(host::load_eeprom_image(image).words, record_for(123456));
}

TEST_F(EepromScenario, NoFileIsMadeWhenTheEepromDidNotChange) {
    const std::string image = snap_dir_ + "/new.bin";
    const host::RunOutcome outcome = run_with_image(image, "snap Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(text_at(snapshot(outcome, "01"), 14, 50 + 11 - 8, 16), "Serial No 115203");
    struct stat info {};
    EXPECT_NE(::stat(image.c_str(), &info), 0);
}

// Adaptor Data on a corrupt record: Enter at the message opens the
// correction, the six digits of the label are typed, and the rebuilt
// record is written to the EEPROM and from there to the image file.
constexpr const char* kCorrectSerial115203 =
    "Right Down Enter Enter \"115203\" Enter snap:done Space snap:data Esc Esc";

TEST_F(EepromScenario, ACorrectionIsSavedToTheImageAndLoadedNextTime) {
    const std::string image = snap_dir_ + "/adaptor.bin";
    const host::RunOutcome corrected =
        run_with_image(image, kCorrectSerial115203, "corrupt-eeprom");
    ASSERT_EQ(corrected.exit_status, 1)
        << (corrected.messages.empty() ? "" : corrected.messages[0]);
    EXPECT_EQ(text_at(snapshot(corrected, "done"), 16, 13, 53),
              "EEPROM has been corrected. Press any key to continue.");
    EXPECT_EQ(text_at(snapshot(corrected, "data"), 12, 42, 6), "115203");

    const host::EepromLoadResult saved = host::load_eeprom_image(image);
    ASSERT_EQ(saved.status, host::EepromLoadStatus::Loaded);
    EXPECT_EQ(saved.words[0], 0x0054);
    EXPECT_EQ(saved.words[1], 0x5611);
    EXPECT_EQ(saved.words[2], 0x5203);
    uint16_t sum = 0;
    for (size_t i = 0; i < 63; ++i) sum = static_cast<uint16_t>(sum + saved.words[i]);
    EXPECT_EQ(saved.words[63], sum);

    // The same corrupt machine with the saved image has a valid record.
    const host::RunOutcome again = run_with_image(image, "snap Esc", "corrupt-eeprom");
    ASSERT_EQ(again.exit_status, 1);
    EXPECT_EQ(text_at(snapshot(again, "01"), 14, 50 + 11 - 8, 16), "Serial No 115203");
}

TEST_F(EepromScenario, TheAdaptorCanBeTakenOffWhileTheDialogWaits) {
    const std::string image = snap_dir_ + "/adaptor.bin";
    const host::RunOutcome outcome = run_with_image(
        image,
        "Right Down Enter Enter unplug \"115203\" Enter snap:gone plug Space snap:done Space Esc "
        "Esc",
        "corrupt-eeprom");
    ASSERT_EQ(outcome.exit_status, 1);
    const host::ScreenSnapshot& gone = snapshot(outcome, "gone");
    bool message = false;
    for (int row = 0; row < host::kScreenRows; ++row) {
        for (int column = 0; column + 49 <= host::kScreenColumns; ++column) {
            message = message || text_at(gone, row, column, 49) ==
                                     "No Tarvik Network Adaptor is connected to this PC";
        }
    }
    EXPECT_TRUE(message);
    EXPECT_EQ(text_at(snapshot(outcome, "done"), 16, 13, 26), "EEPROM has been corrected.");
    EXPECT_EQ(host::load_eeprom_image(image).status, host::EepromLoadStatus::Loaded);
}

// Escape in the field ends the dialog without writing (then the OK button
// waits for a key, the record is shown as it stands, and a key closes it).
TEST_F(EepromScenario, ACorrectionLeftByEscapeLeavesNoImage) {
    const std::string image = snap_dir_ + "/adaptor.bin";
    const host::RunOutcome outcome =
        run_with_image(image, "Right Down Enter Enter Esc Space Esc Esc", "corrupt-eeprom");
    ASSERT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(host::load_eeprom_image(image).status, host::EepromLoadStatus::Absent);
}

}  // namespace
}  // namespace scenario
