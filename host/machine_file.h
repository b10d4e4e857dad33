// Machine files: a simulated PC described in TOML. Every key is optional and
// takes the value of the `default` preset; an unknown key, a value of the
// wrong type or out of its range is an error naming the file and the line.
#pragma once

#include <optional>
#include <string>

#include "host/input_error.h"
#include "sim/machine_config.h"

namespace host {

struct MachineFileResult {
    sim::MachineConfig config;
    std::optional<InputError> error;
};

// Parses the TOML text of a machine file. `source` names it in errors; an
// EEPROM image file named by `adaptor.eeprom` is looked up relative to
// `base_directory`. The machine is named `name`.
MachineFileResult parse_machine_file(const std::string& text, const std::string& source,
                                     const std::string& base_directory, const std::string& name);

// Reads and parses the machine file at `path`; the machine takes the file's
// name without directory and extension.
MachineFileResult load_machine_file(const std::string& path);

// --machine NAME-OR-FILE: a built-in preset by name, else a machine file.
MachineFileResult resolve_machine(const std::string& name_or_file);

}  // namespace host
