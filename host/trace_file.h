// --trace FILE: every port access of the run, one line each:
//   <virtual time in microseconds> <in|out> <port> <value>
// e.g. "1523.750 out 037A 04", port and value in hexadecimal.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "sim/machine.h"

namespace host {

class TraceFile final : public sim::PortTracer {
public:
    // Opens (creates or truncates) `path`; nullptr with `error` set on failure.
    static std::unique_ptr<TraceFile> open(const std::string& path, std::string& error);
    ~TraceFile() override;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override;
    // Flushes and closes; false when anything could not be written, and
    // then `failure()` gives the system's reason.
    bool close();
    std::string failure() const;

    // One line as it goes into the file, without the line feed.
    static std::string format_line(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value);

private:
    TraceFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    // Keeps the reason of the first write that failed.
    void note_write(size_t written, size_t wanted);

    std::FILE* file_ = nullptr;
    std::string path_;
    int write_errno_ = 0;
};

}  // namespace host
