/*
 * Turns one screen into files on disk and an in-memory record. SnapshotWriter::write builds each
 * path with snapshot_file_path, writes the JSON, then the picture if a font was given, and turns a
 * failure into an exception. make_directories does not throw for a bad directory but reports
 * through its return value and `error`; write does not call it.
 */
#include "host/snapshot_writer.h"

#include <filesystem>
#include <system_error>

#include "host/output_files.h"
#include "host/snapshot_json.h"
#include "host/snapshot_png.h"

namespace host {
std::string snapshot_file_path(const std::string& directory, const std::string& name,
                               const std::string& extension) {
    // The extension is appended, not substituted, so a name with a dot keeps it: "menu.1" gives
    // "menu.1.json".
    return (std::filesystem::path(directory) / (name + extension)).string();
}

void SnapshotWriter::write(const std::string& name, const ScreenSnapshot& screen) {
    const std::string json_path = snapshot_file_path(directory_, name, ".json");
    std::string error;
    if (!write_output_file(json_path, "the snapshot", snapshot_json(screen), error)) {
        throw SnapshotWriteFailed(error);
    }
    if (font_) {
        if (!write_png(render_screen(screen, *font_), snapshot_file_path(directory_, name, ".png"),
                       error)) {
            throw SnapshotWriteFailed(error);
        }
    }
    // Reached only after every wanted file is written; if the picture fails, the JSON stays on
    // disk but taken_ has no entry.
    taken_.push_back({name, screen});
}

bool make_directories(const std::string& directory, std::string& error) {
    std::error_code failure;
    if (std::filesystem::exists(directory, failure) &&
        !std::filesystem::is_directory(directory, failure)) {
        error = directory + ": the snapshot directory is not a directory";
        return false;
    }
    std::filesystem::create_directories(directory, failure);
    if (failure) {
        error = directory + ": cannot make the snapshot directory: " + failure.message();
        return false;
    }
    if (!std::filesystem::is_directory(directory, failure)) {
        error = directory + ": the snapshot directory is not a directory";
        return false;
    }
    return true;
}

}  // namespace host
