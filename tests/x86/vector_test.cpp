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
#include <set>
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
    explicit Bench(sim::CpuClass cpu, bool sixteen_bit_bus = false, uint32_t hz = 0)
        : bench_(cpu, sixteen_bit_bus, hz), machine_(bench_.machine.get()), cpu_(bench_.cpu.get()) {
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
            machine_->interrupt_flag().on();
        } else {
            machine_->interrupt_flag().off();
        }

        const uint64_t start_ps = machine_->now_ps();
        const StopReason stop = cpu_->run(1);
        charged_ = clocks_in(machine_->now_ps() - start_ps);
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

    // The processor clocks the last test's instruction was charged.
    uint64_t charged() const { return charged_; }

private:
    uint64_t clocks_in(uint64_t ps) const {
        const uint64_t hz = sim::cpu_clock_hz(machine_->config().pc);
        return (ps * hz + kPicosecondsPerSecond / 2) / kPicosecondsPerSecond;
    }
    static constexpr uint64_t kPicosecondsPerSecond = 1000000000000ull;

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
    uint64_t charged_ = 0;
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

// The clocks charged against the clocks measured, on the 8086 (a 16-bit
// bus: the captures are an 80C86A's). The counts are the instruction's own
// with its bytes waiting in the prefetch queue; on the chip the queue is
// empty or part full as the instruction starts, so that the execution unit
// may wait for a byte the bus has not fetched yet. A row's tolerance is
// what that wait comes to for the form: a clock for the second byte of an
// instruction at an odd address (the bus fetches the word below it), up to
// 2 more for a displacement or an immediate fetched behind the ModRM byte,
// and up to 3 for a jump refilling the queue at its target.
struct TimedForm {
    const char* files;  // the files' opcodes (and /reg), by spaces
    unsigned tolerance;
};
const TimedForm kTimedForms[] = {
    // Register and immediate forms whose bytes are all fetched ahead.
    {"04 05 0C 0D 14 15 1C 1D 24 25 2C 2D 34 35 3C 3D A8 A9", 0},
    {"40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 90 F5 F8 F9 FA FB FC FD", 0},
    {"B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 BA BB BC BD BE BF", 0},
    {"58 59 5A 5B 5C 5D 5E 5F 9D 9E A0 A1 C3 CB CF E2", 0},
    // The ALU and MOV forms with a ModRM byte: the odd address's clock.
    {"00 01 02 03 08 09 0A 0B 10 11 12 13 18 19 1A 1B 20 21 22 23", 1},
    {"28 29 2A 2B 30 31 32 33 38 39 3A 3B 84 85 88 89 8A 8B 8C 8D 8E", 1},
    {"06 07 0E 16 17 1E 1F 50 51 52 53 54 55 56 57 9C A2 A3 C4 C5", 1},
    {"91 92 93 94 95 96 97", 0},
    {"D0_0 D0_1 D0_2 D0_3 D0_4 D0_5 D0_7 D1_0 D1_1 D1_2 D1_3 D1_4 D1_5 D1_7", 1},
    {"FE_0 FE_1 FF_0 FF_1 F6_2 F6_3 F7_2 F7_3 D6", 1},
    // An immediate behind the ModRM byte and its displacement.
    {"80 81 82 83 86 87 C6 C7 F6_0 F6_1 F7_0 F7_1", 3},
    {"8F FF_6 FF_7", 3},
    // Jumps and calls: the queue refilled at the target.
    {"70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F E8 E9 EA EB", 3},
    {"9A C2 CA CC CD CE E3 FF_2 FF_3 FF_4 FF_5", 3},
    // The 8086's aliases of the Jcc (60h-6Fh) and the returns.
    {"60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F C0 C1 C8 C9", 3},
    // The string forms, single and repeated (each element exact): a single
    // STOS or SCAS takes a clock or two more than an element of the repeat
    // (STOS 11 against 10), and a REP with CX 0 ends in 9 clocks, its
    // prefix's 2 among them, which the model charges apart.
    {"A4 A6 A7 AA AB AC AD AE AF", 2},
    // IN and OUT: one bus cycle, or a word's two at an odd port. The DX
    // forms take 2 clocks less than the immediate ones on the chip, which
    // the machine's one share per port instruction does not tell apart.
    {"E4 E5 E6 E7", 1},
    {"EC ED EE EF", 2},
};

// The bench's clock makes its I/O bus cycle (bus_access_ps) the chip's own
// four clocks, with no wait state, as on the capture bench.
constexpr uint64_t kBusCycleClocks = 4;
uint32_t timed_bench_hz() {
    return static_cast<uint32_t>(kBusCycleClocks * 1000000000000ull /
                                 sim::PcConfig().bus_access_ps);
}

std::vector<std::string> words_of(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The row whose opcodes name the file (8086_80_7 is named by 80_7 or 80),
// and the word that names it.
const TimedForm* timed_form(const std::string& file_name, std::string& named_by) {
    const std::string opcode = file_name.substr(file_name.find('_') + 1);
    for (const TimedForm& form : kTimedForms) {
        for (const std::string& word : words_of(form.files)) {
            named_by = word;
            if (word == opcode || word == opcode.substr(0, opcode.find('_'))) return &form;
        }
    }
    return nullptr;
}

TEST(SiliconTiming, ChargedClocksMatchTheMeasuredWithinTheQueuesWait) {
    std::set<std::string> named;
    for (const VectorFile& file : vector_files()) {
        if (file.cpu != sim::CpuClass::I8088) continue;
        std::string named_by;
        const TimedForm* form = timed_form(file.name, named_by);
        if (form == nullptr) continue;
        named.insert(named_by);
        Bench bench(file.cpu, true, timed_bench_hz());
        unsigned shown = 0;
        for (const std::string& line : gzip_lines(file.path)) {
            const nlohmann::json test = nlohmann::json::parse(line);
            if (left_out(test) || !bench.run(test).empty()) continue;
            const long measured = test["cyc"].get<long>();
            const long charged = static_cast<long>(bench.charged());
            if (std::labs(measured - charged) > static_cast<long>(form->tolerance) &&
                ++shown <= kFailuresShown) {
                ADD_FAILURE() << file.name << " test " << test["idx"].get<int>() << " '"
                              << test["name"].get<std::string>() << "': charged " << charged
                              << " clocks, measured " << measured << ", tolerance "
                              << form->tolerance;
            }
        }
    }
    // Every opcode of the table names files of the suite (none is left
    // out by a typo).
    for (const TimedForm& form : kTimedForms) {
        for (const std::string& word : words_of(form.files))
            EXPECT_EQ(named.count(word), 1u) << "no vector file " << word;
    }
}

// A word's second bus cycle: every word on the 8088's byte-wide bus, a word
// at an odd address (or port) on the 8086's 16-bit bus, in memory, on the
// stack and through the ports.
TEST(BusCycles, AWordTakesTwoOnTheByteBusAndAtAnOddAddress) {
    struct Case {
        const char* what;
        bool sixteen_bit_bus;
        uint16_t address;  // BX, SP or DX
        std::vector<uint8_t> code;
        uint64_t clocks;
    };
    // MOV AX,[BX]: 8 and the address's 5; PUSH AX: 11; IN AX,DX: the port
    // share of 6 and a bus cycle of 4 for each cycle; 4 for a second cycle.
    const Case cases[] = {
        {"8088 MOV AX,[BX] even", false, 0x1000, {0x8B, 0x07}, 17},
        {"8088 MOV AX,[BX] odd", false, 0x1001, {0x8B, 0x07}, 17},
        {"8086 MOV AX,[BX] even", true, 0x1000, {0x8B, 0x07}, 13},
        {"8086 MOV AX,[BX] odd", true, 0x1001, {0x8B, 0x07}, 17},
        {"8088 MOV AL,[BX]", false, 0x1001, {0x8A, 0x07}, 13},
        {"8088 PUSH AX", false, 0x0100, {0x50}, 15},
        {"8086 PUSH AX even", true, 0x0100, {0x50}, 11},
        {"8086 PUSH AX odd", true, 0x0101, {0x50}, 15},
        {"8088 IN AX,DX", false, 0x0300, {0xED}, 14},
        {"8086 IN AX,DX even", true, 0x0300, {0xED}, 10},
        {"8086 IN AX,DX odd", true, 0x0301, {0xED}, 14},
        {"8086 IN AL,DX", true, 0x0301, {0xEC}, 10},
        {"8086 ES: MOV AX,[BX]", true, 0x1000, {0x26, 0x8B, 0x07}, 15},
    };
    constexpr uint16_t kCodeSegment = 0x2000;
    for (const Case& c : cases) {
        x86_test::ProcessorBench bench(sim::CpuClass::I8088, c.sixteen_bit_bus, timed_bench_hz());
        sim::x86::Registers& regs = bench.cpu->registers();
        regs.seg[sim::x86::kCS] = kCodeSegment;
        regs.ip = 0;
        regs.set_word(sim::x86::kBX, c.address);
        regs.set_word(sim::x86::kSP, c.address);
        regs.set_word(sim::x86::kDX, c.address);
        uint8_t* memory = bench.machine->memory();
        for (size_t i = 0; i < c.code.size(); ++i)
            memory[sim::Machine::linear_address(kCodeSegment, static_cast<uint16_t>(i))] =
                c.code[i];
        const uint64_t start_ps = bench.machine->now_ps();
        bench.cpu->run(1);
        const uint64_t ps_per_clock = 1000000000000ull / timed_bench_hz();
        EXPECT_EQ((bench.machine->now_ps() - start_ps) / ps_per_clock, c.clocks) << c.what;
    }
}

}  // namespace
