// What is wrong with one of the run's inputs (an option, a machine file, an
// EEPROM image, a key script): where, and the problem, for the single line
// the program prints on standard error before it exits with status 2.
#pragma once

#include <string>

namespace host {

struct InputError {
    std::string source;  // a file name, or the option the text came from
    int line = 0;        // 1-based; 0 when the problem has no line
    std::string problem;
};

// "SOURCE:LINE: PROBLEM", or "SOURCE: PROBLEM" without a line.
inline std::string describe(const InputError& error) {
    std::string text = error.source;
    if (error.line > 0) text += ":" + std::to_string(error.line);
    return text + ": " + error.problem;
}

}  // namespace host
