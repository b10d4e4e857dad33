// Reading a file the user names as input (a machine file, a key script, an
// EEPROM image): only a regular file is read, never more than a cap, and it
// is opened so that a FIFO or a device cannot block the program or be
// disturbed by the opening. Every refusal says why, in the user's terms.
#pragma once

#include <cstddef>
#include <string>

namespace host {

enum class InputFileStatus {
    Read,      // `contents` holds the whole file
    Missing,   // nothing by that name (or a symbolic link to nothing)
    TooLarge,  // a regular file longer than the cap; `size` says how long
    Failed,    // not a regular file, or it cannot be opened or read
};

struct InputFile {
    InputFileStatus status = InputFileStatus::Failed;
    std::string contents;
    unsigned long long size = 0;  // TooLarge: the file's length in bytes
    std::string problem;          // everything but Read: one line, e.g.
                                  // "a machine file must be a regular file; this is a directory"
};

// Reads the file at `path` if it is a regular file of at most `max_bytes`.
// `what` names the kind of file in problems ("machine file").
InputFile read_input_file(const std::string& path, size_t max_bytes, const std::string& what);

// "128 KB", "1 MB", "128 bytes": a cap as the problems name it.
std::string size_in_words(unsigned long long bytes);

// "a directory", "a FIFO (named pipe)" ...: what a file that is not a
// regular file is, from its st_mode.
std::string file_kind_in_words(unsigned mode);

}  // namespace host
