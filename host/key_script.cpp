/*
 * Turns the text of a key script into a list of steps: keystrokes, snapshots, waits and cable
 * changes. load_key_script takes the text from the option itself or, after '@', from a file, and
 * ScriptParser walks it once from front to back, sending each word to the quoted-string or the
 * plain-word branch. Both append to the same script, and the first failure ends the walk. Only a
 * script file has comments and line numbers in its errors.
 */
#include "host/key_script.h"

#include <cctype>
#include <cstdio>

#include "host/cp437.h"
#include "host/input_file.h"
#include "host/pc_keys.h"
#include "host/run_time_limit.h"
#include "host/utf8.h"
#include "sim/devices/bios_data_area.h"

namespace host {
namespace {

// Three bytes and the closing NUL, which is why the parser skips its sizeof less 1.
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A word as written, with where it stands.
struct Word {
    std::string text;
    int line = 0;
    int index = 0;  // 1-based position on its line
};

// Serves one parse: position, counters and the failure flag are never reset. It keeps references
// to the text and the source name, so both must outlive it.
class ScriptParser {
public:
    ScriptParser(const std::string& text, const std::string& source, bool comments)
        : text_(text), source_(source), comments_(comments) {}

    KeyScriptResult parse() {
        KeyScriptResult result;
        // Editors that save UTF-8 with a byte order mark put it first; it
        // is no key the user meant to type.
        if (text_.rfind(kUtf8ByteOrderMark, 0) == 0) pos_ = sizeof kUtf8ByteOrderMark - 1;
        while (!failed_) {
            skip_space_and_comments();
            if (at_end()) break;
            ++word_index_;
            // A quote that stands alone or before a space is an ordinary one-character word, the
            // quote key. The pair "" does come here and adds no step.
            if (text_[pos_] == '"' && pos_ + 1 < text_.size() && !is_space(text_[pos_ + 1])) {
                parse_quoted(result.script);
            } else {
                Word word = read_word();
                parse_word(word, result.script);
            }
        }
        // Steps gathered before the failure stay in the script, so a caller must look at error
        // before using them.
        if (failed_) result.error = error_;
        return result;
    }

private:
    bool at_end() const { return pos_ >= text_.size(); }

    void skip_space_and_comments() {
        while (!at_end()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                // In a file words count from 1 on each line; in option text they count on through
                // line breaks, as its errors give no line.
                if (comments_) word_index_ = 0;
                at_line_start_ = true;
                ++pos_;
            } else if (is_space(c)) {
                ++pos_;
            } else if (comments_ && at_line_start_ && c == '#') {
                while (!at_end() && text_[pos_] != '\n') ++pos_;
            } else {
                at_line_start_ = false;
                return;
            }
        }
    }

    // Stops before the white space and leaves a newline unread, so line_ is still the word's own
    // line if parsing it fails.
    Word read_word() {
        Word word{"", line_, word_index_};
        while (!at_end() && !is_space(text_[pos_])) word.text += text_[pos_++];
        return word;
    }

    void fail(const std::string& word, const std::string& problem) {
        if (failed_) return;
        failed_ = true;
        error_.source = source_;
        error_.line = comments_ ? line_ : 0;
        error_.problem =
            "word " + std::to_string(word_index_) + " \"" + excerpt(word) + "\": " + problem;
    }

    // Types one character: ASCII through its key, any other glyph of the
    // code page as the BIOS stores an Alt+keypad entry (scan code 00h).
    bool add_character(char32_t code_point, int line, KeyScript& script) {
        ScriptStep step;
        step.line = line;
        if (code_point < 0x80) {
            const auto key = key_for_character(static_cast<char>(code_point));
            if (!key) return false;
            step.key = *key;
        } else {
            const int byte = unicode_to_cp437(code_point);
            // Refuses -1, a glyph the font lacks, and also glyphs of bytes below 80h, such as the
            // heart at 03h. An e with acute accent is byte 82h and passes.
            if (byte < 0x80) return false;
            step.key = sim::KeyStroke{0x00, static_cast<uint8_t>(byte)};
        }
        script.steps.push_back(step);
        return true;
    }

    void parse_quoted(KeyScript& script) {
        const size_t start = pos_;
        const int line = line_;
        ++pos_;  // opening quote
        std::string content;
        bool closed = false;
        // A string cannot run over a line end: the newline stays unread and the string is reported
        // as unclosed on its own line.
        while (!at_end() && text_[pos_] != '\n') {
            const char c = text_[pos_++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && !at_end() && (text_[pos_] == '"' || text_[pos_] == '\\')) {
                content += text_[pos_++];
            } else {
                content += c;
            }
        }
        const std::string written = text_.substr(start, pos_ - start);
        if (!closed) return fail(written, "the quoted string has no closing quote");
        if (!at_end() && !is_space(text_[pos_])) {
            // Takes in the rest of the word only to quote it whole in the message, as in "ab"cd.
            Word rest = read_word();
            return fail(written + rest.text, "a space must follow the closing quote");
        }
        // next_utf8 moves i past each character, so the loop has no step of its own. Characters
        // are added as they are decoded, before later ones are checked.
        for (size_t i = 0; i < content.size();) {
            const auto code_point = next_utf8(content, i);
            if (!code_point) return fail(written, "the quoted string is not valid UTF-8");
            if (!add_character(*code_point, line, script)) {
                return fail(written, "a character of the string cannot be typed");
            }
        }
    }

    // Tries commands first, then named keys, then a single character. To type the letters of a
    // command, put them in quotes: snap takes a snapshot, "snap" types four keys.
    void parse_word(const Word& word, KeyScript& script) {
        const std::string& text = word.text;
        ScriptStep step;
        step.line = word.line;
        if (text == "snap") {
            step.kind = ScriptStepKind::Snap;
            char number[16];
            // Only unnamed snapshots advance the counter: snap snap:menu snap gives 01, menu, 02.
            // Two digits are a minimum, so the hundredth is 100.
            std::snprintf(number, sizeof number, "%02d", ++snap_count_);
            step.snap_name = number;
            script.steps.push_back(step);
            return;
        }
        if (text.rfind("snap:", 0) == 0) {
            const std::string name = text.substr(5);
            if (!valid_snap_name(name)) {
                return fail(text,
                            "a snapshot name is 1 to 64 letters, digits, '-', '_' or '.', "
                            "not starting with '.'");
            }
            step.kind = ScriptStepKind::Snap;
            step.snap_name = name;
            script.steps.push_back(step);
            return;
        }
        if (text.rfind("wait:", 0) == 0) {
            const std::string count = text.substr(5);
            uint32_t ticks = 0;
            // The limits on length protect std::stoul, which throws on an empty string or an
            // overflow; six digits reach at most 999999, which also fits ticks.
            bool digits = !count.empty() && count.size() <= 6;
            for (char c : count) {
                if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
            }
            if (digits) ticks = static_cast<uint32_t>(std::stoul(count));
            if (!digits || ticks < 1 || ticks > kMaxWaitTicks) {
                return fail(text, "the wait is a number of timer ticks from 1 to " +
                                      std::to_string(kMaxWaitTicks));
            }
            // A run may last kMaxRunDays; the waits alone must fit in it.
            total_wait_ticks_ += ticks;
            // The sum is 64 bits wide and tested after each wait, so the error names the word that
            // passes the limit.
            if (total_wait_ticks_ > kMaxRunDays * sim::kTicksPerDay) {
                return fail(text, "the script's waits add up to more than " +
                                      std::to_string(kMaxRunDays) +
                                      " days of virtual time, the longest a run may take");
            }
            step.kind = ScriptStepKind::Wait;
            step.wait_ticks = ticks;
            script.steps.push_back(step);
            return;
        }
        if (text == "unplug" || text == "plug") {
            step.kind = text == "plug" ? ScriptStepKind::Plug : ScriptStepKind::Unplug;
            script.steps.push_back(step);
            return;
        }
        if (const auto key = named_key(text)) {
            step.key = *key;
            script.steps.push_back(step);
            return;
        }
        size_t i = 0;
        const auto first = next_utf8(text, i);
        if (!first) return fail(text, "not valid UTF-8");
        // One decoded character must use up the whole word. A two-byte character leaves i at 2 of
        // 2 and is typed; ab leaves it at 1 of 2 and is refused below.
        if (i == text.size()) {
            if (add_character(*first, word.line, script)) return;
            return fail(text, "this character cannot be typed");
        }
        fail(text, std::string("not a key or command (keys: ") + named_key_list() +
                       ", one character, \"text\"; commands: snap, snap:NAME, wait:N, unplug, "
                       "plug)");
    }

    static bool valid_snap_name(const std::string& name) {
        if (name.empty() || name.size() > 64 || name[0] == '.') return false;
        for (char c : name) {
            // A slash is not in the set, so a name cannot contain a directory. The cast is needed
            // because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
                return false;
        }
        return true;
    }

    const std::string& text_;
    const std::string& source_;
    const bool comments_;
    size_t pos_ = 0;
    int line_ = 1;
    int word_index_ = 0;
    bool at_line_start_ = true;
    int snap_count_ = 0;
    uint64_t total_wait_ticks_ = 0;
    bool failed_ = false;
    InputError error_{};
};

}  // namespace

KeyScriptResult parse_key_script(const std::string& text, const std::string& source) {
    return ScriptParser(text, source, false).parse();
}

KeyScriptResult load_key_script(const std::string& argument) {
    // Option text that should begin by typing '@' has to quote it, as "@", since a bare one
    // announces a file name.
    if (argument.empty() || argument[0] != '@') return parse_key_script(argument, "--keys");
    const std::string path = argument.substr(1);
    const InputFile file = read_input_file(path, kMaxKeyScriptBytes, "key script file");
    if (file.status != InputFileStatus::Read) {
        KeyScriptResult result;
        // A lone '@' leaves an empty path, so the option stands in as the source of the message.
        result.error = InputError{path.empty() ? "--keys @" : path, 0, file.problem};
        return result;
    }
    return ScriptParser(file.contents, path, true).parse();
}

}  // namespace host
