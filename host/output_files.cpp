#include "host/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "host/input_file.h"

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

// The temporary name a new file takes for the moment between being linked
// into the directory and renamed over the old one: hidden, and carrying the
// process id so that a later run can tell a leftover of a killed run.
constexpr const char* kTemporarySuffix = ".korvedia-new";

std::string directory_of(const std::string& path) {
    const std::string directory = std::filesystem::path(path).parent_path().string();
    return directory.empty() ? "." : directory;
}

std::string name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string temporary_prefix(const std::string& target) {
    return "." + name_of(target) + ".";
}

std::string temporary_beside(const std::string& target) {
    return directory_of(target) + "/" + temporary_prefix(target) + std::to_string(::getpid()) +
           kTemporarySuffix;
}

// Removes the temporary files beside `target` whose process is gone: what a
// run killed between linking its new file and the rename left behind.
void remove_stale_temporaries(const std::string& target) {
    const std::string prefix = temporary_prefix(target);
    const std::string suffix = kTemporarySuffix;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory_of(target), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(entry->path().c_str());
    }
}

// Where an output given as `given_path` goes: the file a symbolic link
// names, else the path itself; empty with `problem` set when a link names
// nothing (the user meant the file the link names, which is not there).
std::string output_target(const std::string& given_path, const std::string& what,
                          std::string& problem) {
    struct stat link_info {};
    struct stat target_info {};
    if (::lstat(given_path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
        ::stat(given_path.c_str(), &target_info) != 0) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(given_path, error);
        problem = given_path + ": " + what + " is a symbolic link to " + target.string() +
                  ", which does not exist (an output is written through a link only to an "
                  "existing file)";
        return {};
    }
    if (char* resolved = ::realpath(given_path.c_str(), nullptr)) {
        std::string path = resolved;
        std::free(resolved);
        return path;
    }
    return given_path;
}

// A new file in `directory` that has no name yet, or -1 (errno set).
int open_unnamed(const std::string& directory) {
    return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// True when the file system cannot make unnamed files, so a named
// temporary file has to do.
bool unnamed_files_unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Whether `directory` (which exists) takes a new file; the system's reason
// when not. Only making one tells it: the permission bits do not for root,
// a read-only mount or an access list.
std::string directory_refusal(const std::string& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    int fd = open_unnamed(directory);
    if (fd < 0 && unnamed_files_unsupported(errno)) {
        char name[] = "/.korvedia-probe-XXXXXX";
        std::string pattern = directory + name;
        fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

// What a new file gets: read and write for all, less the umask.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int reason_of(int error) {
    return error != 0 ? error : EIO;
}

std::string write_problem(const std::string& path, const std::string& what, int error) {
    return path + ": cannot write " + what + ": " + std::strerror(reason_of(error));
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

namespace {

// Why the file at `given_path` cannot be replaced by (or, where `place`
// allows, streamed into as) the output `what`; empty when it can, with
// `target` the file to be replaced. The directory is not looked at here.
std::string target_problem(const std::string& given_path, const std::string& what,
                           OutputPlace place, std::string& target) {
    std::string problem;
    target = output_target(given_path, what, problem);
    if (target.empty()) return problem;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return {};
    const bool stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (stream && place == OutputPlace::FileOrStream) {
        if (::access(target.c_str(), W_OK) == 0) return {};
        return write_problem(given_path, what, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return given_path + ": " + what + " must be a regular file; this is " +
               file_kind_in_words(info.st_mode);
    }
    // A file nobody may write is kept from being replaced, even by root,
    // as `rm` and `mv` ask first.
    if ((info.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && errno != EROFS)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return given_path + ": " + what + " is write-protected (mode " + mode +
               "); make it writable to let the run replace it";
    }
    return {};
}

}  // namespace

std::string output_file_problem(const std::string& given_path, const std::string& what,
                                OutputPlace place) {
    std::string target;
    std::string problem = target_problem(given_path, what, place, target);
    if (!problem.empty()) return problem;
    const std::string directory = directory_of(target);
    const std::string refusal = directory_refusal(directory);
    if (!refusal.empty())
        return given_path + ": " + what + " cannot be written in " + directory + ": " + refusal;
    remove_stale_temporaries(target);
    return {};
}

std::string output_directory_problem(const std::string& directory, const std::string& what) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return directory + ": " + what + " is not a directory";
        const std::string refusal = directory_refusal(directory);
        if (refusal.empty()) return {};
        return directory + ": " + what + " cannot take new files: " + refusal;
    }
    std::error_code error;
    std::filesystem::path above = std::filesystem::absolute(directory, error).parent_path();
    while (above.has_relative_path() && ::stat(above.c_str(), &info) != 0)
        above = above.parent_path();
    const std::string refusal = directory_refusal(above.string());
    if (refusal.empty()) return {};
    return directory + ": cannot make " + what + ": " + refusal;
}

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, const std::string& what,
                                             OutputPlace place, std::string& error) {
    // Looked at again, as the file may have changed since the run's start;
    // whether the directory takes the new file, opening it tells.
    std::unique_ptr<OutputFile> output(new OutputFile());
    error = target_problem(path, what, place, output->target_);
    if (!error.empty()) return nullptr;
    output->given_path_ = path;
    output->what_ = what;
    struct stat old {};
    const bool exists = ::stat(output->target_.c_str(), &old) == 0;
    int fd = -1;
    if (exists && !S_ISREG(old.st_mode)) {
        // A FIFO or a device: written straight into. Opened without
        // blocking, as a FIFO that nothing reads would hold the run for
        // ever; writes block again once it is open.
        output->streaming_ = true;
        fd = ::open(output->target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = path + ": cannot write " + what + ": " +
                    (errno == ENXIO ? std::string("a FIFO with nothing reading it")
                                    : std::strerror(errno));
            return nullptr;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    } else {
        fd = open_unnamed(directory_of(output->target_));
        if (fd < 0 && unnamed_files_unsupported(errno)) {
            output->temporary_ = temporary_beside(output->target_);
            ::unlink(output->temporary_.c_str());
            fd = ::open(output->temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) output->temporary_.clear();
        }
        if (fd < 0) {
            error = write_problem(path, what, errno);
            return nullptr;
        }
        // The replacement is the old file's in all but its contents: the
        // owner and group where this process may give them (root may, or a
        // member of the group), then the mode (a change of owner clears
        // the set-id bits).
        // Where neither is allowed, the new file stays this process's own.
        if (exists && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid));
        if (::fchmod(fd, exists ? (old.st_mode & 07777) : new_file_mode()) != 0) {
            error = write_problem(path, what, errno);
            ::close(fd);
            output->discard();
            return nullptr;
        }
    }
    output->stream_ = ::fdopen(fd, "wb");
    if (output->stream_ == nullptr) {
        error = write_problem(path, what, errno);
        ::close(fd);
        output->discard();
        return nullptr;
    }
    return output;
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::fail(std::string& error, const std::string& problem) {
    failure_errno_ = reason_of(errno);
    error = problem;
    discard();
    return false;
}

bool OutputFile::commit(std::string& error, Durability durability,
                        const std::function<void()>& before_rename) {
    const bool flush_to_disk = durability == Durability::SurvivesPowerLoss && !streaming_;
    if (stream_ == nullptr) {
        return fail(error, write_problem(given_path_, what_, EBADF));
    }
    errno = 0;
    const int fd = ::fileno(stream_);
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0 ||
        (flush_to_disk && ::fsync(fd) != 0)) {
        return fail(error, write_problem(given_path_, what_, errno));
    }
    if (streaming_) {
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!closed) return fail(error, write_problem(given_path_, what_, errno));
        return true;
    }
    std::string linked = temporary_;
    if (linked.empty()) {
        // The unnamed file gets a name beside the old one for the rename.
        linked = temporary_beside(target_);
        ::unlink(linked.c_str());
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            ::linkat(fd, "", AT_FDCWD, linked.c_str(), AT_EMPTY_PATH) != 0) {
            return fail(error, write_problem(given_path_, what_, errno));
        }
        temporary_ = linked;
    }
    if (before_rename) before_rename();
    if (::rename(linked.c_str(), target_.c_str()) != 0) {
        return fail(error, given_path_ + ": cannot replace " + what_ + ": " + std::strerror(errno));
    }
    temporary_.clear();
    discard();
    if (!flush_to_disk) return true;
    // Make the new directory entry itself durable.
    const int directory_fd =
        ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd >= 0) {
        ::fsync(directory_fd);
        ::close(directory_fd);
    }
    return true;
}

bool write_output_file(const std::string& path, const std::string& what,
                       const std::string& contents, std::string& error) {
    std::unique_ptr<OutputFile> output =
        OutputFile::open(path, what, OutputPlace::RegularFile, error);
    if (!output) return false;
    if (std::fwrite(contents.data(), 1, contents.size(), output->stream()) != contents.size()) {
        error = write_problem(path, what, errno);
        return false;
    }
    return output->commit(error);
}

}  // namespace host
