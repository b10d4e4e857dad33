// Numbers in hexadecimal as the machine's fault texts write them ("0F",
// "F000").
#pragma once

#include <cstdio>
#include <string>

namespace sim {

inline std::string hex_text(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace sim
