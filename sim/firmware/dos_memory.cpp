/*
 * Reads and rewrites the chain of memory blocks in the emulated memory. A resize looks at the
 * control block just below the given segment, works out how far that block could reach, then
 * either reports this limit or writes the new layout. Arguments, results and errors travel in the
 * registers, and no copy of the chain is kept outside the emulated memory.
 */
#include "sim/firmware/dos_memory.h"

#include "sim/devices/bios_data_area.h"

namespace sim {

namespace {
constexpr uint16_t kErrorNotEnoughMemory = 8;
constexpr uint16_t kErrorInvalidBlock = 9;
}  // namespace

uint16_t memory_top_segment(const Machine& machine) {
    return static_cast<uint16_t>(reported_memory_kb(machine.config().pc) * kParagraphsPerKb);
}

void write_memory_block(Machine& machine, uint16_t mcb_segment, uint8_t type, uint16_t owner,
                        uint16_t paragraphs) {
    uint8_t* mcb = machine.memory() + Machine::linear_address(mcb_segment, 0);
    mcb[kMcbType] = type;
    mcb[kMcbOwner] = static_cast<uint8_t>(owner);
    mcb[kMcbOwner + 1] = static_cast<uint8_t>(owner >> 8);
    mcb[kMcbParagraphs] = static_cast<uint8_t>(paragraphs);
    mcb[kMcbParagraphs + 1] = static_cast<uint8_t>(paragraphs >> 8);
}

// Nothing is written to the chain before the size is accepted, so a refused call leaves it as it
// was.
void resize_memory_block(Machine& machine, CpuRegisters& regs) {
    const uint16_t mcb_segment = static_cast<uint16_t>(regs.es - 1);
    const uint8_t* mcb = machine.memory() + Machine::linear_address(mcb_segment, 0);
    const uint8_t type = mcb[kMcbType];
    // ES = 0 wraps the control block's segment to FFFFh, so it is refused whatever byte lies
    // there.
    if (regs.es == 0 || (type != kMcbMiddle && type != kMcbLast)) {
        regs.ax = kErrorInvalidBlock;
        regs.carry = true;
        return;
    }
    const uint16_t owner = static_cast<uint16_t>(mcb[kMcbOwner] | (mcb[kMcbOwner + 1] << 8));
    const uint16_t size =
        static_cast<uint16_t>(mcb[kMcbParagraphs] | (mcb[kMcbParagraphs + 1] << 8));
    // A block can take the free block after it; the last one reaches to
    // the top of memory.
    uint32_t largest = size;
    uint8_t end_type = type;  // the type of whatever ends the stretch
    if (type == kMcbMiddle) {
        const uint16_t next = static_cast<uint16_t>(regs.es + size);
        const uint8_t* after = machine.memory() + Machine::linear_address(next, 0);
        const uint16_t next_owner =
            static_cast<uint16_t>(after[kMcbOwner] | (after[kMcbOwner + 1] << 8));
        if (next_owner == kMcbOwnerFree) {
            // The extra 1 is the neighbour's control block, whose paragraph is gained in the
            // merge.
            largest += 1u + static_cast<uint16_t>(after[kMcbParagraphs] |
                                                  (after[kMcbParagraphs + 1] << 8));
            end_type = after[kMcbType];
        }
    }
    if (regs.bx > largest) {
        regs.ax = kErrorNotEnoughMemory;
        regs.bx = static_cast<uint16_t>(largest);
        regs.carry = true;
        return;
    }
    if (regs.bx < largest) {
        // The rest becomes a free block of its own.
        write_memory_block(machine, mcb_segment, kMcbMiddle, owner, regs.bx);
        // For ES = 1000h, 8000h paragraphs and BX = 2000h, the free control block lands at 3000h
        // and describes 5FFFh. It takes over the end type, so a chain that ended here still ends
        // here.
        write_memory_block(machine, static_cast<uint16_t>(regs.es + regs.bx), end_type,
                           kMcbOwnerFree, static_cast<uint16_t>(largest - regs.bx - 1));
    } else {
        write_memory_block(machine, mcb_segment, end_type, owner, regs.bx);
    }
    regs.carry = false;
}

}  // namespace sim
