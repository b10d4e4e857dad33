// EEPROM image files: 128 bytes high byte first, loaded only when whole, and
// replaced in one step so that the old image survives any interruption.
#include "host/eeprom_image.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

// Saves and loads 64-word EEPROM images through real files, and checks bytes, error texts, modes
// and links. A fresh directory is made before each test, then emptied and removed after it, so a
// listing shows just what a save left behind. Tests put raw bytes or known word patterns at path_,
// call the loader or the saver, then compare contents and names. One test lets a forked child die
// in the middle of a save while the parent looks at what remains.
class EepromImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/eeprom-image-XXXXXX";
        directory_ = ::mkdtemp(pattern);
        path_ = directory_ + "/adaptor.bin";
    }
    // The directory is flat, so unlinking each name empties it, which rmdir requires. unlink
    // removes a symbolic link itself and not its target, so dangling links go too.
    void TearDown() override {
        for (const std::string& name : names_in_directory()) {
            ::unlink((directory_ + "/" + name).c_str());
        }
        ::rmdir(directory_.c_str());
    }

    // Truncates first, so repeated calls on one path leave exactly the given bytes. The stream
    // closes on return, before a loader opens the file.
    void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> read_bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    // Names come in readdir's order, which is unspecified, so the tests compare lists of one name.
    // A directory that cannot be opened gives an empty list.
    std::vector<std::string> names_in_directory() {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(directory_.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }
    // Both bytes change from word to word: start 0x1000 gives 0x1000, 0x1101, up to 0x4F3F at
    // index 63. Images with different starts differ in every word, so a mixture of old and new
    // equals neither.
    static EepromWords counting_words(uint16_t start) {
        EepromWords words{};
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<uint16_t>(start + i * 0x0101);
        return words;
    }

    std::string directory_;
    std::string path_;
};

TEST_F(EepromImageTest, WordsAreStoredHighByteFirst) {
    std::vector<uint8_t> bytes(kEepromImageBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    write_bytes(path_, bytes);
    const EepromLoadResult loaded = load_eeprom_image(path_);
    ASSERT_EQ(loaded.status, EepromLoadStatus::Loaded);
    // Byte n holds n, so word 0 is bytes 0 and 1, and word 63 is bytes 126 and 127, 0x7E and 0x7F.
    // Swapped bytes would give 0x0100 here.
    EXPECT_EQ(loaded.words[0], 0x0001);
    EXPECT_EQ(loaded.words[63], 0x7E7F);

    std::string error;
    ASSERT_TRUE(save_eeprom_image(path_, loaded.words, error)) << error;
    EXPECT_EQ(read_bytes(path_), bytes);
}

TEST_F(EepromImageTest, MissingFileIsAbsentAndWrongSizesAreRefused) {
    EXPECT_EQ(load_eeprom_image(path_).status, EepromLoadStatus::Absent);
    // A file of size 0 exists, so it counts as Failed and not as Absent; 127 and 129 sit one byte
    // either side of a whole image.
    for (size_t size : {0u, 127u, 129u, 256u}) {
        write_bytes(path_, std::vector<uint8_t>(size, 0xAA));
        const EepromLoadResult loaded = load_eeprom_image(path_);
        ASSERT_EQ(loaded.status, EepromLoadStatus::Failed) << size;
        EXPECT_EQ(describe(*loaded.error),
                  path_ +
                      ": an EEPROM image is exactly 128 bytes (64 words, high byte first); "
                      "this file has " +
                      std::to_string(size) + " bytes");
    }
    const EepromLoadResult directory = load_eeprom_image(directory_);
    EXPECT_EQ(directory.status, EepromLoadStatus::Failed);
}

TEST_F(EepromImageTest, ANewImageIsCreatedAndAnOldOneReplacedWhole) {
    std::string error;
    ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x1000), error)) << error;
    ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x2000), error)) << error;
    EXPECT_EQ(load_eeprom_image(path_).words, counting_words(0x2000));
    // Nothing but the image is left beside it.
    EXPECT_EQ(names_in_directory(), std::vector<std::string>{"adaptor.bin"});
}

TEST_F(EepromImageTest, KilledBeforeTheRenameLeavesTheOldImage) {
    std::string error;
    ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x1000), error));
    const std::vector<uint8_t> before = read_bytes(path_);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not leave this block: returning would run TearDown and delete the directory
    // the parent still reads. Should the callback never run, _exit ends the child normally and
    // WIFSIGNALED is false in the parent.
    if (child == 0) {
        std::string child_error;
        // The last argument runs inside the save, before the new image takes the old one's place.
        // SIGKILL cannot be caught, so no cleanup code of the child runs.
        save_eeprom_image(path_, counting_words(0x5000), child_error,
                          [] { ::kill(::getpid(), SIGKILL); });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_bytes(path_), before);

    // The next save still replaces the image whole.
    ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x6000), error)) << error;
    EXPECT_EQ(load_eeprom_image(path_).words, counting_words(0x6000));
}

TEST_F(EepromImageTest, ASymbolicLinkKeepsPointingAtTheReplacedImage) {
    const std::string target = directory_ + "/real.bin";
    std::string error;
    ASSERT_TRUE(save_eeprom_image(target, counting_words(0x1000), error));
    ::chmod(target.c_str(), 0600);
    ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
    ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x3000), error)) << error;
    struct stat link_info {};
    // lstat looks at the link itself and stat follows it: the first shows that the link was not
    // replaced, the second that its target kept mode 0600.
    ASSERT_EQ(::lstat(path_.c_str(), &link_info), 0);
    EXPECT_TRUE(S_ISLNK(link_info.st_mode));
    EXPECT_EQ(load_eeprom_image(target).words, counting_words(0x3000));
    struct stat target_info {};
    ASSERT_EQ(::stat(target.c_str(), &target_info), 0);
    EXPECT_EQ(target_info.st_mode & 0777, 0600u);
}

TEST_F(EepromImageTest, AnUnwritableDirectoryFailsWithoutTouchingTheImage) {
    std::string error;
    EXPECT_FALSE(save_eeprom_image("/nonexistent-dir/e.bin", counting_words(0), error));
    // rfind from position 0 can match only at the start, so this is a prefix test; the reason
    // after the prefix is left open.
    EXPECT_EQ(error.rfind("/nonexistent-dir/e.bin: cannot write the EEPROM image", 0), 0u) << error;
}

TEST_F(EepromImageTest, TheImageKeepsItsModeAndANewOneFollowsTheUmask) {
    std::string error;
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x1000), error)) << error;
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        ASSERT_TRUE(save_eeprom_image(path_, counting_words(0x2000), error)) << error;
        struct stat info {};
        ASSERT_EQ(::stat(path_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    }
    const std::string fresh = directory_ + "/fresh.bin";
    // The umask belongs to the whole process. The result is kept until the old mask is back,
    // because a failing ASSERT returns at once and would leave 027 for later tests. A new file
    // gets 0666 less 027, which is 0640.
    const mode_t old_mask = ::umask(027);
    const bool saved = save_eeprom_image(fresh, counting_words(0x1000), error);
    ::umask(old_mask);
    ASSERT_TRUE(saved) << error;
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A symbolic link to nothing is refused rather than replaced by a plain
// file (the user meant the file the link names, which is not there).
TEST_F(EepromImageTest, ADanglingLinkIsRefusedAndLeftAsItIs) {
    const std::string target = directory_ + "/gone.bin";
    ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
    const std::string problem =
        path_ + ": the EEPROM image is a symbolic link to " + target +
        ", which does not exist (an output is written through a link only to an existing file)";
    EXPECT_EQ(eeprom_image_save_problem(path_), problem);
    std::string error;
    EXPECT_FALSE(save_eeprom_image(path_, counting_words(0x1000), error));
    EXPECT_EQ(error, problem);
    struct stat info {};
    ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // stat follows the link, so its failure shows that the target was not created.
    EXPECT_NE(::stat(target.c_str(), &info), 0);
}

TEST_F(EepromImageTest, WhereTheImageCannotBeSavedIsKnownBeforeTheRun) {
    write_bytes(directory_ + "/plain", {1, 2, 3});
    struct Case {
        std::string path;
        std::string problem;  // empty: it can be saved
    };
    const std::vector<Case> cases = {
        {path_, ""},
        {"relative-name.bin", ""},
        {"/nonexistent-dir/e.bin",
         "/nonexistent-dir/e.bin: the EEPROM image cannot be written in /nonexistent-dir: No such "
         "file or directory"},
        {directory_ + "/plain/e.bin", directory_ +
                                          "/plain/e.bin: the EEPROM image cannot be written in " +
                                          directory_ + "/plain: Not a directory"},
        // No file can be made there, not even by root.
        {"/proc/self/e.bin",
         "/proc/self/e.bin: the EEPROM image cannot be written in /proc/self: "},
    };
    for (const Case& c : cases) {
        const std::string problem = eeprom_image_save_problem(c.path);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << c.path;
        } else {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.path << ": " << problem;
        }
    }
    // The look leaves nothing behind.
    EXPECT_EQ(names_in_directory(), std::vector<std::string>{"plain"});
}

}  // namespace
}  // namespace host
