// The adaptor's cable pulled during the EEPROM reprogramming of the
// Correction dialog: at the first access, in the middle and at the last
// access of the erase, the write and the verify phases and of the read-back
// for the data panel; in the middle of the first three by virtual time as
// well; and pulled and put back within each of them (a loose connector).
// The phases are found in a calibration run on the same corrupt-record
// machine (fault_phases.h). After the dialog and the data panel the cable is
// back and item 4 is opened once more.
//
// Every case checks: the run ends with exit code 1 and no machine fault; the
// erase and write lines say ": Done" (no step before the verify reports an
// error); the verify line says ": Done" and the screen "EEPROM has been
// corrected" only when the EEPROM really holds the rebuilt record, which
// passes the record check, and ": Failed" otherwise; what the EEPROM holds
// (as it was, erased, the new record up to some word, the whole new record);
// the data panel opens whatever the verify said; the menu is put back with
// the status text the read-back gives; and the next opening judges what the
// EEPROM really holds: the corrupted-record message exactly when it fails
// the check.
#include <gtest/gtest.h>

#include <cstdio>

#include "fault_checks.h"
#include "fault_phases.h"

namespace fault_injection {
namespace {

using namespace test_support;

constexpr uint64_t kPsPerUs = 1000000;
constexpr uint64_t kPsPerSecond = 1000000 * kPsPerUs;
constexpr uint64_t kBackAfterPs = 120 * kPsPerSecond;

const sim::KeyStroke kDigit0{0x0B, '0'};
const sim::KeyStroke kDigit2{0x03, '2'};
const sim::KeyStroke kDigit3{0x04, '3'};

// What the EEPROM holds after the run, next to the corrupt record it held
// at power-on and the record a sound correction leaves.
enum class Held : uint8_t {
    AsBefore,
    Erased,
    NewUpToSomeWord,  // words 0 to k-1 of the new record (0 < k < 64), FFFFh from k on
    NewRecord,
    Any,  // a loose connector may leave any mix
};

Held held(const sim::EepromWords& words, const sim::EepromWords& before,
          const sim::EepromWords& rebuilt) {
    if (words == before) return Held::AsBefore;
    if (words == rebuilt) return Held::NewRecord;
    size_t k = 0;
    while (k < words.size() && words[k] == rebuilt[k]) ++k;
    bool rest_erased = true;
    for (size_t i = k; i < words.size(); ++i) rest_erased = rest_erased && words[i] == 0xFFFF;
    if (!rest_erased) return Held::Any;
    return k == 0 ? Held::Erased : Held::NewUpToSomeWord;
}

// The menu status the read-back's decode_record gives for these words.
std::string status_for(const sim::EepromWords& words) {
    if ((words[0] >> 8) != 0 || (words[6] >> 8) != 0) return "No EEPROM data";
    const uint32_t serial = (static_cast<uint32_t>(words[6] & 0xFF) << 16) | words[7];
    char text[24];
    std::snprintf(text, sizeof text, "Serial No %06lu", static_cast<unsigned long>(serial));
    return text;
}

// Item 4 on the corrupt record: Enter at the message, 115 kept and 203
// typed, the reprogramming, its OK key, the data panel, and item 4 opened
// once more. `arm` runs at the polls of the OK key and of the data panel,
// `between` at the menu before the second opening.
struct CorrectionScreens {
    Screen before, done, data, after, again;
};
std::vector<Step> correct_and_reopen(CorrectionScreens& s, std::function<void(sim::Machine&)> arm,
                                     std::function<void(sim::Machine&)> between) {
    return {key(keys::Tab),   key(keys::Tab),   key(keys::Tab),   capture(s.before),
            key(keys::Enter), key(keys::Enter), key(keys::End),   key(kDigit2),
            key(kDigit0),     key(kDigit3),     key(keys::Enter), capture(s.done),
            check(arm),       key(keys::Space), capture(s.data),  check(arm),
            key(keys::Esc),   capture(s.after), check(between),   key(keys::Enter),
            capture(s.again), key(keys::Esc),   key(keys::Esc)};
}

enum class Trigger : uint8_t { Count, Time, LooseConnector };
enum class Point : uint8_t { First, Middle, Last };

struct Case {
    ReprogrammingPhase phase;
    Trigger trigger;
    Point point;
    bool corrected;  // the verify passes and the closing sentence shows
    Held held;
    // The menu status after the data panel; empty: as the EEPROM words give
    // it (the cable is back for the read-back).
    const char* status;
};

const char kZeroRecordStatus[] = "Serial No 000000";  // zeros read over a pulled cable

std::vector<Case> cases() {
    return {
        {Erase, Trigger::Count, Point::First, false, Held::AsBefore, kZeroRecordStatus},
        {Erase, Trigger::Count, Point::Middle, false, Held::AsBefore, kZeroRecordStatus},
        {Erase, Trigger::Count, Point::Last, false, Held::Erased, kZeroRecordStatus},
        {Write, Trigger::Count, Point::First, false, Held::Erased, kZeroRecordStatus},
        {Write, Trigger::Count, Point::Middle, false, Held::NewUpToSomeWord, kZeroRecordStatus},
        // The last access of the write phase is its EWDS: every word is in.
        {Write, Trigger::Count, Point::Last, false, Held::NewRecord, kZeroRecordStatus},
        {Verify, Trigger::Count, Point::First, false, Held::NewRecord, kZeroRecordStatus},
        {Verify, Trigger::Count, Point::Middle, false, Held::NewRecord, kZeroRecordStatus},
        // The last access of the verify comes after the last word was read.
        {Verify, Trigger::Count, Point::Last, true, Held::NewRecord, kZeroRecordStatus},
        {ReadBack, Trigger::Count, Point::First, true, Held::NewRecord, kZeroRecordStatus},
        // Half the words read before the pull: bytes 0-15 are the new ones.
        {ReadBack, Trigger::Count, Point::Middle, true, Held::NewRecord, "Serial No 115203"},
        {Erase, Trigger::Time, Point::Middle, false, Held::Erased, kZeroRecordStatus},
        {Write, Trigger::Time, Point::Middle, false, Held::NewUpToSomeWord, kZeroRecordStatus},
        {Verify, Trigger::Time, Point::Middle, false, Held::NewRecord, kZeroRecordStatus},
        {Erase, Trigger::LooseConnector, Point::Middle, false, Held::Any, ""},
        {Write, Trigger::LooseConnector, Point::Middle, false, Held::Any, ""},
        {Verify, Trigger::LooseConnector, Point::First, false, Held::NewRecord, ""},
        // The words read while the cable is off lie in the reserved bytes,
        // which are zero in the new record as in what a pulled cable reads:
        // the verify compares equal, and rightly, since the EEPROM holds it.
        {Verify, Trigger::LooseConnector, Point::Middle, true, Held::NewRecord, ""},
    };
}

struct Calibration {
    std::vector<Phase> phases;
    sim::EepromWords before{};
    sim::EepromWords rebuilt{};
    uint64_t menu_back_ps = 0;
};

Calibration calibrate() {
    Calibration c;
    SystemRun run(preset("corrupt-eeprom"));
    c.before = run.pc().adaptor_model->eeprom_words();
    PhaseRecorder recorder(run.machine(), *run.pc().adaptor_model, 0x378);
    CorrectionScreens s;
    const RunResult result =
        run.run({}, correct_and_reopen(
                        s, [&recorder](sim::Machine&) { recorder.arm(); },
                        [&c](sim::Machine& m) { c.menu_back_ps = m.now_ps(); }));
    EXPECT_TRUE(result.ended) << result.fault;
    EXPECT_TRUE(shows(s.done, kCorrected));
    c.rebuilt = run.pc().adaptor_model->eeprom_words();
    EXPECT_TRUE(record_passes_check(c.rebuilt));
    c.phases = reprogramming_phases(recorder);
    return c;
}

const char* point_name(Point point) {
    return point == Point::First    ? "first access"
           : point == Point::Middle ? "middle"
                                    : "last access";
}
const char* trigger_name(Trigger trigger) {
    return trigger == Trigger::Count  ? "by access count"
           : trigger == Trigger::Time ? "by virtual time"
                                      : "pulled and put back";
}

// The scheduled events of a case: the pull, and the cable back either
// shortly after it (a loose connector, a quarter of the phase's accesses
// later) or while the user waits at the menu after the data panel.
std::vector<sim::AdaptorPlugEvent> plug_events(const Case& c, const Phase& phase,
                                               uint64_t back_ps) {
    uint64_t at = phase.first_access;
    if (c.point == Point::Middle) at = phase.middle_access();
    if (c.point == Point::Last) at = phase.last_access;
    const sim::AdaptorPlugEvent back_later{sim::PlugTrigger::VirtualTimeUs, back_ps / kPsPerUs,
                                           true};
    switch (c.trigger) {
        case Trigger::Count:
            return {{sim::PlugTrigger::PortAccesses, at - 1, false}, back_later};
        case Trigger::Time:
            return {{sim::PlugTrigger::VirtualTimeUs, phase.middle_ps() / kPsPerUs, false},
                    back_later};
        case Trigger::LooseConnector:
            return {{sim::PlugTrigger::PortAccesses, at - 1, false},
                    {sim::PlugTrigger::PortAccesses,
                     at - 1 + (phase.last_access - phase.first_access) / 4, true}};
    }
    return {};
}

TEST(FaultInjection, CablePulledDuringTheReprogramming) {
    const Calibration calibration = calibrate();
    ASSERT_EQ(calibration.phases.size(), static_cast<size_t>(ReprogrammingPhaseCount));
    const uint64_t back_ps = calibration.menu_back_ps + kBackAfterPs;

    for (const Case& c : cases()) {
        const Phase& phase = calibration.phases[c.phase];
        SCOPED_TRACE(phase.name + ", " + point_name(c.point) + ", " + trigger_name(c.trigger));
        sim::MachineConfig config = preset("corrupt-eeprom");
        config.adaptor.plug_events = plug_events(c, phase, back_ps);
        SystemRun run(config);
        CorrectionScreens s;
        uint64_t menu_back_ps = 0;
        const RunResult result = run.run({}, correct_and_reopen(
                                                 s, [](sim::Machine&) {},
                                                 [&menu_back_ps, back_ps](sim::Machine& m) {
                                                     menu_back_ps = m.now_ps();
                                                     if (m.now_ps() < back_ps) {
                                                         m.advance_ps(back_ps - m.now_ps());
                                                     }
                                                 }));
        ASSERT_TRUE(result.ended) << result.fault;
        EXPECT_EQ(result.exit_code, 1);
        ASSERT_LT(menu_back_ps, back_ps);

        const sim::EepromWords words = run.pc().adaptor_model->eeprom_words();
        const Held now_held = held(words, calibration.before, calibration.rebuilt);
        if (c.held != Held::Any) {
            EXPECT_EQ(now_held, c.held);
        }

        EXPECT_EQ(s.done.text(5, 30, 20), "EEPROM Reprogramming");
        EXPECT_EQ(s.done.text(8, 10, 26), "Erasing EEPROM data : Done");
        EXPECT_EQ(s.done.text(9, 10, 26), "Writing EEPROM      : Done");
        EXPECT_EQ(s.done.text(10, 10, 28),
                  c.corrected ? "Verifying EEPROM    : Done  " : "Verifying EEPROM    : Failed");
        EXPECT_EQ(shows(s.done, kCorrected), c.corrected);
        // Never a correction claimed that the EEPROM does not hold.
        if (shows(s.done, kCorrected)) {
            EXPECT_EQ(now_held, Held::NewRecord);
            EXPECT_TRUE(record_passes_check(words));
        }

        EXPECT_EQ(s.data.text(5, 34, 12), "Adaptor Data");
        expect_menu_put_back(s.before, s.after);
        EXPECT_EQ(item_status(s.after, 4),
                  *c.status != 0 ? std::string(c.status) : status_for(words));

        // The cable is back: the next opening checks what is really there.
        const bool valid = record_passes_check(words);
        EXPECT_EQ(shows(s.again, kCorruptedMessage), !valid);
        if (valid) {
            EXPECT_EQ(s.again.text(12, 42, 6), "115203");
        }
    }
}

}  // namespace
}  // namespace fault_injection
