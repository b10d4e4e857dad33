/*
 * Turns the 64 EEPROM words into a 128-byte file and back. Loading reads through read_input_file
 * and accepts one exact length; the two byte converters are inverses, so an image saved and loaded
 * again gives the same words. Saving fills an OutputFile and leaves the replacement to its commit.
 */
#include "host/eeprom_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/input_file.h"
#include "host/output_files.h"

namespace host {
namespace {

constexpr const char* kImageRole = "the EEPROM image";

}  // namespace

EepromWords eeprom_words_from_bytes(const uint8_t* bytes) {
    EepromWords words{};
    for (size_t i = 0; i < kEepromWords; ++i) {
        // The shift puts the first byte on top, so bytes 12h 34h give 1234h on a host of either
        // byte order.
        words[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    }
    return words;
}

std::array<uint8_t, kEepromImageBytes> eeprom_bytes_from_words(const EepromWords& words) {
    std::array<uint8_t, kEepromImageBytes> bytes{};
    for (size_t i = 0; i < kEepromWords; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
    return bytes;
}

EepromLoadResult load_eeprom_image(const std::string& path) {
    EepromLoadResult result;
    const InputFile file = read_input_file(path, kEepromImageBytes, "EEPROM image");
    // The result still has its default status here, Absent, so a missing file is no error.
    if (file.status == InputFileStatus::Missing) return result;
    if (file.status == InputFileStatus::Read && file.contents.size() == kEepromImageBytes) {
        result.status = EepromLoadStatus::Loaded;
        result.words =
            eeprom_words_from_bytes(reinterpret_cast<const uint8_t*>(file.contents.data()));
        return result;
    }
    result.status = EepromLoadStatus::Failed;
    if (file.status == InputFileStatus::Failed) {
        result.error = InputError{path, 0, file.problem};
    } else {
        // A TooLarge result has its length in size and no contents; a short file was read whole,
        // so its contents tell the length.
        const unsigned long long size =
            file.status == InputFileStatus::TooLarge ? file.size : file.contents.size();
        result.error = InputError{
            path, 0,
            "an EEPROM image is exactly 128 bytes (64 words, high byte first); this file has " +
                std::to_string(size) + " bytes"};
    }
    return result;
}

std::string eeprom_image_save_problem(const std::string& path) {
    return output_file_problem(path, kImageRole);
}

bool save_eeprom_image(const std::string& path, const EepromWords& words, std::string& error,
                       const std::function<void()>& before_rename) {
    std::unique_ptr<OutputFile> output =
        OutputFile::open(path, kImageRole, OutputPlace::RegularFile, error);
    if (!output) return false;
    const auto bytes = eeprom_bytes_from_words(words);
    // The stream may still hold these bytes in its buffer, so a write error can also appear after
    // this test; what commit returns decides.
    if (std::fwrite(bytes.data(), 1, bytes.size(), output->stream()) != bytes.size()) {
        error = path + ": cannot write the EEPROM image: " + std::strerror(errno);
        return false;
    }
    return output->commit(error, Durability::SurvivesPowerLoss, before_rename);
}

}  // namespace host
