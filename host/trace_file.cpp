#include "host/trace_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace host {
namespace {

constexpr uint64_t kPicosecondsPerNanosecond = 1000;
constexpr uint64_t kNanosecondsPerMicrosecond = 1000;
// A large buffer: a run makes hundreds of thousands of port accesses.
constexpr size_t kTraceBufferBytes = 1 << 20;

int write_line(char* out, size_t size, uint64_t time_ps, bool is_output, uint16_t port,
               uint8_t value) {
    const uint64_t ns = time_ps / kPicosecondsPerNanosecond;
    return std::snprintf(out, size, "%" PRIu64 ".%03" PRIu64 " %s %04X %02X",
                         ns / kNanosecondsPerMicrosecond, ns % kNanosecondsPerMicrosecond,
                         is_output ? "out" : "in", port, value);
}

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = path + ": cannot write the trace: " + std::strerror(errno);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, kTraceBufferBytes);
    return std::unique_ptr<TraceFile>(new TraceFile(file, path));
}

TraceFile::~TraceFile() {
    close();
}

std::string TraceFile::format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    char line[64];
    write_line(line, sizeof line, time_ps, is_output, port, value);
    return line;
}

void TraceFile::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    if (!file_) return;
    char line[64];
    const int length = write_line(line, sizeof line - 1, time_ps, is_output, port, value);
    line[length] = '\n';
    const size_t wanted = static_cast<size_t>(length) + 1;
    note_write(std::fwrite(line, 1, wanted, file_), wanted);
}

void TraceFile::note_write(size_t written, size_t wanted) {
    if (written != wanted && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
}

std::string TraceFile::failure() const {
    return std::strerror(write_errno_ != 0 ? write_errno_ : EIO);
}

bool TraceFile::close() {
    if (!file_) return write_errno_ == 0;
    errno = 0;
    if (std::fflush(file_) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
    const bool good = std::ferror(file_) == 0;
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (!good && write_errno_ == 0) write_errno_ = EIO;
    return write_errno_ == 0;
}

}  // namespace host
