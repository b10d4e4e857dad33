// Reading keys: the BIOS read function, the keypad mapping and DOS input.
#include "console_fixture.h"
#include "sim/firmware/bios_keyboard.h"

namespace console_test {
namespace {

using sim::KeyboardKind;
using sim::KeyStroke;
using sim::VideoKind;

// Types a key when the program waits for one and the buffer is empty.
class TypeOnWait final : public sim::KeyFeeder {
public:
    explicit TypeOnWait(KeyStroke key) : key_(key) {}
    void on_key_poll(sim::Machine& machine, bool blocking) override {
        if (!blocking) return;
        ++waits;
        sim::type_key(machine, key_);
    }
    int waits = 0;

private:
    KeyStroke key_;
};

struct KeyCase {
    KeyboardKind keyboard;
    KeyStroke typed;  // as the enhanced keyboard stores it
    uint16_t read;
};

class ReadKeyTest : public ConsoleTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ReadKeyTest, YieldsTheStandardScanCodes) {
    const KeyCase& c = GetParam();
    start(machine_with(VideoKind::Colour, c.keyboard));
    ASSERT_TRUE(sim::type_key(machine(), c.typed));
    EXPECT_EQ(read_key(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadKeyTest,
                         ::testing::Values(
                             // Enhanced read: keypad Enter and '/' come with E0h and are mapped.
                             KeyCase{KeyboardKind::Enhanced, {0xE0, 0x0D}, 0x1C0D},
                             KeyCase{KeyboardKind::Enhanced, {0xE0, 0x2F}, 0x352F},
                             // The cursor block keeps character E0h and its own scan code.
                             KeyCase{KeyboardKind::Enhanced, {0x47, 0xE0}, 0x47E0},
                             KeyCase{KeyboardKind::Enhanced, {0x1C, 0x0D}, 0x1C0D},
                             KeyCase{KeyboardKind::Enhanced, {0x01, 0x1B}, 0x011B},
                             // F11 exists only for the enhanced read function.
                             KeyCase{KeyboardKind::Enhanced, {0x85, 0x00}, 0x8500},
                             // Standard keyboard: the old read function.
                             KeyCase{KeyboardKind::Standard, {0xE0, 0x0D}, 0x1C0D},
                             KeyCase{KeyboardKind::Standard, {0x47, 0xE0}, 0x4700},
                             KeyCase{KeyboardKind::Standard, {0x0F, 0x00}, 0x0F00}));

TEST_F(ConsoleTest, KeyReadyReportsAWaitingKeyWithoutTakingIt) {
    EXPECT_EQ(key_ready(), 0);
    sim::type_key(machine(), {0x1E, 'a'});
    EXPECT_EQ(key_ready(), 1);
    EXPECT_EQ(key_ready(), 1);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(key_ready(), 0);
}

TEST_F(ConsoleTest, WaitCharTakesAKeyWithoutCharacterAsTwoCharacters) {
    sim::type_key(machine(), {0x3B, 0x00});  // F1
    EXPECT_EQ(wait_char(), 0x00);
    // The scan code stays pending in DOS: key_ready sees it...
    EXPECT_EQ(key_ready(), 1);
    // ...but read_key asks the BIOS and waits for a new keystroke.
    TypeOnWait feeder({0x1E, 'a'});
    machine().set_key_feeder(&feeder);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(feeder.waits, 1);
    machine().set_key_feeder(nullptr);
    // The next wait_char takes the pending scan code.
    EXPECT_EQ(wait_char(), 0x3B);
    EXPECT_EQ(key_ready(), 0);
}

TEST_F(ConsoleTest, WaitCharReturnsAnOrdinaryCharacterAtOnce) {
    sim::type_key(machine(), {0x01, 0x1B});
    EXPECT_EQ(wait_char(), 0x1B);
    EXPECT_EQ(key_ready(), 0);
}

}  // namespace
}  // namespace console_test
