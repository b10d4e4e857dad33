// The adaptor's EEPROM record: the 64 words of the 93C46 in address order,
// each word high byte first (byte 2i is the high byte of word i). Every
// number of more than one byte is stored high byte first.
#pragma once

#include <stdint.h>

constexpr uint8_t kRecordBytes = 128;

struct AdaptorRecord {
    uint8_t ethernet_address[6] = {};  // maker's prefix, then the serial in packed decimal
    uint8_t model_major = 0;
    uint8_t model_minor = 0;
    uint8_t manufacture_day = 0;       // 1-31
    uint8_t manufacture_month = 0;     // 1-12
    uint8_t manufacture_year[2] = {};  // the year in full
    uint8_t serial_number[4] = {};     // 32-bit, at most 999999
    char company_name[20] = {};        // zero-ended when shorter
    char user_name[20] = {};           // zero-ended when shorter
    uint8_t reserved[56] = {};
    char maker_name[14] = {};  // 13 characters padded with spaces, and a zero
    uint8_t checksum[2] = {};  // sum of words 0-62 modulo 65536
};

static_assert(sizeof(AdaptorRecord) == kRecordBytes, "the record is the EEPROM's 64 words");

// The record as last read from the EEPROM (or rebuilt for reprogramming).
extern AdaptorRecord record_image;
