/*
 * Converts between code points and UTF-8 bytes. The encoder takes its value as given; the checks
 * for range, surrogates and overlong forms are made in the decoder alone.
 */
#include "host/utf8.h"

namespace host {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

}  // namespace

// The lead byte carries the top bits and each following byte six more. 20ACh takes the three-byte
// branch: 2 goes into E2, 02h into 82 and 2Ch into AC.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::optional<char32_t> next_utf8(const std::string& text, size_t& i) {
    // Needs i below text.size(). The index moves on before any check, so a loop over broken text
    // still makes progress.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    // The continuation bytes a lead byte announces, and the smallest value
    // that needs that many (anything below is an overlong form).
    int extra = 0;
    char32_t smallest = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        extra = 1;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        extra = 3;
        smallest = 0x10000;
    } else {
        return std::nullopt;  // a continuation byte, or no lead byte of UTF-8
    }
    // The mask keeps the payload bits of the lead: 1F, 0F or 07 for one, two or three continuation
    // bytes. C3 A9 gives 3, then 3 * 64 + 29h = E9h.
    char32_t code_point = lead & (0x3F >> extra);
    // A separate index, so that a failed sequence leaves i just past its lead byte and the next
    // call looks at the following byte afresh.
    size_t at = i;
    for (int n = 0; n < extra; ++n, ++at) {
        if (at >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < smallest || code_point > kLastCodePoint ||
        (code_point >= kFirstSurrogate && code_point <= kLastSurrogate))
        return std::nullopt;
    i = at;
    return code_point;
}

}  // namespace host
