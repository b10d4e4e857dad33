// Bochs 2.7 (Debian's bochs, bochsbios, vgabios: its own BIOS, the LGPL VGA
// BIOS and Bochs's processor and chips) booting the diskette image,
// headless and repeatably. Debian's Bochs has its debugger built in: it
// stops before the first instruction and reads commands from a pipe, so
// the guest runs only in steps of a time breakpoint ("sb N", then "c"),
// and with the clock synchronised to the instruction count (sync=none) a
// run is paced in emulated time, whatever the host's speed. The screen is
// read with writemem; keys go into the BIOS keyboard buffer with setpmem,
// which the utility and the boot shell read through INT 16h. Its RFB
// display (the only one that needs no X display) is on with no client, so
// it never blocks on one.
#pragma once

#include <string>

#include "emulators/emulated_pc.h"

namespace emulator_test {

class BochsPc : public EmulatedPc {
public:
    // `bios`: a ROM image under /usr/share/bochs (BIOS-bochs-latest,
    // BIOS-bochs-legacy).
    BochsPc(const std::string& bios, const std::string& image);
    ~BochsPc() override;
    BochsPc(const BochsPc&) = delete;
    BochsPc& operator=(const BochsPc&) = delete;

    bool press(const WalkKey& key) override;
    bool save_memory(uint32_t address, uint32_t bytes, std::string& contents) override;
    void run_on() override;
    int moments_for(int seconds) const override;

private:
    // Sends one debugger command and reads up to the next prompt.
    bool command(const std::string& line);
    bool read_prompt();

    EmulatorProcess process_;
    int to_debugger_ = -1;
    int from_debugger_ = -1;
};

}  // namespace emulator_test
