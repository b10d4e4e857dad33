// A cheap look at a TOML text before the parser sees it, for what the
// parser (toml++ 3.3) cannot take safely:
// - how many dotted parts its keys have and how deep its arrays and inline
//   tables nest. The parser goes one level deeper into its own stack for
//   each, and a text of a few tens of kilobytes (a key of 30 000 parts)
//   would overflow it; a machine file needs no more than a few levels of
//   either.
// - non-ASCII characters where the parser asks whether they are blanks:
//   its table of blanks has holes (U+00A1-U+0499, U+2C5E-U+3057 but
//   U+3000, and U+FB26-U+FEFE), and for a character in one its code runs
//   on into a point it marks unreachable, undefined behaviour. It asks
//   outside quoted texts and comments, where TOML allows no non-ASCII
//   character anyway, and in a """multi-line text""" right after a
//   backslash and the blanks and line ends that follow one. A quote opens
//   a text only where the parser takes a key or a value: inside a bare
//   value (33"...", 1.'...') it reads the quote and what follows as part
//   of the number.
#pragma once

#include <optional>
#include <string>

namespace host {

constexpr int kMaxTomlKeyParts = 16;  // a.b.c is 3 parts, in a key or a [table] name
constexpr int kMaxTomlNesting = 16;   // arrays and inline tables inside each other

struct TomlPrescanProblem {
    int line = 0;  // 1-based
    std::string problem;
};

// The first place where `text` goes past either bound or has a character
// the parser cannot classify, or nothing. Strings and comments are skipped
// as the parser reads them, so brackets and dots inside them count for
// nothing, and only the dots of keys count as parts. Bytes that are not UTF-8 are left to the parser, which stops
// there with its own error.
std::optional<TomlPrescanProblem> toml_prescan_problem(const std::string& text);

}  // namespace host
