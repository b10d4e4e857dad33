/*
 * Cuts a calibration run into named phases, each a range of the adaptor's port-access counts. The
 * recorder listens as the machine's port tracer and adds marks from three sources: an arming
 * request, texts in video memory, and register writes decoded from the data and control ports.
 * Afterwards the phase functions look marks up by kind and occurrence. Their lists rest on the
 * order of events in one particular session, which must arm the recorder at the expected points.
 */
#include "fault_phases.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fault_injection {

namespace {

constexpr uint8_t kControlWriteSelect = 0x1D;
constexpr uint8_t kControlDataStrobe = 0x1A;
constexpr uint8_t kControlReadSelect = 0x15;
constexpr uint8_t kRegCommand = 0x00;
constexpr uint8_t kRegTransmitConfig = 0x0D;
constexpr uint8_t kRegDataConfig = 0x0E;
constexpr uint8_t kCommandRemoteWrite = 0x12;
constexpr uint8_t kTcrNicLoopback = 0x03;
constexpr uint8_t kTcrSniLoopback = 0x05;

constexpr uint32_t kBiosVideoMode = 0x449;
constexpr uint8_t kMonochromeMode = 7;

}  // namespace

PhaseRecorder::PhaseRecorder(sim::Machine& machine, const sim::Adaptor& adaptor, uint16_t base)
    : machine_(machine),
      adaptor_(adaptor),
      data_port_(base),
      control_port_(static_cast<uint16_t>(base + 2)),
      last_count_(adaptor.port_accesses()) {
    // The machine gets a bare pointer, so the recorder must be destroyed before the machine; the
    // destructor withdraws the pointer.
    machine_.set_port_tracer(this);
}

PhaseRecorder::~PhaseRecorder() {
    machine_.set_port_tracer(nullptr);
}

void PhaseRecorder::on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    // Only what reaches the adaptor's cable counts; the delay reads of port
    // 61h and the other ports leave its count alone.
    const uint64_t count = adaptor_.port_accesses();
    if (count == last_count_) return;
    last_count_ = count;
    // An arming request is marked at the next access that counts, so the mark carries that
    // access's number, not the moment of the request.
    if (armed_) {
        armed_ = false;
        add(Mark::Armed, count, time_ps);
    }
    watch_screen(count, time_ps);
    if (!is_output) return;
    if (port == data_port_) data_ = value;
    if (port != control_port_) return;
    // A register write is followed over several accesses: the data value at the write select names
    // the register, the one at the strobe is its new content. Data 0Dh, control 1Dh, data 03h,
    // control 1Ah adds a NicLoopback mark, dated at the strobe.
    if (value == kControlWriteSelect) {
        write_selected_ = true;
        selected_register_ = data_;
    } else if (value == kControlReadSelect) {
        write_selected_ = false;
    } else if (value == kControlDataStrobe && write_selected_) {
        // A selection serves one strobe; another strobe without a new select adds no mark.
        write_selected_ = false;
        if (selected_register_ == kRegDataConfig) add(Mark::SetUp, count, time_ps);
        if (selected_register_ == kRegCommand && data_ == kCommandRemoteWrite) {
            add(Mark::RemoteWrite, count, time_ps);
        }
        if (selected_register_ == kRegTransmitConfig && data_ == kTcrNicLoopback) {
            add(Mark::NicLoopback, count, time_ps);
        }
        if (selected_register_ == kRegTransmitConfig && data_ == kTcrSniLoopback) {
            add(Mark::SniLoopback, count, time_ps);
        }
    }
}

// Occurrences count from 0. A missing mark fails the test but does not stop it: the caller goes on
// with a default MarkAt.
MarkAt PhaseRecorder::nth(Mark mark, int n) const {
    int seen = 0;
    for (const MarkAt& at : marks_) {
        if (at.mark == mark && seen++ == n) return at;
    }
    ADD_FAILURE() << "the calibration run has no mark " << static_cast<int>(mark) << " #" << n;
    return MarkAt{};
}

void PhaseRecorder::add(Mark mark, uint64_t access, uint64_t time_ps) {
    marks_.push_back({mark, access, time_ps});
}

bool PhaseRecorder::screen_shows(int row, int column, const char* text) const {
    const uint8_t* memory = machine_.memory();
    const uint32_t base = memory[kBiosVideoMode] == kMonochromeMode ? 0xB0000u : 0xB8000u;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        // A cell takes two bytes, character first. Row 7, column 25 lies at offset 2 * (7 * 80 +
        // 25) = 1170, or B8492h outside monochrome mode.
        if (memory[base + 2 * (row * 80 + column + i)] != static_cast<uint8_t>(text[i])) {
            return false;
        }
    }
    return true;
}

// Each mark is taken once, on the first access at which its text stands.
void PhaseRecorder::watch_screen(uint64_t access, uint64_t time_ps) {
    struct Watch {
        bool* seen;
        Mark mark;
        int row;
        int column;
        const char* text;
    };
    const Watch watches[] = {
        {&erase_, Mark::EraseShown, 8, 10, "Erasing EEPROM data : Wait"},
        {&write_, Mark::WriteShown, 9, 10, "Writing EEPROM      : Wait"},
        {&verify_, Mark::VerifyShown, 10, 10, "Verifying EEPROM    : Wait"},
        {&wait_screen_, Mark::WaitScreenUp, 7, 25, "Testing Pocket Network Adaptor"},
    };
    for (const Watch& watch : watches) {
        if (!*watch.seen && screen_shows(watch.row, watch.column, watch.text)) {
            *watch.seen = true;
            add(watch.mark, access, time_ps);
        }
    }
}

// The starts must be listed in the order they occur. A phase ends one access before the next
// begins: marks at 100 and 180 give accesses 100 to 179, while the end time is that of the mark at
// 180.
std::vector<Phase> phases_between(const PhaseRecorder& recorder,
                                  const std::vector<PhaseStart>& starts, MarkAt end) {
    std::vector<Phase> phases;
    for (size_t i = 0; i < starts.size(); ++i) {
        const MarkAt first = recorder.nth(starts[i].mark, starts[i].n);
        const MarkAt next =
            i + 1 < starts.size() ? recorder.nth(starts[i + 1].mark, starts[i + 1].n) : end;
        EXPECT_LT(first.access, next.access) << starts[i].name;
        phases.push_back(
            {starts[i].name, first.access, next.access - 1, first.time_ps, next.time_ps});
    }
    return phases;
}

// The cable test indexes this list by TestRunPhase, so the order here must match that enum. Set-up
// 3 and remote write 2 start no phase of their own, hence the gaps in the numbers. The recorder
// must be armed twice: before the item is opened, and at its panel to close the last phase.
std::vector<Phase> test_run_phases(const PhaseRecorder& recorder) {
    // A sound 32 KB Type I adaptor: six set-ups (the first, after the 8-bit
    // search, two before the NIC loopback, one before the SNI loopback, the
    // closing one) and eight blocks written (six fills, two frames).
    return phases_between(recorder,
                          {
                              {"unit detection", Mark::Armed, 0},
                              {"EEPROM record check", Mark::WaitScreenUp, 0},
                              {"controller set-up", Mark::SetUp, 0},
                              {"8 KB bank at 2000h", Mark::RemoteWrite, 0},
                              {"8-bit read search", Mark::RemoteWrite, 1},
                              {"RAM size probe at 0000h", Mark::SetUp, 1},
                              {"full RAM test, fill 00h", Mark::RemoteWrite, 3},
                              {"full RAM test, fill FFh", Mark::RemoteWrite, 4},
                              {"full RAM test, fill 03h", Mark::RemoteWrite, 5},
                              {"loopback set-up", Mark::SetUp, 2},
                              {"NIC loopback", Mark::NicLoopback, 0},
                              {"SNI loopback", Mark::SetUp, 4},
                              {"closing set-up", Mark::SetUp, 5},
                          },
                          recorder.nth(Mark::Armed, 1));
}

// Here the first arming must come after the verify text has appeared, since it starts the
// read-back; the second one ends it.
std::vector<Phase> reprogramming_phases(const PhaseRecorder& recorder) {
    return phases_between(recorder,
                          {
                              {"erase", Mark::EraseShown, 0},
                              {"write", Mark::WriteShown, 0},
                              {"verify", Mark::VerifyShown, 0},
                              {"read-back for the data panel", Mark::Armed, 0},
                          },
                          recorder.nth(Mark::Armed, 1));
}

}  // namespace fault_injection
