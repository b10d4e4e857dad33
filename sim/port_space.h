// The board's I/O port space: which device answers each of the 65 536 ports.
// Devices claim ports for as long as they live; a device is not owned. A
// later claim of the same port takes it over; detaching frees only the
// ports that still belong to the device. Unclaimed ports read FFh.
//
// Only the dispatch lives here: the machine (sim/machine.h) charges each
// access its time and shows it to the tracer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/port_device.h"
#include "sim/zeroed_array.h"

namespace sim {

class PortSpace {
public:
    PortSpace();
    ~PortSpace();
    PortSpace(const PortSpace&) = delete;
    PortSpace& operator=(const PortSpace&) = delete;

    void attach(uint16_t first_port, uint16_t count, PortDevice* device);
    void detach(PortDevice* device);

    // The device that answers `port`: every IN and OUT comes here.
    PortDevice& device_at(uint16_t port) const {
        PortDevice* device = ports_[port].device;
        return device != nullptr ? *device : *unclaimed_;
    }
    // The distinct devices attached, in the order first attached (the
    // busy-wait skip asks each for its next event).
    const std::vector<PortDevice*>& devices() const { return devices_; }

private:
    static constexpr uint32_t kPortCount = 0x10000;

    // One entry of the port table: the device that claimed the port, or
    // nullptr for a port no device claims, so that the table can start as
    // zero pages.
    struct PortEntry {
        PortDevice* device;
    };
    // The ports a device claimed, so that detaching it looks at those
    // instead of reading the whole table (and faulting in all its pages).
    struct PortClaim {
        PortDevice* device;
        uint16_t first_port;
        uint16_t count;
    };

    ZeroedArray<PortEntry> ports_;
    std::vector<PortDevice*> devices_;  // distinct attached devices
    std::vector<PortClaim> claims_;     // in the order made
    // What answers the ports no device claims (they read FFh). Kept out of
    // this header, so that the compiler does not guess it as the target of
    // every port access and test for it on the way to the real device.
    std::unique_ptr<PortDevice> unclaimed_;
};

}  // namespace sim
