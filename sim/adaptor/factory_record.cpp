/*
 * Builds the 64 words an adaptor's EEPROM starts with. factory_record lays the fields out as
 * bytes, words_from_bytes packs them high byte first, and the checksum goes in last because it
 * sums the finished words. eeprom_contents_for chooses between that record, a damaged copy, a
 * uniform fill and a supplied image.
 */
#include "sim/adaptor/factory_record.h"

#include <array>

namespace sim {

namespace {

constexpr size_t kRecordBytes = kEepromWords * 2;
constexpr uint8_t kMakerPrefix[] = {0x00, 0x54, 0x56};
constexpr size_t kSerialDigitsAt = 3;
constexpr size_t kModelMajorAt = 6;
constexpr size_t kModelMinorAt = 7;
constexpr size_t kDayAt = 8;
constexpr size_t kMonthAt = 9;
constexpr size_t kYearAt = 10;
constexpr size_t kSerialNumberAt = 12;
constexpr size_t kMakerNameAt = 112;
// Thirteen characters, padded with spaces, then the zero byte.
constexpr char kMakerName[] = "Dunmorrow    ";
constexpr uint32_t kSerialDigitLimit = 1000000;
constexpr uint16_t kBlankWord = 0xFFFF;
constexpr uint16_t kZeroWord = 0x0000;

// Puts the tens in the high half and the units in the low half, so 47 becomes 47h. The argument
// must be below 100, which the callers ensure by division and remainder.
uint8_t packed_decimal(uint32_t two_digits) {
    return static_cast<uint8_t>(((two_digits / 10) << 4) | (two_digits % 10));
}

EepromWords words_from_bytes(const std::array<uint8_t, kRecordBytes>& bytes) {
    EepromWords words{};
    for (size_t i = 0; i < kEepromWords; ++i) {
        words[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    }
    return words;
}

}  // namespace

// The checksum word itself is left out, so the result is the same before and after it is stored.
uint16_t record_checksum(const EepromWords& words) {
    uint16_t sum = 0;
    for (size_t i = 0; i < kRecordChecksumWord; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    return sum;
}

EepromWords factory_record(uint32_t serial, const CalendarTime& manufactured, uint8_t model_major) {
    // Zeroed first, so the fields not filled in below read as zero.
    std::array<uint8_t, kRecordBytes> bytes{};
    for (size_t i = 0; i < sizeof kMakerPrefix; ++i) bytes[i] = kMakerPrefix[i];
    // The last three address bytes are the label's six digits, two per byte.
    const uint32_t digits = serial % kSerialDigitLimit;
    // Serial 1234567 leaves the digits 234567, stored as 23h 45h 67h. Serials a million apart
    // therefore share an Ethernet address, while the serial number field keeps the full value.
    bytes[kSerialDigitsAt] = packed_decimal(digits / 10000);
    bytes[kSerialDigitsAt + 1] = packed_decimal((digits / 100) % 100);
    bytes[kSerialDigitsAt + 2] = packed_decimal(digits % 100);
    bytes[kModelMajorAt] = model_major;
    bytes[kModelMinorAt] = 0;
    bytes[kDayAt] = manufactured.day;
    bytes[kMonthAt] = manufactured.month;
    bytes[kYearAt] = static_cast<uint8_t>(manufactured.year >> 8);
    bytes[kYearAt + 1] = static_cast<uint8_t>(manufactured.year & 0xFF);
    for (size_t i = 0; i < 4; ++i) {
        bytes[kSerialNumberAt + i] = static_cast<uint8_t>(serial >> (8 * (3 - i)));
    }
    // sizeof counts the terminating zero, so fourteen bytes are copied, up to byte 125.
    for (size_t i = 0; i < sizeof kMakerName; ++i) {
        bytes[kMakerNameAt + i] = static_cast<uint8_t>(kMakerName[i]);
    }
    EepromWords words = words_from_bytes(bytes);
    words[kRecordChecksumWord] = record_checksum(words);
    return words;
}

EepromWords eeprom_contents_for(const AdaptorConfig& config) {
    EepromWords words{};
    switch (config.eeprom) {
        case EepromContents::Valid:
            return factory_record(config.serial, config.manufactured, config.link);
        case EepromContents::Corrupt:
            words = factory_record(config.serial, config.manufactured, config.link);
            // Adding one always gives a mismatch, even when FFFFh wraps to 0000h.
            words[kRecordChecksumWord] = static_cast<uint16_t>(words[kRecordChecksumWord] + 1);
            return words;
        case EepromContents::Blank:
            words.fill(kBlankWord);
            return words;
        case EepromContents::Zero:
            words.fill(kZeroWord);
            return words;
        case EepromContents::Image:
            return config.eeprom_image;
    }
    return words;
}

}  // namespace sim
