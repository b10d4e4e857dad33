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

// The text with every control character written as an escape (\n, \t,
// \xNN), so that a message quoting the user's input or a parser's view of
// it stays on one line of standard error.
inline std::string on_one_line(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The longest piece of the user's input a message quotes.
constexpr size_t kMaxQuotedBytes = 48;

// `text` when it is short, else its first kMaxQuotedBytes bytes (never
// cutting a UTF-8 character) and "...": a message quotes enough to find
// the place, never a whole megabyte of a bad file.
inline std::string excerpt(const std::string& text) {
    if (text.size() <= kMaxQuotedBytes) return text;
    size_t end = kMaxQuotedBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// "SOURCE:LINE: PROBLEM", or "SOURCE: PROBLEM" without a line; always one
// line, whatever the source name or the problem quotes.
inline std::string describe(const InputError& error) {
    std::string text = error.source;
    if (error.line > 0) text += ":" + std::to_string(error.line);
    return on_one_line(text + ": " + error.problem);
}

}  // namespace host
