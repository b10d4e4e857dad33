// Reading the record out of the EEPROM, its check, and whether it carries a
// serial number.
#include "eeprom/adaptor_record.h"
#include "eeprom/serial_eeprom.h"

AdaptorRecord record_image;
uint8_t record_valid = 0;

namespace {

// The sum of words 0 to 62, modulo 65536: what word 63 holds in a
// consistent record.
uint16_t sum_of_data_words(const AdaptorRecord& record) {
    uint16_t sum = 0;
    for (uint8_t i = 0; i < kChecksumWord; ++i) {
        sum = static_cast<uint16_t>(sum + record_word(record, i));
    }
    return sum;
}

// A chip whose data output is stuck low, or a cable pulled during the read,
// gives 64 words of 0000h. Their sum matches too, but no adaptor leaves the
// factory with such a record (its Ethernet address would be 00:00:00:00:00:00),
// so it is taken for what it is: no record.
bool record_is_all_zero(const AdaptorRecord& record) {
    const uint8_t* bytes = record_bytes(record);
    for (uint8_t i = 0; i < kRecordBytes; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

}  // namespace

void reset_adaptor_record() {
    uint8_t* bytes = record_bytes(record_image);
    for (uint8_t i = 0; i < kRecordBytes; ++i) bytes[i] = 0;
    record_valid = 0;
}

void load_record() {
    uint16_t word = 0;
    // The opening clock of a READ runs with whatever the data register holds;
    // after register traffic on the link that may be chip select with data
    // bit 0 set, which the EEPROM takes as a start bit. The bits that follow
    // then decode as ERASE of word 0, which a chip still write-enabled (an
    // EWEN whose EWDS never arrived, say from a cable pulled mid-correction)
    // would carry out. Deselecting the chip first keeps the opening clock
    // harmless. The first READ is still thrown away: it ends with the data
    // register at 00h, so the reads after it start cleanly whatever state
    // the chip's decoder was in.
    eeprom_deselect();
    eeprom_read_word(0, &word);
    for (uint8_t i = 0; i < kRecordWords; ++i) {
        eeprom_read_word(i, &word);
        set_record_word(record_image, i, word);
    }
}

uint8_t check_record() {
    load_record();
    const uint8_t* bytes = record_bytes(record_image);
    if (bytes[kRecordPresentByte] == 0 && !record_is_all_zero(record_image) &&
        sum_of_data_words(record_image) == record_word(record_image, kChecksumWord)) {
        record_valid = 1;
        return 1;
    }
    record_valid = 0;
    return 0;
}

uint8_t decode_record() {
    load_record();
    const uint8_t* bytes = record_bytes(record_image);
    return bytes[kRecordPresentByte] == 0 && bytes[kSerialNumberByte] == 0 ? 1 : 0;
}
