// The adaptor's cable pulled in each phase of the Adaptor Tests run, at the
// phase's first access and in its middle, then put back while the user looks
// at the verdicts. The phases are found in a calibration run on the same
// sound machine (fault_phases.h); a scheduled plug event pulls the cable at
// the chosen count of the adaptor's port accesses, a second one puts it back
// at a virtual time after the first panel has closed.
//
// Every case checks: the run ends with exit code 1 and no machine fault; no
// verdict claims a pass for a test whose traffic the pull cut off (with the
// one exception below); the tests that had finished before the pull show
// what the sound adaptor showed; the documented verdicts and status texts;
// the menu is put back when the panel or the message box closes; the EEPROM
// is untouched; and once the cable is back the next run passes everything
// again.
#include <gtest/gtest.h>

#include "fault_checks.h"
#include "fault_phases.h"
#include "link/adaptor_link.h"

namespace fault_injection {
namespace {

using namespace test_support;

constexpr uint64_t kPsPerUs = 1000000;
constexpr uint64_t kPsPerSecond = 1000000 * kPsPerUs;
// The cable goes back two minutes after the calibration run's first panel
// closed: long after any cut-short run has shown its own.
constexpr uint64_t kBackAfterPs = 120 * kPsPerSecond;

const Verdicts kSound = {"Pass", "7", "Pass - 32K", "Pass", "Bidirectional", "Pass", "Pass"};

// Which phases each verdict's test spans: a verdict may claim a pass only
// when the cable was pulled after the last of them. The controller verdict
// is the detection's answer; the interrupt level is no test.
struct Span {
    VerdictRow row;
    TestRunPhase first;
    TestRunPhase last;
};
const Span kSpans[] = {
    {ControllerRow, UnitDetection, UnitDetection}, {EepromRow, RecordCheck, RecordCheck},
    {RamRow, ControllerSetUp, FullTest03},         {PortRow, ControllerSetUp, ReadSearch},
    {NicRow, ControllerSetUp, NicLoopbackPhase},   {SniRow, ControllerSetUp, SniLoopbackPhase},
};

enum class Point : uint8_t { First, Middle };

struct Outcome {
    TestRunPhase phase;
    Point point;
    bool no_adaptor_message;  // the detection failed: no panel
    Verdicts verdicts;
    const char* item2_status;
    const char* item4_status;
};

const Verdicts kRamCutOff = {
    "Pass", "7", "Fail", "Pass", "Unidirectional", "Void - RAM failed", "Void - RAM failed"};
const Verdicts kRamCutOffAfterSearch = {
    "Pass", "7", "Fail", "Pass", "Bidirectional", "Void - RAM failed", "Void - RAM failed"};
const Verdicts kNicCutOff = {
    "Pass", "7", "Pass - 32K", "Pass", "Bidirectional", "Fail - Data error", "Void"};
const Verdicts kSniCutOff = {"Pass",          "7",    "Pass - 32K",       "Pass",
                             "Bidirectional", "Pass", "Fail - Data error"};

// Floating status lines read as DO = 0, so an EEPROM read over a pulled
// cable gives 0000h words; that record of zeros is refused, so the EEPROM row
// reads "Fail" whether the cable goes at the record check's first access or
// in its middle.
const Verdicts kZeroRecordRead = {
    "Pass", "7", "Fail", "Fail", "Unidirectional", "Void - RAM failed", "Void - RAM failed"};

std::vector<Outcome> outcomes() {
    const Verdicts none{};
    std::vector<Outcome> list = {
        {UnitDetection, Point::First, true, none, "Unit not detected", "No unit"},
        {UnitDetection, Point::Middle, true, none, "Unit not detected", "No unit"},
        {RecordCheck, Point::First, false, kZeroRecordRead, "On LPT1", "No EEPROM data"},
        {RecordCheck, Point::Middle, false, kZeroRecordRead, "On LPT1", "No EEPROM data"},
    };
    const struct {
        TestRunPhase phase;
        const Verdicts& verdicts;
    } later[] = {
        {ControllerSetUp, kRamCutOff},
        {BankTest, kRamCutOff},
        {ReadSearch, kRamCutOff},
        {RamSizeProbe, kRamCutOffAfterSearch},
        {FullTest00, kRamCutOffAfterSearch},
        {FullTestFF, kRamCutOffAfterSearch},
        {FullTest03, kRamCutOffAfterSearch},
        {LoopbackSetUp, kNicCutOff},
        {NicLoopbackPhase, kNicCutOff},
        {SniLoopbackPhase, kSniCutOff},
        {ClosingSetUp, kSound},
    };
    for (const auto& phase : later) {
        for (Point point : {Point::First, Point::Middle}) {
            list.push_back(
                {phase.phase, point, false, phase.verdicts, "On LPT1", "Serial No 115203"});
        }
    }
    return list;
}

// Menu item 2 opened twice; `arm` runs at the poll before the first Enter
// and at the first panel's poll, `between` while the menu is back between
// the two openings.
struct ItemTwoRuns {
    Screen before, panel, after, panel_again, after_again;
};
std::vector<Step> item_two_twice(ItemTwoRuns& s, std::function<void(sim::Machine&)> arm,
                                 std::function<void(sim::Machine&)> between) {
    return {key(keys::Right),       capture(s.before),      check(arm),
            key(keys::Enter),       capture(s.panel),       check(arm),
            key(keys::Esc),         capture(s.after),       check(between),
            key(keys::Enter),       capture(s.panel_again), key(keys::Esc),
            capture(s.after_again), key(keys::Esc)};
}

struct Calibration {
    std::vector<Phase> phases;
    ItemTwoRuns screens;
    uint64_t menu_back_ps = 0;  // the poll between the two openings
};

Calibration calibrate() {
    Calibration c;
    SystemRun run(preset());
    PhaseRecorder recorder(run.machine(), *run.pc().adaptor_model, 0x378);
    const RunResult result =
        run.run({}, item_two_twice(
                        c.screens, [&recorder](sim::Machine&) { recorder.arm(); },
                        [&c](sim::Machine& m) { c.menu_back_ps = m.now_ps(); }));
    EXPECT_TRUE(result.ended) << result.fault;
    c.phases = test_run_phases(recorder);
    return c;
}

TEST(FaultInjection, CablePulledInEachPhaseOfTheTestRun) {
    const Calibration calibration = calibrate();
    ASSERT_EQ(calibration.phases.size(), static_cast<size_t>(TestRunPhaseCount));
    ASSERT_EQ(panel_verdicts(calibration.screens.panel), kSound);
    const uint64_t back_ps = calibration.menu_back_ps + kBackAfterPs;

    for (const Outcome& expected : outcomes()) {
        const Phase& phase = calibration.phases[expected.phase];
        const uint64_t pulled_at =
            expected.point == Point::First ? phase.first_access : phase.middle_access();
        SCOPED_TRACE(phase.name +
                     (expected.point == Point::First ? ", first access " : ", middle ") +
                     std::to_string(pulled_at));

        sim::MachineConfig config = preset();
        config.adaptor.plug_events = {
            {sim::PlugTrigger::PortAccesses, pulled_at - 1, false},
            {sim::PlugTrigger::VirtualTimeUs, back_ps / kPsPerUs, true},
        };
        SystemRun run(config);
        ItemTwoRuns s;
        uint64_t menu_back_ps = 0;
        const RunResult result = run.run({}, item_two_twice(
                                                 s, [](sim::Machine&) {},
                                                 [&menu_back_ps, back_ps](sim::Machine& m) {
                                                     // The user waits at the menu until the
                                                     // cable is back.
                                                     menu_back_ps = m.now_ps();
                                                     if (m.now_ps() < back_ps)
                                                         m.advance_ps(back_ps - m.now_ps());
                                                 }));
        ASSERT_TRUE(result.ended) << result.fault;
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_FALSE(result.machine_faulted);
        ASSERT_LT(menu_back_ps, back_ps) << "the cable came back before the first panel closed";

        if (expected.no_adaptor_message) {
            EXPECT_TRUE(shows(s.panel, kNoAdaptorMessage));
            EXPECT_NE(s.panel.text(5, 30, 13), "Adaptor Tests");
        } else {
            const Verdicts shown = panel_verdicts(s.panel);
            EXPECT_EQ(shown, expected.verdicts);
            for (const Span& span : kSpans) {
                if (expected.phase <= span.last) {
                    EXPECT_FALSE(claims_pass(shown[span.row])) << span.row;
                } else {
                    EXPECT_EQ(shown[span.row], kSound[span.row]) << span.row;
                }
            }
        }
        expect_menu_put_back(s.before, s.after);
        EXPECT_EQ(item_status(s.after, 2), expected.item2_status);
        EXPECT_EQ(item_status(s.after, 4), expected.item4_status);
        EXPECT_FALSE(run.pc().adaptor_model->eeprom_changed());

        // The cable is back: the same adaptor passes everything again, and
        // the menu shows it found. A record that passes its check leaves
        // item 4's status as the first opening left it.
        EXPECT_EQ(panel_verdicts(s.panel_again), kSound);
        expect_menu_put_back(s.before, s.after_again);
        EXPECT_EQ(item_status(s.after_again, 2), "On LPT1");
        EXPECT_EQ(item_status(s.after_again, 4), expected.item4_status);
    }
}

}  // namespace
}  // namespace fault_injection
