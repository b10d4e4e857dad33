#include "host/toml_prescan.h"

#include <cstdio>
#include <vector>

#include "host/utf8.h"

namespace host {
namespace {

// How toml++ 3.3 sorts a non-ASCII character when it asks whether it is a
// blank: one, none, or one that falls into a hole of its table.
enum class BlankKind { Blank, NotBlank, Unclassifiable };

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The non-ASCII characters the parser counts as blanks.
constexpr CodePointRange kParserBlanks[] = {
    {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200B},
    {0x202F, 0x202F}, {0x205F, 0x2060}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
};
// The holes: the blocks of its table (1018 code points each from U+00A0)
// that hold a blank and whose other characters it never reaches a verdict
// on. The blanks in them (U+00A0, U+3000, U+FEFF) it does classify.
constexpr CodePointRange kParserHoles[] = {
    {0x00A1, 0x0499},
    {0x2C5E, 0x3057},
    {0xFB26, 0xFEFE},
};

bool in_ranges(char32_t c, const CodePointRange* ranges, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (c >= ranges[i].first && c <= ranges[i].last) return true;
    }
    return false;
}

BlankKind parser_blank_kind(char32_t c) {
    if (in_ranges(c, kParserBlanks, sizeof kParserBlanks / sizeof kParserBlanks[0]))
        return BlankKind::Blank;
    if (in_ranges(c, kParserHoles, sizeof kParserHoles / sizeof kParserHoles[0]))
        return BlankKind::Unclassifiable;
    return BlankKind::NotBlank;
}

std::string code_point_name(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The byte order mark the parser skips at the very start of a text.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool is_bare_key_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Where the parser stands, as far as the scan needs to know: a quote opens a
// text only where the parser takes a key or a value, and a bare value (a
// number, a date, true) runs on to the next blank, comma, bracket or comment
// with quotes and all, every character of it asked whether it is a blank.
enum class Expecting {
    KeyPart,     // a key or the next part of a dotted key
    AfterKey,    // a dot, '=' or a table header's ']'
    Value,       // after '=' or in an array
    BareValue,   // inside a number, date or other unquoted value
    AfterValue,  // a comma, a closing bracket, a comment or the line's end
};

// What the scan is inside of: an array, an inline table or a [table] name.
enum class Container { Array, InlineTable, TableHeader, ArrayTableHeader };

class PrescanScan {
public:
    explicit PrescanScan(const std::string& text) : text_(text) {}

    std::optional<TomlPrescanProblem> run() {
        if (text_.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0)
            pos_ = sizeof kByteOrderMark - 1;
        while (pos_ < text_.size() && !problem_) {
            const char c = text_[pos_];
            if (static_cast<unsigned char>(c) >= 0x80) {
                // TOML takes non-ASCII characters only inside quoted texts
                // and comments, and the parser may not classify them here.
                if (const auto code_point = next_utf8(text_, pos_)) {
                    fail("the character " + code_point_name(*code_point) +
                         " may stand only inside a quoted text or a comment");
                }
                break;  // not UTF-8: the parser stops here with its own error
            }
            const size_t at = pos_;
            switch (expecting_) {
                case Expecting::KeyPart:
                    key_part(c);
                    break;
                case Expecting::AfterKey:
                    after_key(c);
                    break;
                case Expecting::Value:
                    value(c);
                    break;
                case Expecting::BareValue:
                    bare_value(c);
                    break;
                case Expecting::AfterValue:
                    after_value(c);
                    break;
            }
            if (c == '\n' && pos_ > at) ++line_;
        }
        return problem_;
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t'; }

    // The characters that end a bare value for the parser.
    static bool ends_bare_value(char c) {
        return is_blank(c) || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' ||
               c == '#';
    }

    bool inside(Container container) const {
        return !containers_.empty() && containers_.back() == container;
    }

    bool inside_table_header() const {
        return inside(Container::TableHeader) || inside(Container::ArrayTableHeader);
    }

    void open(Container container) {
        containers_.push_back(container);
        if (static_cast<int>(containers_.size()) > kMaxTomlNesting) {
            fail("arrays and inline tables nest more than " + std::to_string(kMaxTomlNesting) +
                 " deep");
        }
    }

    void begin_key() {
        expecting_ = Expecting::KeyPart;
        dots_ = 0;
    }

    void key_part(char c) {
        if (c == '"' || c == '\'') {
            skip_any_string(c);  // a multi-line one the parser refuses here
            expecting_ = Expecting::AfterKey;
        } else if (is_bare_key_character(c)) {
            while (pos_ < text_.size() && is_bare_key_character(text_[pos_])) ++pos_;
            expecting_ = Expecting::AfterKey;
        } else if (c == '[' && containers_.empty()) {
            ++pos_;
            Container header = Container::TableHeader;
            if (pos_ < text_.size() && text_[pos_] == '[') {
                ++pos_;
                header = Container::ArrayTableHeader;
            }
            open(header);
            begin_key();
        } else if (c == '}' && inside(Container::InlineTable)) {
            close();
        } else if (is_blank(c) || c == '\n' || c == '\r') {
            ++pos_;
        } else if (c == '#') {
            skip_comment();
        } else {
            expecting_ = Expecting::AfterValue;  // the parser stops here
        }
    }

    void after_key(char c) {
        if (c == '.') {
            if (++dots_ >= kMaxTomlKeyParts)
                fail("a key has more than " + std::to_string(kMaxTomlKeyParts) + " dotted parts");
            ++pos_;
            expecting_ = Expecting::KeyPart;
        } else if (c == '=' && !inside_table_header()) {
            ++pos_;
            expecting_ = Expecting::Value;
        } else if (c == ']' && inside_table_header()) {
            ++pos_;
            if (inside(Container::ArrayTableHeader) && pos_ < text_.size() && text_[pos_] == ']')
                ++pos_;
            containers_.pop_back();
            expecting_ = Expecting::AfterValue;
        } else if (is_blank(c)) {
            ++pos_;
        } else {
            expecting_ = Expecting::AfterValue;  // the parser stops here
        }
    }

    void value(char c) {
        if (c == '"' || c == '\'') {
            skip_any_string(c);
            expecting_ = Expecting::AfterValue;
        } else if (c == '[') {
            ++pos_;
            open(Container::Array);
        } else if (c == '{') {
            ++pos_;
            open(Container::InlineTable);
            begin_key();
        } else if (c == ']' && inside(Container::Array)) {
            close();  // an empty array, or a comma before its end
        } else if (is_blank(c) || c == '\n' || c == '\r') {
            ++pos_;
        } else if (c == '#') {
            skip_comment();
        } else if (ends_bare_value(c)) {
            expecting_ = Expecting::AfterValue;  // the parser stops here
        } else {
            expecting_ = Expecting::BareValue;
        }
    }

    void bare_value(char c) {
        if (ends_bare_value(c)) {
            expecting_ = Expecting::AfterValue;
        } else {
            ++pos_;
        }
    }

    // What follows a value, a [table] name or anything the parser stops at.
    // A quote here opens no text: the parser either stops there or (after a
    // date followed by a blank) reads it as part of the date.
    void after_value(char c) {
        if ((c == '\n' && containers_.empty()) || (c == ',' && inside(Container::InlineTable))) {
            ++pos_;
            begin_key();
        } else if (c == ',' && inside(Container::Array)) {
            ++pos_;
            expecting_ = Expecting::Value;
        } else if ((c == ']' && inside(Container::Array)) ||
                   (c == '}' && inside(Container::InlineTable))) {
            close();
        } else if (c == '#') {
            skip_comment();
        } else {
            ++pos_;
        }
    }

    void close() {
        ++pos_;
        containers_.pop_back();
        expecting_ = Expecting::AfterValue;
    }

    void skip_any_string(char quote) {
        if (starts_with_three(quote)) {
            skip_multi_line_string(quote);
        } else {
            skip_string(quote);
        }
    }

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
                check_after_backslash();
                if (problem_) return;
            }
        }
    }

    // After a backslash in a """text""": the parser asks whether the next
    // character is a blank, and after a line-joining backslash whether each
    // of the blanks and line ends it skips, and the character after them,
    // is one. Leaves pos_ on the first character of the text again.
    void check_after_backslash() {
        const char first = text_[pos_];
        if (first != ' ' && first != '\t' && first != '\r' && first != '\n') {
            if (static_cast<unsigned char>(first) < 0x80) {
                ++pos_;  // the escaped character
                return;
            }
            size_t after = pos_;
            const auto code_point = next_utf8(text_, after);
            if (code_point && parser_blank_kind(*code_point) == BlankKind::Unclassifiable)
                fail_after_backslash(*code_point);
            return;  // anything else is an escape the parser refuses
        }
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (c == '\n') ++line_;
                ++pos_;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x80) return;
            size_t after = pos_;
            const auto code_point = next_utf8(text_, after);
            if (!code_point) return;
            const BlankKind kind = parser_blank_kind(*code_point);
            if (kind == BlankKind::Unclassifiable) fail_after_backslash(*code_point);
            if (kind != BlankKind::Blank) return;
            pos_ = after;
        }
    }

    void fail_after_backslash(char32_t code_point) {
        fail("the character " + code_point_name(code_point) +
             " cannot follow a backslash in a multi-line text");
    }

    void fail(std::string problem) { problem_ = TomlPrescanProblem{line_, std::move(problem)}; }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    int dots_ = 0;  // dots since the current key began
    Expecting expecting_ = Expecting::KeyPart;
    std::vector<Container> containers_;
    std::optional<TomlPrescanProblem> problem_;
};

}  // namespace

std::optional<TomlPrescanProblem> toml_prescan_problem(const std::string& text) {
    return PrescanScan(text).run();
}

}  // namespace host
