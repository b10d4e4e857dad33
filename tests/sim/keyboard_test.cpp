// The keyboard: what each kind of keyboard BIOS stores, the INT 16h read and
// check functions, DOS's two-character rule, and the key feeder.
#include <gtest/gtest.h>

#include <vector>

#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"

namespace {

using machine_test::regs_ax;
using sim::CpuRegisters;
using sim::KeyStroke;
using sim::Machine;
using sim::MachineConfig;

MachineConfig keyboard(sim::KeyboardKind kind) {
    MachineConfig config;
    config.pc.keyboard = kind;
    return config;
}

// Runs one INT 16h function and returns AX. The flags are dropped, so tests that need carry go
// through the gate themselves.
uint16_t int16(sim::SimulatedPc& pc, uint16_t ax) {
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(ax);
    EXPECT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs));
    return regs.ax;
}

// Function 08h waits for a character and returns it in AL. A key without a character needs two
// calls: first 00h, then its scan code.
uint8_t dos_read(sim::SimulatedPc& pc) {
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x0800);
    EXPECT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    return static_cast<uint8_t>(regs.ax & 0xFF);
}

// Function 0Bh reports AL=FFh when a character is waiting, and takes nothing away.
bool dos_ready(sim::SimulatedPc& pc) {
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x0B00);
    EXPECT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
    return (regs.ax & 0xFF) == 0xFF;
}

// One key and the word each BIOS read gives for it, scan code in the high byte and character in
// the low byte. A zero in the last two columns means that the read passes the key over and returns
// the next one.
struct KeyCase {
    const char* name;
    KeyStroke typed;        // as the enhanced keyboard BIOS stores it
    uint16_t enhanced_10h;  // INT 16h AH=10h on an enhanced machine
    uint16_t enhanced_00h;  // INT 16h AH=00h on an enhanced machine (0 = skipped)
    uint16_t standard_00h;  // INT 16h AH=00h on a standard machine (0 = not stored)
};

// Function 00h translates the enhanced forms. A character of E0h becomes 00h, so 47E0h reads as
// 4700h, and the keypad keys stored with scan code E0h get an ordinary one back: E00Dh reads as
// 1C0Dh.
const KeyCase kKeys[] = {
    {"Esc", {0x01, 0x1B}, 0x011B, 0x011B, 0x011B},
    {"Enter", {0x1C, 0x0D}, 0x1C0D, 0x1C0D, 0x1C0D},
    {"F1", {0x3B, 0x00}, 0x3B00, 0x3B00, 0x3B00},
    {"Home of the cursor block", {0x47, 0xE0}, 0x47E0, 0x4700, 0x4700},
    {"Del of the cursor block", {0x53, 0xE0}, 0x53E0, 0x5300, 0x5300},
    {"keypad Home, Num Lock off", {0x47, 0x00}, 0x4700, 0x4700, 0x4700},
    {"keypad Enter", {0xE0, 0x0D}, 0xE00D, 0x1C0D, 0x1C0D},
    {"keypad slash", {0xE0, 0x2F}, 0xE02F, 0x352F, 0x352F},
    {"F11", {0x57, 0x00}, 0x5700, 0, 0},
    {"F12", {0x58, 0x00}, 0x5800, 0, 0},
    {"Ctrl-Up", {0x8D, 0x00}, 0x8D00, 0, 0},
};

class KeyForms : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyForms, EachBiosFunctionReturnsItsForm) {
    const KeyCase& key = GetParam();
    // Without a key behind it, a skipped key would leave the blocking read with nothing to return,
    // and the read would fault. With Space there, skipping shows as 3920h.
    const KeyStroke marker{0x39, 0x20};  // Space follows every key
    {
        sim::SimulatedPc pc{keyboard(sim::KeyboardKind::Enhanced)};
        Machine& m = pc.machine;
        ASSERT_TRUE(sim::type_key(m, key.typed));
        // The check runs before the read, and both must give the same word, which proves that the
        // check removed nothing.
        EXPECT_EQ(int16(pc, 0x1100), key.enhanced_10h) << "check leaves the key";
        EXPECT_EQ(int16(pc, 0x1000), key.enhanced_10h);
    }
    {
        sim::SimulatedPc pc{keyboard(sim::KeyboardKind::Enhanced)};
        Machine& m = pc.machine;
        sim::type_key(m, key.typed);
        sim::type_key(m, marker);
        EXPECT_EQ(int16(pc, 0x0000), key.enhanced_00h != 0 ? key.enhanced_00h : 0x3920);
    }
    {
        sim::SimulatedPc pc{keyboard(sim::KeyboardKind::Standard)};
        Machine& m = pc.machine;
        // type_key returns true here even for F11, which a standard keyboard BIOS does not store.
        // True therefore does not mean that the key is in the buffer.
        EXPECT_TRUE(sim::type_key(m, key.typed));
        sim::type_key(m, marker);
        EXPECT_EQ(int16(pc, 0x0000), key.standard_00h != 0 ? key.standard_00h : 0x3920);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyForms, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Ctrl-Up" becomes "Ctrl_Up". Names in the table must
                             // still differ after this replacement.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, hence the cast.
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The ring has sixteen slots but holds fifteen keys, since equal read and write positions already
// mean empty.
TEST(KeyboardRing, HoldsFifteenKeysInOrderAndWraps) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    for (int round = 0; round < 3; ++round) {
        for (uint8_t i = 0; i < 15; ++i) {
            EXPECT_TRUE(sim::type_key(
                m, KeyStroke{static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i)}));
        }
        EXPECT_FALSE(sim::type_key(m, KeyStroke{0x39, ' '}))
            << "the sixteenth slot would make the ring look empty";
        for (uint8_t i = 0; i < 15; ++i) {
            // Each key has its own scan code and character, from 1061h for i=0 to 1E6Fh for i=14,
            // so a lost or swapped key shows.
            EXPECT_EQ(int16(pc, 0x1000), ((0x10 + i) << 8) | ('a' + i));
        }
        EXPECT_TRUE(sim::keyboard_buffer_empty(m));
        sim::type_key(m, KeyStroke{0x1C, 0x0D});  // moves the ring on by one
        int16(pc, 0x1000);
    }
}

TEST(KeyboardCheck, NoKeyIsCarryWithZeroAndCheckDoesNotRemove) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x1100);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs));
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax, 0);
    sim::type_key(m, KeyStroke{0x3B, 0x00});
    regs = regs_ax(0x0100);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs));
    EXPECT_FALSE(regs.carry);
    EXPECT_EQ(regs.ax, 0x3B00);
    EXPECT_FALSE(sim::keyboard_buffer_empty(m));
}

// Functions 00h and 01h have no form for F11, so this check removes the key and reports that none
// is waiting. A check with AH=01h can therefore change the buffer.
TEST(KeyboardCheck, StandardCheckDiscardsKeysItCannotReturn) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    sim::type_key(m, KeyStroke{0x57, 0x00});  // F11
    CpuRegisters regs = regs_ax(0x0100);
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs));
    EXPECT_TRUE(regs.carry);
    EXPECT_TRUE(sim::keyboard_buffer_empty(m));
}

TEST(KeyboardStore, FunctionFiveStoresAsGiven) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    CpuRegisters regs = regs_ax(0x0500);
    regs.cx = 0x47E0;
    ASSERT_TRUE(sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs));
    EXPECT_EQ(regs.ax & 0xFF, 0);
    // Function 10h reads the word back untranslated; function 00h would turn 47E0h into 4700h and
    // hide what was stored.
    EXPECT_EQ(int16(pc, 0x1000), 0x47E0);
}

// The read gives 00h first for F1 and also for Up, whose E0h counts as no character. The scan code
// follows on the next read.
TEST(DosConsole, KeysWithoutACharacterArriveAsTwoCharacters) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    sim::type_key(m, KeyStroke{0x3B, 0x00});  // F1
    sim::type_key(m, KeyStroke{0x48, 0xE0});  // Up of the cursor block
    sim::type_key(m, KeyStroke{0xE0, 0x0D});  // keypad Enter
    sim::type_key(m, KeyStroke{0x1E, 'a'});
    EXPECT_EQ(dos_read(pc), 0x00);
    EXPECT_TRUE(sim::keyboard_buffer_empty(m) == false);
    EXPECT_EQ(dos_read(pc), 0x3B);
    EXPECT_EQ(dos_read(pc), 0x00);
    // The second character is pending in DOS, not in the BIOS buffer.
    int16(pc, 0x1000);  // take keypad Enter away through the BIOS
    EXPECT_TRUE(dos_ready(pc));
    // DOS still owes the scan code of Up, although keypad Enter, next in the BIOS buffer, has just
    // been taken. The read after that goes on with 'a'.
    EXPECT_EQ(dos_read(pc), 0x48);
    EXPECT_EQ(dos_read(pc), 'a');
    EXPECT_FALSE(dos_ready(pc));
}

TEST(DosConsole, PendingSecondCharacterIsReportedButNotSeenByTheBios) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    sim::type_key(m, KeyStroke{0x44, 0x00});  // F10
    EXPECT_EQ(dos_read(pc), 0x00);
    // DOS took the whole key out of the buffer on the first read, so the BIOS sees none while DOS
    // still has 44h to give.
    EXPECT_TRUE(sim::keyboard_buffer_empty(m));
    EXPECT_TRUE(dos_ready(pc));
    CpuRegisters regs = regs_ax(0x1100);
    sim::FirmwareGate(m, pc.dos).interrupt(0x16, regs);
    EXPECT_TRUE(regs.carry) << "the BIOS buffer is empty";
    EXPECT_EQ(dos_read(pc), 0x44);
    EXPECT_FALSE(dos_ready(pc));
}

// Stands in for the user. Each poll is recorded with its blocking flag, then simulated time passes
// and one key is typed. When the keys run out a poll is still recorded, but nothing is typed and
// no time passes. The default delay is 50 ms.
class RecordingFeeder : public sim::KeyFeeder {
public:
    explicit RecordingFeeder(std::vector<KeyStroke> keys, uint64_t delay_ps = 50000000000ULL)
        : keys_(std::move(keys)), delay_ps_(delay_ps) {}
    void on_key_poll(Machine& machine, bool blocking) override {
        polls.push_back(blocking);
        if (next_ < keys_.size()) {
            machine.advance_ps(delay_ps_);  // the user takes a while
            sim::type_key(machine, keys_[next_++]);
        }
    }
    std::vector<bool> polls;

private:
    std::vector<KeyStroke> keys_;
    uint64_t delay_ps_ = 0;
    size_t next_ = 0;
};

// Only two polls are expected from three successful calls. dos_ready polls without blocking and
// gets Enter; the BIOS read then finds it in the buffer and need not ask; dos_read finds the
// buffer empty and polls with blocking set, which brings Esc.
TEST(KeyFeeding, PollsAskWithoutBlockingAndWaitsBlock) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    RecordingFeeder feeder({KeyStroke{0x1C, 0x0D}, KeyStroke{0x01, 0x1B}});
    m.set_key_feeder(&feeder);
    EXPECT_TRUE(dos_ready(pc));
    EXPECT_EQ(int16(pc, 0x1000), 0x1C0D);
    EXPECT_EQ(dos_read(pc), 0x1B);
    ASSERT_EQ(feeder.polls.size(), 2u);
    EXPECT_FALSE(feeder.polls[0]);
    EXPECT_TRUE(feeder.polls[1]);
    // With no keys left a check simply reports none.
    EXPECT_FALSE(dos_ready(pc));
    EXPECT_TRUE(m.faults().empty());
}

// An absent feeder and one without keys must end alike. The wait could not finish in either case,
// so the call returns false with a single fault.
TEST(KeyFeeding, BlockingReadWithNothingToComeFaultsInsteadOfHanging) {
    for (bool with_feeder : {false, true}) {
        sim::SimulatedPc pc{MachineConfig{}};
        Machine& m = pc.machine;
        RecordingFeeder feeder({});
        if (with_feeder) m.set_key_feeder(&feeder);
        CpuRegisters regs = regs_ax(0x0800);
        EXPECT_FALSE(sim::FirmwareGate(m, pc.dos).interrupt(0x21, regs));
        ASSERT_EQ(m.faults().size(), 1u);
        EXPECT_EQ(m.faults()[0].kind, sim::FaultKind::KeyboardStarved);
    }
}

TEST(KeyFeeding, TicksRunWhileTheBiosWaitsEvenWithInterruptsOff) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    // The key comes only after ten tick periods, so the tick count at the end shows whether time
    // was counted during the wait.
    RecordingFeeder feeder({KeyStroke{0x1C, 0x0D}}, 10 * machine_test::kTickPs);
    m.set_key_feeder(&feeder);
    const uint32_t ticks = m.tick_count();
    // The BIOS has to enable interrupts itself while it waits, or the ten ticks would be lost, and
    // must restore this state before returning.
    m.interrupt_flag().off();
    EXPECT_EQ(int16(pc, 0x1000), 0x1C0D);
    EXPECT_FALSE(m.interrupt_flag().enabled()) << "IRET gives back the caller's flag";
    EXPECT_EQ(m.tick_count(), ticks + 10);
}

}  // namespace
