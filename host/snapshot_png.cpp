#include "host/snapshot_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/output_files.h"

#include "host/text_colours.h"

namespace host {
namespace {

constexpr int kCellWidth = 9;  // the VGA's 9-dot text characters
// Line-drawing characters C0h-DFh repeat their eighth column into the ninth
// so that horizontal lines join up; all others leave it blank.
constexpr uint8_t kLineGraphicsFirst = 0xC0;
constexpr uint8_t kLineGraphicsLast = 0xDF;
constexpr uint8_t kIntenseBit = 0x08;

// Monochrome display adapter attributes (video mode 7): 07h normal, 0Fh
// intense, 70h reverse, 01h underlined, 00h invisible.
constexpr uint32_t kMonoNormal = 0xAAAAAA;
constexpr uint32_t kMonoIntense = 0xFFFFFF;
constexpr uint32_t kMonoBlack = 0x000000;
constexpr int kMonoUnderlineRow = 14;  // of the 16 scan lines of a cell

struct CellLook {
    uint32_t foreground = 0;
    uint32_t background = 0;
    bool underline = false;
};

// Bit 7 (blink) only selects the phase in which the character shows; the
// picture is taken in that phase, so it does not change the cell's look.
CellLook colour_look(uint8_t attribute) {
    return {kTextColours[attribute & 0x0F], kTextColours[(attribute >> 4) & 0x07], false};
}

CellLook mono_look(uint8_t attribute) {
    const uint8_t shape = attribute & 0x77;
    const uint32_t bright = (attribute & kIntenseBit) ? kMonoIntense : kMonoNormal;
    if (shape == 0x00) return {kMonoBlack, kMonoBlack, false};
    if (shape == 0x70) return {kMonoBlack, kMonoNormal, false};
    return {bright, kMonoBlack, (attribute & 0x07) == 0x01};
}

void put_pixel(RgbImage& image, int x, int y, uint32_t rgb) {
    const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
    image.pixels[i] = static_cast<uint8_t>(rgb >> 16);
    image.pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
    image.pixels[i + 2] = static_cast<uint8_t>(rgb);
}

constexpr const char* kPictureRole = "the picture";

// libpng's error handler: back to the setjmp in write_png, saying nothing.
void give_up_quietly(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void ignore_warning(png_structp /*png*/, png_const_charp /*message*/) {}

}  // namespace

uint32_t text_colour_rgb(int colour) {
    return kTextColours[colour & 0x0F];
}

RgbImage render_screen(const ScreenSnapshot& screen, const PsfFont& font) {
    RgbImage image;
    const int glyph_width = font.width < 8 ? font.width : 8;
    image.width = kScreenColumns * kCellWidth;
    image.height = kScreenRows * font.height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    const bool mono = is_monochrome_mode(screen.video_mode);
    // The hardware cursor covers the bottom two scan lines of its cell.
    const int cursor_first_line = font.height - 2;

    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            const uint8_t character = screen.character_at(row, column);
            const uint8_t attribute = screen.attribute_at(row, column);
            const CellLook look = mono ? mono_look(attribute) : colour_look(attribute);
            const bool line_graphics =
                character >= kLineGraphicsFirst && character <= kLineGraphicsLast;
            const bool cursor_here =
                screen.cursor_visible && row == screen.cursor_row && column == screen.cursor_column;
            for (int y = 0; y < font.height; ++y) {
                for (int x = 0; x < kCellWidth; ++x) {
                    bool on = false;
                    // cppcheck-suppress knownConditionTrueFalse ; glyph_width comes from the font file read at run time
                    if (x < glyph_width) {
                        on = font.pixel(character, x, y);
                    } else if (x == 8 && line_graphics) {
                        on = font.pixel(character, 7, y);
                    }
                    if (look.underline && y == kMonoUnderlineRow) on = true;
                    if (cursor_here && y >= cursor_first_line) on = true;
                    put_pixel(image, column * kCellWidth + x, row * font.height + y,
                              on ? look.foreground : look.background);
                }
            }
        }
    }
    return image;
}

bool write_png(const RgbImage& image, const std::string& path, std::string& error) {
    std::unique_ptr<OutputFile> output =
        OutputFile::open(path, kPictureRole, OutputPlace::RegularFile, error);
    if (!output) return false;
    errno = 0;
    // libpng's own handlers would print a line of their own ("libpng
    // error: Write Error"); the run says what went wrong in its one line.
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, give_up_quietly, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // libpng gives up here on a failed write too; errno tells which.
        const int write_errno = errno;
        error = path + (write_errno != 0 ? ": cannot write the picture: " +
                                               std::string(std::strerror(write_errno))
                                         : std::string(": cannot encode the picture"));
        return false;
    }
    png_init_io(png, output->stream());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return output->commit(error);
}

}  // namespace host
