// The files a run writes (the EEPROM image, the trace, the snapshots) follow
// one rule, kept here:
//  - each is looked at before the run starts: a regular file or nothing
//    (the trace may also be a FIFO or a device, which it streams into),
//    writable, in a directory that takes a new file, and no two outputs or
//    an output and an input one file;
//  - each is written to a file of its own beside the old one, unnamed
//    (O_TMPFILE) while it is written, and put in the old one's place in one
//    rename once it is whole, with the old one's mode, owner and group where
//    the process may give them. A reader, a crash or a kill -9 sees the old
//    file or the new one, never a part, and a run that is refused or killed
//    leaves the old file as it was (a loss of power too, for the image,
//    which is flushed to the disk before its rename).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct NamedFile {
    std::string role;  // how the user named it: "--trace", "the snapshot", "the machine file"
    std::string path;
};

// True when `a` and `b` name one file: the same file on the disk when both
// exist (through links, hard links and relative names), else the same
// place once links and dot parts are resolved.
bool same_file(const std::string& a, const std::string& b);

// The first output that is one file with an earlier output or with an
// input, as one line ("--trace x and --eeprom x are one file; ..."), or
// empty when every output has a file of its own. Outputs that repeat the
// same role and path (a snapshot name used twice) are one output.
std::string shared_output_problem(const std::vector<NamedFile>& outputs,
                                  const std::vector<NamedFile>& inputs);

// How an output may reach its place.
enum class OutputPlace {
    RegularFile,   // a regular file or nothing: replaced in one step
    FileOrStream,  // also a FIFO or a character device, written straight into
};

// Why `path` cannot take the output `what` ("the EEPROM image"), as one
// line naming the path, or empty when it can. Whether the directory takes
// a new file is found by making one that has no name (not even root writes
// into a read-only mount). A directory that does not exist yet is judged
// by the nearest one above it that does, which is where it will be made.
// Temporary files that earlier runs killed at the last moment left beside
// `path` are removed here.
std::string output_file_problem(const std::string& path, const std::string& what,
                                OutputPlace place = OutputPlace::RegularFile);

// Why `directory` cannot take new files (the snapshots go there), as one
// line, or empty when it can. A directory that does not exist yet is judged
// by the nearest one above it that does, where it will be made.
std::string output_directory_problem(const std::string& directory, const std::string& what);

// How far a committed output is kept. The rename alone already gives a
// killed or crashed run the old file or the new one; only a loss of power
// also needs the contents and the directory entry flushed to the disk,
// which costs milliseconds a file: worth it for the EEPROM image, the one
// output that is the user's data, not for each of a script's snapshots.
enum class Durability {
    SurvivesKill,
    SurvivesPowerLoss,
};

// One output being written. Nothing is visible at `path` until commit();
// an OutputFile dropped without commit() leaves the old file untouched.
class OutputFile {
public:
    // Opens the new file beside `path` (or the FIFO or device `path` names,
    // where `place` allows one); nullptr with `error` set (one line).
    static std::unique_ptr<OutputFile> open(const std::string& path, const std::string& what,
                                            OutputPlace place, std::string& error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the contents go, fully buffered.
    std::FILE* stream() const { return stream_; }
    // Puts the file in its place; false with `error` set (the old file
    // then stays). `before_rename` runs just before the rename (tests end
    // the process there).
    bool commit(std::string& error, Durability durability = Durability::SurvivesKill,
                const std::function<void()>& before_rename = {});
    // The file the output replaces (through symbolic links), as the user
    // would look for it.
    const std::string& target() const { return target_; }
    // The system's error number of the failure commit() reported.
    int failure_errno() const { return failure_errno_; }

private:
    OutputFile() = default;
    void discard();
    // Keeps errno's reason, sets `error` to `problem` and drops the new file.
    bool fail(std::string& error, const std::string& problem);

    std::FILE* stream_ = nullptr;
    std::string given_path_;
    std::string what_;
    std::string target_;     // the file replaced
    std::string temporary_;  // a named temporary file when O_TMPFILE is not to be had
    bool streaming_ = false;
    int failure_errno_ = 0;
};

// Writes `contents` as the whole output at `path` in one step.
bool write_output_file(const std::string& path, const std::string& what,
                       const std::string& contents, std::string& error);

}  // namespace host
