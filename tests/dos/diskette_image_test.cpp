// The diskette image the build makes for the utility's users: a 1.44 MB
// FAT12 diskette with KORVEDIA.COM as built and a README.TXT in DOS's text
// form, bootable through the FreeDOS boot sector, KERNEL.SYS, CONFIG.SYS and
// the boot shell KORVBOOT.COM; DOSBox mounts it as drive A: and runs the
// program from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dos/dosbox_session.h"
#include "panels/product_texts.h"

namespace {

constexpr size_t kReadmeColumns = 79;
// The boot sector's code after the FAT12 extended parameter block (which
// ends with the file system name at 36h..3Dh).
constexpr size_t kBootCodeStart = 0x3E;
// KERNEL.SYS's configuration block ("CONFIG" at offset 2): the seconds the
// kernel waits for F5 or F8.
constexpr size_t kSkipConfigSecondsOffset = 12;

// A file that cannot be opened comes back as an empty string, so the tests assert on size or
// emptiness before looking at bytes.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the image, copied out by mtools; empty when it is not there.
std::string file_on_image(const std::string& name) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array; `made` then
    // points into it.
    char pattern[] = "/tmp/korvedia-diskette.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return "";
    const std::string out = std::string(made) + "/" + name;
    // The image is named by -i and "::" stands for its root directory; -n keeps mcopy from asking
    // before it overwrites. `name` goes into the shell line unquoted, so it has to be a plain DOS
    // file name.
    const std::string command = std::string("'") + KORVEDIA_MCOPY + "' -n -i '" +
                                dos_test::dos_build_file("KORVEDIA.IMG") + "' ::" + name + " '" +
                                out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // The contents must be read before the directory is removed below.
    const std::string contents = status == 0 ? read_file(out) : "";
    std::filesystem::remove_all(made);
    return contents;
}

TEST(DisketteImage, IsA144MbFat12DisketteWithTheProgramAndItsReadme) {
    const std::string image = read_file(dos_test::dos_build_file("KORVEDIA.IMG"));
    ASSERT_EQ(image.size(), 1474560u);
    // BIOS parameter block: 512-byte sectors, 2880 of them, media F0h.
    EXPECT_EQ(static_cast<uint8_t>(image[0x0B]) | static_cast<uint8_t>(image[0x0C]) << 8, 512);
    EXPECT_EQ(static_cast<uint8_t>(image[0x13]) | static_cast<uint8_t>(image[0x14]) << 8, 2880);
    EXPECT_EQ(static_cast<uint8_t>(image[0x15]), 0xF0);
    EXPECT_EQ(image.substr(0x36, 8), "FAT12   ");

    const std::string program = file_on_image("KORVEDIA.COM");
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(program == read_file(dos_test::dos_build_file("KORVEDIA.COM")))
        << "the program on the diskette is the one the build made";

    const std::string readme = file_on_image("README.TXT");
    ASSERT_FALSE(readme.empty());
    EXPECT_NE(readme.find(kMakerCopyrightLine), std::string::npos);
    EXPECT_NE(readme.find("/B"), std::string::npos);
    EXPECT_NE(readme.find("/?"), std::string::npos);
    EXPECT_NE(readme.find("ERRORLEVEL 1"), std::string::npos);
    EXPECT_NE(readme.find("GNU General"), std::string::npos) << "the kernel's licence";
    EXPECT_NE(readme.find("freedos-kernel-2046-src.tar.xz"), std::string::npos);
    EXPECT_NE(readme.find("https://github.com/FDOS/kernel"), std::string::npos);
    size_t line_start = 0;
    int line = 1;
    for (size_t i = 0; i < readme.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(readme[i]);
        ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && readme[i - 1] == '\r') << "line end at byte " << i;
            // TYPE on an 80-column screen wraps a line of 80 characters or more.
            EXPECT_LE(i - 1 - line_start, kReadmeColumns) << "line " << line;
            line_start = i + 1;
            ++line;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < readme.size() && readme[i + 1] == '\n') << "byte " << i;
        }
    }
}

// The image starts a PC: the BIOS loads its first sector, which must be the
// FreeDOS FAT12 boot sector (its code around the parameter block mformat
// wrote), and that loads KERNEL.SYS, which runs the shell CONFIG.SYS names.
TEST(DisketteImage, BootsTheFreedosKernelIntoTheBootShell) {
    const std::string image = read_file(dos_test::dos_build_file("KORVEDIA.IMG"));
    const std::string boot_sector = read_file(dos_test::dos_build_file("fat12com.bin"));
    ASSERT_EQ(boot_sector.size(), 512u);
    ASSERT_GE(image.size(), 512u);
    EXPECT_EQ(image.substr(0, 3), boot_sector.substr(0, 3)) << "the jump over the parameters";
    EXPECT_EQ(image.substr(kBootCodeStart, 512 - kBootCodeStart),
              boot_sector.substr(kBootCodeStart))
        << "the boot code";
    EXPECT_EQ(static_cast<uint8_t>(image[510]), 0x55);
    EXPECT_EQ(static_cast<uint8_t>(image[511]), 0xAA);

    const std::string kernel = file_on_image("KERNEL.SYS");
    ASSERT_FALSE(kernel.empty());
    EXPECT_TRUE(kernel == read_file(dos_test::dos_build_file("KERNEL.SYS")));
    EXPECT_EQ(kernel.substr(2, 6), "CONFIG");
    EXPECT_EQ(kernel[kSkipConfigSecondsOffset], 0) << "no pause for F5 and F8 before the shell";
    EXPECT_EQ(file_on_image("CONFIG.SYS"), "SHELL=A:\\KORVBOOT.COM\r\n");
    const std::string shell = file_on_image("KORVBOOT.COM");
    ASSERT_FALSE(shell.empty());
    EXPECT_TRUE(shell == read_file(dos_test::dos_build_file("KORVBOOT.COM")));
    EXPECT_NE(shell.find("A:\\KORVEDIA.COM"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dos_test::dos_build_file("freedos-kernel-2046-src.tar.xz")))
        << "the kernel's source, handed out beside the image";
}

TEST(DisketteImage, DosboxRunsTheProgramFromDriveA) {
    dos_test::DosboxSettings settings;
    settings.stock = true;
    // Puts KORVEDIA.IMG on drive C:, where the IMGMOUNT line looks for it.
    settings.with_diskette = true;
    const dos_test::DosboxRun run = dos_test::run_in_dosbox(
        {"IMGMOUNT A: C:\\KORVEDIA.IMG -t floppy"}, "A:\\KORVEDIA /?", settings);
    // The same errorlevel arrives by two paths: the runner's own exit status, and EXIT.TXT on the
    // drive.
    EXPECT_EQ(run.runner_status, 1);
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(
        run.standard_output,
        dos_test::with_dos_line_ends(
            std::string("\n\nTARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00\n") +
            kMakerCopyrightLine + "\n\nusage  : KORVEDIA [/B] [/?]\n" +
            "options: /B = Set black and white menu colour\n" +
            "         /? = Display this help screen\n\n\n"));
}

}  // namespace
