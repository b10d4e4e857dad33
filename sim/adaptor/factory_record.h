// The adaptor's data record as the factory programs it into the EEPROM, and
// the EEPROM contents a machine description asks for.
//
// The record is 64 words; word i holds record bytes 2i (high) and 2i+1
// (low). Bytes 0-5 the Ethernet address (maker prefix 00h 54h 56h, then the
// six serial digits in packed decimal), 6-7 the model number (the adaptor
// type, .00), 8-11 the manufacture day, month and year (year high byte
// first), 12-15 the serial number as a 32-bit number, high byte first,
// 16-55 the owner's company and user names (left empty by the factory),
// 56-111 reserved (zero), 112-125 the maker's name padded with spaces and
// ended by a zero byte, and word 63 the sum of words 0-62 modulo 65536.
#pragma once

#include <cstdint>

#include "sim/adaptor/eeprom_93c46.h"
#include "sim/machine_config.h"

namespace sim {

constexpr size_t kRecordChecksumWord = 63;

// The sum of words 0-62, modulo 65536.
uint16_t record_checksum(const EepromWords& words);

EepromWords factory_record(uint32_t serial, const CalendarTime& manufactured, uint8_t model_major);

// Valid: the factory record for the description's serial, date and type;
// Corrupt: the same with a checksum that does not add up; Blank: every word
// FFFFh (an erased chip); Zero: every word 0000h; Image: the image given.
EepromWords eeprom_contents_for(const AdaptorConfig& config);

}  // namespace sim
