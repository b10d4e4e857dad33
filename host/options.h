// The command line of the Linux program:
//   korvedia [OPTIONS] [--] [DOS ARGUMENTS]
// Every argument that is not one of the options (and everything after `--`)
// is handed to the system as its DOS command line, in order, joined into one
// command tail (host/dos_command_line.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::string machine = "default";  // preset name or TOML file
    bool list_machines = false;
    std::string eeprom_path;          // empty: no EEPROM image
    std::optional<std::string> keys;  // set: headless run from this script
    std::string snap_dir = ".";
    bool snap_dir_given = false;
    bool snap_png = false;
    std::string trace_path;  // empty: no trace
    bool fast = false;
    // Set: run this DOS program (a .COM file) on the simulated processor in
    // place of the host build of the system.
    std::string dos_program;
    std::vector<std::string> dos_arguments;
};

enum class OptionsOutcome {
    Run,         // options are good: run the system
    Finished,    // --help or --version: `text` goes to standard output, exit 0
    UsageError,  // `text` is the one line for standard error, exit 2
};

struct ParsedOptions {
    OptionsOutcome outcome = OptionsOutcome::Run;
    HostOptions options;
    std::string text;
};

ParsedOptions parse_options(int argc, const char* const* argv);

// What --help prints.
std::string help_text();

// "korvedia 2.0.0 ..." as --version prints it.
std::string version_text();

}  // namespace host
