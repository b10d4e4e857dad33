// The adaptor on the built-in machines, reached through the machine's port
// space and a real parallel port: its inversions, its direction rule, and the
// cable plugged and pulled by the PC builder.
#include <gtest/gtest.h>

#include <array>

#include "adaptor/adaptor_fixture.h"
#include "diagnostics/loopback.h"
#include "diagnostics/test_verdicts.h"
#include "eeprom/serial_eeprom.h"
#include "link/controller_access.h"
#include "link/unit_detection.h"
#include "support/builtin_machine.h"

namespace adaptor_test {
namespace {

// The value starts at zero, so a read that stores nothing gives 0000h and not a leftover word.
uint16_t read_word(uint8_t address) {
    uint16_t value = 0;
    eeprom_read_word(address, &value);
    return value;
}

TEST(RealPort, TheBuilderPlugsTheDescribedAdaptorIn) {
    {
        // The inner scope destroys this machine before the next is built: probe_unit takes no
        // machine, so it reaches whichever one is attached at that moment.
        AdaptorBench machine(test_support::preset("default"));
        ASSERT_NE(machine.pc().adaptor_model, nullptr);
        EXPECT_EQ(machine.pc().adaptor, machine.pc().adaptor_model.get());
        EXPECT_TRUE(machine.pc().adaptor_plugged());
        EXPECT_TRUE(machine.adaptor().linked());
    }
    AdaptorBench empty(test_support::preset("no-adaptor"));
    EXPECT_EQ(empty.pc().adaptor_model, nullptr);
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);
}

TEST(RealPort, EachTypeAnswersItsProbeAndLoopsBack) {
    struct Case {
        const char* preset;
        uint8_t probe;
    };
    for (const Case& c : {Case{"default", ProbeAnsweredMode1}, Case{"type2", ProbeAnsweredMode2}}) {
        SCOPED_TRACE(c.preset);
        AdaptorBench machine(test_support::preset(c.preset));
        ASSERT_EQ(probe_unit(), c.probe);
        init_controller();
        LoopbackFrame frame;
        build_loopback_frame(frame, kStation, kStation);
        ASSERT_EQ(transmit_frame(frame, loopback_frame_bytes(), kTcrNicLoopback), 0);
        EXPECT_EQ(wait_transmit_done(), 0);
        EXPECT_EQ(check_received(), 0);
        std::array<uint8_t, kFifoBytesRead> fifo{};
        read_fifo_bytes(fifo.data());
        // The two arrays compare only if kFifoBytesRead is 7, so another FIFO length stops the
        // build here.
        EXPECT_EQ(fifo, (std::array<uint8_t, 7>{0x00, 0x30, 0x76, 0x32, 0x00, 0x30, 0x76}));
        EXPECT_EQ(loopback_status.tsr & 0x13, 0x13);
        EXPECT_EQ(loopback_status.isr, 0x02);
        EXPECT_EQ(loopback_result_differs(fifo.data(), kNicLoopbackRow), 0);
    }
}

TEST(RealPort, EightBitReadsWorkOnlyWhereThePortTurnsItsLines) {
    struct Case {
        const char* preset;
        bool eight_bit_works;
    };
    for (const Case& c : {Case{"default", true}, Case{"unidirectional", false}}) {
        SCOPED_TRACE(c.preset);
        AdaptorBench machine(test_support::preset(c.preset));
        ASSERT_EQ(probe_unit(), ProbeAnsweredMode1);
        init_controller();
        // The half-byte run comes first: it shows that RAM and link work on both presets, so a
        // miss in the second run comes from the 8-bit read.
        EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
        test_verdicts.bidirectional = PortBidirectional;
        // 66h has bit 5 set, the direction bit of the default port. A port without that rule keeps
        // driving its lines, so the read misses the board's byte and the verify gives 1.
        set_read_pattern(0x66);
        EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), c.eight_bit_works ? 0 : 1);
    }
}

TEST(RealPort, ThePresetFaultsReachTheBoard) {
    {
        AdaptorBench machine(test_support::preset("ram-8k"));
        ASSERT_EQ(probe_unit(), ProbeAnsweredMode1);
        init_controller();
        EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
        // Nothing answers below 2000h on this board, so the lines read FFh against the 03h
        // written; a fill of FFh would pass here.
        EXPECT_EQ(fill_and_verify(0x0000, 0x2000, 0x03), 1);
    }
    {
        AdaptorBench machine(test_support::preset("ram-fail"));
        ASSERT_EQ(probe_unit(), ProbeAnsweredMode1);
        init_controller();
        bool any_fails = false;
        // A stuck bit hides under a fill that already holds its value: one stuck high passes FFh
        // and fails 00h, one stuck low the reverse. One failing fill is enough.
        for (uint8_t fill : {0x00, 0xFF, 0x03}) {
            any_fails |= fill_and_verify(0x0000, 0x8000, fill) != 0;
        }
        EXPECT_TRUE(any_fails);
    }
}

TEST(RealPort, TheEepromRecordReadsThroughThePortAndTheCableCanBePulled) {
    AdaptorBench machine(test_support::preset("default"));
    const sim::EepromWords words = machine.adaptor().eeprom_words();
    read_word(0);  // thrown away, as the utility does
    for (uint8_t address = 0; address < 64; ++address) {
        EXPECT_EQ(read_word(address), words[address]);
    }
    // Checked against a literal because the loop compares with the model's own words. Being
    // nonzero, it also tells a live read from the 0000h of the pulled cable below.
    EXPECT_EQ(read_word(3), 0x0100);  // model 1.00

    machine.unplug();
    EXPECT_FALSE(machine.adaptor().linked());
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);
    EXPECT_EQ(read_word(3), 0x0000);  // the port reads BUSY floating high: 0
    machine.plug();
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
}

}  // namespace
}  // namespace adaptor_test
