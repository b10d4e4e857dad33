/*
 * Loads a built-in machine description by name and turns a reader error into an exception, so
 * callers receive only loaded configurations.
 */
#include "support/builtin_machine.h"

#include <stdexcept>

#include "host/machine_file.h"

namespace test_support {

sim::MachineConfig preset(const std::string& name) {
    const host::MachineFileResult machine = host::load_builtin_machine(name);
    if (machine.error) throw std::runtime_error(host::describe(*machine.error));
    return machine.config;
}

}  // namespace test_support
