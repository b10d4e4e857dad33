// Rebuilding the record from what is known for certain (the maker's prefix
// and name, the link mode, today's date and the serial number on the label)
// and writing it into the EEPROM afresh.
#pragma once

#include <stdint.h>

#include "eeprom/adaptor_record.h"

// The read-back copy of the EEPROM, laid out like record_image.
extern AdaptorRecord verify_image;

const uint8_t kSerialDigits = 6;

// record_image <- zeros, today's date, the maker's prefix, the model bytes
// and the maker's name.
void build_default_record(uint8_t model_major, uint8_t model_minor);
// Today's date from DOS into bytes 8-11.
void stamp_manufacture_date();
// The typed digits into bytes 3-5 as packed decimal; 0 when all `count`
// characters are digits, 1 at the first that is not (bytes already filled
// keep what they got).
uint8_t pack_serial_digits(const char* text, uint8_t count);
// Bytes 3-5 into the 32-bit serial number of bytes 12-15.
void serial_from_address();
// Word 63 <- 0.
void clear_checksum();
// The sum of words 0-63 of record_image, modulo 65536.
uint16_t record_sum();
// EWEN, the 64 words each followed by the write wait, then `checksum` into
// word 63 of record_image and of the EEPROM, then EWDS.
void write_record(uint16_t checksum);
// Reads the EEPROM into verify_image: 1 when all 128 bytes equal
// record_image, else 0.
uint8_t verify_record();

// The erase of the reprogramming sequence: chip select, EWEN, ERAL and the
// write wait. Interrupts stay disabled from the EWEN on.
void erase_eeprom();

// What the correction dialog shows between the steps of the sequence.
struct ReprogrammingScreen {
    void (*erase_begins)();
    void (*erase_done)();
    void (*write_begins)();
    void (*write_done)();  // the write marked done, the verify line drawn

    ReprogrammingScreen()
        : erase_begins(nullptr), erase_done(nullptr), write_begins(nullptr), write_done(nullptr) {}
};

// The reprogramming sequence once the serial digits are packed into
// record_image: the serial number, the erase, the write with a fresh
// checksum and the read-back. Returns verify_record's result.
uint8_t reprogram_eeprom(const ReprogrammingScreen& screen);
