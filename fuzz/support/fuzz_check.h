// A property of a fuzz target that does not hold: the message and the input
// go to standard error and the process aborts, which libFuzzer records as a
// crash and keeps the input as the reproducer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void property_failed(const char* where, const std::string& what) {
    std::fprintf(stderr, "\nfuzz property failed (%s): %s\n", where, what.c_str());
    std::abort();
}

}  // namespace fuzz

// FUZZ_CHECK(condition, message): the message is a std::string expression,
// built only when the condition fails.
#define FUZZ_CHECK(condition, message)                                  \
    do {                                                                \
        if (!(condition)) ::fuzz::property_failed(#condition, message); \
    } while (0)
