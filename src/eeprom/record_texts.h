// The texts of the record's fields as the Adaptor Data panel shows them.
// Each is formed in a buffer of at least kFieldTextSize bytes.
#pragma once

#include <stdint.h>

#include "eeprom/adaptor_record.h"

const uint8_t kFieldTextSize = 21;  // a 20-character name and its zero
const uint8_t kHexAddressSize = 13;

// "Not set", or the name up to its zero byte, at most 20 characters.
void format_user_name(const AdaptorRecord& record, char* out);
void format_company_name(const AdaptorRecord& record, char* out);
// "day-month-year" (21-12-1993, 5-03-1994), or "Invalid setting" when the
// day or the month is out of range; the year is not tested.
void format_manufacture_date(const AdaptorRecord& record, char* out);
// "major.minor" with two digits after the point.
void format_model_number(const AdaptorRecord& record, char* out);
// Six digits at least, from bytes 13-15.
void format_serial_number(const AdaptorRecord& record, char* out);
