// Whole runs of the program on the simulated PC: command line, start-up,
// the menu screen and its key loop, and the end.
#include <gtest/gtest.h>

#include "support/system_harness.h"

namespace {

using namespace test_support;

// Runs the program on a simulated PC with command-line arguments and a list of steps, then checks
// exit code, printed output and screen cells. Steps take effect in order during run.run(), so a
// capture placed before a key holds the screen as it was before that key. A new SystemRun for each
// run keeps machine state from carrying over. This text is compared as a whole, including the
// newline and the space at its end.
const std::string kClosingOutput =
    "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\n ";

std::string usage_text() {
    // The first piece must be a std::string, since two string literals cannot be joined with +.
    return std::string("\n\nTARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00") +
           "\nCopyright (C) 1993, 1994 Dunmorrow Systems Ltd.\n\n" +
           "usage  : KORVEDIA [/B] [/?]\n" + "options: /B = Set black and white menu colour\n" +
           "         /? = Display this help screen\n" + "\n\n";
}

struct ItemBox {
    int row;
    int column;
};
// Entry 0 is a filler so that the item number is the index. Odd items stand at column 8, even ones
// at column 50.
const ItemBox kItemBoxes[7] = {{0, 0}, {5, 8}, {5, 50}, {11, 8}, {11, 50}, {17, 8}, {17, 50}};

// The item whose box has the double frame of the selected style, or 0.
int selected_on(const Screen& screen) {
    int found = 0;
    for (int item = 1; item <= 6; ++item) {
        if (screen.at(kItemBoxes[item].row, kItemBoxes[item].column).character == 0xC9) {
            // Callers expect an item from 1 to 6, so both 0 and -1 fail their comparison, and -1
            // tells a doubled selection from a missing one.
            if (found != 0) return -1;  // two selected boxes
            found = item;
        }
    }
    return found;
}

TEST(Startup, EscapeOnTheMenuPrintsTheClosingLineAndEndsWithOne) {
    SystemRun run(preset());
    Screen menu;
    RunResult result = run.run({}, {capture(menu), key(keys::Esc)});
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, kClosingOutput);
    // The exit screen: cleared in light gray on black, cursor home.
    Screen last = read_screen(run.machine());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(last.at(12, 40), (Cell{' ', 0x07}));
    EXPECT_EQ(last.cursor_row, 0);
    EXPECT_EQ(last.cursor_column, 0);
    // The menu as it stood before the key.
    EXPECT_EQ(selected_on(menu), 1);
}

TEST(Startup, MenuScreenHeaderBackdropItemsAndKeyHelp) {
    SystemRun run(preset());
    Screen menu;
    run.run({}, {capture(menu), key(keys::Esc)});

    EXPECT_EQ(menu.text(1, 2, 38), "Tarvik Pocket Ethernet Adaptor TVK4200");
    EXPECT_EQ(menu.text(2, 24, 32), "Diagnostics Utility Version 2.00");
    EXPECT_EQ(menu.at(1, 2).attribute, 0x31);
    EXPECT_EQ(menu.at(0, 0), (Cell{0xDA, 0x31}));
    EXPECT_EQ(menu.at(3, 79), (Cell{0xD9, 0x31}));
    // Backdrop between the boxes.
    EXPECT_EQ(menu.at(4, 0), (Cell{0xB1, 0x13}));
    // Row 23 is the last backdrop row; row 24 belongs to the key help.
    EXPECT_EQ(menu.at(23, 79), (Cell{0xB1, 0x13}));
    EXPECT_EQ(menu.at(10, 40), (Cell{0xB1, 0x13}));
    // Key-help line, 80 characters; the E0h arrow shows as 1Ah.
    EXPECT_EQ(menu.text(24),
              "    Use \x1B, \x1A, \x18 and \x19 to move around the screen and ENTER to "
              "select function    ");
    EXPECT_EQ(menu.at(24, 79), (Cell{' ', 0x13}));
    // Item 1 selected (double frame, colour 9 = 4Eh), item 2 plain (single
    // frame, colour 8 = 4Fh); titles centred on the box.
    EXPECT_EQ(menu.at(5, 8), (Cell{0xC9, 0x4E}));
    EXPECT_EQ(menu.at(7, 8), (Cell{0xC7, 0x4E}));
    // Titles are centred on box column + 11: for "Computer" 8 + 11 - 4 = 15, for "Adaptor Tests"
    // 50 + 11 - 6 = 55.
    EXPECT_EQ(menu.text(6, 15, 8), "Computer");
    EXPECT_EQ(menu.at(6, 15).attribute, 0x4E);
    EXPECT_EQ(menu.at(5, 50), (Cell{0xDA, 0x4F}));
    EXPECT_EQ(menu.text(6, 55, 13), "Adaptor Tests");
    EXPECT_EQ(menu.text(18, 59, 4), "Help");
    EXPECT_EQ(menu.text(20, 53, 16), "More Information");
    EXPECT_EQ(menu.at(20, 53).attribute, 0x4F);
    // The cursor rests on item 1's title.
    EXPECT_EQ(menu.cursor_row, 6);
    EXPECT_EQ(menu.cursor_column, 15);
}

TEST(Startup, OptionsThatSelectBlackAndWhite) {
    // The cases cover both option marks, both letter cases, a longer word that starts with B, and
    // an option behind an ordinary argument.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"/B"}, {"-b"}, {"/Bogus"}, {"list", "/b"}}) {
        SystemRun run(preset());
        Screen menu;
        RunResult result = run.run(arguments, {capture(menu), key(keys::Esc)});
        EXPECT_EQ(result.output, kClosingOutput) << arguments.back();
        // Colours 8 and 9 are both 0Fh in the black-and-white table.
        EXPECT_EQ(menu.at(5, 8), (Cell{0xC9, 0x0F})) << arguments.back();
        // With equal attributes for both styles, only the frame character still tells the selected
        // item from a plain one.
        EXPECT_EQ(menu.at(5, 50), (Cell{0xDA, 0x0F})) << arguments.back();
    }
}

TEST(Startup, ArgumentsWithoutOptionMarksAreIgnored) {
    SystemRun run(preset());
    Screen menu;
    // A bare B has no mark in front, so the selected item must keep its colour attribute 4Eh.
    run.run({"hello", "B"}, {capture(menu), key(keys::Esc)});
    EXPECT_EQ(menu.at(5, 8), (Cell{0xC9, 0x4E}));
}

TEST(Startup, UsageOptionsPrintTheUsageBeforeTheScreenIsTouched) {
    // Besides the help option itself, an unknown letter and a mark standing alone lead to the
    // usage text. In the "/B", "/?" case the usage wins although a valid option comes first.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"/?"}, {"/x"}, {"-"}, {"/"}, {"/B", "/?"}, {"-?"}}) {
        SystemRun run(preset());
        const Screen before = read_screen(run.machine());
        // There are no key steps, because the program has to end by itself before it reaches the
        // menu.
        RunResult result = run.run(arguments, {});
        ASSERT_TRUE(result.ended) << arguments.back();
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output, usage_text()) << arguments.back();
        EXPECT_TRUE(read_screen(run.machine()) == before) << arguments.back();
    }
}

TEST(Startup, MonochromeDisplaySelectsBlackAndWhite) {
    SystemRun run(preset("mono"));
    Screen menu;
    run.run({}, {capture(menu), key(keys::Esc)});
    EXPECT_EQ(menu.at(5, 8), (Cell{0xC9, 0x0F}));
    EXPECT_EQ(menu.at(4, 0), (Cell{0xB1, 0x07}));
}

TEST(Startup, NoRoomForTheSaveBuffersPrintsTheMemoryMessage) {
    // The second size, 4196 bytes, shows that a heap which is not empty can still be too small and
    // must give the same message.
    for (uint32_t heap : {0u, 4096u + 100u}) {
        sim::MachineConfig config = preset();
        config.pc.program_heap_bytes = heap;
        SystemRun run(config);
        RunResult result = run.run({}, {});
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output,
                  "\n\nInsufficient memory. Clear out some of your applications\nfrom DOS memory.");
    }
}

TEST(MenuLoop, MoveKeysWalkTheSelection) {
    struct Case {
        std::vector<sim::KeyStroke> presses;
        int selected;
    };
    // Each result is traced from item 1, for example Tab to 2 and then Up to 5. Shift+Tab moves
    // forward like Tab: two presses give 1, 2, 3, where stepping backwards would end on 5.
    const Case cases[] = {
        {{keys::Up}, 6},
        {{keys::Tab, keys::Up}, 5},
        {{keys::Down, keys::Down, keys::Down}, 2},
        {{keys::End, keys::Down}, 1},
        {{keys::PgUp}, 5},
        {{keys::End, keys::PgDn}, 2},
        {{keys::Left}, 6},
        {{keys::End, keys::Tab}, 1},
        {{keys::ShiftTab, keys::ShiftTab}, 3},
        {{keys::KeypadUp}, 6},
        {{keys::Right, keys::Home}, 1},
    };
    for (const Case& c : cases) {
        SystemRun run(preset());
        std::vector<Step> steps;
        for (const auto& press : c.presses) steps.push_back(key(press));
        Screen after;
        steps.push_back(capture(after));
        steps.push_back(key(keys::Esc));
        run.run({}, steps);
        EXPECT_EQ(selected_on(after), c.selected) << "case ending in " << c.selected;
        // The cursor follows the selected item's title row.
        EXPECT_EQ(after.cursor_row, kItemBoxes[c.selected].row + 1);
    }
}

// Home on item 1 and End on item 6 leave the screen alone: not a single cell
// write (each would wait on the display status port).
TEST(MenuLoop, HomeOnTheFirstAndEndOnTheLastRedrawNothing) {
    struct CountingTracer : sim::PortTracer {
        int status_reads = 0;
        void on_port_access(uint64_t, bool is_output, uint16_t port, uint8_t) override {
            if (!is_output && port == 0x3DA) ++status_reads;
        }
    };
    // Each pair holds the keys that reach the starting item and the key that must then change
    // nothing. Home needs no setup, as the menu starts on item 1; End is pressed once beforehand
    // to get to item 6.
    for (const auto& [setup, idle] :
         std::vector<std::pair<std::vector<sim::KeyStroke>, sim::KeyStroke>>{
             {{}, keys::Home}, {{keys::End}, keys::End}}) {
        SystemRun run(preset());
        CountingTracer tracer;
        std::vector<Step> steps;
        for (const auto& press : setup) steps.push_back(key(press));
        // The tracer goes in only after the setup keys, so the redraw caused by the first End is
        // not counted.
        steps.push_back(check([&](sim::Machine& machine) { machine.set_port_tracer(&tracer); }));
        steps.push_back(key(idle));
        // Starting at -1 makes the final check fail if the step that stores the count never runs.
        int reads_after_idle = -1;
        // The count is taken before Esc, because leaving the menu clears the screen. The tracer is
        // also detached here, as it is a local object that is destroyed before the SystemRun
        // declared above it.
        steps.push_back(check([&](sim::Machine& machine) {
            reads_after_idle = tracer.status_reads;
            machine.set_port_tracer(nullptr);
        }));
        steps.push_back(key(keys::Esc));
        run.run({}, steps);
        EXPECT_EQ(reads_after_idle, 0);
    }
}

TEST(MenuLoop, KeysOutsideTheTableEndTheProgram) {
    for (const sim::KeyStroke stroke : {keys::Esc, keys::Space, keys::LetterA, keys::F1}) {
        SystemRun run(preset());
        // Down comes first, so the ending key is pressed on item 3 after the loop has already
        // handled a move. No Esc follows, so the stroke itself has to end the program.
        RunResult result = run.run({}, {key(keys::Down), key(stroke)});
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output, kClosingOutput);
    }
}

}  // namespace
