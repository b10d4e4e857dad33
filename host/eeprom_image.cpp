#include "host/eeprom_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/input_file.h"

namespace host {
namespace {

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

EepromWords eeprom_words_from_bytes(const uint8_t* bytes) {
    EepromWords words{};
    for (size_t i = 0; i < kEepromWords; ++i) {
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
        const unsigned long long size =
            file.status == InputFileStatus::TooLarge ? file.size : file.contents.size();
        result.error = InputError{
            path, 0,
            "an EEPROM image is exactly 128 bytes (64 words, high byte first); this file has " +
                std::to_string(size)};
    }
    return result;
}

bool save_eeprom_image(const std::string& given_path, const EepromWords& words, std::string& error,
                       const std::function<void()>& before_rename) {
    // Through a symbolic link, replace the file it points to, not the link.
    std::string path = given_path;
    if (char* resolved = ::realpath(given_path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    const std::string directory = directory_of(path);
    std::string temporary = directory + "/." + base_name_of(path) + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = path + ": cannot write the EEPROM image beside it: " + std::strerror(errno);
        return false;
    }
    temporary = name.data();
    const auto bytes = eeprom_bytes_from_words(words);
    // Keep the permissions of the image being replaced; a new one gets 0644.
    struct stat old_info {};
    const mode_t mode = ::stat(path.c_str(), &old_info) == 0 ? (old_info.st_mode & 07777) : 0644;
    const bool written =
        ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        error = path + ": cannot write the EEPROM image: " + std::strerror(saved_errno);
        return false;
    }
    if (before_rename) before_rename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot replace the EEPROM image: " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the new directory entry itself durable.
    const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd >= 0) {
        ::fsync(directory_fd);
        ::close(directory_fd);
    }
    return true;
}

}  // namespace host
