// What plugs into a parallel port's connector, seen from the port.
//
// The port tells the peripheral what its output latches hold and asks it what
// it drives back. Values are given in register terms so that both sides speak
// the PC's control-port values; the one line inversion the port itself makes
// on the way in (BUSY reads inverted in status bit 7) is applied by the port.
//
// Lifetime: the port holds a plain pointer to the peripheral from attach to
// detach; the owner keeps the peripheral alive for that time. A peripheral
// may be plugged and unplugged at any moment, also in the middle of an
// exchange, exactly as a cable can be pulled.
#pragma once

#include <cstdint>

namespace sim {

class ParallelPeripheral {
public:
    virtual ~ParallelPeripheral() = default;

    // The data register's latch as the port drives it onto the data lines;
    // called on every write to the data register, also when the lines are
    // currently inputs (the latch still changes).
    virtual void data_latch_written(uint8_t value) = 0;
    // The control register as written (bits 0-5: STROBE, AUTOFD, INIT,
    // SELECTIN, IRQ enable, direction; bits 6-7 exactly as the PC wrote
    // them); called on every write, even of the same value, because repeated
    // writes are how the PC times its strobes.
    virtual void control_written(uint8_t value) = 0;
    // Levels of the five status input lines, in their status-register bit
    // positions (bit 3 ERROR, 4 SELECT, 5 PAPER END, 6 ACK, 7 BUSY), 1 = high.
    // Bits 0-2 are ignored. Asked on every read of the status register.
    virtual uint8_t status_lines() = 0;
    // The peripheral's pull on the data lines: a bit 0 pulls that line low
    // (the lines are open towards the peripheral), FFh pulls nothing. Asked on
    // every read of the data register that the lines can reach: while the
    // port has turned them to inputs, or always on an open-collector port.
    virtual uint8_t data_lines_pulled() = 0;

    // The moment the connector is mated: the levels the port's latches put on
    // the lines at that instant, given without counting as a register write
    // (no strobe edge happened; the lines just appeared). Default: nothing.
    virtual void connected(uint8_t /*data_latch*/, uint8_t /*control*/) {}
    // The moment the connector is pulled; no further calls come until the
    // next connected(). Default: nothing.
    virtual void disconnected() {}
};

}  // namespace sim
