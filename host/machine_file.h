// Machine files: a simulated PC described in TOML. Every key is optional and
// takes the value machines/default.toml gives it; an unknown key, a value of
// the wrong type or out of its range is an error naming the file and the
// line. The built-in machines are the files under machines/, embedded in
// the program and read by this same reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/input_error.h"
#include "sim/machine_config.h"

namespace host {

struct MachineFileResult {
    sim::MachineConfig config;
    std::string description;  // the file's `description`, empty when it has none
    std::optional<InputError> error;
    std::string file_path;          // the machine file read; empty for a built-in machine
    std::string eeprom_image_path;  // the image file adaptor.eeprom names, if it does
};

// Parses the TOML text of a machine file. `source` names it in errors; an
// EEPROM image file named by `adaptor.eeprom` is looked up relative to
// `base_directory`. The machine is named `name`.
MachineFileResult parse_machine_file(const std::string& text, const std::string& source,
                                     const std::string& base_directory, const std::string& name);

// The longest machine file read: the presets with their comments are a few
// kilobytes.
constexpr size_t kMaxMachineFileBytes = 128 * 1024;

// Reads and parses the machine file at `path` (a regular file of at most
// kMaxMachineFileBytes); the machine takes the file's
// name without directory and extension.
MachineFileResult load_machine_file(const std::string& path);

// The built-in machine of that name, read from its embedded file (named
// machines/NAME.toml in errors); an error when there is none.
MachineFileResult load_builtin_machine(const std::string& name);

// The names of the built-in machines, `default` first, then by name.
std::vector<std::string> builtin_machine_names();

// The `default` built-in machine: what korvedia runs without --machine and
// where every machine file's missing keys come from.
const sim::MachineConfig& default_machine_config();

// --machine NAME-OR-FILE: a built-in machine by name, else a machine file.
MachineFileResult resolve_machine(const std::string& name_or_file);

}  // namespace host
