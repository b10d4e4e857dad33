// The machine files under machines/, built into the program (the build
// writes their bytes into a generated source; see host/embed_machines.cmake).
#pragma once

#include <cstddef>

namespace host {

struct EmbeddedMachineFile {
    const char* name;  // the file's name without directory and .toml
    const char* text;  // its bytes, as in the source tree
    size_t size;
};

// Every embedded file, `default` first, the others by name; `count` is set
// to how many there are.
const EmbeddedMachineFile* embedded_machine_files(size_t& count);

}  // namespace host
