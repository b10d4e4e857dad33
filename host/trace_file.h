// --trace FILE: the run's port accesses and the program's other dealings with
// the machine, one line each, in the order they happen. Every line starts
// with the virtual time in microseconds; numbers are hexadecimal:
//   1523.750 out 037A 04          a port write (port, value); "in" for a read
//   1523.751 int 17 AX=E200 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 DS=1000 ES=0000 CF=0
//   1523.760 iret 17 AX=E200 ...  the same interrupt returning, registers out
//   1523.761 cli                  the program turned interrupts off ("sti": on)
//   1523.762 vec 69 0000:0000     DOS read vector 69h for the program (AH=35h)
// Port accesses the firmware makes inside a call lie between its "int" and
// "iret" lines; a call that ends the run (or faults the machine) may have no
// "iret". Only changes of the interrupt flag are written, and only the
// program's own (not the BIOS's while it waits for a key).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/output_files.h"
#include "sim/machine.h"

namespace host {

class TraceFile final : public sim::PortTracer {
public:
    // Opens the trace's new file beside `path` (or the FIFO or device
    // `path` names); nullptr with `error` set on failure. Whatever is at
    // `path` stays as it is until close().
    static std::unique_ptr<TraceFile> open(const std::string& path, std::string& error);
    // Without close() the trace is dropped and the old file stays.
    ~TraceFile() override = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override;
    void on_interrupt_call(uint64_t time_ps, uint8_t number,
                           const sim::CpuRegisters& regs) override;
    void on_interrupt_return(uint64_t time_ps, uint8_t number,
                             const sim::CpuRegisters& regs) override;
    void on_interrupt_flag(uint64_t time_ps, bool enabled) override;
    void on_vector_read(uint64_t time_ps, uint8_t number, sim::FarPointer handler) override;
    // Flushes the trace and puts it in its place (host/output_files.h);
    // false when anything could not be written, and then `failure()` gives
    // the system's reason.
    bool close();
    std::string failure() const;

    // One line as it goes into the file, without the line feed.
    static std::string format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value);
    static std::string format_interrupt_line(uint64_t time_ps, bool returning, uint8_t number,
                                             const sim::CpuRegisters& regs);
    static std::string format_flag_line(uint64_t time_ps, bool enabled);
    static std::string format_vector_line(uint64_t time_ps, uint8_t number,
                                          sim::FarPointer handler);

private:
    explicit TraceFile(std::unique_ptr<OutputFile> output)
        : output_(std::move(output)), file_(output_->stream()) {}
    // Lines are written in place into a buffer of our own, which goes to
    // the file whenever the next line might not fit, and at close.
    static constexpr size_t kLineBufferBytes = 1 << 20;
    // Room for one more line of any kind.
    char* line_space();
    // Ends the line written up to `end` with its line feed.
    void end_line(char* end);
    void write_buffer();
    // Keeps the reason of the first write that failed.
    void note_write(size_t written, size_t wanted);

    std::unique_ptr<OutputFile> output_;
    std::FILE* file_ = nullptr;
    int write_errno_ = 0;
    std::unique_ptr<char[]> lines_{new char[kLineBufferBytes]};
    size_t used_ = 0;
};

}  // namespace host
