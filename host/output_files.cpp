/*
 * Finds clashes between the files a run writes and those it reads by turning each path into an
 * identity string and comparing the strings. Paths are only inspected, never opened or created, so
 * the answer describes the disk at the time of the call.
 */
#include "host/output_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace host {
namespace {

// What identifies the file a path names: its device and inode when it
// exists, else its resolved absolute path.
std::string file_identity(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link and its target get one identity. The "inode " and
    // "path " prefixes keep the two kinds of identity from ever matching.
    if (::stat(path.c_str(), &info) == 0) {
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    std::error_code error;
    // Resolves links in the part of the path that exists and keeps the rest: a missing out.txt and
    // ./out.txt come out equal.
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return "path " + (error ? path : resolved.lexically_normal().string());
}

std::string named(const NamedFile& file) {
    return file.role + " " + file.path;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    return file_identity(a) == file_identity(b);
}

std::string shared_output_problem(const std::vector<NamedFile>& outputs,
                                  const std::vector<NamedFile>& inputs) {
    std::map<std::string, const NamedFile*> inputs_by_identity;
    // emplace keeps the first input of an identity, so that is the one named in a message.
    for (const NamedFile& input : inputs)
        inputs_by_identity.emplace(file_identity(input.path), &input);
    std::map<std::string, const NamedFile*> outputs_by_identity;
    for (const NamedFile& output : outputs) {
        const std::string identity = file_identity(output.path);
        if (const auto input = inputs_by_identity.find(identity);
            input != inputs_by_identity.end()) {
            return named(output) + " and " + named(*input->second) +
                   " are one file; an output never overwrites what the run reads";
        }
        const auto [earlier, first] = outputs_by_identity.emplace(identity, &output);
        // A false result means the identity was already present, and the iterator then points at
        // the earlier output.
        if (first) continue;
        const NamedFile& other = *earlier->second;
        if (other.role == output.role && other.path == output.path) continue;
        return named(other) + " and " + named(output) +
               " are one file; give each output a file of its own";
    }
    return {};
}

}  // namespace host
