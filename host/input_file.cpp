#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr unsigned long long kKilobyte = 1024;
constexpr unsigned long long kMegabyte = 1024 * kKilobyte;

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// "a machine file", "an EEPROM image".
std::string with_article(const std::string& what) {
    const bool vowel = !what.empty() && std::strchr("AEIOUaeiou", what[0]) != nullptr;
    return (vowel ? "an " : "a ") + what;
}

InputFile failed(InputFileStatus status, std::string problem) {
    InputFile file;
    file.status = status;
    file.problem = std::move(problem);
    return file;
}

InputFile not_regular(const std::string& what, unsigned mode) {
    return failed(
        InputFileStatus::Failed,
        with_article(what) + " must be a regular file; this is " + file_kind_in_words(mode));
}

InputFile too_large(const std::string& what, unsigned long long size, size_t max_bytes) {
    InputFile file = failed(InputFileStatus::TooLarge,
                            with_article(what) + " is at most " + size_in_words(max_bytes) +
                                "; this file has " + std::to_string(size) + " bytes");
    file.size = size;
    return file;
}

}  // namespace

std::string size_in_words(unsigned long long bytes) {
    if (bytes >= kMegabyte && bytes % kMegabyte == 0)
        return std::to_string(bytes / kMegabyte) + " MB";
    if (bytes >= kKilobyte && bytes % kKilobyte == 0)
        return std::to_string(bytes / kKilobyte) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string file_kind_in_words(unsigned mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

InputFile read_input_file(const std::string& path, size_t max_bytes, const std::string& what) {
    // Look before opening: opening a device can have effects of its own (a
    // tape rewinds, a serial line raises its control lines).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT) return failed(InputFileStatus::Missing, "no such " + what);
        return failed(InputFileStatus::Failed,
                      "cannot read the " + what + ": " + std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) return not_regular(what, info.st_mode);
    if (static_cast<unsigned long long>(info.st_size) > max_bytes)
        return too_large(what, static_cast<unsigned long long>(info.st_size), max_bytes);

    // O_NONBLOCK: should the name have been replaced by a FIFO since the
    // look, the open returns at once and the check below refuses it.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT) return failed(InputFileStatus::Missing, "no such " + what);
        return failed(InputFileStatus::Failed,
                      "cannot read the " + what + ": " + std::strerror(error));
    }
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return not_regular(what, info.st_mode);

    // One byte more than the cap, to see a file that grew past it meanwhile.
    InputFile result;
    result.contents.resize(max_bytes + 1);
    size_t total = 0;
    while (total < result.contents.size()) {
        const ssize_t got =
            ::read(file.fd, &result.contents[total], result.contents.size() - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            return failed(InputFileStatus::Failed,
                          "cannot read the " + what + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    if (total > max_bytes) return too_large(what, total, max_bytes);
    result.contents.resize(total);
    result.status = InputFileStatus::Read;
    return result;
}

}  // namespace host
