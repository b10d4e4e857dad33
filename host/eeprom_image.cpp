/*
 * Converts the EEPROM words to and from their file bytes, loads an image, and saves one by writing
 * a temporary file and renaming it over the target. The check before a run and the save itself
 * resolve the path through image_target and create the temporary through make_temporary_beside, so
 * the check exercises the same directory the save will use. Nothing is kept between the two calls,
 * and the save resolves the path again.
 */
#include "host/eeprom_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/input_file.h"

namespace host {
namespace {

// Where an image given as `given_path` is written: the file a symbolic
// link names, else the path itself; empty with `problem` set when it cannot
// be written there.
std::string image_target(const std::string& given_path, std::string& problem) {
    // lstat looks at the link itself and stat at what it names, so a link that passes the first
    // and fails the second leads nowhere.
    struct stat link_info {};
    struct stat target_info {};
    if (::lstat(given_path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
        ::stat(given_path.c_str(), &target_info) != 0) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(given_path, error);
        problem = given_path + ": the EEPROM image is a symbolic link to " + target.string() +
                  ", which does not exist (an image is written through a link only to an "
                  "existing file)";
        return {};
    }
    // The later rename must hit the real file, since renaming over a symbolic link would replace
    // the link. realpath gives null for a name that does not exist yet, and then the given path
    // serves as it is. The string it returns is allocated and must be freed here.
    if (char* resolved = ::realpath(given_path.c_str(), nullptr)) {
        std::string path = resolved;
        std::free(resolved);
        return path;
    }
    return given_path;
}

// A bare name such as "chip.bin" has an empty parent path, which stands for the current directory.
std::string directory_of(const std::string& path) {
    const std::string directory = std::filesystem::path(path).parent_path().string();
    return directory.empty() ? "." : directory;
}

// A new temporary file beside `path` (its name in `temporary`), or -1.
int make_temporary_beside(const std::string& path, std::string& temporary) {
    // The temporary shares the target's directory because rename cannot cross file systems. For
    // "/d/a.bin" the pattern is "/d/.a.bin.XXXXXX".
    temporary =
        directory_of(path) + "/." + std::filesystem::path(path).filename().string() + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable buffer that ends in
    // a null byte.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    temporary = name.data();
    return fd;
}

// What a new file gets: read and write for all, less the umask.
mode_t new_file_mode() {
    // The umask can be read only by setting it, so it is put back at once. With a umask of 022 the
    // result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// write may take fewer bytes than asked or be interrupted by a signal, so this goes on from where
// it stopped until all are out. On false, errno tells the cause.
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
        // Shifting makes the result independent of the host's byte order: bytes 12h 34h become
        // 1234h.
        words[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    }
    return words;
}

// The exact inverse of eeprom_words_from_bytes, so a loaded image is saved with the same bytes.
std::array<uint8_t, kEepromImageBytes> eeprom_bytes_from_words(const EepromWords& words) {
    std::array<uint8_t, kEepromImageBytes> bytes{};
    for (size_t i = 0; i < kEepromWords; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
    return bytes;
}

// The result starts as Absent with zeroed words, which is what a missing file returns, without an
// error.
EepromLoadResult load_eeprom_image(const std::string& path) {
    EepromLoadResult result;
    const InputFile file = read_input_file(path, kEepromImageBytes, "EEPROM image");
    if (file.status == InputFileStatus::Missing) return result;
    // The cap passed to the reader refuses only longer files; a shorter one is read without
    // complaint, so the size is compared here too.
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
        // A file over the cap comes back without contents, so its length is taken from `size`; for
        // a short file the contents tell it.
        const unsigned long long size =
            file.status == InputFileStatus::TooLarge ? file.size : file.contents.size();
        result.error = InputError{
            path, 0,
            "an EEPROM image is exactly 128 bytes (64 words, high byte first); this file has " +
                std::to_string(size)};
    }
    return result;
}

std::string eeprom_image_save_problem(const std::string& given_path) {
    std::string problem;
    const std::string path = image_target(given_path, problem);
    if (path.empty()) return problem;
    const std::string directory = directory_of(path);
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) {
        return given_path + ": the EEPROM image cannot be saved in " + directory + ": " +
               std::strerror(errno);
    }
    // stat also succeeds on an ordinary file used as a directory, as in "file/chip.bin". It leaves
    // no errno for that case, hence the fixed text.
    if (!S_ISDIR(info.st_mode)) {
        return given_path + ": the EEPROM image cannot be saved in " + directory +
               ": Not a directory";
    }
    // Whether a file can be made there is only known by making one (the
    // permission bits do not tell it for root, a read-only mount or an ACL).
    std::string temporary;
    const int fd = make_temporary_beside(path, temporary);
    if (fd < 0) {
        return given_path + ": the EEPROM image cannot be saved in " + directory + ": " +
               std::strerror(errno);
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    return {};
}

bool save_eeprom_image(const std::string& given_path, const EepromWords& words, std::string& error,
                       const std::function<void()>& before_rename) {
    const std::string path = image_target(given_path, error);
    if (path.empty()) return false;
    const std::string directory = directory_of(path);
    std::string temporary;
    const int fd = make_temporary_beside(path, temporary);
    if (fd < 0) {
        error = path + ": cannot write the EEPROM image beside it: " + std::strerror(errno);
        return false;
    }
    const auto bytes = eeprom_bytes_from_words(words);
    // Keep the mode of the image being replaced.
    struct stat old_info {};
    const bool replacing = ::stat(path.c_str(), &old_info) == 0;
    // The mask drops the file type bits and keeps the permissions with the set-ID and sticky bits.
    // mkstemp creates files readable by the owner alone, so a mode has to be set in either case.
    const mode_t mode = replacing ? (old_info.st_mode & 07777) : new_file_mode();
    // The data must reach the disk before the rename; otherwise a crash could leave the image's
    // name on a file whose bytes were never stored. The chain stops at the first step that fails.
    const bool written =
        ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int saved_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        error = path + ": cannot write the EEPROM image: " + std::strerror(saved_errno);
        return false;
    }
    // At this point the temporary is complete and closed, and the old image is still in place.
    if (before_rename) before_rename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot replace the EEPROM image: " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the new directory entry itself durable.
    const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new image already stands under its name here, so a directory that cannot be opened does
    // not turn the save into a failure.
    if (directory_fd >= 0) {
        ::fsync(directory_fd);
        ::close(directory_fd);
    }
    return true;
}

}  // namespace host
