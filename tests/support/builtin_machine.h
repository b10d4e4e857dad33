// The built-in machines for tests: the same embedded machines/*.toml that
// korvedia --machine NAME reads, through the same reader.
#pragma once

#include <string>

#include "sim/machine_config.h"

namespace test_support {

// The built-in machine of that name (`default` when none is given); throws
// std::runtime_error naming the problem when there is no such machine or its
// file does not read.
sim::MachineConfig preset(const std::string& name = "default");

}  // namespace test_support
