// One PC parallel port: the data, status and control registers at base,
// base+1 and base+2, and the connector a ParallelPeripheral plugs into.
//
// Data lines. While the port drives them, a read of the data register gives
// the lines: the latch, AND the peripheral's pull on an open-collector port
// (a totem-pole driver wins against any pull). While they are inputs, the
// read gives the peripheral's pull over the bus pull-ups (FFh with nothing
// attached). The lines are inputs when (control AND input_mask) equals
// input_value and input_mask is not 0, judged on the control byte as the PC
// last wrote it, bits 6-7 included; on a PS/2 system-board port the
// direction gate (the option register's mode bit) must allow it as well.
// A port with reads_back false has no read buffer on its data register: the
// latch still drives the lines, but a read finds nothing answering and the
// bus floats to FFh, in either direction.
//
// Status register: bits 3-7 are the peripheral's status lines with BUSY
// (bit 7) inverted; with nothing attached the lines float high, so an empty
// port reads 7Fh. Bits 0-2 have no line and read 1.
//
// Control register: bits 0-5 read back as written, bits 6-7 read 1. Every
// control write and every data write is passed on to the peripheral, even of
// an unchanged value. The interrupt enable is latched but no interrupt is
// raised (nothing on the simulated PC installs a printer interrupt handler).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "sim/machine.h"
#include "sim/machine_config.h"
#include "sim/parallel/parallel_peripheral.h"
#include "sim/port_device.h"

namespace sim {

class ParallelPort : public PortDevice {
public:
    // Claims base..base+2 of `machine` for as long as the port lives.
    ParallelPort(Machine& machine, const LptConfig& config);
    ~ParallelPort() override;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    uint16_t base() const { return config_.base; }
    const LptConfig& config() const { return config_; }

    // Mates `peripheral` with the connector, pulling whatever was plugged in
    // before; nullptr leaves the connector empty. Not owned.
    void attach(ParallelPeripheral* peripheral);
    void detach() { attach(nullptr); }
    ParallelPeripheral* peripheral() const { return peripheral_; }

    // On a PS/2 system board the direction bit takes effect only while the
    // board's option register holds the port in extended mode; the gate
    // answers that. Without a gate the input rule alone decides.
    void set_direction_gate(std::function<bool()> gate) { direction_gate_ = std::move(gate); }

    // The latches as the PC last wrote them (control with all eight bits).
    uint8_t data_latch() const { return data_latch_; }
    uint8_t control_latch() const { return control_; }
    // True while the port drives the data lines (they are not inputs).
    bool drives_data_lines() const;

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;

private:
    uint8_t read_data() const;
    uint8_t read_status() const;
    uint8_t read_control() const;
    uint8_t peripheral_pull() const;

    Machine& machine_;
    LptConfig config_;
    ParallelPeripheral* peripheral_ = nullptr;
    std::function<bool()> direction_gate_{};
    uint8_t data_latch_ = 0;
    uint8_t control_ = 0;
};

}  // namespace sim
