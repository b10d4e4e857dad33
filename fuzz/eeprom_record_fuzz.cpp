// EEPROM images (128 bytes) through the record's check, its decoding and
// the texts of the Adaptor Data panel.
//
// Texts: each fits its field buffer with its zero, and depends only on the
// bytes of its own field (the same text when every other byte of the record
// changes), so nothing is read outside the field; the names show the field
// up to its zero and at most 20 characters, the addresses twelve
// hexadecimal digits of their six bytes, the serial number at least six
// digits of bytes 13-15.
//
// The record read through the simulated adaptor's EEPROM: the reader gets
// exactly the image, check_record answers 1 exactly when byte 0 is 00h,
// word 63 is the sum of words 0-62 and the record is not all zero bytes, and
// the Adaptor Data status is
// "No EEPROM data" or "Serial No " and the digits, within its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "eeprom/adaptor_record.h"
#include "eeprom/record_texts.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/record_oracle.h"
#include "host/machine_file.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "platform/sim_pc.h"
#include "shell/menu_state.h"
#include "shell/menu_status.h"
#include "sim/simulated_pc.h"
#include "survey/port_census.h"

namespace {

constexpr uint8_t kAdaptorDataItem = 4;
constexpr size_t kNameBytes = 20;
constexpr size_t kAddressBytes = 6;
constexpr size_t kHexAddressDigits = 12;
constexpr size_t kSerialDigitsAtLeast = 6;

// The bytes each text may depend on: [first, first + count).
struct FieldBytes {
    size_t first;
    size_t count;
};
constexpr FieldBytes kUserName{kUserNameByte, kNameBytes};
constexpr FieldBytes kCompanyName{kCompanyNameByte, kNameBytes};
constexpr FieldBytes kManufactureDate{8, 4};  // day, month, year (two bytes)
constexpr FieldBytes kModelNumber{6, 2};      // major, minor
constexpr FieldBytes kSerialLowBytes{kSerialNumberByte + 1, 3};

using RecordText = void (*)(const AdaptorRecord&, char*);

// The text in a buffer of exactly kFieldTextSize bytes on the heap, so that
// a write past it is caught; returns it as a string.
std::string text_of(RecordText format, const AdaptorRecord& record, const char* name) {
    std::unique_ptr<char[]> out(new char[kFieldTextSize]);
    std::memset(out.get(), '#', kFieldTextSize);
    format(record, out.get());
    const void* zero = std::memchr(out.get(), 0, kFieldTextSize);
    FUZZ_CHECK(zero != nullptr, std::string(name) + ": the text has no zero in its buffer");
    return std::string(out.get());
}

// A record on the heap holding exactly the image: a read past it is caught.
std::unique_ptr<AdaptorRecord> record_from(const uint8_t* image) {
    std::unique_ptr<AdaptorRecord> record(new AdaptorRecord);
    std::memcpy(record_bytes(*record), image, kRecordBytes);
    return record;
}

void check_text(RecordText format, FieldBytes field, const uint8_t* image, const char* name) {
    const auto record = record_from(image);
    const std::string text = text_of(format, *record, name);
    FUZZ_CHECK(text.size() < kFieldTextSize, std::string(name) + ": text too long");
    // Every byte outside the field changed, twice over.
    for (uint8_t flip : {0xFF, 0x5A}) {
        uint8_t other[kRecordBytes];
        for (size_t i = 0; i < kRecordBytes; ++i) {
            const bool inside = i >= field.first && i < field.first + field.count;
            other[i] = inside ? image[i] : static_cast<uint8_t>(image[i] ^ flip);
        }
        const auto changed = record_from(other);
        FUZZ_CHECK(
            text_of(format, *changed, name) == text,
            std::string(name) + ": the text depends on bytes outside its field: \"" + text + "\"");
    }
}

void check_name(RecordText format, FieldBytes field, const uint8_t* image, const char* name) {
    check_text(format, field, image, name);
    const auto record = record_from(image);
    const std::string text = text_of(format, *record, name);
    const char* bytes = reinterpret_cast<const char*>(image + field.first);
    const std::string expected =
        bytes[0] == 0 ? "Not set" : std::string(bytes, strnlen(bytes, kNameBytes));
    FUZZ_CHECK(text == expected, std::string(name) + ": \"" + text + "\"");
}

void check_hex_address(const uint8_t* address) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[kAddressBytes]);
    std::memcpy(bytes.get(), address, kAddressBytes);
    std::unique_ptr<char[]> out(new char[kHexAddressSize]);
    format_hex_address(bytes.get(), out.get());
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < kAddressBytes; ++i) {
        FUZZ_CHECK(
            out[2 * i] == kDigits[address[i] >> 4] && out[2 * i + 1] == kDigits[address[i] & 0x0F],
            "hex address digits do not match the bytes");
    }
    FUZZ_CHECK(out[kHexAddressDigits] == 0, "hex address not ended after 12 digits");
}

void check_serial_number(const uint8_t* image) {
    check_text(format_serial_number, kSerialLowBytes, image, "serial number");
    const auto record = record_from(image);
    const std::string text = text_of(format_serial_number, *record, "serial number");
    FUZZ_CHECK(text.size() >= kSerialDigitsAtLeast &&
                   text.find_first_not_of("0123456789") == std::string::npos,
               "serial number \"" + text + "\"");
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    FUZZ_CHECK(
        value == ((static_cast<unsigned long>(image[13]) << 16) | (image[14] << 8) | image[15]),
        "serial number " + text + " is not bytes 13-15");
}

void check_texts(const uint8_t* image) {
    check_name(format_user_name, kUserName, image, "user name");
    check_name(format_company_name, kCompanyName, image, "company name");
    check_text(format_manufacture_date, kManufactureDate, image, "manufacture date");
    check_text(format_model_number, kModelNumber, image, "model number");
    check_serial_number(image);
    check_hex_address(image);
    for (unsigned pair = 0; pair < 256; ++pair) {
        FUZZ_CHECK(bcd_pair_value(static_cast<uint8_t>(pair)) == 10 * (pair >> 4) + (pair & 0x0F),
                   "bcd_pair_value");
    }
}

// --- Through the adaptor's EEPROM -------------------------------------------

std::unique_ptr<sim::SimulatedPc> pc;

// The default machine, the adaptor found by the system's own start-up steps.
void set_up_machine() {
    pc = sim::build_simulated_pc(host::default_machine_config());
    if (pc == nullptr) std::abort();
    const sim_pc::AttachedMachine attached(pc.get());
    take_port_census();
    calibrate_io_delay();
    if (detect_unit() != 1) std::abort();
}

uint16_t image_word(const uint8_t* image, size_t index) {
    return static_cast<uint16_t>((image[2 * index] << 8) | image[2 * index + 1]);
}

std::string status_text() {
    const char* status = menu_items[kAdaptorDataItem].status;
    FUZZ_CHECK(std::memchr(status, 0, kStatusTextSize) != nullptr, "status without its zero");
    return status;
}

void check_through_eeprom(const uint8_t* image) {
    sim::EepromWords words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = image_word(image, i);
    pc->adaptor_model->load_eeprom_words(words);

    const uint8_t expected_valid = fuzz::record_image_passes_check(image) ? 1 : 0;

    const sim_pc::AttachedMachine attached(pc.get());
    try {
        std::memset(menu_items[kAdaptorDataItem].status, '#', kStatusTextSize);
        menu_items[kAdaptorDataItem].status[0] = 0;
        const uint8_t valid = check_record_for_menu();
        FUZZ_CHECK(std::memcmp(record_bytes(record_image), image, kRecordBytes) == 0,
                   "the record read is not the EEPROM's image");
        FUZZ_CHECK(valid == expected_valid && record_valid == expected_valid,
                   "check_record answered " + std::to_string(valid));
        if (!valid)
            FUZZ_CHECK(status_text() == "No EEPROM data", "status \"" + status_text() + "\"");

        decode_record_for_menu();
        const std::string status = status_text();
        if (image[kRecordPresentByte] != 0 || image[kSerialNumberByte] != 0) {
            FUZZ_CHECK(status == "No EEPROM data", "decoded status \"" + status + "\"");
        } else {
            FUZZ_CHECK(status.rfind("Serial No ", 0) == 0 && status.size() >= 16 &&
                           status.find_first_not_of("0123456789", 10) == std::string::npos,
                       "decoded status \"" + status + "\"");
        }
    } catch (const sim_pc::MachineFaulted& fault) {
        FUZZ_CHECK(false, "machine fault: " + fault.description);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_up_machine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Shorter inputs are the start of an image whose other bytes are 00h.
    uint8_t image[kRecordBytes] = {};
    std::memcpy(image, data, size < kRecordBytes ? size : kRecordBytes);
    check_texts(image);
    check_through_eeprom(image);
    return 0;
}
