/*
 * Saves each snapshot as JSON, adds a picture when a font was supplied, and then appends the
 * screen to the list in memory. The helpers report failure through a bool and an error text, which
 * the write method turns into an exception. Opening a file does not create its directory, so the
 * directory must exist before the first snapshot.
 */
#include "host/snapshot_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/snapshot_json.h"
#include "host/snapshot_png.h"

namespace host {
namespace {

// Writes `contents` as the whole file at `path`; the system's reason on failure.
bool write_whole_file(const std::string& path, const std::string& contents, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // Saved at once because fclose, which must run even after a failed write, may change errno.
    const int write_errno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
    // after a complete fwrite.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) error = std::strerror(!written ? write_errno : errno);
    return written && closed;
}

}  // namespace

std::string snapshot_file_path(const std::string& directory, const std::string& name,
                               const std::string& extension) {
    // Appending the extension as text keeps dots in the name: "a.b" with ".json" gives "a.b.json".
    return (std::filesystem::path(directory) / (name + extension)).string();
}

void SnapshotWriter::write(const std::string& name, const ScreenSnapshot& screen) {
    const std::string json_path = snapshot_file_path(directory_, name, ".json");
    std::string error;
    if (!write_whole_file(json_path, snapshot_json(screen), error)) {
        throw SnapshotWriteFailed(json_path + ": cannot write the snapshot: " + error);
    }
    if (font_) {
        if (!write_png(render_screen(screen, *font_), snapshot_file_path(directory_, name, ".png"),
                       error)) {
            // The picture's error text already starts with its path, so none is added. The JSON
            // file written before it stays on disk.
            throw SnapshotWriteFailed(error);
        }
    }
    // Reached only once every requested file is written; a repeated name adds another entry here.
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
