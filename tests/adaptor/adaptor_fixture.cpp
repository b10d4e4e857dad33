#include "adaptor/adaptor_fixture.h"

#include <stdexcept>

#include "diagnostics/loopback.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/serial_eeprom.h"
#include "link/link_control.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "platform/sim_pc.h"
#include "sim/adaptor/link_lines.h"
#include "support/builtin_machine.h"

namespace adaptor_test {

namespace {

// The pin-level EEPROM driver's lines: the data lines carry chip select and
// the serial input (sim/adaptor/link_lines.h); control bit 0 (STROBE) is the
// serial clock, with SELECT IN, INIT and AUTO FEED released; status bit 7
// (BUSY) the serial output.
constexpr uint8_t kEepromDeselected = 0x00;
constexpr uint8_t kEepromSelected = sim::kDataEepromCs;
constexpr uint8_t kEepromClockLow = 0x10;
constexpr uint8_t kEepromClockHigh = 0x11;
// Writes of one clock phase and of the ending control values, at the pace
// the utility gives its own instructions.
constexpr int kClockPhaseWrites = 5;
constexpr int kEndWrites = 2;
constexpr uint64_t kReadyPollUs = 100;

}  // namespace

sim::MachineConfig machine_with(const sim::AdaptorConfig& adaptor) {
    sim::MachineConfig config = test_support::preset("default");
    config.adaptor = adaptor;
    return config;
}

AdaptorBench::AdaptorBench(const sim::MachineConfig& machine, LinkMode::Value mode)
    : pc_(sim::build_simulated_pc(machine)) {
    if (pc_ == nullptr || pc_->adaptor_port() == nullptr) {
        throw std::runtime_error("the machine has no port for the adaptor");
    }
    recorder_ = std::make_unique<test_support::TraceRecorder>(pc_->machine);
    pc_->machine.set_port_tracer(recorder_.get());
    sim_pc::attach_machine(pc_.get());
    // The system's records start afresh, as at the start of a run; the link
    // is on the adaptor's port in `mode`, as unit detection leaves it.
    reset_adaptor_link();
    test_verdicts = TestVerdicts();
    loopback_status = LoopbackStatus();
    const uint16_t base = pc_->adaptor_port()->base();
    adaptor_link.data_port = base;
    adaptor_link.status_port = static_cast<uint16_t>(base + kParallelStatusOffset);
    adaptor_link.control_port = static_cast<uint16_t>(base + kParallelControlOffset);
    select_link_mode(mode);
    for (uint8_t i = 0; i < kStationAddressBytes; ++i)
        adaptor_link.station_address[i] = kStation[i];
}

AdaptorBench::~AdaptorBench() {
    sim_pc::attach_machine(nullptr);
    pc_->machine.set_port_tracer(nullptr);
}

void AdaptorBench::wait_us(uint64_t us) {
    machine().advance_ps(us * sim::kPicosecondsPerMicrosecond);
}

bool AdaptorBench::eeprom_ready() {
    out_data(kEepromSelected);
    out_control(kEepromClockLow);
    const bool ready = (in_status() & kStatusBusy) != 0;
    out_data(kEepromDeselected);
    out_control(kControlRest);
    return ready;
}

uint64_t AdaptorBench::us_until_eeprom_ready() {
    const uint64_t start = now_ps();
    while (!eeprom_ready()) wait_us(kReadyPollUs);
    return (now_ps() - start) / sim::kPicosecondsPerMicrosecond;
}

void AdaptorBench::eeprom_instruction(const std::vector<int>& bits) {
    const auto clock = [this] {
        for (int i = 0; i < kClockPhaseWrites; ++i) out_control(kEepromClockLow);
        for (int i = 0; i < kClockPhaseWrites; ++i) out_control(kEepromClockHigh);
    };
    out_data(kEepromSelected);
    clock();
    for (int bit : bits) {
        out_data(static_cast<uint8_t>(kEepromSelected | (bit != 0 ? sim::kDataEepromDi : 0)));
        eeprom_short_delay();
        clock();
    }
    out_data(kEepromDeselected);
    delay_reads(1);
    for (int i = 0; i < kEndWrites; ++i) out_control(kControlDataStrobe);
    delay_reads(1);
    for (int i = 0; i < kEndWrites; ++i) out_control(kControlRest);
}

std::vector<uint8_t> status_reads(const std::vector<PortAccess>& trace) {
    std::vector<uint8_t> values;
    for (const PortAccess& access : trace) {
        if (!access.out && access.port == kStatusPort) values.push_back(access.value);
    }
    return values;
}

}  // namespace adaptor_test
