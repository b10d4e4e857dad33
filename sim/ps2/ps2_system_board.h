// The PS/2 system-board registers that hold the built-in parallel port's
// mode: the setup register at 94h and the option register at 102h.
//
// The setup register reads back what was last written (FFh at power-on).
// The option register answers only while the setup register's bit 7 is 0;
// otherwise a read finds the bus floating (FFh) and a write is lost. Its bit 7
// is the parallel port's mode, set at power-on from the description; the
// other bits are latched and read back (at power-on: board, diskette, serial
// on COM1 and parallel port enabled, the port's address select matching its
// base) but the model does not move or switch off devices through them.
#pragma once

#include <cstdint>

#include "sim/machine.h"
#include "sim/machine_config.h"
#include "sim/port_device.h"

namespace sim {

class Ps2SystemBoard : public PortDevice {
public:
    // Claims ports 94h and 102h of `machine` for as long as the board lives.
    // `parallel_base` is the base of the board's own parallel port, 0 when
    // it has none.
    Ps2SystemBoard(Machine& machine, Ps2PortMode mode, uint16_t parallel_base);
    ~Ps2SystemBoard() override;
    Ps2SystemBoard(const Ps2SystemBoard&) = delete;
    Ps2SystemBoard& operator=(const Ps2SystemBoard&) = delete;

    // True while the option register holds the parallel port in extended
    // (bi-directional) mode: the direction bit then takes effect.
    bool extended_mode() const;
    bool setup_open() const;
    uint8_t setup_register() const { return setup_; }
    uint8_t option_register() const { return option_; }

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;

private:
    Machine& machine_;
    uint8_t setup_ = 0;
    uint8_t option_ = 0;
};

// The option register as the POST leaves it for the given mode and port base.
uint8_t ps2_power_on_option(Ps2PortMode mode, uint16_t parallel_base);

}  // namespace sim
