// Snapshots: what is read from video memory and the BIOS data area, the
// JSON text, and the picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "host/psf_font.h"
#include "host/snapshot_json.h"

#include <nlohmann/json.hpp>
#include "host/snapshot_png.h"

namespace host {
namespace {

// A 1 MB memory with a BIOS data area and video memory filled by hand.
class FakeScreenMemory {
public:
    // Whatever a test does not set reads as zero: the active page is 0, its offset is 0 and all
    // eight cursors stand at row 0, column 0.
    FakeScreenMemory() : memory_(0x100000, 0) {
        set_bda_byte(0x49, 3);  // video mode 3
        set_bda_word(0x60, 0x0607);
        // Only page 0 of the colour memory gets blanks. Page 1 and the monochrome memory stay zero
        // but for the cells a test puts there.
        for (int cell = 0; cell < kScreenCells; ++cell) put(0xB8000, cell, ' ', 0x07);
    }
    void set_bda_byte(int offset, uint8_t value) { memory_[0x400 + offset] = value; }
    // Low byte first, as the PC stores words: 0C22h at 52h puts column 22h at 52h and row 0Ch at
    // 53h.
    void set_bda_word(int offset, uint16_t value) {
        memory_[0x400 + offset] = value & 0xFF;
        memory_[0x400 + offset + 1] = value >> 8;
    }
    // Character and attribute alternate, so cell n is at base + 2n: the last cell, 1999, of page 1
    // is at B8000h + 1000h + F9Eh = B9F9Eh.
    void put(uint32_t base, int cell, uint8_t character, uint8_t attribute) {
        memory_[base + 2 * cell] = character;
        memory_[base + 2 * cell + 1] = attribute;
    }
    const uint8_t* data() const { return memory_.data(); }

private:
    std::vector<uint8_t> memory_;
};

TEST(ScreenSnapshot, ReadsTheActivePageAndItsCursor) {
    FakeScreenMemory memory;
    // Page 1 starts 1000h bytes in; its cursor is the second of the eight.
    memory.set_bda_word(0x4E, 0x1000);
    // The page number picks the cursor word, 50h + 2 * 1 = 52h, while the word at 4Eh says where
    // the page's text starts.
    memory.set_bda_byte(0x62, 1);
    // Page 0's cursor differs from page 1's, so that taking the wrong one fails below.
    memory.set_bda_word(0x50, 0x0000);
    memory.set_bda_word(0x52, 0x0C22);  // row 12, column 34
    memory.put(0xB8000 + 0x1000, 0, 'A', 0x1E);
    // The last cell is 24 * 80 + 79 = 1999; a wrong row length or a copy that stops short would
    // miss it.
    memory.put(0xB8000 + 0x1000, kScreenCells - 1, 'Z', 0x9F);
    const ScreenSnapshot screen = capture_screen(memory.data());
    EXPECT_EQ(screen.character_at(0, 0), 'A');
    EXPECT_EQ(screen.attribute_at(0, 0), 0x1E);
    EXPECT_EQ(screen.character_at(24, 79), 'Z');
    EXPECT_EQ(screen.attribute_at(24, 79), 0x9F);
    EXPECT_EQ(screen.cursor_row, 12);
    EXPECT_EQ(screen.cursor_column, 34);
    EXPECT_TRUE(screen.cursor_visible);
}

TEST(ScreenSnapshot, ModeSevenReadsTheMonochromeMemory) {
    FakeScreenMemory memory;
    memory.set_bda_byte(0x49, 7);
    // The colour memory still holds blanks in 07h, so an 'M' in cell 5 can only come from B0000h.
    memory.put(0xB0000, 5, 'M', 0x70);
    // Bit 5 of the start line, 20h in the high byte, is what hides the cursor.
    memory.set_bda_word(0x60, 0x2000);  // cursor switched off
    const ScreenSnapshot screen = capture_screen(memory.data());
    EXPECT_EQ(screen.video_mode, 7);
    EXPECT_EQ(screen.character_at(0, 5), 'M');
    EXPECT_EQ(screen.attribute_at(0, 5), 0x70);
    EXPECT_FALSE(screen.cursor_visible);
}

TEST(SnapshotJson, HoldsGlyphsEscapesAndAttributeDigits) {
    ScreenSnapshot screen;
    screen.characters.fill(0xB1);
    screen.attributes.fill(0x13);
    // Four cells that could spoil the text: a quote and a backslash, which JSON must escape, 1Bh,
    // which is a left arrow on the PC's screen and not a control character, and 00h, which comes
    // out as a space.
    screen.characters[0] = '"';
    screen.characters[1] = '\\';
    screen.characters[2] = 0x1B;
    screen.characters[3] = 0x00;
    screen.attributes[0] = 0xAF;
    screen.cursor_row = 5;
    screen.cursor_column = 19;
    screen.video_mode = 3;
    const std::string text = snapshot_json(screen);
    const nlohmann::json json = nlohmann::json::parse(text);

    std::string shade_row;
    for (int i = 0; i < 80; ++i) shade_row += "\xE2\x96\x92";
    // Parsing has undone the JSON escapes, so the quote and the backslash stand bare here; the
    // arrow is U+2190 in UTF-8.
    std::string first_row = "\"\\\xE2\x86\x90 ";
    for (int i = 4; i < 80; ++i) first_row += "\xE2\x96\x92";
    // Two upper-case hexadecimal digits for each cell, 160 to a row.
    std::string first_attrs = "AF";
    for (int i = 1; i < 80; ++i) first_attrs += "13";
    std::string attrs;
    for (int i = 0; i < 80; ++i) attrs += "13";

    // An exact count: a key added to the JSON has to be added here too.
    ASSERT_EQ(json.size(), 4u);
    ASSERT_EQ(json["rows"].size(), 25u);
    EXPECT_EQ(json["rows"][0], first_row);
    for (int row = 1; row < 25; ++row) EXPECT_EQ(json["rows"][row], shade_row) << row;
    ASSERT_EQ(json["attrs"].size(), 25u);
    EXPECT_EQ(json["attrs"][0], first_attrs);
    for (int row = 1; row < 25; ++row) EXPECT_EQ(json["attrs"][row], attrs) << row;
    EXPECT_EQ(json["cursor"], nlohmann::json::array({5, 19}));
    EXPECT_EQ(json["video_mode"], 3);
    // Each row on a line of its own, so that two snapshots diff row by row.
    EXPECT_NE(text.find("\n    \"" + shade_row + "\",\n"), std::string::npos);
}

class FontTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test draws with an empty font_.
    void SetUp() override {
        std::string error;
        auto loaded = load_psf_font(kConsoleFontPath, error);
        ASSERT_TRUE(loaded) << error;
        font_ = *loaded;
    }
    PsfFont font_;
};

TEST_F(FontTest, TheConsoleFontIsCodePage437In8By16) {
    EXPECT_EQ(font_.width, 8);
    EXPECT_EQ(font_.height, 16);
    // Full block DBh is all set; space is empty; C4h (a horizontal line) has
    // a row set all across.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(font_.pixel(0xDB, x, y));
            EXPECT_FALSE(font_.pixel(' ', x, y));
        }
    }
    // The line may sit in whichever row the font puts it; one row set from edge to edge is enough.
    bool full_row = false;
    for (int y = 0; y < 16; ++y) {
        bool all = true;
        for (int x = 0; x < 8; ++x) all = all && font_.pixel(0xC4, x, y);
        full_row = full_row || all;
    }
    EXPECT_TRUE(full_row);
}

TEST_F(FontTest, CellsTakeTheirColoursAndLineGraphicsJoinUp) {
    ScreenSnapshot screen;
    screen.characters.fill(' ');
    screen.attributes.fill(0x07);
    screen.characters[0] = 0xDB;  // full block, bright yellow on blue, blinking
    screen.attributes[0] = 0x9E;
    screen.characters[1] = 0xFE;  // small square, grey on red: no 9th column
    screen.attributes[1] = 0x47;
    screen.characters[2] = 0xC4;  // line: the 9th column repeats the 8th
    screen.cursor_visible = false;
    const RgbImage image = render_screen(screen, font_);
    // Cells are 9 pixels wide though the font has 8: 80 * 9 = 720, and 25 * 16 = 400.
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    const std::array<uint8_t, 3> yellow{0xFF, 0xFF, 0x55}, red{0xAA, 0x00, 0x00},
        grey{0xAA, 0xAA, 0xAA}, black{0, 0, 0};
    EXPECT_EQ(image.at(0, 0), yellow);
    // x = 8 is the ninth column of cell 0, which the font has no pixel for; it is yellow because
    // the block's eighth column is repeated.
    EXPECT_EQ(image.at(8, 0), yellow);  // the block is joined to its neighbour
    EXPECT_EQ(image.at(9, 0), red);
    EXPECT_EQ(image.at(9 + 3, 8), grey);
    // 17 = 9 + 8, the ninth column of cell 1: background from top to bottom.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(image.at(17, y), red) << y;
    for (int y = 0; y < 16; ++y) {
        // Columns 7 and 8 of cell 2 must agree in each row, the lit ones and the dark ones alike.
        EXPECT_EQ(image.at(18 + 7, y), image.at(18 + 8, y)) << y;
    }
    EXPECT_EQ(image.at(719, 399), black);
}

TEST_F(FontTest, TheCursorAndMonochromeAttributes) {
    ScreenSnapshot screen;
    screen.characters.fill(' ');
    screen.attributes.fill(0x07);
    screen.video_mode = 7;
    screen.attributes[1] = 0x70;  // reverse
    screen.attributes[2] = 0x01;  // underline
    // Only the position is set, so this test needs a new ScreenSnapshot to have its cursor
    // visible.
    screen.cursor_row = 24;
    screen.cursor_column = 79;
    const RgbImage image = render_screen(screen, font_);
    const std::array<uint8_t, 3> grey{0xAA, 0xAA, 0xAA}, black{0, 0, 0};
    EXPECT_EQ(image.at(9 + 3, 3), grey);
    EXPECT_EQ(image.at(18 + 3, 14), grey);
    EXPECT_EQ(image.at(18 + 3, 13), black);
    EXPECT_EQ(image.at(79 * 9 + 2, 24 * 16 + 15), grey);
    EXPECT_EQ(image.at(79 * 9 + 2, 24 * 16 + 13), black);
}

TEST_F(FontTest, ThePngReadsBackAsDrawn) {
    ScreenSnapshot screen;
    screen.characters.fill('K');
    // White on blue: with red and blue swapped the background would read back as AA 00 00.
    screen.attributes.fill(0x1F);
    const RgbImage image = render_screen(screen, font_);
    const std::string path = ::testing::TempDir() + "/snapshot.png";
    std::string error;
    ASSERT_TRUE(write_png(image, path, error)) << error;

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
    // Set between the two calls: the first fills in the file's own format, and PNG_IMAGE_SIZE and
    // the second go by this one. Three bytes a pixel make 720 * 400 * 3 = 864000.
    read.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(read.width, 720u);
    EXPECT_EQ(read.height, 400u);
    EXPECT_EQ(pixels, image.pixels);
    std::remove(path.c_str());

    EXPECT_FALSE(write_png(image, "/nonexistent-dir/x.png", error));
}

TEST(PsfFont, RejectsWhatIsNotAFont) {
    std::string error;
    EXPECT_FALSE(parse_psf_font({1, 2, 3, 4, 5}, error));
    EXPECT_EQ(error, "not a PSF console font");
    // A PSF header (36h 04h) for glyphs 16 bytes high, but with a single byte of glyph data after
    // it.
    EXPECT_FALSE(parse_psf_font({0x36, 0x04, 0x00, 0x10, 0xFF}, error));
    EXPECT_FALSE(load_psf_font("/nonexistent/font.psf.gz", error));
    EXPECT_NE(error.find("console-data"), std::string::npos);
}

}  // namespace
}  // namespace host
