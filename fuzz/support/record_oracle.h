// What the record check must answer for 64 EEPROM words, worked out apart
// from the system's code: byte 0 is 00h, word 63 is the sum of words 0-62
// modulo 65536, and the record is not 128 zero bytes (what a chip with its
// data output stuck low reads as).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

constexpr size_t kOracleRecordWords = 64;

inline bool record_words_pass_check(const uint16_t* words) {
    uint16_t sum = 0;
    bool all_zero = true;
    for (size_t i = 0; i < kOracleRecordWords; ++i) {
        if (i + 1 < kOracleRecordWords) sum = static_cast<uint16_t>(sum + words[i]);
        all_zero = all_zero && words[i] == 0;
    }
    return (words[0] >> 8) == 0 && !all_zero && words[kOracleRecordWords - 1] == sum;
}

// The same for 128 bytes, each word high byte first.
inline bool record_image_passes_check(const uint8_t* image) {
    uint16_t words[kOracleRecordWords];
    for (size_t i = 0; i < kOracleRecordWords; ++i) {
        words[i] = static_cast<uint16_t>((image[2 * i] << 8) | image[2 * i + 1]);
    }
    return record_words_pass_check(words);
}

}  // namespace fuzz
