// The adaptor's on-board buffer RAM as the controller's local bus sees it.
//
// The 8 KB board decodes its one chip at 2000h-3FFFh only; the 32 KB board
// fills 0000h-7FFFh. Anywhere else nothing answers: reads float to FFh and
// writes are lost. A failing cell is a single bit stuck at 0 or 1.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

constexpr uint16_t kRam8kFirst = 0x2000;
constexpr uint32_t kRam8kBytes = 0x2000;
constexpr uint16_t kRam32kFirst = 0x0000;
constexpr uint32_t kRam32kBytes = 0x8000;
// What the data bus reads with no chip selected.
constexpr uint8_t kRamFloating = 0xFF;

class BufferRam {
public:
    // 8 gives the 8 KB board; any other size the 32 KB board.
    explicit BufferRam(uint8_t size_kb);

    bool holds(uint16_t address) const;
    uint8_t read(uint16_t address) const;
    void write(uint16_t address, uint8_t value);

    // A cell whose bit `bit` always reads `high`; one stuck cell per board.
    void set_stuck_bit(uint16_t address, uint8_t bit, bool high);

    uint16_t first_address() const { return first_; }
    uint32_t size_bytes() const { return static_cast<uint32_t>(cells_.size()); }

private:
    uint8_t apply_stuck_bit(uint16_t address, uint8_t value) const;

    uint16_t first_ = kRam32kFirst;
    std::vector<uint8_t> cells_;
    bool has_stuck_bit_ = false;
    uint16_t stuck_address_ = 0;
    uint8_t stuck_mask_ = 0;
    bool stuck_high_ = false;
};

}  // namespace sim
