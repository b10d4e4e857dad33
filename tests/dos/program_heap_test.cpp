// The heap of the DOS build on a host buffer: first fit, splitting, reuse of
// released blocks, and failure when the range cannot hold a request.
#include "platform/dos_program_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class ProgramHeap : public ::testing::Test {
protected:
    void set_up_heap(size_t bytes) {
        arena.assign(bytes, 0xCC);
        heap_setup(arena.data(), arena.data() + arena.size());
    }
    bool inside(const void* block, size_t bytes) const {
        const uint8_t* p = static_cast<const uint8_t*>(block);
        return p >= arena.data() && p + bytes <= arena.data() + arena.size();
    }
    alignas(16) std::vector<uint8_t> arena;
};

// What the system asks for: the two screen-save buffers, kept to the end,
// and the loopback frame, taken and given back on every test run.
TEST_F(ProgramHeap, HoldsTheSaveBuffersAndTheLoopbackFrameRunAfterRun) {
    set_up_heap(2 * (4096 + kHeapBlockHeaderBytes) + 64 + kHeapBlockHeaderBytes);
    void* panel = heap_allocate(4096);
    void* message = heap_allocate(4096);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(inside(panel, 4096));
    EXPECT_TRUE(inside(message, 4096));
    EXPECT_GE(static_cast<uint8_t*>(message) - static_cast<uint8_t*>(panel), 4096);
    std::memset(panel, 0x11, 4096);
    std::memset(message, 0x22, 4096);
    for (int run = 0; run < 100; ++run) {
        void* frame = heap_allocate(64);
        ASSERT_NE(frame, nullptr) << "run " << run;
        EXPECT_TRUE(inside(frame, 64));
        std::memset(frame, 0x33, 64);
        heap_release(frame);
    }
    EXPECT_EQ(static_cast<uint8_t*>(panel)[4095], 0x11) << "the frame never overlapped a buffer";
    EXPECT_EQ(static_cast<uint8_t*>(message)[0], 0x22);
}

TEST_F(ProgramHeap, ARequestTheRangeCannotHoldFailsAndTheRestStaysUsable) {
    set_up_heap(6000);
    void* first = heap_allocate(4096);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(heap_allocate(4096), nullptr);
    void* small = heap_allocate(1000);
    EXPECT_NE(small, nullptr);
    EXPECT_TRUE(inside(small, 1000));
}

TEST_F(ProgramHeap, ReleasedNeighboursJoinIntoOneBlock) {
    set_up_heap(3 * (1000 + kHeapBlockHeaderBytes));
    void* a = heap_allocate(1000);
    void* b = heap_allocate(1000);
    void* c = heap_allocate(1000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(heap_allocate(4), nullptr);
    heap_release(a);
    heap_release(b);
    void* joined = heap_allocate(2000);
    EXPECT_EQ(joined, a) << "a and b together hold 2000 bytes and their headers";
}

TEST_F(ProgramHeap, BlocksAreFourByteAligned) {
    set_up_heap(256);
    for (uint16_t bytes : {1, 3, 5, 7}) {
        void* block = heap_allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u) << bytes << " bytes";
    }
}

TEST_F(ProgramHeap, ARangeSmallerThanABlockLeavesTheHeapEmpty) {
    set_up_heap(kHeapBlockHeaderBytes + 3);
    EXPECT_EQ(heap_allocate(1), nullptr);
    heap_setup(arena.data() + 4, arena.data());  // end below start
    EXPECT_EQ(heap_allocate(1), nullptr);
}

TEST_F(ProgramHeap, ReleaseIgnoresPointersItDidNotHandOut) {
    set_up_heap(512);
    void* block = heap_allocate(100);
    ASSERT_NE(block, nullptr);
    heap_release(nullptr);
    heap_release(static_cast<uint8_t*>(block) + 4);  // inside a block, not its start
    heap_release(block);
    heap_release(block);  // a second release of the same block
    void* again = heap_allocate(400);
    EXPECT_EQ(again, block) << "the block list survived the stray releases";
}

}  // namespace
