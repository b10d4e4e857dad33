// KORVEDIA.COM on the simulated PC's processor, loaded into a memory block
// that DOS cut short, with another program's block right after it: the
// memory message, exit code 1, and the memory arena as it was. A block of
// about the file's size leaves no room for the zeroed data and the stack,
// and clearing the zeroed data or putting the stack at the block's top
// would overwrite the next block's memory control block.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "link_map.h"
#include "sim/firmware/dos_memory.h"
#include "sim/firmware/dos_program.h"
#include "sim/simulated_pc.h"
#include "sim/x86/processor.h"

namespace {

using sim::Machine;

constexpr uint16_t kParagraphBytes = 16;
constexpr uint16_t kResidentOwner = 0x0070;  // a resident program's PSP
constexpr uint16_t kResidentParagraphs = 64;
constexpr uint8_t kResidentPattern = 0xA5;
constexpr uint64_t kInstructionLimit = 20000000;

const char kMemoryMessage[] =
    "\r\n\r\nInsufficient memory. Clear out some of your applications\r\n"
    "from DOS memory.";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Mcb {
    uint8_t type;
    uint16_t owner;
    uint16_t paragraphs;
};

Mcb mcb_at(const Machine& machine, uint16_t segment) {
    const uint8_t* at = machine.memory() + Machine::linear_address(segment, 0);
    return {at[sim::kMcbType],
            static_cast<uint16_t>(at[sim::kMcbOwner] | at[sim::kMcbOwner + 1] << 8),
            static_cast<uint16_t>(at[sim::kMcbParagraphs] | at[sim::kMcbParagraphs + 1] << 8)};
}

// The block's size in bytes beyond a point of the program's memory.
struct BlockCase {
    const char* name;
    bool from_heap_start;  // counted from _heap_start, else from the file's end
    uint16_t extra_bytes;
};

const BlockCase kBlocks[] = {
    // Only the file and the stack's first word, as DOS's loader needs.
    {"FileOnly", false, 2},
    {"FileAndOneKb", false, 1024},
    {"ZeroedDataAndHalfAKbStack", true, 512},
    // Room for the C++ side, whose heap is then empty: its own message.
    {"ZeroedDataAndFourKbStack", true, 4096},
};

void PrintTo(const BlockCase& block_case, std::ostream* out) {
    *out << block_case.name;
}

class ShortBlockOnSimulator : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ShortBlockOnSimulator, GivesTheMemoryMessageAndLeavesTheNextBlockIntact) {
    const BlockCase& block_case = GetParam();
    const std::string base = dos_test::dos_build_file("KORVEDIA");
    const std::string image = read_file(base + ".COM");
    const dos_memory::LinkMap map = dos_memory::read_link_map(read_file(base + ".map"));
    uint32_t heap_start = 0;
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(map.symbol_address("_heap_start", heap_start));

    sim::MachineConfig config;
    config.adaptor.present = false;
    sim::SimulatedPc pc(config);
    sim::x86::Processor cpu(pc.machine, pc.dos);
    std::string problem;
    ASSERT_TRUE(sim::load_com_program(pc.machine, pc.dos,
                                      reinterpret_cast<const uint8_t*>(image.data()), image.size(),
                                      "", "A:\\KORVEDIA.COM", cpu.registers(), problem))
        << problem;

    // The arena cut as a resident program leaves it: the program's block,
    // the resident block right after it, and the free rest.
    const uint16_t psp = cpu.registers().seg[sim::x86::kCS];
    const uint32_t end = block_case.from_heap_start ? heap_start : 0x100 + image.size();
    const uint16_t paragraphs = static_cast<uint16_t>(
        (end + block_case.extra_bytes + kParagraphBytes - 1) / kParagraphBytes);
    const uint16_t resident = static_cast<uint16_t>(psp + paragraphs);
    const uint16_t rest = static_cast<uint16_t>(resident + 1 + kResidentParagraphs);
    const uint16_t top = sim::memory_top_segment(pc.machine);
    sim::write_memory_block(pc.machine, static_cast<uint16_t>(psp - 1), sim::kMcbMiddle, psp,
                            paragraphs);
    sim::write_memory_block(pc.machine, resident, sim::kMcbMiddle, kResidentOwner,
                            kResidentParagraphs);
    uint8_t* resident_bytes = pc.machine.memory() + Machine::linear_address(resident + 1, 0);
    std::fill(resident_bytes, resident_bytes + kResidentParagraphs * kParagraphBytes,
              kResidentPattern);
    sim::write_memory_block(pc.machine, rest, sim::kMcbLast, sim::kMcbOwnerFree,
                            static_cast<uint16_t>(top - rest - 1));
    uint8_t* program = pc.machine.memory() + Machine::linear_address(psp, 0);
    const uint16_t sp = static_cast<uint16_t>(paragraphs * kParagraphBytes - 2);
    program[2] = static_cast<uint8_t>(resident);  // the PSP's memory top
    program[3] = static_cast<uint8_t>(resident >> 8);
    program[sp] = 0;
    program[sp + 1] = 0;
    cpu.registers().set_word(sim::x86::kSP, sp);

    ASSERT_EQ(cpu.run(kInstructionLimit), sim::x86::StopReason::ProcessEnded) << cpu.fault().cause;
    EXPECT_EQ(pc.dos.exit_code, 1);
    EXPECT_EQ(pc.dos.standard_output, kMemoryMessage);

    const Mcb own = mcb_at(pc.machine, static_cast<uint16_t>(psp - 1));
    EXPECT_EQ(own.type, sim::kMcbMiddle);
    EXPECT_EQ(own.paragraphs, paragraphs);
    const Mcb next = mcb_at(pc.machine, resident);
    EXPECT_EQ(next.type, sim::kMcbMiddle) << "the resident block's MCB";
    EXPECT_EQ(next.owner, kResidentOwner);
    EXPECT_EQ(next.paragraphs, kResidentParagraphs);
    size_t changed = 0;
    for (size_t i = 0; i < kResidentParagraphs * kParagraphBytes; ++i) {
        if (resident_bytes[i] != kResidentPattern) ++changed;
    }
    EXPECT_EQ(changed, 0u) << "bytes of the resident block written";
    const Mcb last = mcb_at(pc.machine, rest);
    EXPECT_EQ(last.type, sim::kMcbLast);
    EXPECT_EQ(last.paragraphs, static_cast<uint16_t>(top - rest - 1));
}

INSTANTIATE_TEST_SUITE_P(Blocks, ShortBlockOnSimulator, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
