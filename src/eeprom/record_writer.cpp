// Erasing the EEPROM, writing the rebuilt record into it and reading it
// back.
#include "eeprom/reprogramming.h"
#include "eeprom/serial_eeprom.h"

AdaptorRecord verify_image;

void erase_eeprom() {
    eeprom_select();
    eeprom_write_enable();
    eeprom_erase_all();
    eeprom_write_wait();
}

// Word 63 goes out first as it stands (0000h after clear_checksum) and then
// again with the checksum.
void write_record(uint16_t checksum) {
    eeprom_write_enable();
    for (uint8_t i = 0; i < kRecordWords; ++i) {
        eeprom_write_word(i, record_word(record_image, i));
        eeprom_write_wait();
    }
    set_record_word(record_image, kChecksumWord, checksum);
    eeprom_write_word(kChecksumWord, checksum);
    eeprom_write_wait();
    eeprom_write_disable();
}

// No READ is thrown away here: the write phase ended with EWDS, which leaves
// the data register at 00h, so the first READ starts cleanly.
uint8_t verify_record() {
    uint16_t word = 0;
    for (uint8_t i = 0; i < kRecordWords; ++i) {
        eeprom_read_word(i, &word);
        set_record_word(verify_image, i, word);
    }
    const uint8_t* read_back = record_bytes(verify_image);
    const uint8_t* expected = record_bytes(record_image);
    for (uint8_t i = 0; i < kRecordBytes - 2; ++i) {
        if (read_back[i] != expected[i]) return 0;
    }
    return record_word(verify_image, kChecksumWord) == record_word(record_image, kChecksumWord) ? 1
                                                                                                : 0;
}

uint8_t reprogram_eeprom(const ReprogrammingScreen& screen) {
    serial_from_address();
    screen.erase_begins();
    erase_eeprom();
    screen.erase_done();
    eeprom_write_disable();
    clear_checksum();
    const uint16_t checksum = record_sum();
    screen.write_begins();
    write_record(checksum);
    screen.write_done();
    return verify_record();
}
