// QEMU (Debian's qemu-system-x86: SeaBIOS, SeaVGABIOS, QEMU's own PIT,
// keyboard controller and parallel ports) booting the diskette image,
// headless: the human monitor on a UNIX socket types keys (sendkey) and
// saves the text page (pmemsave); the image is attached with snapshot=on so
// a run never changes it, and the clock starts at a fixed date.
#pragma once

#include <string>

#include "emulators/emulated_pc.h"

namespace emulator_test {

struct QemuConfiguration {
    const char* machine;  // -machine: isapc, pc
    const char* cpu;      // -cpu: 486, pentium, ...
    int parallel_ports;   // 0 to 3 (-parallel none, or one -parallel per port)
    int memory_mb;        // -m
};

class QemuPc : public EmulatedPc {
public:
    QemuPc(const QemuConfiguration& configuration, const std::string& image);
    ~QemuPc() override;
    QemuPc(const QemuPc&) = delete;
    QemuPc& operator=(const QemuPc&) = delete;

    bool press(const WalkKey& key) override;
    bool save_memory(uint32_t address, uint32_t bytes, std::string& contents) override;
    void run_on() override;
    int moments_for(int seconds) const override;

private:
    // Sends one monitor command and reads up to the next prompt.
    bool command(const std::string& line);
    bool read_prompt();

    EmulatorProcess process_;
    int monitor_ = -1;
};

}  // namespace emulator_test
