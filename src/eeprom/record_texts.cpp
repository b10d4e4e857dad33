#include "eeprom/record_texts.h"

#include "console/format_text.h"

namespace {

const char kNotSet[] = "Not set";
const char kInvalidSetting[] = "Invalid setting";

const char kHexDigits[] = "0123456789ABCDEF";

void format_name(const char* name, char* out) {
    if (name[0] == 0) {
        format_text(out, kFieldTextSize, "%s", kNotSet);
        return;
    }
    // A name of the full 20 characters has no zero byte of its own; the
    // precision keeps the next field's bytes off the panel.
    format_text(out, kFieldTextSize, "%.20s", name);
}

}  // namespace

uint8_t bcd_pair_value(uint8_t pair) {
    return static_cast<uint8_t>(10 * (pair >> 4) + (pair & 0x0F));
}

void format_hex_address(const uint8_t* address, char* out) {
    for (uint8_t i = 0; i < 6; ++i) {
        out[2 * i] = kHexDigits[address[i] >> 4];
        out[2 * i + 1] = kHexDigits[address[i] & 0x0F];
    }
    out[12] = 0;
}

void format_user_name(const AdaptorRecord& record, char* out) {
    format_name(record.user_name, out);
}

void format_company_name(const AdaptorRecord& record, char* out) {
    format_name(record.company_name, out);
}

void format_manufacture_date(const AdaptorRecord& record, char* out) {
    const uint8_t day = record.manufacture_day;
    const uint8_t month = record.manufacture_month;
    if (day < 1 || day > 31 || month < 1 || month > 12) {
        format_text(out, kFieldTextSize, "%s", kInvalidSetting);
        return;
    }
    // The year is shown as a signed 16-bit number, so FFFFh reads -1.
    const int16_t year =
        static_cast<int16_t>((record.manufacture_year[0] << 8) | record.manufacture_year[1]);
    format_text(out, kFieldTextSize, "%d-%02d-%d", day, month, year);
}

void format_model_number(const AdaptorRecord& record, char* out) {
    format_text(out, kFieldTextSize, "%d.%02d", record.model_major, record.model_minor);
}

void format_serial_number(const AdaptorRecord& record, char* out) {
    format_text(out, kFieldTextSize, "%06ld", static_cast<long>(record_serial_low_bytes(record)));
}
