// Whole runs with --trace, checked from the trace file alone: the order of
// the network installation checks, one INT 17h call for each port that
// reaches the BIOS extension rule, and where the utility keeps interrupts
// off (each cell write, the speed runs, the port tests, the register and
// EEPROM exchanges) and where it keeps them on (every interrupt call).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "scenario_fixture.h"

namespace scenario {
namespace {

// One line of the trace, with the interrupt flag as the lines before it
// left it (the utility starts with interrupts on).
struct TraceLine {
    std::string kind;  // in, out, int, iret, cli, sti, vec
    unsigned port = 0;
    unsigned value = 0;
    unsigned number = 0;  // int, iret, vec
    unsigned ax = 0, dx = 0;
    unsigned carry = 0;
    std::string handler;  // vec: segment:offset
    uint64_t time_ns = 0;
    bool interrupts_on = true;
};

std::vector<TraceLine> read_trace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream file(path);
    std::string text;
    bool on = true;
    while (std::getline(file, text)) {
        std::istringstream in(text);
        std::string time;
        TraceLine line;
        in >> time >> line.kind;
        const size_t dot = time.find('.');
        line.time_ns = std::stoull(time.substr(0, dot)) * 1000 + std::stoull(time.substr(dot + 1));
        if (line.kind == "in" || line.kind == "out") {
            in >> std::hex >> line.port >> line.value;
        } else if (line.kind == "int" || line.kind == "iret") {
            std::string ax, bx, cx, dx, si, di, ds, es, cf;
            in >> std::hex >> line.number >> ax >> bx >> cx >> dx >> si >> di >> ds >> es >> cf;
            line.ax = static_cast<unsigned>(std::stoul(ax.substr(3), nullptr, 16));
            line.dx = static_cast<unsigned>(std::stoul(dx.substr(3), nullptr, 16));
            line.carry = cf == "CF=1" ? 1 : 0;
        } else if (line.kind == "vec") {
            in >> std::hex >> line.number >> line.handler;
        } else if (line.kind == "cli") {
            on = false;
        } else if (line.kind == "sti") {
            on = true;
        } else {
            ADD_FAILURE() << "unknown trace line: " << text;
        }
        line.interrupts_on = on;
        lines.push_back(line);
    }
    return lines;
}

// A stretch with interrupts off: the lines between a cli and its sti.
struct OffStretch {
    size_t cli = 0;
    size_t sti = 0;
};

std::vector<OffStretch> off_stretches(const std::vector<TraceLine>& trace) {
    std::vector<OffStretch> stretches;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].kind == "cli") stretches.push_back({i, trace.size()});
        if (trace[i].kind == "sti" && !stretches.empty()) stretches.back().sti = i;
    }
    return stretches;
}

// The port accesses of a stretch, as "in 03DA 09"-style texts.
std::vector<std::string> accesses_in(const std::vector<TraceLine>& trace, const OffStretch& s) {
    std::vector<std::string> accesses;
    for (size_t i = s.cli + 1; i < s.sti; ++i) {
        const TraceLine& line = trace[i];
        if (line.kind != "in" && line.kind != "out") continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s %04X %02X", line.kind.c_str(), line.port, line.value);
        accesses.push_back(text);
    }
    return accesses;
}

class TraceScenario : public ScenarioTest {
protected:
    std::vector<TraceLine> traced_run(const std::string& machine, const std::string& keys) {
        host::HostOptions options;
        options.machine = machine;
        options.keys = keys;
        options.snap_dir = snap_dir_;
        options.trace_path = snap_dir_ + "/trace.txt";
        const host::RunOutcome outcome = host::run_host(options);
        EXPECT_EQ(outcome.exit_status, 1) << machine;
        return read_trace(options.trace_path);
    }
    std::string machine_file(const std::string& name, const std::string& keys) {
        const std::string path = snap_dir_ + "/" + name + ".toml";
        std::ofstream file(path);
        file << keys;
        return path;
    }
};

// The calls of the network detection, from its first vector read to the
// last check, as "int 2F AX=7A00" texts; vector reads as "vec 5C".
std::vector<std::string> detection_calls(const std::vector<TraceLine>& trace) {
    std::vector<std::string> calls;
    bool started = false;
    for (const TraceLine& line : trace) {
        char text[32];
        if (line.kind == "int") {
            std::snprintf(text, sizeof text, "int %02X AX=%04X", line.number, line.ax);
            if (std::string(text) == "int 21 AX=355C") started = true;
            if (started) calls.push_back(text);
            if (started && line.number == 0x2A) break;
        } else if (line.kind == "vec" && started) {
            std::snprintf(text, sizeof text, "vec %02X %s", line.number, line.handler.c_str());
            calls.push_back(text);
        }
    }
    return calls;
}

TEST_F(TraceScenario, NetworkChecksInTheirOrderWithEveryVectorReadBeforeItsCall) {
    const std::vector<std::string> calls = detection_calls(traced_run("default", "Esc"));
    std::vector<std::string> expected = {"int 21 AX=355C", "vec 5C 0000:0000", "int 2F AX=7A00"};
    char text[32];
    for (unsigned number = 0xC0; number <= 0xFF; ++number) {
        std::snprintf(text, sizeof text, "int 2F AX=%02X00", number);
        expected.push_back(text);
    }
    expected.push_back("int 21 AX=5200");
    // Vectors 60h-80h for a packet driver, then 60h-66h for VINES: DOS
    // points every one of them at nothing.
    const std::pair<unsigned, unsigned> ranges[] = {{0x60, 0x80}, {0x60, 0x66}};
    for (size_t r = 0; r < 2; ++r) {
        if (r == 1) {
            expected.push_back("int 2F AX=7AFE");
            expected.push_back("int 21 AX=DC00");
            expected.push_back("int 2F AX=D701");
        }
        for (unsigned vector = ranges[r].first; vector <= ranges[r].second; ++vector) {
            std::snprintf(text, sizeof text, "int 21 AX=35%02X", vector);
            expected.push_back(text);
            std::snprintf(text, sizeof text, "vec %02X 0000:0000", vector);
            expected.push_back(text);
        }
    }
    // DECnet's vector is empty: it is read, never called.
    expected.insert(expected.end(),
                    {"int 21 AX=3569", "vec 69 0000:0000", "int 2F AX=B800", "int 2A AX=0000"});
    EXPECT_EQ(calls, expected);
}

// A packet driver on DECnet's vector: the DECnet check reads the vector,
// calls it, and the driver's driver_info answer (AL = 01h) is not DECnet's.
TEST_F(TraceScenario, SoftwareOnVector69hIsCalledAndAnswersAsItself) {
    const std::vector<TraceLine> trace =
        traced_run(machine_file("packet-69h",
                                "[network]\npacket_driver = true\npacket_driver_vector = 0x69\n"),
                   "Esc");
    size_t vector_read = trace.size();
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].kind == "vec" && trace[i].number == 0x69 && trace[i].handler != "0000:0000")
            vector_read = i;
        if (trace[i].kind != "int" || trace[i].number != 0x69) continue;
        EXPECT_LT(vector_read, i);
        EXPECT_EQ(trace[i].ax, 0x0100u);
        ASSERT_LT(i + 1, trace.size());
        EXPECT_EQ(trace[i + 1].kind, "iret");
        EXPECT_EQ(trace[i + 1].ax, 0x0101u);
        EXPECT_EQ(trace[i + 1].carry, 0u);
        return;
    }
    ADD_FAILURE() << "no INT 69h call";
}

// The BIOS extension call goes out once for each port the type pass reaches
// on a machine that is not a PS/2, always for printer 0, with interrupts on.
TEST_F(TraceScenario, OneInt17hCallForEachPortThatReachesTheExtensionRule) {
    struct Case {
        std::string machine;
        size_t calls;
    };
    const Case cases[] = {
        {"default", 1},
        {"two-ports", 2},
        {"ps2", 0},       // the PS/2 rule decides first
        {"no-ports", 0},  // nothing to classify
        {machine_file("extension",
                      "[pc]\nprinter_extension = true\n[[lpt]]\nbase = 0x378\n"
                      "[[lpt]]\nbase = 0x278\n[[lpt]]\nbase = 0x3BC\n"),
         3},
        // The listed address without a port is a hole, never classified; the
        // port behind it is.
        {machine_file("nothing-at-lpt1",
                      "[[lpt]]\nbase = 0x3BC\npresent = false\n[[lpt]]\nbase = 0x378\n"
                      "[adaptor]\nlpt = 2\n"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        size_t calls = 0;
        for (const TraceLine& line : traced_run(c.machine, "Esc")) {
            if (line.kind != "int" || line.number != 0x17) continue;
            ++calls;
            EXPECT_EQ(line.ax >> 8, 0xE2u);
            EXPECT_EQ(line.dx, 0u);
            EXPECT_TRUE(line.interrupts_on);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

// Start-up and one Adaptor Tests run on the default machine.
TEST_F(TraceScenario, InterruptsAreOffAroundEachTimedExchangeAndOnForEveryCall) {
    const std::vector<TraceLine> trace = traced_run("default", "Right Enter Esc Esc");
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace.back().interrupts_on);
    const std::vector<OffStretch> stretches = off_stretches(trace);
    size_t cell_writes = 0, speed_runs = 0, read_backs = 0, direction_tests = 0;
    for (const OffStretch& s : stretches) {
        ASSERT_LT(s.sti, trace.size()) << "interrupts left off from line " << s.cli;
        const std::vector<std::string> accesses = accesses_in(trace, s);
        bool only_display_status = !accesses.empty();
        for (const std::string& a : accesses) only_display_status &= a.rfind("in 03DA ", 0) == 0;
        if (only_display_status) {
            // A cell write: the retrace had not begun before the cli, and the
            // last read inside found it begun.
            ++cell_writes;
            const TraceLine& last = trace[s.sti - 1];
            EXPECT_EQ(last.value & 1, 1u) << "line " << s.sti;
            const TraceLine& before = trace[s.cli - 1];
            EXPECT_EQ(before.port, 0x3DAu) << "line " << s.cli;
            EXPECT_EQ(before.value & 1, 0u) << "line " << s.cli;
        }
        // A timed division run: the gate opened at the cli, closed at the sti.
        if (accesses.size() == 2 && accesses[0].rfind("out 0061 ", 0) == 0 &&
            accesses[1].rfind("out 0061 ", 0) == 0) {
            ++speed_runs;
            EXPECT_EQ(trace[s.cli + 1].value & 1, 1u);
            EXPECT_EQ(trace[s.sti - 1].value & 1, 0u);
        }
        if (accesses.size() == 4 && accesses[0].rfind("in 0378 ", 0) == 0 &&
            accesses[1] == "out 0378 00" && accesses[2] == "in 0378 00") {
            ++read_backs;
        }
        if (accesses.size() == 4 && accesses[0] == "out 0378 55" && accesses[1] == "out 037A EB" &&
            accesses[3] == "out 037A 1B") {
            ++direction_tests;
        }
    }
    EXPECT_GT(cell_writes, 1000u);
    EXPECT_EQ(speed_runs, 2u);  // the full and the short form
    EXPECT_EQ(read_backs, 1u);
    EXPECT_EQ(direction_tests, 1u);
    size_t register_selects = 0, eeprom_clocks = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        const TraceLine& line = trace[i];
        if (line.kind == "int") {
            EXPECT_TRUE(line.interrupts_on) << "line " << i;
        }
        if (line.kind != "out" || line.port != 0x37A) continue;
        // Register selects for writes and reads, and the EEPROM's clock.
        if (line.value == 0x1D || line.value == 0x15) {
            ++register_selects;
            EXPECT_FALSE(line.interrupts_on) << "line " << i;
        }
        if (line.value == 0x10 || line.value == 0x11) {
            ++eeprom_clocks;
            EXPECT_FALSE(line.interrupts_on) << "line " << i;
        }
    }
    EXPECT_GT(register_selects, 100u);
    EXPECT_GT(eeprom_clocks, 1000u);
}

}  // namespace
}  // namespace scenario
