/*
 * Turns a console font file into a PsfFont in two stages: load_psf_font reads the whole file into
 * memory through zlib, then parse_psf_font recognises the header by its magic, takes the
 * dimensions from it and copies out the bitmaps. Both fail by returning nullopt with a text in
 * `error`; the parser knows no file name, so the loader puts the path in front.
 */
#include "host/psf_font.h"

#include <cerrno>
#include <cstring>

#include <zlib.h>

namespace host {
namespace {

// PSF1: 36h 04h, mode, height; 256 glyphs (512 when mode bit 0 is set).
constexpr uint8_t kPsf1Magic0 = 0x36;
constexpr uint8_t kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr size_t kPsf1HeaderBytes = 4;
// PSF2: 72h B5h 4Ah 86h, then little-endian words: version, header size,
// flags, glyph count, bytes per glyph, height, width.
constexpr uint32_t kPsf2Magic = 0x864AB572;
constexpr size_t kPsf2HeaderBytes = 32;

// The caller must have checked that at + 3 lies inside `bytes`. The casts come before the shifts
// because a byte of 80h or more, moved up by 24 bits, does not fit a signed int.
uint32_t little_endian_word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::optional<PsfFont> parse_psf_font(const std::vector<uint8_t>& bytes, std::string& error) {
    PsfFont font;
    size_t glyphs_at = 0;
    if (bytes.size() >= kPsf1HeaderBytes && bytes[0] == kPsf1Magic0 && bytes[1] == kPsf1Magic1) {
        font.width = 8;
        font.height = bytes[3];
        font.bytes_per_row = 1;
        font.glyph_count = (bytes[2] & kPsf1Mode512) ? 512 : 256;
        glyphs_at = kPsf1HeaderBytes;
    } else if (bytes.size() >= kPsf2HeaderBytes && little_endian_word(bytes, 0) == kPsf2Magic) {
        const uint32_t header_size = little_endian_word(bytes, 8);
        const uint32_t glyph_count = little_endian_word(bytes, 16);
        const uint32_t glyph_bytes = little_endian_word(bytes, 20);
        const uint32_t height = little_endian_word(bytes, 24);
        const uint32_t width = little_endian_word(bytes, 28);
        // A row takes whole bytes: width 12 needs (12 + 7) / 8 = 2, so a 12 x 24 glyph must
        // declare 48 bytes. The limits are tested first and keep the sizes small, at most 65536 x
        // 64 x 4 bytes for all bitmaps.
        if (width == 0 || width > 32 || height == 0 || height > 64 || glyph_count > 65536 ||
            glyph_bytes != height * ((width + 7) / 8)) {
            error = "the PSF2 header is not of a usable font";
            return std::nullopt;
        }
        font.width = static_cast<int>(width);
        font.height = static_cast<int>(height);
        font.bytes_per_row = static_cast<int>((width + 7) / 8);
        font.glyph_count = static_cast<int>(glyph_count);
        glyphs_at = header_size;
    } else {
        error = "not a PSF console font";
        return std::nullopt;
    }
    const size_t glyph_bytes =
        static_cast<size_t>(font.glyph_count) * font.height * font.bytes_per_row;
    // A PSF1 height is a raw byte and can be 0, and a PSF2 header may declare fewer than 256
    // glyphs; both end here. An 8 x 16 PSF1 font of 256 glyphs needs 4 + 4096 = 4100 bytes;
    // anything after the bitmaps is ignored.
    if (font.height == 0 || font.glyph_count < 256 || bytes.size() < glyphs_at + glyph_bytes) {
        error = "the font is cut short or has fewer than 256 characters";
        return std::nullopt;
    }
    font.bitmaps.assign(bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(glyphs_at + glyph_bytes));
    return font;
}

std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error) {
    // gzread reads plain files unchanged, so one path serves .psf and .psf.gz.
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        // errno was cleared before the call, so a zero here means that gzopen failed without a
        // system error, which is reported as lack of memory.
        error = path +
                ": cannot read the console font: " + std::strerror(errno != 0 ? errno : ENOMEM) +
                " (Debian package console-data)";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // gzread ends the loop with 0 at the end of the data and with a negative number on an error.
    const bool failed = got < 0;
    gzclose(file);
    if (failed) {
        error = path + ": the console font is damaged (cannot decompress it)";
        return std::nullopt;
    }
    std::string problem;
    auto font = parse_psf_font(bytes, problem);
    if (!font) error = path + ": " + problem;
    return font;
}

}  // namespace host
