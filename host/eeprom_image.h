// EEPROM image files: the 64 words of the adaptor's 93C46 in 128 bytes, word
// i at bytes 2i (high) and 2i+1 (low), the order the chip shifts them out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/input_error.h"

namespace host {

constexpr size_t kEepromWords = 64;
constexpr size_t kEepromImageBytes = 2 * kEepromWords;
using EepromWords = std::array<uint16_t, kEepromWords>;

enum class EepromLoadStatus { Loaded, Absent, Failed };

struct EepromLoadResult {
    EepromLoadStatus status = EepromLoadStatus::Absent;
    EepromWords words{};
    std::optional<InputError> error;  // Failed: unreadable, or not 128 bytes
};

// Reads the image at `path`; Absent when no file is there.
EepromLoadResult load_eeprom_image(const std::string& path);

EepromWords eeprom_words_from_bytes(const uint8_t* bytes);  // 128 bytes
std::array<uint8_t, kEepromImageBytes> eeprom_bytes_from_words(const EepromWords& words);

// Why the image could not be saved at `path` when the run ends, or empty
// when it can (the rule every output follows, in host/output_files.h: a
// writable regular file or nothing, in a directory that takes a new file).
// Checked before the run, so that no correction is done in vain.
std::string eeprom_image_save_problem(const std::string& path);

// Replaces the file at `path` with the image as one step (see
// host/output_files.h): a reader, a crash or a kill sees the old image or
// the new one, never a part. The image is replaced by a rename, so a hard
// link to the old file keeps the old image; through a symbolic link the
// file it names is replaced. `before_rename` runs just before the rename
// (tests end the process there). Returns false with `error` set when it
// fails; the old file is then untouched.
bool save_eeprom_image(const std::string& path, const EepromWords& words, std::string& error,
                       const std::function<void()>& before_rename = {});

}  // namespace host
