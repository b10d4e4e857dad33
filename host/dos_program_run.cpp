#include "host/dos_program_run.h"

#include "host/input_file.h"
#include "host/run_stop.h"

#include "platform/sim_pc.h"
#include "sim/firmware/dos_program.h"
#include "sim/hex_text.h"
#include "sim/x86/processor.h"

namespace host {

namespace {
// Instructions between looks at how the run stands; the program's own
// end and faults stop the processor at once, so this only bounds a slice.
constexpr uint64_t kInstructionSlice = 1u << 20;
// Where the program lies on the DOS side: the root of drive C.
constexpr const char* kDosDrive = "C:\\";

}  // namespace

bool read_dos_program(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    // A regular file only, read without blocking and no longer than a .COM
    // image can be, as every other input.
    const InputFile file = read_input_file(path, sim::kMaxComImageBytes, "DOS program");
    if (file.status != InputFileStatus::Read) {
        error = path + ": " + file.problem;
        return false;
    }
    // An empty file is no program, and one that starts with an .EXE
    // header (MZ, or ZM as some linkers wrote it) would be run as code
    // from its header bytes on.
    if (file.contents.empty()) {
        error = path + ": a DOS program is at least one byte; this file is empty";
        return false;
    }
    if (file.contents.size() >= 2 && ((file.contents[0] == 'M' && file.contents[1] == 'Z') ||
                                      (file.contents[0] == 'Z' && file.contents[1] == 'M'))) {
        error = path + ": this is an .EXE program (its header starts with " +
                file.contents.substr(0, 2) + "); --dos runs .COM programs";
        return false;
    }
    image.assign(file.contents.begin(), file.contents.end());
    return true;
}

void run_dos_program(sim::SimulatedPc& pc, const std::vector<uint8_t>& image,
                     const std::string& tail, const std::string& path) {
    std::string dos_path = kDosDrive;
    for (const char c : path.substr(path.find_last_of('/') + 1)) {
        dos_path += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    sim::x86::Processor processor(pc.machine, pc.dos);
    std::string problem;
    if (!sim::load_com_program(pc.machine, pc.dos, image.data(), image.size(), tail, dos_path,
                               processor.registers(), problem)) {
        throw sim_pc::MachineFaulted{problem};
    }
    for (;;) {
        // A run with neither a key script nor a terminal has no time
        // observer to look for a stop signal; each slice does.
        check_stop_signal();
        const sim::x86::StopReason stop = processor.run(kInstructionSlice);
        if (stop == sim::x86::StopReason::ProcessEnded)
            throw sim_pc::ProcessEnded{pc.dos.exit_code};
        if (stop == sim::x86::StopReason::Fault) {
            const sim::x86::ProcessorFault& fault = processor.fault();
            throw sim_pc::MachineFaulted{sim::hex_text(fault.segment, 4) + ":" +
                                         sim::hex_text(fault.offset, 4) + ": " + fault.cause};
        }
    }
}

}  // namespace host
