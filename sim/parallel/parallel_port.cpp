/*
 * Turns accesses to the port's registers into latch changes and calls on the plugged-in
 * peripheral. A write stores its latch and then tells the peripheral; a read is worked out afresh
 * from the latches and the lines at that moment. The control latch also takes part in choosing the
 * data direction, so a control write can change what the next data read gives.
 */
#include "sim/parallel/parallel_port.h"

#include "sim/parallel/parallel_registers.h"

namespace sim {

ParallelPort::ParallelPort(Machine& machine, const LptConfig& config)
    : machine_(machine),
      config_(config),
      data_latch_(config.power_on_data),
      control_(kLptPowerOnControl) {
    machine_.ports().attach(config_.base, kLptRegisterCount, this);
}

// The peripheral is not told: at tear-down it may already be gone, and a
// port that ceases to exist has no connector left to pull.
ParallelPort::~ParallelPort() {
    machine_.ports().detach(this);
}

void ParallelPort::attach(ParallelPeripheral* peripheral) {
    // Attaching the same peripheral again is not a replug: it gets neither call.
    if (peripheral == peripheral_) return;
    // The old peripheral is told while peripheral_ still points at it, the new one only once the
    // pointer is set, so a port access made from connected() already reaches it.
    if (peripheral_ != nullptr) peripheral_->disconnected();
    peripheral_ = peripheral;
    if (peripheral_ != nullptr) peripheral_->connected(data_latch_, control_);
}

bool ParallelPort::drives_data_lines() const {
    if (config_.input_mask == 0) return true;
    // With mask and value both 20h, control 0Ch leaves the port driving, while 2Ch turns the lines
    // to inputs if the gate agrees.
    if ((control_ & config_.input_mask) != config_.input_value) return true;
    if (direction_gate_ && !direction_gate_()) return true;
    return false;
}

uint8_t ParallelPort::peripheral_pull() const {
    return peripheral_ != nullptr ? peripheral_->data_lines_pulled() : kLptNoPull;
}

uint8_t ParallelPort::read_data() const {
    // Without a read buffer nothing answers on the bus during the read.
    if (!config_.reads_back) return kLptLinesFloating;
    if (!drives_data_lines()) return kLptLinesFloating & peripheral_pull();
    if (config_.open_collector) return data_latch_ & peripheral_pull();
    return data_latch_;
}

uint8_t ParallelPort::read_status() const {
    const uint8_t lines = peripheral_ != nullptr ? peripheral_->status_lines() : kLptStatusLines;
    // Empty port: F8h with BUSY flipped is 78h, and the unwired bits make it 7Fh.
    return static_cast<uint8_t>(((lines & kLptStatusLines) ^ kLptStatusBusy) | kLptStatusUnwired);
}

uint8_t ParallelPort::read_control() const {
    // A written 0Ch reads back as CCh.
    return static_cast<uint8_t>((control_ & kLptControlLatched) | kLptControlUnlatched);
}

uint8_t ParallelPort::read_port(uint16_t port) {
    switch (static_cast<uint16_t>(port - config_.base)) {
        case kLptDataOffset:
            return read_data();
        case kLptStatusOffset:
            return read_status();
        case kLptControlOffset:
            return read_control();
        default:
            return kLptLinesFloating;
    }
}

void ParallelPort::write_port(uint16_t port, uint8_t value) {
    switch (static_cast<uint16_t>(port - config_.base)) {
        case kLptDataOffset:
            data_latch_ = value;
            if (peripheral_ != nullptr) peripheral_->data_latch_written(value);
            break;
        case kLptControlOffset:
            // All eight bits are kept, since the input rule may test bits 6-7; only read_control
            // masks them.
            control_ = value;
            if (peripheral_ != nullptr) peripheral_->control_written(value);
            break;
        default:
            // The status register has no latch; a write goes nowhere.
            break;
    }
}

}  // namespace sim
