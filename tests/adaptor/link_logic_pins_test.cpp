// The adaptor board on its own, driven at its connector: data lines and
// control lines in, status lines out, as a parallel port presents them
// (STROBE, AUTO FEED and SELECT IN inverted at the connector, BUSY inverted
// again by the PC's port). No code of the system takes part: the register
// exchanges, the reset and the EEPROM's serial lines are spelled out below
// from the link logic's function table.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/adaptor/adaptor.h"
#include "sim/machine_config.h"
#include "sim/virtual_clock.h"

namespace {

// Control register values (STROBE is bit 0) for each link function, with
// STROBE's pin low (bit 0 set) and high (bit 0 clear).
struct Function {
    uint8_t strobe_low;
    uint8_t strobe_high;
};
constexpr Function kDataStrobe{0x1B, 0x1A};
constexpr Function kWriteSelect{0x1D, 0x1C};
constexpr Function kReadSelect{0x15, 0x14};
constexpr Function kReset{0x19, 0x18};
constexpr Function kEepromClock{0x11, 0x10};  // SK is STROBE's pin inverted

// Status lines carrying data, as they land in the PC's status register
// bits 7, 5, 4, 3; the port inverts BUSY (bit 7).
constexpr uint8_t kBusyLine = 0x80, kPaperEndLine = 0x20, kSelectLine = 0x10, kErrorLine = 0x08;
constexpr uint8_t kFloating = 0xF8;

// The controller's registers used here (CR in every page, page 1 PAR0, page
// 0 ISR) and the command values that stop it on page 0 or 1 and start it.
constexpr uint8_t kCr = 0x00, kPar0 = 0x01, kIsr = 0x07;
constexpr uint8_t kStopPage0 = 0x21, kStopPage1 = 0x61, kStartPage0 = 0x22;
constexpr uint8_t kIsrRst = 0x80;

// The data lines of the EEPROM: D1 chip select, D0 serial data in.
constexpr uint8_t kEepromCs = 0x02, kEepromDi = 0x01;

class Board {
public:
    explicit Board(uint8_t link, const sim::EepromWords* image = nullptr)
        : board_(config(link, image), clock_) {
        board_.connected(0x00, kDataStrobe.strobe_low);
    }

    // STROBE's pin rising (low to high) and falling with a function selected.
    void strobe_rises(Function f) {
        board_.control_written(f.strobe_low);
        board_.control_written(f.strobe_high);
    }
    void strobe_falls(Function f) {
        board_.control_written(f.strobe_high);
        board_.control_written(f.strobe_low);
    }
    void data(uint8_t value) { board_.data_latch_written(value); }
    uint8_t status() { return board_.status_lines(); }

    // A register number latched by the write select, the value on the data
    // strobe.
    void write_register(uint8_t reg, uint8_t value) {
        data(reg);
        strobe_rises(kWriteSelect);
        data(value);
        strobe_falls(kDataStrobe);
    }
    // The two halves a read shows, as status-register values; Type I needs a
    // select, a strobe that fetches, then the select and strobe that show.
    struct Halves {
        uint8_t first;
        uint8_t second;
    };
    Halves read_register(uint8_t reg, bool extra_select_cycle) {
        data(reg);
        if (extra_select_cycle) {
            strobe_rises(kReadSelect);
            strobe_falls(kDataStrobe);
        }
        strobe_rises(kReadSelect);
        Halves halves{status(), 0};
        strobe_falls(kDataStrobe);
        halves.second = status();
        return halves;
    }

    sim::VirtualClock clock_;
    sim::Adaptor board_;

private:
    static sim::AdaptorConfig config(uint8_t link, const sim::EepromWords* image) {
        sim::AdaptorConfig c;
        c.link = link;
        if (image != nullptr) {
            c.eeprom = sim::EepromContents::Image;
            c.eeprom_image = *image;
        }
        return c;
    }
};

// Status-register bit `bit` as the PC reads it from the line levels.
bool pc_reads(uint8_t lines, uint8_t line) {
    const bool high = (lines & line) != 0;
    return line == kBusyLine ? !high : high;
}

// The byte the two halves carry: Type I shows D3 D2 D1 D0 then D7 D6 D5 D4,
// Type II D6 D2 D1 D0 then D7 D5 D4 D3, each on status bits 7, 5, 4, 3.
uint8_t assemble(uint8_t link, Board::Halves h) {
    const uint8_t lines[4] = {kBusyLine, kPaperEndLine, kSelectLine, kErrorLine};
    const uint8_t type1_first[4] = {3, 2, 1, 0}, type1_second[4] = {7, 6, 5, 4};
    const uint8_t type2_first[4] = {6, 2, 1, 0}, type2_second[4] = {7, 5, 4, 3};
    const uint8_t* first = link == 1 ? type1_first : type2_first;
    const uint8_t* second = link == 1 ? type1_second : type2_second;
    uint8_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pc_reads(h.first, lines[i])) value |= static_cast<uint8_t>(1u << first[i]);
        if (pc_reads(h.second, lines[i])) value |= static_cast<uint8_t>(1u << second[i]);
    }
    return value;
}

TEST(LinkLogicPins, ARegisterWrittenOverTheLinkReadsBackInEachTypesCycle) {
    for (const uint8_t link : {1, 2}) {
        SCOPED_TRACE(int{link});
        Board board(link);
        board.write_register(kCr, kStopPage1);
        for (const uint8_t value : {0xA5, 0x5A, 0x00, 0xFF, 0x81}) {
            board.write_register(kPar0, value);
            EXPECT_EQ(assemble(link, board.read_register(kPar0, link == 1)), value);
        }
        EXPECT_EQ(board.board_.controller().page(), 1);
    }
}

// A Type I board given the fast cycle only latches the number and fetches:
// nothing new appears on the lines.
TEST(LinkLogicPins, ATypeOneBoardShowsNothingForTheFastCycle) {
    Board board(1);
    board.write_register(kCr, kStopPage1);
    board.write_register(kPar0, 0xC3);
    const uint8_t before = board.status();
    const Board::Halves h = board.read_register(kPar0, false);
    EXPECT_EQ(h.first, before);
    EXPECT_EQ(h.second, before);
}

TEST(LinkLogicPins, EnteringTheResetFunctionResetsTheController) {
    Board board(1);
    board.write_register(kCr, kStartPage0);
    ASSERT_EQ(board.board_.controller().interrupt_status() & kIsrRst, 0);
    board.strobe_rises(kReset);
    EXPECT_EQ(board.board_.controller().interrupt_status(), kIsrRst);
    EXPECT_EQ(assemble(1, board.read_register(kCr, true)), kStopPage0);
    EXPECT_EQ(assemble(1, board.read_register(kIsr, true)), kIsrRst);
}

// With the EEPROM function selected, STROBE clocks the 93C46 (SK is the pin
// inverted), D1 and D0 are CS and DI, and BUSY carries DO.
TEST(LinkLogicPins, TheEepromAnswersAReadOnTheBusyLine) {
    sim::EepromWords image{};
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint16_t>(0x3C00 + i * 3);
    Board board(1, &image);
    const uint8_t address = 0x2A;
    auto clock_bit = [&](bool di) {
        board.data(static_cast<uint8_t>(kEepromCs | (di ? kEepromDi : 0)));
        board.board_.control_written(kEepromClock.strobe_high);  // SK low
        board.board_.control_written(kEepromClock.strobe_low);   // SK high: DI taken
    };
    board.data(kEepromCs);
    board.board_.control_written(kEepromClock.strobe_high);
    clock_bit(true);  // start bit
    clock_bit(true);  // READ: 1 0
    clock_bit(false);
    for (int bit = 5; bit >= 0; --bit) clock_bit(((address >> bit) & 1) != 0);
    EXPECT_FALSE(pc_reads(board.status(), kBusyLine)) << "the dummy 0";
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) {
        clock_bit(false);
        word = static_cast<uint16_t>((word << 1) | (pc_reads(board.status(), kBusyLine) ? 1 : 0));
    }
    EXPECT_EQ(word, image[address]);
}

TEST(LinkLogicPins, AnUnmatedConnectorFloatsAndTakesNothing) {
    Board board(2);
    board.board_.disconnected();
    EXPECT_EQ(board.status(), kFloating);
    board.write_register(kCr, kStartPage0);
    EXPECT_EQ(board.board_.controller().interrupt_status(), kIsrRst) << "still stopped";
}

}  // namespace
