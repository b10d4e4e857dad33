// The new record, built in record_image before anything is written.
#include "eeprom/reprogramming.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint8_t kMakerPrefix[3] = {0x00, 0x54, 0x56};
// The name and four spaces, 13 characters, then the zero byte.
const uint8_t kMakerNameBytes = 14;
const char kMakerName[kMakerNameBytes] = "Dunmorrow    ";

}  // namespace

// Clears the whole record first, so the names, reserved bytes, serial number and checksum stay
// zero. Digits packed earlier are lost, so pack_serial_digits has to follow this call.
void build_default_record(uint8_t model_major, uint8_t model_minor) {
    uint8_t* bytes = record_bytes(record_image);
    for (uint8_t i = 0; i < kRecordBytes; ++i) bytes[i] = 0;
    stamp_manufacture_date();
    for (uint8_t i = 0; i < 3; ++i) record_image.ethernet_address[i] = kMakerPrefix[i];
    record_image.model_major = model_major;
    record_image.model_minor = model_minor;
    for (uint8_t i = 0; i < kMakerNameBytes; ++i) record_image.maker_name[i] = kMakerName[i];
}

void stamp_manufacture_date() {
    Regs regs;
    regs.ax = make_word(kDosGetDate, 0);
    call_interrupt(kDosInterrupt, regs);
    // DOS returns the day in DL, the month in DH and the year in CX: 1994 is 07CAh, stored as 07h,
    // CAh.
    record_image.manufacture_day = low_byte(regs.dx);
    record_image.manufacture_month = high_byte(regs.dx);
    record_image.manufacture_year[0] = high_byte(regs.cx);
    record_image.manufacture_year[1] = low_byte(regs.cx);
}

uint8_t pack_serial_digits(const char* text, uint8_t count) {
    uint8_t* bytes = record_bytes(record_image);
    for (uint8_t i = 0; i < count; ++i) {
        const char character = text[i];
        if (character < '0' || character > '9') return 1;
        const uint8_t digit = static_cast<uint8_t>(character - '0');
        uint8_t& target = bytes[kSerialFirstByte + i / 2];
        // The first digit of a pair overwrites the whole byte, so the second can simply be added:
        // "47" gives 40h, then 47h.
        if (i % 2 == 0) {
            target = static_cast<uint8_t>(digit << 4);
        } else {
            target = static_cast<uint8_t>(target + digit);
        }
    }
    return 0;
}

// Packed bytes 01h 23h 45h give 10000 + 2300 + 45 = 12345, or 3039h, stored as 00h 00h 30h 39h.
void serial_from_address() {
    uint8_t* bytes = record_bytes(record_image);
    const uint32_t serial = 10000UL * bcd_pair_value(bytes[kSerialFirstByte]) +
                            100UL * bcd_pair_value(bytes[kSerialFirstByte + 1]) +
                            bcd_pair_value(bytes[kSerialFirstByte + 2]);
    // The largest six-digit serial, 999999, is 0F423Fh and fits three bytes; decode_record rejects
    // a nonzero byte 12.
    bytes[kSerialNumberByte] = 0;
    bytes[kSerialNumberByte + 1] = static_cast<uint8_t>((serial >> 16) & 0xFF);
    bytes[kSerialNumberByte + 2] = static_cast<uint8_t>((serial >> 8) & 0xFF);
    bytes[kSerialNumberByte + 3] = static_cast<uint8_t>(serial & 0xFF);
}

void clear_checksum() {
    set_record_word(record_image, kChecksumWord, 0);
}

// Word 63 is summed too, so the result is the checksum check_record expects only while that word
// is zero; reprogram_eeprom calls clear_checksum first.
uint16_t record_sum() {
    uint16_t sum = 0;
    for (uint8_t i = 0; i < kRecordWords; ++i) {
        sum = static_cast<uint16_t>(sum + record_word(record_image, i));
    }
    return sum;
}
