// The built-in machine descriptions the host offers by name.
#pragma once

#include <string>
#include <vector>

#include "sim/machine_config.h"

namespace sim {

struct Preset {
    const char* name = "";
    const char* description = "";  // one line, for --list-machines
    MachineConfig config{};        // config.name equals name
};

// Every preset, `default` first; names are unique.
const std::vector<Preset>& machine_presets();
// The preset of that name, or nullptr.
const Preset* find_preset(const std::string& name);
// The `default` preset's description: the embedded machine of the host and
// the base every machine file's missing keys come from.
const MachineConfig& default_machine_config();

}  // namespace sim
