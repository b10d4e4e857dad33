// EEPROM images: --eeprom puts an image into the adaptor at power-on, and a
// run that leaves the EEPROM as it found it does not touch the file.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "host/eeprom_image.h"
#include "scenario_support.h"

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

    host::RunOutcome run_with_image(const std::string& image, const std::string& keys) {
        host::HostOptions options;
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

}  // namespace
}  // namespace scenario
