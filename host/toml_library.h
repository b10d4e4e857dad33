// toml++ as the machine-file reader includes it.
//
// The library states what it takes for granted about the parser's position
// as assertions (TOML_ASSERT_ASSUME): assert() in a build without NDEBUG,
// and in a clang build with NDEBUG a promise to the optimiser
// (__builtin_assume). Malformed text breaks some of them: a table name
// "[[\]]" takes the backslash for the start of a key, "[}" the brace for
// the start of a value, "1979-05-27T:" the colon for an hour's digit. In
// each case the code after the assertion goes on to the parser's own
// error, so the assertions are made nothing: a debug build then reports the
// text's fault instead of aborting, and no build is told something false.
// The macros live in the library's preprocessor header, read once (pragma
// once), so they are replaced after it and before the rest of the library.
#pragma once

#include <toml++/impl/preprocessor.h>

#undef TOML_ASSUME
#define TOML_ASSUME(...) static_assert(true)
#undef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)

#include <toml++/toml.h>
