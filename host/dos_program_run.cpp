#include "host/dos_program_run.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/sim_pc.h"
#include "sim/firmware/dos_program.h"
#include "sim/x86/processor.h"

namespace host {

namespace {
// Instructions between looks at how the run stands; the program's own
// end and faults stop the processor at once, so this only bounds a slice.
constexpr uint64_t kInstructionSlice = 1u << 20;
// Where the program seems to lie on the DOS side.
constexpr const char* kDosProgramPath = "C:\\KORVEDIA.COM";

std::string address_text(uint16_t segment, uint16_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
    return text;
}
}  // namespace

bool read_dos_program(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the DOS program";
        return false;
    }
    image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + ": cannot read the DOS program";
        return false;
    }
    if (image.size() > sim::kMaxComImageBytes) {
        error = path + ": a .COM program holds at most " + std::to_string(sim::kMaxComImageBytes) +
                " bytes; this file has " + std::to_string(image.size());
        return false;
    }
    return true;
}

void run_dos_program(sim::Machine& machine, const std::vector<uint8_t>& image,
                     const std::string& tail, const std::string& path) {
    (void)path;
    sim::x86::Processor processor(machine);
    std::string problem;
    if (!sim::load_com_program(machine, image.data(), image.size(), tail, kDosProgramPath,
                               processor.registers(), problem)) {
        throw sim_pc::MachineFaulted{problem};
    }
    for (;;) {
        const sim::x86::StopReason stop = processor.run(kInstructionSlice);
        if (stop == sim::x86::StopReason::ProcessEnded) throw sim_pc::ProcessEnded{machine.exit_code()};
        if (stop == sim::x86::StopReason::Fault) {
            const sim::x86::ProcessorFault& fault = processor.fault();
            throw sim_pc::MachineFaulted{address_text(fault.segment, fault.offset) + ": " + fault.cause};
        }
    }
}

}  // namespace host
