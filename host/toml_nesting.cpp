#include "host/toml_nesting.h"

namespace host {
namespace {

bool is_bare_key_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

class NestingScan {
public:
    explicit NestingScan(const std::string& text) : text_(text) {}

    std::optional<TomlNestingProblem> run() {
        while (pos_ < text_.size() && !problem_) {
            const char c = text_[pos_];
            if (c == '#') {
                skip_comment();
            } else if (c == '"' || c == '\'') {
                if (starts_with_three(c)) {
                    // A multi-line string is a value, never part of a key.
                    dots_ = 0;
                    skip_multi_line_string(c);
                } else {
                    skip_string(c);  // a quoted key part keeps the key going
                }
            } else if (c == '[' || c == '{') {
                dots_ = 0;
                if (++depth_ > kMaxTomlNesting) {
                    fail("arrays and inline tables nest more than " +
                         std::to_string(kMaxTomlNesting) + " deep");
                }
                ++pos_;
            } else if (c == ']' || c == '}') {
                dots_ = 0;
                if (depth_ > 0) --depth_;
                ++pos_;
            } else if (c == '.') {
                if (++dots_ >= kMaxTomlKeyParts) {
                    fail("a key has more than " + std::to_string(kMaxTomlKeyParts) +
                         " dotted parts");
                }
                ++pos_;
            } else {
                if (c == '\n') ++line_;
                // Key characters and the blanks between parts keep a key going;
                // anything else (=, a comma, a line end) ends it.
                if (!is_bare_key_character(c) && c != ' ' && c != '\t') dots_ = 0;
                ++pos_;
            }
        }
        return problem_;
    }

private:
    bool starts_with_three(char quote) const {
        return pos_ + 2 < text_.size() && text_[pos_ + 1] == quote && text_[pos_ + 2] == quote;
    }

    void skip_comment() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }

    // "basic" (with escapes) or 'literal'; a line end inside ends it, as
    // the parser stops there with an error.
    void skip_string(char quote) {
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') return;
            ++pos_;
            if (c == quote) return;
            if (c == '\\' && quote == '"' && pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        }
    }

    // """...""" or '''...''': up to two more quotes right before the
    // closing three belong to the string.
    void skip_multi_line_string(char quote) {
        pos_ += 3;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == quote && starts_with_three(quote)) {
                pos_ += 3;
                for (int extra = 0; extra < 2 && pos_ < text_.size() && text_[pos_] == quote;
                     ++extra)
                    ++pos_;
                return;
            }
            if (c == '\n') ++line_;
            ++pos_;
            if (c == '\\' && quote == '"' && pos_ < text_.size()) {
                if (text_[pos_] == '\n') ++line_;
                ++pos_;
            }
        }
    }

    void fail(std::string problem) { problem_ = TomlNestingProblem{line_, std::move(problem)}; }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    int depth_ = 0;
    int dots_ = 0;  // dots since the current key began
    std::optional<TomlNestingProblem> problem_;
};

}  // namespace

std::optional<TomlNestingProblem> toml_nesting_problem(const std::string& text) {
    return NestingScan(text).run();
}

}  // namespace host
