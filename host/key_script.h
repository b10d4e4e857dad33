// Key scripts: what a headless run types, and when it takes its snapshots.
//
// A script is a string of space-separated words: key names (Enter, PgUp, F1,
// KpEnter, Ctrl-M ...), a single printable character, a quoted string that
// types each of its characters, `snap` or `snap:NAME`, `wait:N` (N BIOS timer
// ticks pass before the next key), `unplug` and `plug` (the adaptor).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/input_error.h"
#include "sim/machine.h"

namespace host {

enum class ScriptStepKind : uint8_t { Key, Snap, Wait, Unplug, Plug };

struct ScriptStep {
    ScriptStepKind kind = ScriptStepKind::Key;
    sim::KeyStroke key{};     // Key
    std::string snap_name;    // Snap: "01", "02" ... or the given name
    uint32_t wait_ticks = 0;  // Wait
    int line = 0;             // where the step was written (for messages)
};

struct KeyScript {
    std::vector<ScriptStep> steps;
};

// The longest wait a script may ask for: one hour of BIOS ticks.
constexpr uint32_t kMaxWaitTicks = 65535;

// Parses `text`; `source` names it in errors ("--keys" or the file name).
// Words are counted from 1 on each line in error messages. Unnamed snapshots
// are numbered 01, 02 ... in script order, named ones do not use a number.
struct KeyScriptResult {
    KeyScript script;
    std::optional<InputError> error;
};
KeyScriptResult parse_key_script(const std::string& text, const std::string& source);

// The longest key script file read: a script of tens of thousands of keys.
constexpr size_t kMaxKeyScriptBytes = 1024 * 1024;

// The --keys argument: the script itself, or `@FILE` for a script file (a
// regular file of at most kMaxKeyScriptBytes) in which lines starting with
// '#' are comments.
KeyScriptResult load_key_script(const std::string& argument);

}  // namespace host
