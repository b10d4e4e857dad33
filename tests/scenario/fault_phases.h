// Where the phases of a run lie in the adaptor's own count of port accesses
// (the count its scheduled plug events go by) and in virtual time, found in a
// calibration run on sound hardware: a port tracer that reads the register
// writes of a Type I link off the cable and watches the screen the user
// sees, and the phase tables of the test run and of the reprogramming built
// from what it saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/adaptor/adaptor.h"
#include "sim/machine.h"

namespace fault_injection {

// Something the recorder saw, at the adaptor's access count and the virtual
// time of the first access at which it held.
enum class Mark : uint8_t {
    Armed,         // the first access after arm()
    WaitScreenUp,  // "Testing Pocket Network Adaptor" on row 7
    SetUp,         // init_controller: the write of DCR (page 0, 0Eh)
    RemoteWrite,   // CR <- 12h: a block moves into the adaptor's RAM
    NicLoopback,   // TCR <- 03h
    SniLoopback,   // TCR <- 05h
    EraseShown,    // "Erasing EEPROM data : Wait"
    WriteShown,    // "Writing EEPROM : Wait"
    VerifyShown,   // "Verifying EEPROM : Wait"
};

struct MarkAt {
    Mark mark = Mark::Armed;
    uint64_t access = 0;   // the adaptor's port_accesses() after this access
    uint64_t time_ps = 0;  // virtual time of the access
};

// Records marks while it is the machine's port tracer. Register writes are
// read as a Type I adaptor takes them: the register number on the data
// lines at the write select (control 1Dh), the value at the data strobe
// (control 1Ah); a read select (15h) in between cancels the write.
class PhaseRecorder : public sim::PortTracer {
public:
    PhaseRecorder(sim::Machine& machine, const sim::Adaptor& adaptor, uint16_t base);
    ~PhaseRecorder() override;
    PhaseRecorder(const PhaseRecorder&) = delete;
    PhaseRecorder& operator=(const PhaseRecorder&) = delete;

    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override;

    // The next access that reaches the adaptor gets an Armed mark.
    void arm() { armed_ = true; }
    const std::vector<MarkAt>& marks() const { return marks_; }
    // The n-th (from 0) mark of that kind; fails the test when there is none.
    MarkAt nth(Mark mark, int n) const;

private:
    void add(Mark mark, uint64_t access, uint64_t time_ps);
    void watch_screen(uint64_t access, uint64_t time_ps);
    bool screen_shows(int row, int column, const char* text) const;

    sim::Machine& machine_;
    const sim::Adaptor& adaptor_;
    uint16_t data_port_;
    uint16_t control_port_;
    uint64_t last_count_ = 0;
    bool armed_ = false;
    uint8_t data_ = 0;
    bool write_selected_ = false;
    uint8_t selected_register_ = 0;
    bool wait_screen_ = false;
    bool erase_ = false;
    bool write_ = false;
    bool verify_ = false;
    std::vector<MarkAt> marks_;
};

// A stretch of a run: from the access at `first_access` to the one at
// `last_access`, both counted as the adaptor counts them.
struct Phase {
    std::string name;
    uint64_t first_access = 0;
    uint64_t last_access = 0;
    uint64_t start_ps = 0;
    uint64_t end_ps = 0;
    uint64_t middle_access() const { return first_access + (last_access - first_access) / 2; }
    uint64_t middle_ps() const { return start_ps + (end_ps - start_ps) / 2; }
};

// A phase begins at the n-th mark of a kind and lasts until the next one
// begins; the last one ends at `end`.
struct PhaseStart {
    const char* name;
    Mark mark;
    int n;
};
std::vector<Phase> phases_between(const PhaseRecorder& recorder,
                                  const std::vector<PhaseStart>& starts, MarkAt end);

// The test run of menu item 2 on a Type I adaptor, armed at the key poll
// before its Enter and again at the poll of its panel: unit detection, the record check under the
// wait screen, the controller set-up, the 8 KB bank, the 8-bit read search, the RAM size probe, the
// three fills of the full RAM test, the loopback set-up, the NIC and the SNI loopbacks and the
// closing set-up.
enum TestRunPhase : uint8_t {
    UnitDetection,
    RecordCheck,
    ControllerSetUp,
    BankTest,
    ReadSearch,
    RamSizeProbe,
    FullTest00,
    FullTestFF,
    FullTest03,
    LoopbackSetUp,
    NicLoopbackPhase,
    SniLoopbackPhase,
    ClosingSetUp,
    TestRunPhaseCount,
};
std::vector<Phase> test_run_phases(const PhaseRecorder& recorder);

// The reprogramming of the EEPROM Correction dialog and the read-back for
// the data panel after its OK key, armed at the poll of that key and again
// at the poll of the data panel.
enum ReprogrammingPhase : uint8_t {
    Erase,
    Write,
    Verify,
    ReadBack,
    ReprogrammingPhaseCount,
};
std::vector<Phase> reprogramming_phases(const PhaseRecorder& recorder);

}  // namespace fault_injection
