/*
 * Keeps the table that maps each I/O port to the device claiming it. attach fills the table and
 * records the claimed range; detach goes through those records to find the entries to clear.
 * devices_ holds a device once, however many ranges it claims.
 */
#include "sim/port_space.h"

#include <algorithm>

namespace sim {

namespace {

// Nothing answers on the bus: the data lines float high.
class UnclaimedPort final : public PortDevice {
public:
    uint8_t read_port(uint16_t) override { return 0xFF; }
    void write_port(uint16_t, uint8_t) override {}
};

}  // namespace

PortSpace::PortSpace()
    : ports_(zeroed_array<PortEntry>(kPortCount)), unclaimed_(new UnclaimedPort) {}

PortSpace::~PortSpace() = default;

void PortSpace::attach(uint16_t first_port, uint16_t count, PortDevice* device) {
    if (device == nullptr) return;
    // Summed in 32 bits so that a range near the top is cut at kPortCount instead of wrapping:
    // FFFEh + 3 is 10001h, not 1.
    const uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(first_port) + count, kPortCount);
    for (uint32_t port = first_port; port < end; ++port) ports_[port].device = device;
    claims_.push_back(PortClaim{device, first_port, static_cast<uint16_t>(end - first_port)});
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end()) {
        devices_.push_back(device);
    }
}

void PortSpace::detach(PortDevice* device) {
    for (const PortClaim& claim : claims_) {
        if (claim.device != device) continue;
        const uint32_t end = static_cast<uint32_t>(claim.first_port) + claim.count;
        for (uint32_t port = claim.first_port; port < end; ++port) {
            // A later attach may have taken this port over, and its entry must stay. A cleared
            // port becomes null; an earlier claimant is not put back.
            if (ports_[port].device == device) ports_[port].device = nullptr;
        }
    }
    claims_.erase(
        std::remove_if(claims_.begin(), claims_.end(),
                       [device](const PortClaim& claim) { return claim.device == device; }),
        claims_.end());
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

}  // namespace sim
