// The adaptor's EEPROM record: the 64 words of the 93C46 in address order,
// each word high byte first (byte 2i is the high byte of word i). Every
// number of more than one byte is stored high byte first.
#pragma once

#include <stdint.h>

const uint8_t kRecordBytes = 128;
const uint8_t kRecordWords = 64;
const uint8_t kChecksumWord = 63;

struct AdaptorRecord {
    uint8_t ethernet_address[6];  // maker's prefix, then the serial in packed decimal
    uint8_t model_major;
    uint8_t model_minor;
    uint8_t manufacture_day;      // 1-31
    uint8_t manufacture_month;    // 1-12
    uint8_t manufacture_year[2];  // the year in full
    uint8_t serial_number[4];     // 32-bit, at most 999999
    char company_name[20];        // zero-ended when shorter
    char user_name[20];           // zero-ended when shorter
    uint8_t reserved[56];
    char maker_name[14];  // 13 characters padded with spaces, and a zero
    uint8_t checksum[2];  // sum of words 0-62 modulo 65536
};

static_assert(sizeof(AdaptorRecord) == kRecordBytes, "the record is the EEPROM's 64 words");

// Byte offsets of the fields that are read byte by byte.
const uint8_t kRecordPresentByte = 0;  // 00h in every record that is there at all
const uint8_t kSerialFirstByte = 3;    // three packed-decimal pairs, bytes 3-5
const uint8_t kSerialNumberByte = 12;  // the 32-bit serial, bytes 12-15
const uint8_t kCompanyNameByte = 16;
const uint8_t kUserNameByte = 36;
const uint8_t kMakerNameByte = 112;

// The record as last read from the EEPROM (or rebuilt for reprogramming).
extern AdaptorRecord record_image;
// 1 when the record passed the latest check_record, else 0.
extern uint8_t record_valid;

// The record as the EEPROM holds it: 128 bytes in address order.
inline uint8_t* record_bytes(AdaptorRecord& record) {
    return reinterpret_cast<uint8_t*>(&record);
}
inline const uint8_t* record_bytes(const AdaptorRecord& record) {
    return reinterpret_cast<const uint8_t*>(&record);
}
// Word i: byte 2i high, byte 2i+1 low.
inline uint16_t record_word(const AdaptorRecord& record, uint8_t index) {
    const uint8_t* bytes = record_bytes(record);
    return static_cast<uint16_t>((bytes[2 * index] << 8) | bytes[2 * index + 1]);
}
inline void set_record_word(AdaptorRecord& record, uint8_t index, uint16_t value) {
    uint8_t* bytes = record_bytes(record);
    bytes[2 * index] = static_cast<uint8_t>(value >> 8);
    bytes[2 * index + 1] = static_cast<uint8_t>(value & 0xFF);
}
// The serial number as bytes 13-15 give it (byte 12 is not looked at).
inline uint32_t record_serial_low_bytes(const AdaptorRecord& record) {
    const uint8_t* bytes = record_bytes(record);
    return (static_cast<uint32_t>(bytes[kSerialNumberByte + 1]) << 16) |
           (static_cast<uint32_t>(bytes[kSerialNumberByte + 2]) << 8) |
           bytes[kSerialNumberByte + 3];
}

// record_image all zero and record_valid 0, as at program start: the record
// is read only when an adaptor answers, so a run without one must not keep
// an earlier run's.
void reset_adaptor_record();
// Reads the whole EEPROM into record_image.
void load_record();
// load_record, then the record's check: 1 when it is valid, else 0. A record
// of 128 zero bytes, what a dead chip reads as, is not valid. Sets
// record_valid.
uint8_t check_record();
// load_record, then 1 when the record is there and its serial number fits in
// bytes 13-15 (byte 12 is 00h), so that record_serial_low_bytes gives it;
// else 0.
uint8_t decode_record();
// 10 x the high four bits + the low four bits (0 to 165).
uint8_t bcd_pair_value(uint8_t pair);
// Twelve hexadecimal digits of the six bytes, and a zero; `out` holds at
// least 13 bytes.
void format_hex_address(const uint8_t* address, char* out);
