// UTF-8, the one coder of the host program: the terminal, the snapshots and
// the key scripts all speak it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

// Appends the UTF-8 encoding of `code_point` to `out`.
void append_utf8(std::string& out, char32_t code_point);

// The code point that starts at `text[i]`, moving `i` past it. Nothing for
// bytes that are not UTF-8 (`i` then moves past the first of them): a
// continuation byte without a lead, a lead without all its continuation
// bytes, an overlong form (C0 AF for '/'), a surrogate (D800h-DFFFh) or a
// value past 10FFFFh.
std::optional<char32_t> next_utf8(const std::string& text, size_t& i);

}  // namespace host
