#include "host/options.h"

#include <CLI/CLI.hpp>

#ifndef KORVEDIA_VERSION
#define KORVEDIA_VERSION "0.0.0"
#endif

namespace host {
namespace {

constexpr const char* kDescription =
    "KORVEDIA: the diagnostics utility of the Tarvik Pocket Ethernet Adaptor TVK4200,\n"
    "running on a simulated PC with a simulated adaptor.\n";

constexpr const char* kFooter =
    "DOS ARGUMENTS (every other argument, and all after --) go to the utility: /B for\n"
    "black-and-white colours, /? for its usage text.\n"
    "\n"
    "Key scripts (--keys \"WORDS\" or --keys @FILE): key names Enter Esc Tab BackTab\n"
    "Space Backspace Delete Insert Home End PgUp PgDn Up Down Left Right F1-F12\n"
    "KpEnter Ctrl-M; one character (a 7 /); \"quoted text\" (types each character);\n"
    "snap or snap:NAME (snapshot when the utility next waits for a key); wait:N (N\n"
    "timer ticks pass); unplug, plug (the adaptor).\n"
    "\n"
    "Exit status: 1 the utility ended (always 1); 2 bad option, machine file, EEPROM\n"
    "image or key script; 3 the key script ran out while the utility waited for a\n"
    "key (snapshot 'last' written); 4 the simulated machine faulted; 128 + the signal\n"
    "when stopped (130 for Ctrl-C).";

// The usage line names the DOS arguments, which the parser sees as extras.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: korvedia [OPTIONS] [--] [DOS ARGUMENTS]\n";
    }
};

}  // namespace

std::string version_text() {
    return std::string("korvedia ") + KORVEDIA_VERSION +
           " (Tarvik Pocket Ethernet Adaptor diagnostics utility 2.00 on a simulated PC)\n";
}

ParsedOptions parse_options(int argc, const char* const* argv) {
    ParsedOptions parsed;
    HostOptions& options = parsed.options;

    CLI::App app{kDescription, "korvedia"};
    app.formatter(std::make_shared<UsageFormatter>());
    app.footer(kFooter);
    app.allow_extras();
    app.add_option("--machine", options.machine, "a preset (see --list-machines) or a TOML file")
        ->type_name("NAME-OR-FILE");
    app.add_flag("--list-machines", options.list_machines,
                 "print the presets, one line each, and exit");
    app.add_option("--eeprom", options.eeprom_path,
                   "EEPROM image of 128 bytes: loaded if it exists,\n"
                   "replaced when the run changed the EEPROM")
        ->type_name("FILE");
    std::string keys;
    auto* keys_option =
        app.add_option("--keys", keys, "run headless, typing SCRIPT (words, or @FILE)")
            ->type_name("SCRIPT");
    auto* snap_dir =
        app.add_option("--snap-dir", options.snap_dir, "where snapshots go (default: .)")
            ->type_name("DIR");
    app.add_flag("--snap-png", options.snap_png, "also write each snapshot as a PNG picture");
    app.add_option("--trace", options.trace_path, "write every port access to FILE")
        ->type_name("FILE");
    app.add_flag("--fast", options.fast, "terminal view: do not keep to real time");
    app.set_version_flag("--version", version_text());

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.outcome = OptionsOutcome::Finished;
        parsed.text = app.help();
        return parsed;
    } catch (const CLI::CallForVersion&) {
        parsed.outcome = OptionsOutcome::Finished;
        parsed.text = version_text();
        return parsed;
    } catch (const CLI::ParseError& error) {
        parsed.outcome = OptionsOutcome::UsageError;
        parsed.text = std::string("korvedia: ") + error.what() + " (see korvedia --help)";
        return parsed;
    }

    // What the parser did not take is the DOS command line. Before `--`, an
    // unknown word starting with `--` is a mistyped option rather than a DOS
    // argument (the utility's own options start with / or a single -).
    bool after_separator = false;
    for (const std::string& word : app.remaining()) {
        if (!after_separator && word == "--") {
            after_separator = true;
            continue;
        }
        if (!after_separator && word.size() > 2 && word.compare(0, 2, "--") == 0) {
            parsed.outcome = OptionsOutcome::UsageError;
            parsed.text = "korvedia: unknown option " + word +
                          " (DOS arguments that start with -- go after --; see korvedia --help)";
            return parsed;
        }
        options.dos_arguments.push_back(word);
    }

    if (keys_option->count() > 0) options.keys = keys;
    options.snap_dir_given = snap_dir->count() > 0;
    if (!options.keys && (options.snap_dir_given || options.snap_png)) {
        parsed.outcome = OptionsOutcome::UsageError;
        parsed.text =
            "korvedia: --snap-dir and --snap-png need --keys (snapshots are taken by "
            "key scripts)";
        return parsed;
    }
    return parsed;
}

}  // namespace host
