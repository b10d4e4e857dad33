#include "host/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/trace_line.h"

namespace host {
namespace {

// A large buffer: a run makes hundreds of thousands of port accesses.
constexpr size_t kTraceBufferBytes = 1 << 20;

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    // Opened without blocking: a FIFO that nothing reads would otherwise hold
    // the start of the run for ever. Writes block again once it is open.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error =
            path + ": cannot write the trace: " +
            (errno == ENXIO ? std::string("a FIFO with nothing reading it") : std::strerror(errno));
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file =
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : ::fdopen(fd, "w");
    if (!file) {
        error = path + ": cannot write the trace: " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, kTraceBufferBytes);
    return std::unique_ptr<TraceFile>(new TraceFile(file, path));
}

TraceFile::~TraceFile() {
    close();
}

std::string TraceFile::format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    char line[kLongestTraceLine];
    return std::string(line, write_port_line(line, time_ps, is_output, port, value));
}

std::string TraceFile::format_interrupt_line(uint64_t time_ps, bool returning, uint8_t number,
                                             const sim::CpuRegisters& regs) {
    char line[kLongestTraceLine];
    return std::string(line, write_interrupt_line(line, time_ps, returning, number, regs));
}

std::string TraceFile::format_flag_line(uint64_t time_ps, bool enabled) {
    char line[kLongestTraceLine];
    return std::string(line, write_flag_line(line, time_ps, enabled));
}

std::string TraceFile::format_vector_line(uint64_t time_ps, uint8_t number,
                                          sim::FarPointer handler) {
    char line[kLongestTraceLine];
    return std::string(line, write_vector_line(line, time_ps, number, handler));
}

char* TraceFile::line_space() {
    if (kLineBufferBytes - used_ < kLongestTraceLine + 1) write_buffer();
    return lines_.get() + used_;
}

void TraceFile::end_line(char* end) {
    *end++ = '\n';
    used_ = static_cast<size_t>(end - lines_.get());
}

void TraceFile::write_buffer() {
    if (used_ == 0) return;
    note_write(std::fwrite(lines_.get(), 1, used_, file_), used_);
    used_ = 0;
}

void TraceFile::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    if (!file_) return;
    end_line(write_port_line(line_space(), time_ps, is_output, port, value));
}

void TraceFile::on_interrupt_call(uint64_t time_ps, uint8_t number, const sim::CpuRegisters& regs) {
    if (!file_) return;
    end_line(write_interrupt_line(line_space(), time_ps, false, number, regs));
}

void TraceFile::on_interrupt_return(uint64_t time_ps, uint8_t number,
                                    const sim::CpuRegisters& regs) {
    if (!file_) return;
    end_line(write_interrupt_line(line_space(), time_ps, true, number, regs));
}

void TraceFile::on_interrupt_flag(uint64_t time_ps, bool enabled) {
    if (!file_) return;
    end_line(write_flag_line(line_space(), time_ps, enabled));
}

void TraceFile::on_vector_read(uint64_t time_ps, uint8_t number, sim::FarPointer handler) {
    if (!file_) return;
    end_line(write_vector_line(line_space(), time_ps, number, handler));
}

void TraceFile::note_write(size_t written, size_t wanted) {
    if (written != wanted && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
}

std::string TraceFile::failure() const {
    return std::strerror(write_errno_ != 0 ? write_errno_ : EIO);
}

bool TraceFile::close() {
    if (!file_) return write_errno_ == 0;
    write_buffer();
    errno = 0;
    if (std::fflush(file_) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
    const bool good = std::ferror(file_) == 0;
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (!good && write_errno_ == 0) write_errno_ = EIO;
    return write_errno_ == 0;
}

}  // namespace host
