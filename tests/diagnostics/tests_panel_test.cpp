// The Adaptor Tests panel: the wait screen while the tests run, the verdict
// panel cell for cell, the Type II title, the screen and cursor put back,
// and the no-adaptor message.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "diagnostics_fixture.h"
#include "panels/menu_panels.h"
#include "sim/firmware/bios_keyboard.h"
#include "support/system_harness.h"

namespace {

using namespace test_support;
using diagnostics_test::wait_screen_shown;

// Captures the screen at the first and the last adaptor port access made
// while the wait screen is up: the screen as it stands through the run.
class WaitScreenCamera : public sim::PortTracer {
public:
    WaitScreenCamera(sim::Machine& machine, uint16_t adaptor_base)
        : machine_(machine), base_(adaptor_base) {
        machine_.set_port_tracer(this);
    }
    ~WaitScreenCamera() override { machine_.set_port_tracer(nullptr); }

    void on_port_access(uint64_t, bool is_output, uint16_t port, uint8_t value) override {
        if (port < base_ || port > base_ + 2 || !wait_screen_shown(machine_)) return;
        if (!first) {
            first = read_screen(machine_);
            return;
        }
        // Each controller set-up starts with control 18h; the last one is
        // the run's last step.
        if (is_output && port == base_ + 2 && value == 0x18) last = read_screen(machine_);
    }

    std::optional<Screen> first;
    std::optional<Screen> last;

private:
    sim::Machine& machine_;
    uint16_t base_;
};

// Expects `text` at (row, column) in `attribute`.
void expect_text(const Screen& screen, int row, int column, const std::string& text,
                 uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        const Cell cell = screen.at(row, column + static_cast<int>(i));
        EXPECT_EQ(cell.character, static_cast<uint8_t>(text[i])) << row << "," << column + i;
        EXPECT_EQ(cell.attribute, attribute) << row << "," << column + i;
    }
}

struct ItemRun {
    Screen before;
    Screen open;
    Screen after;
    RunResult result;
};

ItemRun open_item(SystemRun& run, int item) {
    ItemRun out;
    std::vector<Step> steps;
    for (int i = 1; i < item; ++i) steps.push_back(key(keys::Right));
    for (const Step& s : {capture(out.before), key(keys::Enter), capture(out.open), key(keys::Esc),
                          capture(out.after), key(keys::Esc)}) {
        steps.push_back(s);
    }
    out.result = run.run({}, steps);
    return out;
}

TEST(TestingScreen, StaysUpUnchangedWhileTheTestsRun) {
    SystemRun run(preset("default"));
    WaitScreenCamera camera(run.machine(), 0x378);
    const ItemRun item = open_item(run, 2);
    ASSERT_TRUE(item.result.ended);
    ASSERT_TRUE(camera.first.has_value());
    ASSERT_TRUE(camera.last.has_value());
    const Screen& wait = *camera.first;

    const Screen& panel = item.open;  // colours of the verdict panel's parts
    const uint8_t title = panel.at(5, 30).attribute;
    const uint8_t caption = panel.at(8, 40).attribute;
    expect_text(wait, 5, 34, "Adaptor Tests", title);
    expect_text(wait, 7, 25, "Testing Pocket Network Adaptor", caption);
    expect_text(wait, 9, 27, "Please wait", caption);
    // The dots blink: colour 31 has the blink bit.
    for (int column = 39; column <= 43; ++column) {
        EXPECT_EQ(wait.at(9, column).character, '.');
        EXPECT_NE(wait.at(9, column).attribute & 0x80, 0);
    }
    EXPECT_EQ(wait.at(9, 44).character, ' ');
    EXPECT_EQ(wait.cursor_row, 9);
    EXPECT_EQ(wait.cursor_column, 43);
    // Nothing else in the body.
    for (int row = 7; row <= 16; ++row) {
        if (row == 7 || row == 9) continue;
        EXPECT_EQ(wait.text(row, 7, 66), std::string(66, ' ')) << row;
    }
    EXPECT_TRUE(*camera.last == wait);
}

// The verdict panel against the Computer panel of the same machine: the same
// frame, title bar, body and OK button, with the Computer panel's texts
// taken away and the Adaptor Tests texts put in.
TEST(TestsPanel, MatchesTheLayoutCellForCellOnTheDefaultMachine) {
    SystemRun computer_run(preset("default"));
    const ItemRun computer = open_item(computer_run, 1);
    ASSERT_TRUE(computer.result.ended);
    SystemRun tests_run(preset("default"));
    const ItemRun tests = open_item(tests_run, 2);
    ASSERT_TRUE(tests.result.ended);

    Screen expected = computer.open;
    const Cell bar = computer.open.at(5, 5);
    const Cell body = computer.open.at(7, 7);
    const uint8_t title = computer.open.at(5, 36).attribute;
    const uint8_t caption = computer.open.at(8, 40).attribute;
    const uint8_t value = computer.open.at(8, 42).attribute;
    for (int column = 5; column <= 74; ++column) expected.cells[5 * 80 + column] = bar;
    for (int row = 7; row <= 16; ++row) {
        for (int column = 7; column <= 72; ++column) expected.cells[row * 80 + column] = body;
    }
    auto put = [&](int row, int column, const std::string& text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            expected.cells[row * 80 + column + static_cast<int>(i)] = {
                static_cast<uint8_t>(text[i]), attribute};
        }
    };
    put(5, 30, "Adaptor Tests", title);
    put(5, 44, "Type I", title);
    const char* const captions[] = {
        "Network Interface Controller", "Interrupt Request Level", "On Board RAM Test",
        "On Board E\xFDPROM Test",      "Port Bi-directionality",  "Loopback Test - NIC",
        "Loopback Test - SNI"};
    const char* const values[] = {"Pass",          "7",    "Pass - 32K", "Pass",
                                  "Bidirectional", "Pass", "Pass"};
    for (int i = 0; i < 7; ++i) {
        const std::string text = captions[i];
        put(8 + i, 40 - static_cast<int>(text.size()), text, caption);
        put(8 + i, 40, ":", caption);
        put(8 + i, 42, values[i], value);
    }

    int differences = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (tests.open.at(row, column) == expected.at(row, column)) continue;
            if (++differences <= 10) {
                ADD_FAILURE() << "cell " << row << "," << column << ": "
                              << int{tests.open.at(row, column).character} << "/"
                              << int{tests.open.at(row, column).attribute} << " expected "
                              << int{expected.at(row, column).character} << "/"
                              << int{expected.at(row, column).attribute};
            }
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(tests.open.cursor_row, 18);
    EXPECT_EQ(tests.open.cursor_column, 39);
    // Closing it leaves the menu exactly as it was before item 2.
    EXPECT_TRUE(tests.after == tests.before);
}

TEST(TestsPanel, TypeTwoTitleBar) {
    SystemRun run(preset("type2"));
    const ItemRun item = open_item(run, 2);
    ASSERT_TRUE(item.result.ended);
    EXPECT_EQ(item.open.text(5, 26, 28), "    Adaptor Tests Type II   ");
    EXPECT_EQ(item.open.at(5, 50).attribute, item.open.at(5, 30).attribute);
}

TEST(TestsPanel, TypeOneTitleBarHasNoSecondI) {
    SystemRun run(preset("default"));
    const ItemRun item = open_item(run, 2);
    ASSERT_TRUE(item.result.ended);
    EXPECT_EQ(item.open.text(5, 26, 28), "    Adaptor Tests Type I    ");
}

// The panel's own restore, without the menu's redraw after it: the screen
// and a cursor position no menu item uses come back exactly.
TEST(TestsPanel, PutsBackTheScreenAndTheCursorRememberedByTheWaitScreen) {
    SystemRun run(preset("default"));
    const RunResult result = run.run({}, {});
    ASSERT_TRUE(result.keys_ran_out);  // the system waits in the menu
    ASSERT_NE(adaptor_link.unit_base, 0);

    set_cursor(3, 7);
    const Screen before = read_screen(run.machine());
    show_testing_screen();
    EXPECT_FALSE(read_screen(run.machine()) == before);
    run_adaptor_tests();
    ASSERT_TRUE(sim::type_key(run.machine(), keys::Enter));
    show_tests_panel();
    const Screen after = read_screen(run.machine());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.cursor_row, 3);
    EXPECT_EQ(after.cursor_column, 7);
    EXPECT_TRUE(sim::keyboard_buffer_empty(run.machine()));
}

TEST(TestsPanel, NoAdaptorMessagePutsTheCursorBackWhereItWas) {
    SystemRun run(preset("no-adaptor"));
    ASSERT_TRUE(run.run({}, {}).keys_ran_out);
    ASSERT_EQ(adaptor_link.unit_base, 0);
    set_cursor(3, 7);
    const Screen before = read_screen(run.machine());
    ASSERT_TRUE(sim::type_key(run.machine(), keys::Esc));
    show_tests_panel();
    EXPECT_TRUE(read_screen(run.machine()) == before);
    EXPECT_TRUE(sim::keyboard_buffer_empty(run.machine()));
}

TEST(TestsPanel, NoAdaptorShowsTheMessageInsteadAndRunsNothing) {
    SystemRun run(preset("no-adaptor"));
    diagnostics_test::PortLog log(run.machine(),
                                  diagnostics_test::PortLog::Keep::WritesUnderWaitScreen);
    uint64_t beeps_before = 0;
    uint64_t beeps_shown = 0;
    ItemRun item;
    item.result =
        run.run({}, {key(keys::Right), capture(item.before),
                     check([&](sim::Machine& m) { beeps_before = m.system_port().beep_count(); }),
                     key(keys::Enter), capture(item.open),
                     check([&](sim::Machine& m) { beeps_shown = m.system_port().beep_count(); }),
                     key(keys::Esc), capture(item.after), key(keys::Esc)});
    ASSERT_TRUE(item.result.ended);
    EXPECT_EQ(beeps_shown, beeps_before + 1);
    EXPECT_FALSE(item.open == item.before);
    // Not the panel frame: the title bar stays as the menu had it.
    EXPECT_EQ(item.open.text(5, 30, 13), item.before.text(5, 30, 13));
    EXPECT_TRUE(item.after == item.before);
    EXPECT_TRUE(log.accesses.empty());
    EXPECT_EQ(log.wait_screen_ticks(), 0);
    EXPECT_EQ(sim_pc::heap_counters().allocations, 2u);
}

}  // namespace
