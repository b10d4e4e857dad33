// DOSBox 0.74's BIOS service stubs: where its vectors point in segment F000h
// and the callback each stub's FE 38 instruction names, so that the power-on
// code can lay them out and the simulated processor can serve them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

struct DosboxStub {
    uint8_t interrupt;
    uint16_t offset;  // in the ROM segment
    bool sti;         // the stub enables interrupts before its callback
    uint16_t callback;
};

// STI, ahead of the callback in the stubs that enable interrupts.
constexpr uint8_t kStiOpcode = 0xFB;
// DOSBox's callback instruction: FE 38, then the callback's 16-bit number.
constexpr uint8_t kDosboxCallbackOpcode = 0xFE;
constexpr uint8_t kDosboxCallbackModrm = 0x38;

size_t dosbox_stub_count();
const DosboxStub& dosbox_stub_at(size_t index);

// The interrupt whose stub names `callback`; false for a callback no stub has.
bool interrupt_of_dosbox_callback(uint16_t callback, uint8_t& interrupt);

}  // namespace sim
