// KORVEDIA.COM in DOSBox with less conventional memory free than its 64 KB
// segment: the program's heap is what lies between its data and its stack,
// so when the block DOS gives it is too small for the two screen-save
// buffers, the system prints its memory message and ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "dos/dosbox_session.h"
#include "link_map.h"

namespace {

constexpr uint32_t kShortOfZeroedData = 512;
constexpr uint32_t kEnvironmentParagraphs = 8;
constexpr uint32_t kMcbsInHole = 2;  // the environment's and the program's

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 32 KB: the image and its zeroed data take some 25 KB and the stack's
// reserve 4 KB, which leaves the heap less than the two 4 KB buffers.
TEST(MemoryInDosbox, TooSmallABlockGivesTheMemoryMessage) {
    const dos_test::DosboxRun run = dos_test::run_in_dosbox({"MEMHOLD 32", "SCRNCAP"}, "KORVEDIA");
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "\r\n\r\nInsufficient memory. Clear out some of your applications\r\n"
              "from DOS memory.");
    EXPECT_TRUE(run.screens.empty());
}

// A resident program leaves a hole below a block it keeps: DOS puts the
// environment copy (8 paragraphs in DOSBox) and then the program into the
// hole, so the program's block holds the file but not its zeroed data, and
// the resident block's memory control block follows at once. The program
// must see that before it writes above its file: the memory message, and
// every MCB of the chain still an M up to the final Z.
TEST(MemoryInDosbox, ABlockShortOfTheZeroedDataLeavesTheArenaIntact) {
    const std::string base = dos_test::dos_build_file("KORVEDIA");
    const dos_memory::LinkMap map = dos_memory::read_link_map(read_file(base + ".map"));
    uint32_t heap_start = 0;
    ASSERT_TRUE(map.symbol_address("_heap_start", heap_start));
    const uint32_t file_end = 0x100 + static_cast<uint32_t>(read_file(base + ".COM").size());
    // Half a kilobyte short of the zeroed data's end, and still above the
    // file's, so that DOS loads the program.
    const uint32_t block_bytes = heap_start - kShortOfZeroedData;
    ASSERT_GT(block_bytes, file_end + kShortOfZeroedData / 2);
    const uint32_t hole = block_bytes / 16 + kEnvironmentParagraphs + kMcbsInHole;

    dos_test::DosboxSettings settings;
    settings.after = {"ARENA > ARENA.TXT"};
    settings.read_back = {"ARENA.TXT"};
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({"ARENA " + std::to_string(hole)}, "KORVEDIA", settings);
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "\r\n\r\nInsufficient memory. Clear out some of your applications\r\n"
              "from DOS memory.");
    ASSERT_EQ(run.files.count("ARENA.TXT"), 1u);
    const std::string& arena = run.files.at("ARENA.TXT");
    std::istringstream lines(arena);
    std::string segment;
    std::string type;
    std::string owner;
    std::string size;
    std::string last_type;
    int blocks = 0;
    while (lines >> segment >> type >> owner >> size) {
        ++blocks;
        if (!last_type.empty()) {
            EXPECT_EQ(last_type, "M") << arena;
        }
        last_type = type;
    }
    EXPECT_EQ(last_type, "Z") << "the chain reaches its last block:\n" << arena;
    EXPECT_GE(blocks, 4) << arena;
}

// A block below 64 KB that still holds code, data, both buffers and the
// stack: the block is left as it is and the program runs.
TEST(MemoryInDosbox, ABlockBelow64KbThatHoldsEverythingRuns) {
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({"MEMHOLD 62", "KEYSTUFF ESC"}, "KORVEDIA");
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\r\n ");
}

}  // namespace
