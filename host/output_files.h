// The files a run writes (the EEPROM image, the trace, the snapshots) are
// looked at before the run starts: no two of them may be one file, and none
// may be one of the files the run reads, so that one output never
// overwrites another or the user's own machine file or key script.
#pragma once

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

}  // namespace host
