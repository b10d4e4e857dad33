// What the tests of the whole Linux program share: a temporary directory of
// their own for the files a run reads and writes, and a run of the program
// from a command line, as a shell would start it.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/run.h"

namespace host {

// "korvedia" followed by `words`, as main() gets them; the strings stay in
// `words`, which the caller keeps.
inline std::vector<const char*> argv_of(std::vector<std::string>& words) {
    words.insert(words.begin(), "korvedia");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return argv;
}

inline ProgramResult run_korvedia(std::vector<std::string> words) {
    const std::vector<const char*> argv = argv_of(words);
    return run_program(static_cast<int>(argv.size()), argv.data());
}

// A run refused before the system ran: status 2 and exactly one line on
// standard error, starting with `message`.
inline void expect_refused(const ProgramResult& result, const std::string& message) {
    EXPECT_EQ(result.exit_status, 2) << message;
    EXPECT_EQ(result.standard_error.rfind(message, 0), 0u)
        << "expected: " << message << "\ngot: " << result.standard_error;
    EXPECT_EQ(std::count(result.standard_error.begin(), result.standard_error.end(), '\n'), 1)
        << result.standard_error;
}

// The hidden files in `directory`: what writing a file beside another
// would leave behind if it did not clean up.
inline std::vector<std::string> hidden_files_in(const std::string& directory) {
    std::vector<std::string> found;
    if (DIR* listing = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name[0] == '.' && name != "." && name != "..") found.push_back(name);
        }
        ::closedir(listing);
    }
    return found;
}

// A test with a directory of its own under /tmp, removed afterwards.
class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvedia-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        directory_ = made;
    }
    void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    void write(const std::string& name, const std::string& contents) {
        std::ofstream file(path(name), std::ios::binary);
        file << contents;
    }
    std::string read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static ProgramResult run(std::vector<std::string> words) {
        return run_korvedia(std::move(words));
    }

    std::string directory_;
};

}  // namespace host
