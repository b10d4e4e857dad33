// A device on the PC's I/O bus: it answers reads and writes of the ports it
// claims, and may tell the machine when its next timed event is due so that
// busy-wait skipping lands exactly on it.
#pragma once

#include <cstdint>

namespace sim {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual uint8_t read_port(uint16_t port) = 0;
    virtual void write_port(uint16_t port, uint8_t value) = 0;
    // Virtual time (ps) of the next change this device makes on its own, or
    // UINT64_MAX when none is pending.
    virtual uint64_t next_event_ps(uint64_t /*now_ps*/) const { return UINT64_MAX; }
};

}  // namespace sim
