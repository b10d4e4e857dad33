// The simulated processor against single-instruction tests captured from
// real chips (tests/x86/vectors: an Intel 80C86A-2 and a Harris 80C286-12,
// SingleStepTests, MIT licence). Each test sets the registers and the
// memory it names, runs one instruction and compares every register, the
// flags under the test's mask, the memory it names and the rest of the
// 1 MB, which no instruction may have written. The tests run on a
// processor bench (the whole 1 MB is RAM, every port reads FFh); one test
// per file, so that a failure names the opcode.
//
// A test tagged `skip` names why the processor did not model it when the
// subset was cut; the reasons still left out are listed below, every other
// tagged test runs as any other.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "x86/processor_runner.h"

namespace {

using sim::x86::Reg16;
using sim::x86::StopReason;

// The reasons the processor still does not model.
const char* const kReasonsLeftOut[] = {
    "memory above 1 MB",  // the 286's A20 line
};

constexpr uint32_t kMegabyte = 0x100000;
// An interrupt pushes FLAGS, CS and IP: FLAGS 4 bytes above the new SP.
constexpr uint16_t kFrameBytes = 6;
constexpr uint16_t kFramedFlags = 4;
// Failures described in full per file; the rest are counted.
constexpr unsigned kFailuresShown = 5;

struct Suite {
    const char* folder;
    sim::CpuClass cpu;
};
// The 8086 and the 8088 are one class: the same execution unit.
const Suite kSuites[] = {{"8086", sim::CpuClass::I8088}, {"80286", sim::CpuClass::I286}};

struct VectorFile {
    std::string name;  // 8086_F6.6
    std::string path;
    sim::CpuClass cpu;
};

void PrintTo(const VectorFile& file, std::ostream* out) {
    *out << file.path;
}

std::vector<VectorFile> vector_files() {
    std::vector<VectorFile> files;
    for (const Suite& suite : kSuites) {
        const std::filesystem::path folder =
            std::filesystem::path(KORVEDIA_X86_VECTORS_DIR) / suite.folder;
        if (!std::filesystem::is_directory(folder)) continue;
        std::vector<std::string> paths;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(folder)) {
            const std::string path = entry.path().string();
            if (path.size() > 9 && path.compare(path.size() - 9, 9, ".jsonl.gz") == 0)
                paths.push_back(path);
        }
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            std::string stem = std::filesystem::path(path).filename().string();
            stem.resize(stem.size() - 9);
            std::replace(stem.begin(), stem.end(), '.', '_');
            files.push_back(VectorFile{std::string(suite.folder) + "_" + stem, path, suite.cpu});
        }
    }
    return files;
}

// The lines of a gzipped file.
std::vector<std::string> gzip_lines(const std::string& path) {
    std::vector<std::string> lines;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return lines;
    std::string text;
    char buffer[65536];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    gzclose(file);
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// What memory holds where no test put anything: a pattern, so that a
// stray write shows whatever value it stores.
uint8_t background(uint32_t address) {
    return static_cast<uint8_t>((address * 2654435761u) >> 24);
}

struct RegisterName {
    const char* name;
    int general;  // Reg16, or -1
    int segment;  // SegReg, or -1
};
const RegisterName kRegisters[] = {
    {"ax", sim::x86::kAX, -1}, {"bx", sim::x86::kBX, -1}, {"cx", sim::x86::kCX, -1},
    {"dx", sim::x86::kDX, -1}, {"sp", sim::x86::kSP, -1}, {"bp", sim::x86::kBP, -1},
    {"si", sim::x86::kSI, -1}, {"di", sim::x86::kDI, -1}, {"cs", -1, sim::x86::kCS},
    {"ss", -1, sim::x86::kSS}, {"ds", -1, sim::x86::kDS}, {"es", -1, sim::x86::kES},
};

// The bytes of a test's memory runs: [linear address, "hex bytes"].
template <typename Visit>
void for_each_byte(const nlohmann::json& runs, Visit visit) {
    for (const nlohmann::json& run : runs) {
        const uint32_t address = run[0].get<uint32_t>();
        const std::string hex = run[1].get<std::string>();
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            const uint8_t value = static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
            visit((address + static_cast<uint32_t>(i / 2)) % kMegabyte, value);
        }
    }
}

bool left_out(const nlohmann::json& test) {
    if (!test.contains("skip")) return false;
    const std::string reason = test["skip"].get<std::string>();
    for (const char* left : kReasonsLeftOut)
        if (reason == left) return true;
    return false;
}

// The bench: one machine and processor for a whole file, memory put back
// to the background after each test.
class Bench {
public:
    explicit Bench(sim::CpuClass cpu)
        : bench_(cpu), machine_(bench_.machine.get()), cpu_(bench_.cpu.get()) {
        expected_.resize(kMegabyte);
        uint8_t* memory = machine_->memory();
        for (uint32_t a = 0; a < kMegabyte; ++a) memory[a] = expected_[a] = background(a);
    }

    // Empty when the test passes, else what differed.
    std::string run(const nlohmann::json& test) {
        const nlohmann::json& init = test["init"];
        const nlohmann::json& final_state = test["final"];
        uint8_t* memory = machine_->memory();
        for_each_byte(init["ram"], [&](uint32_t a, uint8_t v) { memory[a] = expected_[a] = v; });
        for_each_byte(final_state["ram"], [&](uint32_t a, uint8_t v) { expected_[a] = v; });

        sim::x86::Registers& regs = cpu_->registers();
        regs = sim::x86::Registers();
        const nlohmann::json& start = init["regs"];
        for (const RegisterName& r : kRegisters) set_register(regs, r, start[r.name]);
        regs.ip = start["ip"].get<uint16_t>();
        const uint32_t start_flags = start["flags"].get<uint32_t>();
        regs.flags = start_flags & ~sim::x86::kFlagIF;
        if (start_flags & sim::x86::kFlagIF) {
            machine_->interrupts_on();
        } else {
            machine_->interrupts_off();
        }

        const StopReason stop = cpu_->run(1);
        std::ostringstream problem;
        if (stop == StopReason::Fault) problem << " fault: " << cpu_->fault().cause << ";";

        const nlohmann::json& end = final_state["regs"];
        for (const RegisterName& r : kRegisters) {
            const uint16_t want = (end.contains(r.name) ? end : start)[r.name].get<uint16_t>();
            const uint16_t got =
                r.general >= 0 ? regs.word(static_cast<Reg16>(r.general)) : regs.seg[r.segment];
            if (got != want) problem << " " << r.name << " " << hex(got) << " not " << hex(want);
        }
        const uint16_t want_ip = (end.contains("ip") ? end : start)["ip"].get<uint16_t>();
        if (regs.ip != want_ip) problem << " ip " << hex(regs.ip) << " not " << hex(want_ip);
        const uint32_t mask = test["mask"].get<uint32_t>();
        const uint32_t want_flags = (end.contains("flags") ? end : start)["flags"].get<uint32_t>();
        const uint32_t got_flags = cpu_->flags();
        if ((got_flags ^ want_flags) & mask & 0xFFFF)
            problem << " flags " << hex(got_flags & mask) << " not " << hex(want_flags & mask);

        // An interrupt's frame holds FLAGS: undefined flags there too are
        // the chip's and compare under the mask.
        const uint16_t start_sp = start["sp"].get<uint16_t>();
        const uint16_t end_sp = (end.contains("sp") ? end : start)["sp"].get<uint16_t>();
        if (end.contains("cs") && static_cast<uint16_t>(start_sp - end_sp) == kFrameBytes) {
            const uint16_t end_ss = (end.contains("ss") ? end : start)["ss"].get<uint16_t>();
            for (uint16_t i = 0; i < 2; ++i) {
                const uint32_t a = sim::Machine::linear_address(
                    end_ss, static_cast<uint16_t>(end_sp + kFramedFlags + i));
                const uint8_t byte_mask = static_cast<uint8_t>(mask >> (8 * i));
                if (((memory[a] ^ expected_[a]) & byte_mask) == 0) expected_[a] = memory[a];
            }
        }
        if (std::memcmp(memory, expected_.data(), kMegabyte) != 0) {
            for (uint32_t a = 0; a < kMegabyte; ++a) {
                if (memory[a] == expected_[a]) continue;
                problem << " [" << hex(a) << "] " << hex(memory[a]) << " not " << hex(expected_[a]);
                memory[a] = expected_[a] = background(a);
            }
        }
        auto restore = [&](uint32_t a, uint8_t) { memory[a] = expected_[a] = background(a); };
        for_each_byte(init["ram"], restore);
        for_each_byte(final_state["ram"], restore);
        return problem.str();
    }

private:
    static std::string hex(uint32_t value) {
        std::ostringstream text;
        text << std::hex << std::uppercase << value << "h";
        return text.str();
    }
    static void set_register(sim::x86::Registers& regs, const RegisterName& r,
                             const nlohmann::json& value) {
        if (r.general >= 0) {
            regs.set_word(static_cast<Reg16>(r.general), value.get<uint16_t>());
        } else {
            regs.seg[r.segment] = value.get<uint16_t>();
        }
    }

    x86_test::ProcessorBench bench_;
    sim::Machine* machine_;
    sim::x86::Processor* cpu_;
    std::vector<uint8_t> expected_;
};

class SiliconVectors : public ::testing::TestWithParam<VectorFile> {};

TEST_P(SiliconVectors, EveryTestOfTheFilePasses) {
    const VectorFile& file = GetParam();
    const std::vector<std::string> lines = gzip_lines(file.path);
    ASSERT_FALSE(lines.empty()) << file.path;
    Bench bench(file.cpu);
    unsigned ran = 0;
    unsigned failed = 0;
    for (const std::string& line : lines) {
        const nlohmann::json test = nlohmann::json::parse(line);
        if (left_out(test)) continue;
        ++ran;
        const std::string problem = bench.run(test);
        if (problem.empty()) continue;
        if (++failed <= kFailuresShown) {
            ADD_FAILURE() << "test " << test["idx"].get<int>() << " '"
                          << test["name"].get<std::string>() << "':" << problem;
        }
    }
    EXPECT_EQ(failed, 0u) << "of " << ran << " tests of " << file.path;
}

std::string file_name(const ::testing::TestParamInfo<VectorFile>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Silicon, SiliconVectors, ::testing::ValuesIn(vector_files()), file_name);

}  // namespace
