// A device on the PC's I/O bus: it answers reads and writes of the ports it
// claims, and may tell the machine when its next timed event is due so that
// busy-wait skipping lands exactly on it, and how long a read's value holds
// so that a wait loop on the port can be charged in one step.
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
    // True when reading `port` changes nothing in the device, so that reads
    // whose values are thrown away need not reach read_port at all.
    virtual bool reads_change_nothing(uint16_t /*port*/) const { return false; }
    // For a port whose reads change nothing in the device: the virtual time
    // (ps) before which a read gives what a read now gives, at least the
    // next picosecond. 0, the default, when a read has an effect of its own
    // or the device cannot say: then every read of a wait loop must reach
    // read_port.
    virtual uint64_t quiet_read_holds_until(uint16_t /*port*/) { return 0; }
};

}  // namespace sim
