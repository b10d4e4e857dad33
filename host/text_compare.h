// The one case-insensitive comparison of the host program: key names in
// key scripts, words and model names in machine files. ASCII only, as
// every such name is.
#pragma once

#include <cctype>
#include <string>

namespace host {

inline bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace host
