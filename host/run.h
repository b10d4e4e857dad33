// One run of the Linux program: builds the simulated PC the options
// describe, runs the system on it (in the terminal, or headless from a key
// script), and turns how it ended into the exit status.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"
#include "host/snapshot_writer.h"

namespace host {

// Exit statuses besides the system's own (always 1).
constexpr int kExitUsageError = 2;       // bad option, machine file, EEPROM image, key script
constexpr int kExitScriptExhausted = 3;  // the key script ran out while the system waited
constexpr int kExitMachineFault = 4;     // the simulated machine faulted
constexpr int kExitSignalBase = 128;     // + the signal: Ctrl-C (SIGINT) gives 130

struct RunOutcome {
    int exit_status = 0;
    std::string program_output;         // what the system wrote to standard output
    std::vector<std::string> messages;  // lines for standard error
    std::vector<NamedSnapshot> snapshots;
};

// The system's entry point as the run calls it (korvedia_main; tests may
// give another program to run on the machine).
using SystemEntry = void (*)(int argc, const char* const* argv);

// Runs the system as `options` say. Never prints: the caller shows the
// output and the messages (after the terminal view has closed).
RunOutcome run_host(const HostOptions& options, SystemEntry entry = nullptr);

// The text --list-machines prints: each built-in machine with the one-line
// description of its file, `default` first, then by name.
std::string machine_list_text();

// The whole program without printing: what goes to standard output (the
// system's output, or --help, --version, --list-machines), what goes to
// standard error, and the exit status.
struct ProgramResult {
    int exit_status = 0;
    std::string standard_output;
    std::string standard_error;
    std::vector<NamedSnapshot> snapshots;
};
ProgramResult run_program(int argc, const char* const* argv);

// The whole program: runs it, prints its output, returns the exit status.
int host_main(int argc, const char* const* argv);

}  // namespace host
