// Key scripts through the host's key script parser, as the --keys text and
// as an @FILE script with comments. Every text gives either steps the
// feeder can run or one clear error; never a crash or undefined behaviour.
// Steps: keys, waits of 1 to kMaxWaitTicks ticks, snapshots whose names are
// safe file names, in the order of the lines of the text. A text with no '#'
// reads the same both ways.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "host/key_script.h"

namespace {

std::string script_path;

// mkstemp replaces the X's in place, so the pattern has to be a writable array, and the unique
// name keeps fuzzing processes that run side by side off each other's file. The exit handler is a
// plain function without captures, so it finds the path through the global script_path.
void make_script_file() {
    char pattern[] = "/tmp/korvedia-fuzz-keys-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    script_path = pattern;
    std::atexit([] { unlink(script_path.c_str()); });
}

void write_script_file(const std::string& text) {
    // Truncating first keeps the tail of a longer earlier input out of this one.
    const int fd = open(script_path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) std::abort();
    size_t done = 0;
    // write may take fewer bytes than it was given, so the loop goes on from what is done. An
    // empty text skips it and leaves an empty file.
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) std::abort();
        done += static_cast<size_t>(written);
    }
    close(fd);
}

// Newlines plus one: an empty text has one line and "a\nb\n" has three, so a line number just past
// a final newline still counts as inside the text.
int line_count(const std::string& text) {
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// One to 64 characters from letters, digits, '-', '_' and '.'. A slash fails, so a name cannot
// lead to another directory, and the ban on a leading dot rules out "." and "..".
bool safe_file_name(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        // isalnum is undefined for negative values, which a plain char above 7Fh can be, hence the
        // cast.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

// `with_lines`: errors and steps carry line numbers (script files).
void check_result(const host::KeyScriptResult& result, const std::string& text,
                  const std::string& source, bool with_lines) {
    const int lines = line_count(text);
    if (result.error) {
        const host::InputError& error = *result.error;
        const std::string line = host::describe(error);
        FUZZ_CHECK(error.source == source, "the error names " + error.source);
        FUZZ_CHECK(!error.problem.empty(), "an error without a problem: " + line);
        FUZZ_CHECK(with_lines ? error.line >= 1 && error.line <= lines : error.line == 0,
                   "the error's line is wrong: " + line);
        FUZZ_CHECK(line.find('\n') == std::string::npos, "the error is not one line: " + line);
        return;
    }
    int last_line = 1;
    for (const host::ScriptStep& step : result.script.steps) {
        FUZZ_CHECK(step.line >= last_line && step.line <= lines,
                   "a step on line " + std::to_string(step.line) + " after line " +
                       std::to_string(last_line) + " of " + std::to_string(lines));
        last_line = step.line;
        switch (step.kind) {
            case host::ScriptStepKind::Key:
                // One half is enough, since a key such as F1 has a scan code and character 0.
                FUZZ_CHECK(step.key.scan != 0 || step.key.character != 0, "a key step with no key");
                break;
            case host::ScriptStepKind::Wait:
                FUZZ_CHECK(step.wait_ticks >= 1 && step.wait_ticks <= host::kMaxWaitTicks,
                           "a wait of " + std::to_string(step.wait_ticks) + " ticks");
                break;
            case host::ScriptStepKind::Snap:
                FUZZ_CHECK(safe_file_name(step.snap_name),
                           "a snapshot named \"" + step.snap_name + "\"");
                break;
            // These steps carry no value to check beyond their line.
            case host::ScriptStepKind::Unplug:
            case host::ScriptStepKind::Plug:
                break;
            default:
                FUZZ_CHECK(false, "a step of unknown kind");
        }
    }
}

// Compares what the feeder would act on and leaves out the line numbers. The sizes are compared
// first, so the index stays valid for both lists.
bool same_steps(const host::KeyScript& a, const host::KeyScript& b) {
    if (a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const host::ScriptStep& x = a.steps[i];
        const host::ScriptStep& y = b.steps[i];
        if (x.kind != y.kind || x.key.scan != y.key.scan || x.key.character != y.key.character ||
            x.snap_name != y.snap_name || x.wait_ticks != y.wait_ticks)
            return false;
    }
    return true;
}

}  // namespace

// libFuzzer calls this once before the first input, so script_path is set by the time a script is
// written.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_script_file();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built from pointer and size, so zero bytes in the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);

    const host::KeyScriptResult inline_script = host::parse_key_script(text, "--keys");
    check_result(inline_script, text, "--keys", false);

    write_script_file(text);
    // The '@' only marks the argument as a file; errors must name the bare path, which is why
    // check_result gets script_path.
    const host::KeyScriptResult file_script = host::load_key_script("@" + script_path);
    check_result(file_script, text, script_path, true);

    if (text.find('#') == std::string::npos) {
        FUZZ_CHECK(inline_script.error.has_value() == file_script.error.has_value(),
                   "the text and the file disagree on whether the script is good");
        // Both readings have failed or both are good by now, so looking at one is enough. Two
        // errors are not compared with each other, as their source and line differ by design.
        if (!inline_script.error) {
            FUZZ_CHECK(same_steps(inline_script.script, file_script.script),
                       "the text and the file give different steps");
        }
    }
    return 0;
}
