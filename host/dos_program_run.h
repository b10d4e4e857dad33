// `--dos FILE.COM`: a DOS program run on the simulated PC's own processor,
// loaded as DOS loads a .COM program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/simulated_pc.h"

namespace host {

// Reads the program file; false with `error` (one line, naming the file)
// when it cannot be read, is empty, is an .EXE or is too large for a .COM
// program.
bool read_dos_program(const std::string& path, std::vector<uint8_t>& image, std::string& error);

// Loads the image with command tail `tail` and runs it until it ends. Ends
// by throwing sim_pc::ProcessEnded with the program's exit code, or
// sim_pc::MachineFaulted with "SSSS:OOOO: cause" at a machine fault; what
// the machine's feeders and observers throw passes through.
void run_dos_program(sim::SimulatedPc& pc, const std::vector<uint8_t>& image,
                     const std::string& tail, const std::string& path);

}  // namespace host
