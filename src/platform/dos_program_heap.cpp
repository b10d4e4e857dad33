#include "platform/dos_program_heap.h"

namespace {

// Blocks lie one after the other from the start of the heap; each header
// tells how many payload bytes follow it.
struct BlockHeader {
    uint16_t payload_bytes;
    uint16_t state;
};
static_assert(sizeof(BlockHeader) == kHeapBlockHeaderBytes, "block header layout");

// Distinct marks rather than a 0/1 flag make a damaged block list easy to
// recognise in a memory dump.
const uint16_t kBlockFree = 0x4652;  // "RF"
const uint16_t kBlockUsed = 0x5355;  // "US"
const uint16_t kAlignment = 4;

uint8_t* heap_begin = nullptr;
uint8_t* heap_end = nullptr;

BlockHeader* header_at(uint8_t* place) {
    return reinterpret_cast<BlockHeader*>(place);
}

uint8_t* next_block(uint8_t* place) {
    return place + kHeapBlockHeaderBytes + header_at(place)->payload_bytes;
}

// Joins the free blocks that directly follow a free block into it.
void absorb_free_followers(uint8_t* place) {
    BlockHeader* header = header_at(place);
    for (uint8_t* next = next_block(place); next < heap_end; next = next_block(place)) {
        const BlockHeader* follower = header_at(next);
        if (follower->state != kBlockFree) return;
        header->payload_bytes = static_cast<uint16_t>(
            header->payload_bytes + kHeapBlockHeaderBytes + follower->payload_bytes);
    }
}

}  // namespace

void heap_setup(uint8_t* start, uint8_t* end) {
    heap_begin = start;
    heap_end = start;
    if (start == nullptr || end <= start) return;
    const size_t span = static_cast<size_t>(end - start);
    if (span < kHeapBlockHeaderBytes + kAlignment) return;
    // Payload sizes stay multiples of the alignment, so that every header
    // and every block stays aligned.
    size_t payload = (span - kHeapBlockHeaderBytes) & ~static_cast<size_t>(kAlignment - 1);
    if (payload > 0xFFFC) payload = 0xFFFC;
    heap_end = start + kHeapBlockHeaderBytes + payload;
    BlockHeader* first = header_at(start);
    first->payload_bytes = static_cast<uint16_t>(payload);
    first->state = kBlockFree;
}

void* heap_allocate(uint16_t bytes) {
    uint32_t wanted =
        (static_cast<uint32_t>(bytes) + kAlignment - 1) & ~static_cast<uint32_t>(kAlignment - 1);
    if (wanted == 0) wanted = kAlignment;
    for (uint8_t* place = heap_begin; place < heap_end; place = next_block(place)) {
        BlockHeader* header = header_at(place);
        if (header->state != kBlockFree) continue;
        absorb_free_followers(place);
        if (header->payload_bytes < wanted) continue;
        // Split off the rest when it can hold a header and a payload.
        const uint32_t rest = header->payload_bytes - wanted;
        if (rest >= kHeapBlockHeaderBytes + kAlignment) {
            header->payload_bytes = static_cast<uint16_t>(wanted);
            BlockHeader* remainder = header_at(next_block(place));
            remainder->payload_bytes = static_cast<uint16_t>(rest - kHeapBlockHeaderBytes);
            remainder->state = kBlockFree;
        }
        header->state = kBlockUsed;
        return place + kHeapBlockHeaderBytes;
    }
    return static_cast<void*>(nullptr);
}

void heap_release(void* block) {
    // Only a block that the walk reaches is given back, so that a pointer the
    // heap did not hand out cannot corrupt the block list.
    for (uint8_t* place = heap_begin; place < heap_end; place = next_block(place)) {
        if (place + kHeapBlockHeaderBytes != block) continue;
        BlockHeader* header = header_at(place);
        if (header->state == kBlockUsed) header->state = kBlockFree;
        return;
    }
}
