// How a byte from the adaptor reaches the PC four bits at a time.
//
// A byte goes out in two halves on the four data-carrying status lines
// (BUSY, PAPER END, SELECT, ERROR). The two adaptor types wire the halves
// differently, and the PC assembles them to match:
//   Type I:  first half  D3 D2 D1 D0,  second half D7 D6 D5 D4
//   Type II: first half  D6 D2 D1 D0,  second half D7 D5 D4 D3
// each listed as it lands on status bits 7, 5, 4, 3. BUSY is inverted by the
// port, so the adaptor drives its line low for a 1 in status bit 7.
#pragma once

#include <cstdint>

namespace sim {

enum class AdaptorType : uint8_t { TypeI, TypeII };

enum class NibblePhase : uint8_t { First, Second };

// The status line levels (kLine* bits) that make the PC read the given half
// of `value` in status bits 7, 5, 4, 3. ACK is left high.
uint8_t nibble_lines(AdaptorType type, NibblePhase phase, uint8_t value);

}  // namespace sim
