#include "host/snapshot_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/snapshot_json.h"
#include "host/snapshot_png.h"

namespace host {

void SnapshotWriter::write(const std::string& name, const ScreenSnapshot& screen) {
    const std::string base = directory_ + "/" + name;
    {
        std::ofstream json(base + ".json", std::ios::binary | std::ios::trunc);
        json << snapshot_json(screen);
        json.close();
        if (!json) throw SnapshotWriteFailed(base + ".json: cannot write the snapshot");
    }
    if (font_) {
        std::string error;
        if (!write_png(render_screen(screen, *font_), base + ".png", error)) {
            throw SnapshotWriteFailed(error);
        }
    }
    taken_.push_back({name, screen});
}

bool make_directories(const std::string& directory, std::string& error) {
    std::string path;
    size_t start = 0;
    while (start <= directory.size()) {
        size_t slash = directory.find('/', start);
        if (slash == std::string::npos) slash = directory.size();
        path = directory.substr(0, slash);
        if (!path.empty() && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            error = path + ": cannot make the snapshot directory: " + std::strerror(errno);
            return false;
        }
        start = slash + 1;
    }
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = directory + ": the snapshot directory is not a directory";
        return false;
    }
    return true;
}

}  // namespace host
