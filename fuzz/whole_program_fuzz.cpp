// Whole runs of the system: a machine from the presets with faults added, a
// DOS command line, cable events scheduled by the adaptor's access count or
// by virtual time, and a key script of every key the system knows, keys it
// does not know, the cable pulled and put back at key waits, and waits.
//
// Properties, checked on every run:
// - no crash and no undefined behaviour (the sanitizers), no machine fault;
// - no hang: between two key waits at most kHangPs of virtual time passes
//   (more on a slower processor);
// - the run ends with exit status 1 (the closing line or the usage text on
//   standard output), only ever on a key the menu does not know, or the
//   script runs out (or its time budget does, at a key wait);
// - every panel and message box opened from the menu leaves the screen and
//   the cursor exactly as they were when it opened. The check is made at
//   the menu's own key waits. A key wait is the menu's when the screen
//   shows no panel frame and no message box on the panel rows: the two
//   columns at the left of the panel area, which the menu leaves to the
//   backdrop and every panel and message box covers with its margin, show
//   the backdrop on every one of those rows (checked at start against
//   scripted runs whose waits are known). When Enter at the menu opened an item, the next menu wait
//   must show the menu as it was, cell for cell with its attributes, and
//   the cursor where it was; only the characters of the status rows of
//   items 2 and 4 may differ after those two items, as the menu redraws
//   them from the detection and the record check that ran, and they must
//   show those status texts centred. A move redraws only the two item boxes
//   involved and puts the cursor on the selected item's title row. Message
//   boxes inside the correction dialog are covered by the dialog's own
//   return to the menu: the dialog redraws its field after them by design;
// - "EEPROM has been corrected" stands on the screen only while the EEPROM
//   holds exactly the record the system wrote, and that record passes the
//   check; a reprogramming with nothing injected into it (the cable in
//   throughout, a sound EEPROM) ends with that sentence;
// - the EEPROM after the run is unchanged, or holds the record the system
//   wrote, which passes the check, unless a fault was injected during a
//   reprogramming (a dead or slow EEPROM, the cable off at any access); it
//   never changes unless a reprogramming ran. Both hold for runs in which
//   every access reached the adaptor: a cable pulled in the middle of an
//   EEPROM instruction can make the rest of it, joined to the next one,
//   decode as anything;
// - with no cable event during a test run, no verdict claims a pass for a
//   test the configured fault breaks (dead EEPROM reading FFFFh, a loopback
//   fault on Type I, a stuck RAM cell inside the range a RAM pass names).
//
// Input: byte 0 the preset, 1-2 faults and options, 3-5 their parameters,
// 6 the command line and the number of scheduled cable events (3 bytes
// each), then one step per byte (a raw key takes two more).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/glyphs.h"
#include "eeprom/adaptor_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/record_oracle.h"
#include "fuzz/support/screen.h"
#include "host/machine_file.h"
#include "host/pc_keys.h"
#include "platform/sim_pc.h"
#include "shell/korvedia_main.h"
#include "shell/menu_state.h"
#include "sim/devices/keyboard_buffer.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/simulated_pc.h"

// The cable watch runs on every port access: coverage there tells the
// fuzzer nothing and costs a third of a run.
#if defined(__has_attribute) && __has_attribute(no_sanitize_coverage)
#define NO_COVERAGE __attribute__((no_sanitize_coverage))
#else
#define NO_COVERAGE
#endif

namespace {

constexpr uint64_t kPsPerUs = 1000 * 1000;
constexpr uint64_t kPsPerSecond = 1000 * 1000 * kPsPerUs;
// The longest any step of the system keeps the keyboard unasked is a test
// run with three failed transmit waits of 65520 polls: about 8 s on the
// default 33 MHz machine, 68 s on the 4.77 MHz PC/XT. A wait longer than
// this, scaled by how much slower the machine's processor is, is a hang.
constexpr uint64_t kHangPs = 30 * kPsPerSecond;
// Past this much virtual time (scaled alike) the script is cut at the next
// key wait: it bounds the host time of one input, since the link's loops
// cost one port access per microsecond or so of virtual time, a few hundred
// nanoseconds each on the host.
constexpr uint64_t kBudgetPs = 20 * kPsPerSecond;
constexpr uint32_t kReferenceKhz = 33000;
constexpr uint64_t kTimeCheckIntervalPs = 1000 * kPsPerUs * 1000;  // 1 ms
constexpr size_t kMaxSteps = 64;
constexpr size_t kMaxCableEvents = 3;

// ---- The keys ----

// Every key the menu, the panels, the message boxes and the line editor
// act on, in both forms where the keyboard has two, and a few others.
sim::KeyStroke typed(char c) {
    return *host::key_for_character(c);
}

const sim::KeyStroke kKeys[] = {
    host::keys::Enter,
    host::keys::Tab,
    host::keys::Right,
    host::keys::Left,
    host::keys::Up,
    host::keys::Down,
    host::keys::Home,
    host::keys::End,
    host::keys::PgUp,
    host::keys::PgDn,
    host::keys::Esc,
    host::keys::Space,
    typed('0'),
    typed('1'),
    typed('2'),
    typed('3'),
    typed('4'),
    typed('5'),
    typed('6'),
    typed('7'),
    typed('8'),
    typed('9'),
    host::keys::KeypadEnter,
    host::keys::CtrlM,
    host::keys::ShiftTab,
    host::keys::Backspace,
    host::keys::Delete,
    host::keys::Insert,
    host::function_key(1),
    host::keys::KeypadRight,
    host::keys::KeypadLeft,
    host::keys::KeypadUp,
    host::keys::KeypadDown,
    host::keys::KeypadHome,
    host::keys::KeypadEnd,
    host::keys::KeypadPgUp,
    host::keys::KeypadPgDn,
    host::keys::KeypadDel,
    host::keys::KeypadIns,
    typed('a'),
    typed('A'),
    typed('/'),
    host::keys::KeypadSlash,
    typed('.'),
    typed('-'),
    host::function_key(2),
    host::function_key(10),
    host::function_key(11),
    host::function_key(12),
    *host::ctrl_key('a'),
    host::keys::CtrlEnter,
    sim::KeyStroke{0x00, 0x00},  // scan code and character 00h: no key of the keyboard
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Scan codes the menu's key loop acts on (after read_key's keypad mapping);
// every other key ends the program.
bool menu_knows(uint8_t scan) {
    switch (scan) {
        case 0x1C:  // Enter
        case 0x0F:  // Tab
        case 0x4D:
        case 0x4B:
        case 0x48:
        case 0x50:
        case 0x47:
        case 0x4F:
        case 0x49:
        case 0x51:
            return true;
        default:
            return false;
    }
}
constexpr uint8_t kScanEnter = 0x1C;

// ---- The scenario an input describes ----

enum class StepKind : uint8_t { Key, Unplug, Plug, Wait };
struct Step {
    StepKind kind = StepKind::Key;
    sim::KeyStroke key{};
    uint8_t ticks = 0;
};

struct Scenario {
    sim::MachineConfig config;
    std::vector<std::string> arguments;
    std::vector<Step> steps;
};

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Byte 1: faults added to the preset's own.
constexpr uint8_t kFaultBitsA[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const sim::AdaptorFault kFaultsA[] = {
    sim::AdaptorFault::EepromSlow,   sim::AdaptorFault::EepromDead,
    sim::AdaptorFault::RamFail,      sim::AdaptorFault::NoRdc,
    sim::AdaptorFault::NoTransmit,   sim::AdaptorFault::NoReceive,
    sim::AdaptorFault::FifoMismatch, sim::AdaptorFault::TransmitFailsFirst,
};
// Byte 2: more faults and the options of the board.
constexpr uint8_t kAddTxeWithoutPtx = 0x01;
constexpr uint8_t kAddMpaInsteadOfPrx = 0x02;
constexpr uint8_t kAddCarrierSenseWrong = 0x04;
constexpr uint8_t kOtherLinkType = 0x08;
constexpr uint8_t kStopKeepsStart = 0x10;
constexpr uint8_t kContentsShift = 5;  // bits 5-7: the EEPROM contents
const sim::EepromContents kContents[] = {
    sim::EepromContents::Valid,
    sim::EepromContents::Blank,
    sim::EepromContents::Corrupt,
    sim::EepromContents::Zero,
};

// The built-in machines byte 0 picks from. The seeds and regressions under
// corpus/ and regressions/ name their machine by its place in this list, so
// it keeps its order; a new machine file joins at the end.
const char* const kMachines[] = {
    "default", "no-adaptor", "no-ports", "corrupt-eeprom", "blank-eeprom",
    "type2",   "ram-8k",     "ram-fail", "netware",        "driver-loaded",
    "ps2",     "mono",       "xt",       "two-ports",      "unidirectional",
};
constexpr size_t kMachineCount = sizeof kMachines / sizeof kMachines[0];

sim::MachineConfig builtin_machine(const char* name) {
    const host::MachineFileResult machine = host::load_builtin_machine(name);
    FUZZ_CHECK(!machine.error, "a built-in machine does not read");
    return machine.config;
}

Scenario scenario_from(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Scenario s;
    s.config = builtin_machine(kMachines[in.next() % kMachineCount]);
    sim::AdaptorConfig& adaptor = s.config.adaptor;

    const uint8_t faults_a = in.next();
    const uint8_t options = in.next();
    for (size_t i = 0; i < sizeof kFaultBitsA; ++i) {
        if (faults_a & kFaultBitsA[i]) adaptor.faults.push_back(kFaultsA[i]);
    }
    if (options & kAddTxeWithoutPtx) adaptor.faults.push_back(sim::AdaptorFault::TxeWithoutPtx);
    if (options & kAddMpaInsteadOfPrx) {
        adaptor.faults.push_back(sim::AdaptorFault::MpaInsteadOfPrx);
    }
    if (options & kAddCarrierSenseWrong) {
        adaptor.faults.push_back(sim::AdaptorFault::CarrierSenseWrong);
    }
    if (options & kOtherLinkType) adaptor.link = adaptor.link == 1 ? 2 : 1;
    if (options & kStopKeepsStart) adaptor.stop_keeps_start = true;
    const uint8_t contents = options >> kContentsShift;
    if (contents > 0 && contents <= sizeof kContents / sizeof kContents[0]) {
        adaptor.eeprom = kContents[contents - 1];
    }

    const uint8_t address_high = in.next();
    const uint8_t address_low = in.next();
    adaptor.ram_fail_address = static_cast<uint16_t>(((address_high << 8) | address_low) & 0x7FFF);
    const uint8_t parameters = in.next();
    adaptor.ram_fail_bit = parameters & 0x07;
    adaptor.ram_fail_stuck_high = (parameters & 0x08) != 0;
    adaptor.eeprom_dead_do_high = (parameters & 0x10) == 0;
    adaptor.transmit_failures = static_cast<uint8_t>(1 + ((parameters >> 5) & 0x03));
    adaptor.eeprom_slow_cycle_us = (parameters & 0x80) ? 5000 : 1000000;

    const uint8_t line = in.next();
    const char* const arguments[] = {nullptr, "/B", "/b", "/?", "/X"};
    const uint8_t argument = (line & 0x07) % 5;
    if (arguments[argument] != nullptr) s.arguments.push_back(arguments[argument]);
    const size_t events = std::min<size_t>((line >> 3) & 0x03, kMaxCableEvents);
    for (size_t i = 0; i < events; ++i) {
        const uint8_t kind = in.next();
        const uint16_t value = static_cast<uint16_t>((in.next() << 8) | in.next());
        sim::AdaptorPlugEvent event;
        event.plugged = (kind & 0x02) != 0;
        if (kind & 0x01) {
            event.trigger = sim::PlugTrigger::VirtualTimeUs;
            event.at = static_cast<uint64_t>(value) * 500;  // 0.5 ms steps, up to 32 s
        } else {
            event.trigger = sim::PlugTrigger::PortAccesses;
            event.at = static_cast<uint64_t>(value) * 16;  // up to a million accesses
        }
        adaptor.plug_events.push_back(event);
    }
    // Each kind of trigger in time order, as a machine file must give them;
    // the kinds keep their places in the list.
    for (const sim::PlugTrigger trigger :
         {sim::PlugTrigger::PortAccesses, sim::PlugTrigger::VirtualTimeUs}) {
        std::vector<uint64_t> times;
        for (const sim::AdaptorPlugEvent& event : adaptor.plug_events) {
            if (event.trigger == trigger) times.push_back(event.at);
        }
        std::sort(times.begin(), times.end());
        size_t next = 0;
        for (sim::AdaptorPlugEvent& event : adaptor.plug_events) {
            if (event.trigger == trigger) event.at = times[next++];
        }
    }

    while (!in.empty() && s.steps.size() < kMaxSteps) {
        const uint8_t b = in.next();
        Step step;
        if (b < 0xC0) {
            step.key = kKeys[b % kKeyCount];
        } else if (b < 0xE0) {
            step.key = sim::KeyStroke{in.next(), in.next()};  // any key at all
        } else if (b < 0xE8) {
            step.kind = StepKind::Unplug;
        } else if (b < 0xF0) {
            step.kind = StepKind::Plug;
        } else {
            step.kind = StepKind::Wait;
            step.ticks = static_cast<uint8_t>(1 + (b & 0x0F) * 4);
        }
        s.steps.push_back(step);
    }
    return s;
}

bool has_fault(const sim::AdaptorConfig& adaptor, sim::AdaptorFault fault) {
    return std::find(adaptor.faults.begin(), adaptor.faults.end(), fault) != adaptor.faults.end();
}

// ---- Screens ----

bool text_at(const fuzz::Screen& screen, int row, int column, const char* text) {
    for (int i = 0; text[i] != 0; ++i) {
        if (screen.character(row, column + i) != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
}

constexpr int kItemBoxWidth = 22;
constexpr int kItemBoxHeight = 5;
constexpr int kStatusRowInBox = 3;

bool in_box(int item, int row, int column) {
    const MenuItem& box = menu_items[item];
    return row >= box.row && row < box.row + kItemBoxHeight && column >= box.column &&
           column < box.column + kItemBoxWidth;
}

bool in_status_row(int item, int row, int column) {
    const MenuItem& box = menu_items[item];
    return row == box.row + kStatusRowInBox && column > box.column &&
           column < box.column + kItemBoxWidth - 1;
}

// The characters the status row of `item` shows: its status text centred
// in the box, blanks around it.
bool status_row_shows_its_text(const fuzz::Screen& screen, int item) {
    const MenuItem& box = menu_items[item];
    const int row = box.row + kStatusRowInBox;
    const int length = static_cast<int>(std::strlen(box.status));
    const int start = box.column + kItemBoxWidth / 2 - length / 2;
    for (int column = box.column + 1; column < box.column + kItemBoxWidth - 1; ++column) {
        const int i = column - start;
        const uint8_t expected = i >= 0 && i < length ? static_cast<uint8_t>(box.status[i]) : ' ';
        if (screen.character(row, column) != expected) return false;
    }
    return true;
}

std::string where(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// ---- The verdicts panel ----

const char kCorrected[] = "EEPROM has been corrected. Press any key to continue.";

bool tests_panel_shown(const fuzz::Screen& screen) {
    return text_at(screen, 5, 30, "Adaptor Tests") &&
           text_at(screen, 8, 12, "Network Interface Controller");
}
std::string verdict(const fuzz::Screen& screen, int row) {
    std::string text;
    for (int column = 42; column < 73; ++column)
        text.push_back(static_cast<char>(screen.character(row, column)));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
bool claims_pass(const std::string& text) {
    return text.rfind("Pass", 0) == 0 || text == "Bidirectional";
}
bool reprogramming_shown(const fuzz::Screen& screen) {
    return text_at(screen, 5, 30, "EEPROM Reprogramming");
}

bool record_passes_check(const sim::EepromWords& words) {
    return fuzz::record_words_pass_check(words.data());
}
// The record the system has built in record_image, as EEPROM words.
sim::EepromWords record_image_words() {
    sim::EepromWords words{};
    for (uint8_t i = 0; i < kRecordWords; ++i) words[i] = record_word(record_image, i);
    return words;
}

// ---- The run ----

struct KeysRanOut {};
struct BudgetSpent {};
struct Hang {};

enum class Pending : uint8_t { Nothing, Opened, Moved, Unknown };

// The menu's key waits, told by the screen: no panel frame and no message
// box stands on the panel rows. Every panel and message box starts with a
// blank margin at the left edge of the panel area, where the menu shows the
// backdrop between the screen's edge and the item boxes.
constexpr int kMarginColumns = 2;

bool menu_on_screen(const fuzz::Screen& screen) {
    for (int row = kPanelAreaTop; row <= kPanelAreaBottom; ++row) {
        for (int column = kPanelAreaLeft; column < kPanelAreaLeft + kMarginColumns; ++column) {
            if (screen.character(row, column) != kMediumShade) return false;
        }
    }
    return true;
}

class WholeRun : public sim::KeyFeeder, public sim::TimeObserver, public sim::PortTracer {
public:
    WholeRun(sim::SimulatedPc& pc, const Scenario& scenario,
             std::vector<fuzz::Screen>* wait_screens)
        : pc_(pc), scenario_(scenario), wait_screens_(wait_screens) {
        if (pc_.adaptor_model) eeprom_at_start_ = pc_.adaptor_model->eeprom_words();
        window_start_linked_ = linked();
        const uint32_t khz = sim::cpu_clock_khz(scenario.config.pc);
        const uint64_t slower = khz >= kReferenceKhz ? 1 : (kReferenceKhz + khz - 1) / khz;
        hang_ps_ = kHangPs * slower;
        budget_ps_ = kBudgetPs * slower;
    }

    uint64_t hang_ps() const { return hang_ps_; }

    // Scheduled cable events change the cable between key waits, so that
    // every access has to be looked at; without them it changes only at
    // the key waits, by the script.
    bool needs_port_tracer() const { return !scenario_.config.adaptor.plug_events.empty(); }

    void on_key_poll(sim::Machine& machine, bool) override {
        saw_poll_ = true;
        last_poll_ps_ = machine.now_ps();
        close_window();
        const fuzz::Screen screen = fuzz::read_screen(machine);
        const bool menu = menu_on_screen(screen);
        if (wait_screens_ != nullptr) wait_screens_->push_back(screen);
        check_every_wait(screen);
        if (menu) check_menu_wait(screen);
        NextWindow open_next(*this);

        if (waiting_until_tick_ > machine.tick_count()) {
            machine.skip_to_next_event();
            return;
        }
        if (machine.now_ps() > budget_ps_) throw BudgetSpent{};
        for (;;) {
            if (next_step_ >= scenario_.steps.size()) throw KeysRanOut{};
            const Step& step = scenario_.steps[next_step_++];
            switch (step.kind) {
                case StepKind::Unplug:
                    pc_.unplug_adaptor();
                    continue;
                case StepKind::Plug:
                    pc_.plug_adaptor();
                    continue;
                case StepKind::Wait:
                    waiting_until_tick_ = machine.tick_count() + step.ticks;
                    machine.skip_to_next_event();
                    return;
                case StepKind::Key:
                    break;
            }
            sim::type_key(machine, step.key);
            uint16_t stored = 0;
            // A key this keyboard does not have stores nothing.
            if (!sim::keyboard_ring_peek(machine.memory(), stored)) continue;
            delivered(stored, menu);
            return;
        }
    }

    void on_time(sim::Machine& machine) override {
        if (machine.now_ps() - last_poll_ps_ > hang_ps_) throw Hang{};
    }

    // Counts the accesses that reach the adaptor while its cable is off.
    NO_COVERAGE void on_port_access(uint64_t, bool, uint16_t, uint8_t) override {
        const sim::Adaptor* adaptor = pc_.adaptor_model.get();
        if (adaptor == nullptr) return;
        const uint64_t count = adaptor->port_accesses();
        if (count == last_adaptor_count_) return;
        last_adaptor_count_ = count;
        if (!adaptor->linked()) ++unlinked_accesses_;
    }

    // After the run: how it ended, and the EEPROM. A cable pulled while the
    // link runs can leave the EEPROM any mix of half instructions (a READ
    // cut after its start bit and resumed in the middle of another one
    // decodes as something else), so the EEPROM rules hold for runs in which
    // every access reached the adaptor, and for a reprogramming without a
    // fault in it.
    void check_end(bool exited) {
        if (exited) {
            FUZZ_CHECK(last_key_at_menu_ && last_key_unknown_to_menu_,
                       "the program ended on a key the menu knows or inside a panel");
        }
        if (!pc_.adaptor_model) return;
        const sim::EepromWords words = pc_.adaptor_model->eeprom_words();
        if (words == eeprom_at_start_ || unlinked_accesses_ != 0) return;
        FUZZ_CHECK(reprogramming_seen_, "the EEPROM changed without a reprogramming");
        if (!fault_in_reprogramming_) {
            FUZZ_CHECK(record_passes_check(words) && words == written_,
                       "a reprogramming without a fault left the EEPROM without the new record");
        }
    }

    bool saw_poll() const { return saw_poll_; }

private:
    // The stretch of the run between two key waits.
    struct NextWindow {
        explicit NextWindow(WholeRun& run) : run_(run) {}
        ~NextWindow() {
            run_.window_start_unlinked_ = run_.unlinked_accesses_;
            run_.window_start_count_ = run_.adaptor_count();
            run_.window_start_linked_ = run_.linked();
        }
        WholeRun& run_;
    };

    bool linked() const { return pc_.adaptor_model != nullptr && pc_.adaptor_model->linked(); }
    uint64_t adaptor_count() const {
        return pc_.adaptor_model != nullptr ? pc_.adaptor_model->port_accesses() : 0;
    }
    // Without the tracer the cable stayed as the window found it.
    void close_window() {
        if (needs_port_tracer() || window_start_linked_) return;
        unlinked_accesses_ += adaptor_count() - window_start_count_;
    }
    bool window_clean() const {
        return linked() && window_start_linked_ && unlinked_accesses_ == window_start_unlinked_;
    }

    void check_every_wait(const fuzz::Screen& screen) {
        const bool corrected = text_at(screen, 16, 13, kCorrected);
        const bool reprogramming = reprogramming_shown(screen);
        if (reprogramming && !reprogramming_on_screen_) {
            // The reprogramming ran since the last key wait; record_image
            // holds what it wrote until the next reading of the EEPROM or
            // opening of the dialog.
            reprogramming_seen_ = true;
            written_ = record_image_words();
            const bool eeprom_sound =
                !has_fault(scenario_.config.adaptor, sim::AdaptorFault::EepromDead) &&
                !has_fault(scenario_.config.adaptor, sim::AdaptorFault::EepromSlow);
            const bool clean = window_clean() && eeprom_sound;
            if (!clean) fault_in_reprogramming_ = true;
            if (clean) {
                FUZZ_CHECK(corrected, "a reprogramming with nothing injected did not verify");
            }
        }
        reprogramming_on_screen_ = reprogramming;
        if (corrected) {
            const sim::EepromWords words = pc_.adaptor_model->eeprom_words();
            FUZZ_CHECK(words == written_ && record_passes_check(words),
                       "\"EEPROM has been corrected\" while the EEPROM holds another record");
        }
        if (tests_panel_shown(screen) && !tests_panel_on_screen_ && window_clean()) {
            check_verdicts(screen);
        }
        tests_panel_on_screen_ = tests_panel_shown(screen);
    }

    // With the cable in throughout the run, a fault of the board may not
    // pass the test it breaks.
    void check_verdicts(const fuzz::Screen& screen) {
        const sim::AdaptorConfig& adaptor = scenario_.config.adaptor;
        const std::string eeprom = verdict(screen, 11);
        const std::string ram = verdict(screen, 10);
        const std::string nic = verdict(screen, 13);
        if (has_fault(adaptor, sim::AdaptorFault::EepromDead)) {
            FUZZ_CHECK(!claims_pass(eeprom), "a dead EEPROM (FFFFh or 0000h) passes: " + eeprom);
        }
        const bool loopback_broken = has_fault(adaptor, sim::AdaptorFault::NoRdc) ||
                                     has_fault(adaptor, sim::AdaptorFault::NoTransmit) ||
                                     has_fault(adaptor, sim::AdaptorFault::TxeWithoutPtx) ||
                                     has_fault(adaptor, sim::AdaptorFault::NoReceive) ||
                                     has_fault(adaptor, sim::AdaptorFault::FifoMismatch) ||
                                     has_fault(adaptor, sim::AdaptorFault::MpaInsteadOfPrx) ||
                                     has_fault(adaptor, sim::AdaptorFault::CarrierSenseWrong);
        if (loopback_broken && adaptor.link == 1) {
            FUZZ_CHECK(!claims_pass(nic), "a broken loopback passes: " + nic);
        }
        if (has_fault(adaptor, sim::AdaptorFault::RamFail)) {
            const uint16_t cell = adaptor.ram_fail_address;
            const bool in_8k = cell >= 0x2000 && cell <= 0x3FFF;
            const bool present = adaptor.ram_kb != 8 || in_8k;
            if (present && ram == "Pass - 8K") {
                FUZZ_CHECK(!in_8k, "a stuck cell in the 8 KB bank passes");
            }
            if (present && ram == "Pass - 32K") FUZZ_CHECK(false, "a stuck cell passes as 32K");
        }
    }

    void check_menu_wait(const fuzz::Screen& screen) {
        const Pending pending = pending_;
        pending_ = Pending::Nothing;
        switch (pending) {
            case Pending::Nothing:
                break;
            case Pending::Unknown:
                FUZZ_CHECK(false, "the menu went on after a key it does not know");
                break;
            case Pending::Opened:
                check_put_back(screen, opened_item_ == 2 || opened_item_ == 4);
                break;
            case Pending::Moved:
                check_moved(screen);
                break;
        }
        menu_screen_ = screen;
    }

    void check_put_back(const fuzz::Screen& screen, bool status_redrawn) {
        const fuzz::Screen& before = *menu_screen_;
        for (int row = 0; row < fuzz::kScreenRows; ++row) {
            for (int column = 0; column < fuzz::kScreenColumns; ++column) {
                const bool status = status_redrawn && (in_status_row(2, row, column) ||
                                                       in_status_row(4, row, column));
                FUZZ_CHECK(screen.attribute(row, column) == before.attribute(row, column),
                           "closing item " + std::to_string(opened_item_) +
                               " left another attribute at " + where(row, column));
                if (status) continue;
                FUZZ_CHECK(screen.character(row, column) == before.character(row, column),
                           "closing item " + std::to_string(opened_item_) +
                               " left another character at " + where(row, column));
            }
        }
        if (status_redrawn) {
            FUZZ_CHECK(status_row_shows_its_text(screen, 2) && status_row_shows_its_text(screen, 4),
                       "the status rows of items 2 and 4 do not show their texts");
        }
        FUZZ_CHECK(
            screen.cursor_row == before.cursor_row && screen.cursor_column == before.cursor_column,
            "closing item " + std::to_string(opened_item_) + " left the cursor elsewhere");
    }

    void check_moved(const fuzz::Screen& screen) {
        const fuzz::Screen& before = *menu_screen_;
        for (int row = 0; row < fuzz::kScreenRows; ++row) {
            for (int column = 0; column < fuzz::kScreenColumns; ++column) {
                if (in_box(moved_from_, row, column) || in_box(selected_item, row, column))
                    continue;
                FUZZ_CHECK(screen.character(row, column) == before.character(row, column) &&
                               screen.attribute(row, column) == before.attribute(row, column),
                           "a menu move changed " + where(row, column));
            }
        }
        FUZZ_CHECK(screen.cursor_row == menu_items[selected_item].row + 1,
                   "the cursor is not on the selected item's title row");
    }

    void delivered(uint16_t stored, bool at_menu) {
        uint8_t scan = static_cast<uint8_t>(stored >> 8);
        const uint8_t character = static_cast<uint8_t>(stored & 0xFF);
        // read_key gives keypad Enter and '/' their main-keyboard scan codes.
        if (scan == sim::kExtendedPrefix && character == sim::kCharEnter) scan = kScanEnter;
        last_key_at_menu_ = at_menu;
        last_key_unknown_to_menu_ = !menu_knows(scan);
        if (!at_menu) return;
        if (scan == kScanEnter) {
            pending_ = Pending::Opened;
            opened_item_ = selected_item;
        } else if (menu_knows(scan)) {
            pending_ = Pending::Moved;
            moved_from_ = selected_item;
        } else {
            pending_ = Pending::Unknown;
        }
    }

    sim::SimulatedPc& pc_;
    const Scenario& scenario_;
    std::vector<fuzz::Screen>* wait_screens_;
    uint64_t hang_ps_ = kHangPs;
    uint64_t budget_ps_ = kBudgetPs;
    sim::EepromWords eeprom_at_start_{};
    size_t next_step_ = 0;
    uint32_t waiting_until_tick_ = 0;
    bool saw_poll_ = false;
    uint64_t last_poll_ps_ = 0;

    Pending pending_ = Pending::Nothing;
    uint8_t opened_item_ = 0;
    uint8_t moved_from_ = 0;
    std::optional<fuzz::Screen> menu_screen_;
    bool last_key_at_menu_ = false;
    bool last_key_unknown_to_menu_ = false;

    uint64_t last_adaptor_count_ = 0;
    uint64_t unlinked_accesses_ = 0;
    uint64_t window_start_unlinked_ = 0;
    uint64_t window_start_count_ = 0;
    bool window_start_linked_ = false;
    bool reprogramming_on_screen_ = false;
    bool reprogramming_seen_ = false;
    sim::EepromWords written_{};  // the record the last reprogramming wrote
    bool fault_in_reprogramming_ = false;
    bool tests_panel_on_screen_ = false;
};

std::string closing_line() {
    return "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\n ";
}

void run(const Scenario& scenario, std::vector<fuzz::Screen>* wait_screens = nullptr) {
    std::unique_ptr<sim::SimulatedPc> pc = sim::build_simulated_pc(scenario.config);
    FUZZ_CHECK(pc != nullptr, "a preset with added faults cannot be built: " +
                                  sim::machine_config_problem(scenario.config));
    sim::Machine& machine = pc->machine;
    WholeRun feeder(*pc, scenario, wait_screens);
    machine.set_key_feeder(&feeder);
    machine.set_time_observer(&feeder, kTimeCheckIntervalPs);
    if (feeder.needs_port_tracer()) machine.set_port_tracer(&feeder);
    const sim_pc::AttachedMachine attached(pc.get());

    std::vector<const char*> argv{"KORVEDIA"};
    for (const std::string& argument : scenario.arguments) argv.push_back(argument.c_str());
    bool exited = false;
    try {
        korvedia_main(static_cast<int>(argv.size()), argv.data());
        FUZZ_CHECK(false, "korvedia_main returned");
    } catch (const sim_pc::ProcessEnded& ended) {
        exited = true;
        FUZZ_CHECK(ended.exit_code == 1, "exit status " + std::to_string(ended.exit_code));
    } catch (const KeysRanOut&) {
    } catch (const BudgetSpent&) {
    } catch (const Hang&) {
        FUZZ_CHECK(false, "no key wait for " + std::to_string(feeder.hang_ps() / kPsPerSecond) +
                              " s of virtual time: a hang");
    } catch (const sim_pc::MachineFaulted& fault) {
        FUZZ_CHECK(false, "machine fault: " + fault.description);
    }
    const std::string output = sim_pc::program_output();
    machine.set_port_tracer(nullptr);
    machine.set_time_observer(nullptr, 0);
    machine.set_key_feeder(nullptr);

    if (exited) {
        const bool usage = output.find("usage  : KORVEDIA [/B] [/?]") != std::string::npos;
        const bool closing = output.size() >= closing_line().size() &&
                             output.compare(output.size() - closing_line().size(),
                                            closing_line().size(), closing_line()) == 0;
        FUZZ_CHECK(usage || closing, "the program ended without its closing line or usage");
        FUZZ_CHECK(!usage || !feeder.saw_poll(), "the usage text after the menu ran");
    }
    feeder.check_end(exited && feeder.saw_poll());
}

Scenario scripted(const char* preset, std::vector<sim::KeyStroke> keys) {
    Scenario s;
    s.config = builtin_machine(preset);
    for (const sim::KeyStroke& k : keys) s.steps.push_back(Step{StepKind::Key, k, 0});
    return s;
}

[[noreturn]] void judging_failed(const char* what) {
    std::fprintf(stderr, "whole_program: telling the menu's key waits: %s\n", what);
    std::abort();
}

void expect_waits(const char* preset, std::vector<sim::KeyStroke> keys,
                  const std::vector<bool>& expected, const char* what) {
    std::vector<fuzz::Screen> screens;
    run(scripted(preset, std::move(keys)), &screens);
    std::vector<bool> menu_waits;
    for (const fuzz::Screen& screen : screens) menu_waits.push_back(menu_on_screen(screen));
    if (menu_waits != expected) judging_failed(what);
}

// Checks the screen rule against three scripted runs whose waits are known.
// The first: Adaptor Data on a corrupt record, F1 at the message (DOS keeps
// its second byte), then the menu's blocking read, Enter again, and the
// message takes the kept byte without a wait. The second: the message box,
// the line editor, its own message box, the correction's OK button, the
// data panel and the Help panel. The third: the no-adaptor message of
// Adaptor Tests, over the menu.
void check_menu_rule() {
    using namespace host::keys;
    const sim::KeyStroke f1 = host::function_key(1);
    expect_waits("corrupt-eeprom", {Tab, Tab, Tab, Enter, f1, Enter, Esc},
                 {true, true, true, true, false, true, true},
                 "the message box's wait and the menu's read are not told apart");
    expect_waits("corrupt-eeprom",
                 {Tab, Tab, Tab, Enter, Enter, Esc, Space, Esc, End, Enter, Esc, Esc},
                 {true, true, true, true, false, false, false, false, true, true, false, true},
                 "a wait in the correction dialog, the data panel or Help is taken for the menu's");
    expect_waits("no-adaptor", {Tab, Enter, Esc, Esc}, {true, true, false, true},
                 "the no-adaptor message's wait is taken for the menu's");
}

}  // namespace

// The panels check_every_wait looks for are told by a few fixed cells; each
// must be found on a run that shows it, or a change of a panel's layout
// would switch its checks off without a word. Adaptor Tests on the default
// machine shows the verdicts panel; a serial number and OK in the
// correction dialog on a corrupt record run the reprogramming, which ends
// with its closing message.
void check_panel_detectors() {
    using namespace host::keys;
    struct Detector {
        const char* preset;
        std::vector<sim::KeyStroke> keys;
        bool (*shown)(const fuzz::Screen&);
        const char* what;
    };
    // Adaptor Data, Enter at the corrupt-record message, serial number 203
    // typed at the end of the field, OK; any key after the closing message
    // shows the data panel.
    const std::vector<sim::KeyStroke> correction = {
        Tab,        Tab,        Tab,   Enter, Enter, End, typed('2'),
        typed('0'), typed('3'), Enter, Space, Esc,   Esc};
    const Detector detectors[] = {
        {"default", {Tab, Enter, Esc, Esc}, tests_panel_shown, "the Adaptor Tests panel"},
        {"corrupt-eeprom", correction, reprogramming_shown, "the EEPROM Reprogramming panel"},
        {"corrupt-eeprom", correction,
         [](const fuzz::Screen& screen) { return text_at(screen, 16, 13, kCorrected); },
         "the \"EEPROM has been corrected\" message"},
    };
    for (const Detector& detector : detectors) {
        std::vector<fuzz::Screen> screens;
        run(scripted(detector.preset, detector.keys), &screens);
        if (std::none_of(screens.begin(), screens.end(), detector.shown)) {
            std::fprintf(stderr, "whole_program: %s is not recognised on a run that shows it\n",
                         detector.what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check_menu_rule();
    check_panel_detectors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    run(scenario_from(data, size));
    return 0;
}
