/*
 * Turns the command line into a ParsedOptions and produces the help and version texts.
 * parse_options walks the words once from left to right: it splits off an option's name, looks it
 * up in kOptionRules, and passes it to take_flag or take_value, while words that are not options
 * pile up in order as DOS arguments. CLI11 only lays out the help page and never parses the words,
 * so an option's spelling lives both in the table and in help_text. Mistakes come back as a result
 * carrying a message; nothing here prints or exits.
 */
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "host/input_error.h"

#ifndef KORVEDIA_VERSION
// Used only when the build does not define KORVEDIA_VERSION; it must be a string literal or
// something else that can be appended to a std::string.
#define KORVEDIA_VERSION "0.0.0"
#endif

namespace host {
namespace {

constexpr const char* kDescription =
    "KORVEDIA: the diagnostics utility of the Tarvik Pocket Ethernet Adaptor TVK4200,\n"
    "running on a simulated PC with a simulated adaptor.\n";

constexpr const char* kFooter =
    "DOS ARGUMENTS (every other argument, and all after --) are joined into one DOS\n"
    "command tail of at most 126 characters, which the utility reads as on DOS: /B\n"
    "for black-and-white colours, /? for its usage text (no terminal needed).\n"
    "\n"
    "Key scripts (--keys \"WORDS\" or --keys @FILE): key names Enter Esc Tab BackTab\n"
    "Space Backspace Delete Insert Home End PgUp PgDn Up Down Left Right F1-F12\n"
    "KpEnter Ctrl-M; one character (a 7 /); \"quoted text\" (types each character);\n"
    "snap or snap:NAME (snapshot when the utility next waits for a key); wait:N (N\n"
    "timer ticks pass); unplug, plug (the adaptor).\n"
    "\n"
    "Exit status: 1 the utility ended (always 1); 2 bad option, machine file, EEPROM\n"
    "image or key script, or an output that cannot be written; 3 the key script ran\n"
    "out while the utility waited for a key (snapshot 'last' written); 4 the\n"
    "simulated machine faulted or stalled; 128 + the signal when stopped (130 for\n"
    "Ctrl-C). See korvedia(1).";

// The usage line names the DOS arguments, which the parser sees as extras.
class UsageFormatter : public CLI::Formatter {
public:
    // Both parameters are ignored: the app built in help_text has no entry for the DOS arguments,
    // so a generated usage line could not show them.
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: korvedia [OPTIONS] [--] [DOS ARGUMENTS]\n";
    }
};

}  // namespace

// The text ends in its own newline, unlike the one usage_error builds.
std::string version_text() {
    return std::string("korvedia ") + KORVEDIA_VERSION +
           " (Tarvik Pocket Ethernet Adaptor diagnostics utility 2.00 on a simulated PC)\n";
}

namespace {

// The options as the parser reads them: every mistake gets a message of
// this program's own, naming the option and what it wants.
enum class OptionKind { Value, Flag, Help, Version };

// value_name is null for every kind but Value, so read it only after checking kind.
struct OptionRule {
    const char* name;
    OptionKind kind;
    const char* value_name;  // Value: what the value is, for messages
};

// A new option needs a row here, a branch in take_value or take_flag, and an entry in help_text.
// With the row alone it would be accepted and then silently dropped, as neither function reports a
// name it does not know.
constexpr OptionRule kOptionRules[] = {
    {"--machine", OptionKind::Value, "NAME-OR-FILE"},
    {"--list-machines", OptionKind::Flag, nullptr},
    {"--eeprom", OptionKind::Value, "FILE"},
    {"--keys", OptionKind::Value, "SCRIPT"},
    {"--snap-dir", OptionKind::Value, "DIR"},
    {"--snap-png", OptionKind::Flag, nullptr},
    {"--trace", OptionKind::Value, "FILE"},
    {"--fast", OptionKind::Flag, nullptr},
    {"--dos", OptionKind::Value, "FILE.COM"},
    {"--help", OptionKind::Help, nullptr},
    {"-h", OptionKind::Help, nullptr},
    {"--version", OptionKind::Version, nullptr},
};

// Matches the whole name, so abbreviations such as --mach are unknown, and any =VALUE part must be
// cut off first. The pointer leads into the constant table and stays valid; null means there is no
// such option.
const OptionRule* find_rule(const std::string& name) {
    for (const OptionRule& rule : kOptionRules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

ParsedOptions usage_error(const std::string& problem) {
    ParsedOptions parsed;
    parsed.outcome = OptionsOutcome::UsageError;
    parsed.text = "korvedia: " + on_one_line(problem) + " (see korvedia --help)";
    return parsed;
}

// Expects a name already found in the table and a value already checked. snap_dir_given is
// recorded separately so that parse_options can tell a directory named by the user from the
// default one.
void take_value(HostOptions& options, const std::string& name, const std::string& value) {
    if (name == "--machine") options.machine = value;
    if (name == "--eeprom") options.eeprom_path = value;
    if (name == "--keys") options.keys = value;
    if (name == "--snap-dir") {
        options.snap_dir = value;
        options.snap_dir_given = true;
    }
    if (name == "--trace") options.trace_path = value;
    if (name == "--dos") options.dos_program = value;
}

void take_flag(HostOptions& options, const std::string& name) {
    if (name == "--list-machines") options.list_machines = true;
    if (name == "--snap-png") options.snap_png = true;
    if (name == "--fast") options.fast = true;
}

}  // namespace

std::string help_text() {
    HostOptions ignored;
    // The app holds references to the fields of `ignored`, which is why that is declared first and
    // outlives it. The fields only give each option something to bind to, since no words are ever
    // parsed into them.
    CLI::App app{kDescription, "korvedia"};
    app.formatter(std::make_shared<UsageFormatter>());
    app.footer(kFooter);
    app.add_option("--machine", ignored.machine, "a preset (see --list-machines) or a TOML file")
        ->type_name("NAME-OR-FILE");
    app.add_flag("--list-machines", ignored.list_machines,
                 "print the presets, one line each, and exit");
    app.add_option("--eeprom", ignored.eeprom_path,
                   "EEPROM image of 128 bytes: loaded if it exists,\n"
                   "replaced when the run changed the EEPROM")
        ->type_name("FILE");
    app.add_option("--keys", ignored.snap_dir, "run headless, typing SCRIPT (words, or @FILE)")
        ->type_name("SCRIPT");
    app.add_option("--snap-dir", ignored.snap_dir, "where snapshots go (default: .)")
        ->type_name("DIR");
    app.add_flag("--snap-png", ignored.snap_png, "also write each snapshot as a PNG picture");
    app.add_option("--trace", ignored.trace_path,
                   "write every port access, interrupt call,\n"
                   "interrupt flag change and vector read to FILE")
        ->type_name("FILE");
    app.add_flag("--fast", ignored.fast, "terminal view: do not keep to real time");
    app.add_option("--dos", ignored.dos_program,
                   "run this DOS program (KORVEDIA.COM) on the\n"
                   "simulated processor instead of the built-in system")
        ->type_name("FILE.COM");
    app.set_version_flag("--version", version_text());
    return app.help();
}

// The first mistake ends the parse, and so does --help or --version, so order matters: `--help
// --bogus` yields the help text, `--bogus --help` a usage error.
ParsedOptions parse_options(int argc, const char* const* argv) {
    ParsedOptions parsed;
    HostOptions& options = parsed.options;
    std::vector<std::string> given;  // value options seen, to refuse a second one
    bool after_separator = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Before `--`, a word starting with `--` is one of ours (the
        // utility's own options start with / or a single -); after it, every
        // word is the utility's.
        const bool ours = !after_separator && (word.rfind("--", 0) == 0 || word == "-h");
        if (!ours) {
            options.dos_arguments.push_back(word);
            continue;
        }
        // Only the first `--` is swallowed. A later one fails the test for `ours` and reaches the
        // utility as an argument.
        if (word == "--") {
            after_separator = true;
            continue;
        }
        // The split is at the first equals sign, so `--keys=a=b` gives the name --keys and the
        // value `a=b`. Without one, `equals` is npos and substr returns the whole word.
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionRule* rule = find_rule(name);
        if (!rule) {
            return usage_error("unknown option " + excerpt(name) +
                               "; DOS arguments that start with -- go after --");
        }
        if (rule->kind != OptionKind::Value) {
            if (equals != std::string::npos) return usage_error(name + " takes no value");
            if (rule->kind == OptionKind::Help || rule->kind == OptionKind::Version) {
                parsed.outcome = OptionsOutcome::Finished;
                parsed.text = rule->kind == OptionKind::Help ? help_text() : version_text();
                return parsed;
            }
            take_flag(options, name);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next word is taken whatever it looks like: `--trace --fast` traces to a file
            // called --fast, and a `--` here is a value, not the separator. Advancing i keeps the
            // loop from reading it again.
            value = argv[++i];
        } else {
            return usage_error(name + " needs a value: " + rule->value_name);
        }
        // An empty name is no file, directory or machine (an empty shell
        // variable, most likely); only a key script may be empty.
        if (value.empty() && name != "--keys") {
            return usage_error(name + " needs a value: " + rule->value_name + "; it is empty");
        }
        // Names are remembered rather than values, so a second --keys is refused even if the first
        // was empty. Flags never get here and may be repeated.
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            return usage_error(name + " is given twice; give it once");
        }
        given.push_back(name);
        take_value(options, name, value);
    }
    // Checked after the loop because --keys may come after the snapshot options. The test is
    // whether a script was given, not whether it has any content, so `--keys=` satisfies it.
    if (!options.keys && (options.snap_dir_given || options.snap_png)) {
        return usage_error(
            "--snap-dir and --snap-png need --keys (snapshots are taken by "
            "key scripts)");
    }
    return parsed;
}

}  // namespace host
