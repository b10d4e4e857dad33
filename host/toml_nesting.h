// A cheap look at a TOML text before the parser sees it: how many dotted
// parts its keys have and how deep its arrays and inline tables nest. The
// parser goes one level deeper into its own stack for each, and a text of
// a few tens of kilobytes (a key of 30 000 parts) would overflow it; a
// machine file needs no more than a few levels of either.
#pragma once

#include <optional>
#include <string>

namespace host {

constexpr int kMaxTomlKeyParts = 16;  // a.b.c is 3 parts, in a key or a [table] name
constexpr int kMaxTomlNesting = 16;   // arrays and inline tables inside each other

struct TomlNestingProblem {
    int line = 0;  // 1-based
    std::string problem;
};

// The first place where `text` goes past either bound, or nothing. Strings
// and comments are skipped as the parser reads them, so brackets and dots
// inside them count for nothing.
std::optional<TomlNestingProblem> toml_nesting_problem(const std::string& text);

}  // namespace host
