// The census asks the BIOS for its printer extension (INT 17h AH=E2h) only
// when the printer service is BIOS code: DOSBox's, reached through its
// callback stub, would end the emulator on that call, also when resident
// software has taken INT 17h over and passes the call on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "support/system_harness.h"
#include "survey/emulator_callback.h"
#include "survey/machine_info.h"
#include "survey/port_census.h"
#include "survey/survey_fixture.h"

namespace {

using survey_test::OnMachine;
using survey_test::port_at;

// Notes every INT 17h call on its way to the BIOS.
class PrinterCallLog : public sim::InterruptHook {
public:
    bool on_interrupt(sim::Machine&, uint8_t, sim::CpuRegisters& regs) override {
        calls.push_back(regs);
        return false;
    }
    std::vector<sim::CpuRegisters> calls;
};

TEST(EmulatorCallback, HandlerBytesThatMarkTheEmulatorsOwnService) {
    struct Case {
        const char* what;
        std::vector<uint8_t> handler;
        bool callback;
    };
    const Case cases[] = {
        {"DOSBox's INT 17h: STI, callback 0011h, IRET", {0xFB, 0xFE, 0x38, 0x11, 0x00, 0xCF}, true},
        {"DOSBox's INT 10h: callback without STI", {0xFE, 0x38, 0x18, 0x00, 0xCF}, true},
        {"a BIOS entry: STI, PUSH DS", {0xFB, 0x1E, 0x52, 0x51}, false},
        {"a resident hook: far jump", {0xEA, 0x34, 0x12, 0x00, 0xF0}, false},
        {"FE with another operation (INC BYTE [BX+SI])", {0xFE, 0x00, 0xCF}, false},
        {"two STIs", {0xFB, 0xFB, 0xFE, 0x38, 0x11, 0x00}, false},
    };
    for (const Case& c : cases) {
        OnMachine pc(test_support::preset("no-adaptor"));
        const uint16_t segment = 0x9000;
        for (size_t i = 0; i < c.handler.size(); ++i) {
            poke_byte(segment, static_cast<uint16_t>(0x0100 + i), c.handler[i]);
        }
        pc.machine().set_vector(0x17, segment, 0x0100);
        EXPECT_EQ(handler_is_emulator_callback(0x17), c.callback) << c.what;
    }
}

struct GuardCase {
    const char* what;
    sim::BiosKind bios;
    bool hooked;  // INT 17h taken over by resident code that passes calls on
    bool extension;
    size_t extension_calls;
    uint8_t first_type;
};

// A resident program's INT 17h entry: a far jump on to the BIOS's.
void hook_printer_vector(sim::Machine& machine) {
    const sim::FarPointer bios = machine.vector(0x17);
    const uint8_t jump[] = {
        0xEA, static_cast<uint8_t>(bios.offset & 0xFF), static_cast<uint8_t>(bios.offset >> 8),
        static_cast<uint8_t>(bios.segment & 0xFF), static_cast<uint8_t>(bios.segment >> 8)};
    for (size_t i = 0; i < sizeof jump; ++i) {
        poke_byte(0x9000, static_cast<uint16_t>(i), jump[i]);
    }
    machine.set_vector(0x17, 0x9000, 0x0000);
}

// Two ports: both reach the extension rule, so a BIOS without the stub is
// asked once for each, with AH=E2h and DX=0, as always.
TEST(PrinterServiceGuard, DosboxBiosIsNeverAskedAndItsPortsAreClassifiedByTheLines) {
    const GuardCase cases[] = {
        {"DOSBox's BIOS", sim::BiosKind::Dosbox, false, false, 0, PortType::StandardBidirectional},
        {"DOSBox's BIOS, INT 17h hooked", sim::BiosKind::Dosbox, true, false, 0,
         PortType::StandardBidirectional},
        {"IBM BIOS without the extension", sim::BiosKind::Ibm, false, false, 2,
         PortType::StandardBidirectional},
        {"IBM BIOS, INT 17h hooked", sim::BiosKind::Ibm, true, false, 2,
         PortType::StandardBidirectional},
        {"IBM BIOS with the extension", sim::BiosKind::Ibm, false, true, 2, PortType::Enhanced},
    };
    for (const GuardCase& c : cases) {
        sim::MachineConfig config = test_support::preset("no-adaptor");
        config.pc.bios = c.bios;
        config.pc.printer_extension = c.extension;
        config.lpt = {port_at(0x378), port_at(0x278, 0)};
        OnMachine pc(config);
        if (c.hooked) hook_printer_vector(pc.machine());
        PrinterCallLog log;
        pc.machine().interrupt_table().hook(0x17, &log);
        survey_machine();
        take_port_census();
        EXPECT_TRUE(pc.machine().faults().empty()) << c.what;
        ASSERT_EQ(log.calls.size(), c.extension_calls) << c.what;
        for (const sim::CpuRegisters& call : log.calls) {
            EXPECT_EQ(call.ax >> 8, 0xE2) << c.what;
            EXPECT_EQ(call.dx, 0) << c.what;
        }
        EXPECT_EQ(lpt_port_count, 2) << c.what;
        EXPECT_EQ(lpt_ports[0].type, c.first_type) << c.what;
        EXPECT_EQ(lpt_ports[1].type, c.extension ? PortType::Enhanced : PortType::Standard)
            << c.what;
        pc.machine().interrupt_table().unhook(0x17, &log);
    }
}

// The whole program on DOSBox's BIOS: it starts, counts the port
// and ends as usual, where the unguarded call would have ended the machine.
TEST(PrinterServiceGuard, TheProgramRunsToItsEndOnDosboxsBios) {
    sim::MachineConfig config = test_support::preset("no-adaptor");
    config.pc.bios = sim::BiosKind::Dosbox;
    test_support::SystemRun run(config);
    test_support::Screen menu;
    const test_support::RunResult result =
        run.run({}, {test_support::capture(menu), test_support::key(test_support::keys::Esc)});
    EXPECT_FALSE(result.machine_faulted) << result.fault;
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(menu.text(14, 12, 15), "1 parallel port");
}

}  // namespace
