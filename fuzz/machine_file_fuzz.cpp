// Machine descriptions (TOML) through the host's machine file reader, as
// --machine reads them: each input is written to a file and loaded, up to
// one byte past the size cap (scripts/fuzz-ci). Every text gives either a machine that builds and runs its firmware services, or
// one clear error: the file's name, a line inside the text (0 when the
// problem has none) and a one-line problem. Never a crash, an exception that
// escapes or undefined behaviour, and the same answer every time.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "host/eeprom_image.h"
#include "host/machine_file.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"

namespace {

const char kSource[] = "fuzz.toml";
// The longest problem a message may have: the longest list of choices it
// names, and a short excerpt of the input.
constexpr size_t kMaxProblemBytes = 1024;
std::string base_directory;

// A directory for adaptor.eeprom to name: a whole image and a short file.
void make_base_directory() {
    char pattern[] = "/tmp/korvedia-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    base_directory = made;
    std::string error;
    host::EepromWords words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(0x0101 * i);
    if (!host::save_eeprom_image(base_directory + "/image.bin", words, error)) std::abort();
    FILE* short_file = std::fopen((base_directory + "/short.bin").c_str(), "wb");
    if (short_file == nullptr) std::abort();
    std::fputs("too short", short_file);
    std::fclose(short_file);
    std::atexit([] {
        unlink((base_directory + "/image.bin").c_str());
        unlink((base_directory + "/short.bin").c_str());
        unlink((base_directory + "/" + kSource).c_str());
        rmdir(base_directory.c_str());
    });
}

int line_count(const std::string& text) {
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// The firmware and timing paths a description's numbers feed: processor
// clock, bus time, calendar, memory size, ports.
void run_firmware(sim::SimulatedPc& pc) {
    sim::Machine& machine = pc.machine;
    sim::FirmwareGate(machine, pc.dos).nop_loop(1);
    sim::FirmwareGate(machine, pc.dos).run_division_passes(1, true);
    sim::FirmwareGate(machine, pc.dos).minimal_pause();
    (void)machine.calendar_now();
    (void)machine.tick_count();
    sim::CpuRegisters regs;
    regs.ax = 0x0000;  // INT 12h: memory size
    sim::FirmwareGate(machine, pc.dos).interrupt(0x12, regs);
    regs = sim::CpuRegisters{};
    regs.ax = 0x2A00;  // INT 21h AH=2Ah: date
    sim::FirmwareGate(machine, pc.dos).interrupt(0x21, regs);
    for (const auto& port : pc.lpt) {
        if (port == nullptr) continue;
        (void)machine.in(static_cast<uint16_t>(port->base() + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_base_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Through the file, as --machine reads it: the size cap, then the text.
    const std::string path = base_directory + "/" + kSource;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const host::MachineFileResult result = host::load_machine_file(path);

    const host::MachineFileResult again = host::load_machine_file(path);
    FUZZ_CHECK(result.error.has_value() == again.error.has_value() &&
                   (!result.error || host::describe(*result.error) == host::describe(*again.error)),
               "two reads of one file disagree");

    if (size > host::kMaxMachineFileBytes) {
        FUZZ_CHECK(result.error && result.error->problem.rfind("a machine file is at most", 0) == 0,
                   "a file past the size cap was read");
        return 0;
    }
    if (result.error) {
        const host::InputError& error = *result.error;
        const std::string line = host::describe(error);
        FUZZ_CHECK(error.source == path, "the error names " + error.source);
        FUZZ_CHECK(!error.problem.empty(), "an error without a problem: " + line);
        FUZZ_CHECK(error.line >= 0 && error.line <= line_count(text),
                   "the error's line is outside the text: " + line);
        FUZZ_CHECK(line.find('\n') == std::string::npos, "the error is not one line: " + line);
        // A message quotes only a short excerpt of the text: it stays short
        // however long the bad key or value is.
        FUZZ_CHECK(error.problem.size() <= kMaxProblemBytes,
                   "the error quotes too much: " + line.substr(0, 200) + "...");
        return 0;
    }
    const std::string problem = sim::machine_config_problem(result.config);
    FUZZ_CHECK(problem.empty(), "the reader accepted a machine that cannot be built: " + problem);
    auto pc = sim::build_simulated_pc(result.config);
    FUZZ_CHECK(pc != nullptr, "build_simulated_pc refused an accepted description");
    FUZZ_CHECK(pc->machine.faults().empty(), "the machine faulted at power-on");
    run_firmware(*pc);
    return 0;
}
