// Where a headless run's snapshots go: NAME.json (and NAME.png with
// --snap-png) in the snapshot directory, and a copy kept for the caller.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/psf_font.h"
#include "host/screen_snapshot.h"

namespace host {

struct NamedSnapshot {
    std::string name;
    ScreenSnapshot screen;
};

// Thrown when a snapshot file cannot be written; ends the run.
struct SnapshotWriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SnapshotWriter {
public:
    // `font` is given when pictures are wanted as well.
    SnapshotWriter(std::string directory, std::optional<PsfFont> font)
        : directory_(std::move(directory)), font_(std::move(font)) {}

    // Writes the files (throws SnapshotWriteFailed) and keeps the snapshot.
    void write(const std::string& name, const ScreenSnapshot& screen);
    const std::vector<NamedSnapshot>& taken() const { return taken_; }

private:
    std::string directory_;
    std::optional<PsfFont> font_;
    std::vector<NamedSnapshot> taken_;
};

// Where snapshot `name` goes: DIRECTORY/NAME.json, DIRECTORY/NAME.png.
std::string snapshot_file_path(const std::string& directory, const std::string& name,
                               const std::string& extension);

// Creates `directory` and any missing parents; false with `error` set when it
// cannot be made or is not a directory.
bool make_directories(const std::string& directory, std::string& error);

}  // namespace host
