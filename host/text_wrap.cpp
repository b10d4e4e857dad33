/*
 * Fills lines greedily with space-separated words, so runs of spaces collapse to one and only
 * `width` bytes count.
 */
#include "host/text_wrap.h"

namespace host {

std::vector<std::string> wrap_words(const std::string& text, int width) {
    std::vector<std::string> lines;
    // The cutting loop below would never end with a limit of 0.
    if (width <= 0) return lines;
    const size_t limit = static_cast<size_t>(width);
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // At width 5, "abcdefgh" gives "abcde", and "fgh" stays open for the next word.
        while (line.size() > limit) {
            lines.push_back(line.substr(0, limit));
            line.erase(0, limit);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace host
