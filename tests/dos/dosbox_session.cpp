/*
 * Runs a command in DOSBox through a separate runner program and collects what it leaves behind.
 * run_in_dosbox makes a fresh temporary directory as the DOS drive, turns the settings into runner
 * arguments and waits for the runner to end. It then reads the program's output, exit level,
 * captured screens and requested files back from that directory into the result. Reading has to
 * come after the wait and before the directory is removed. Captured screens are turned into plain
 * text row by row, for searching and for failure messages.
 */
#include "dos/dosbox_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

extern char** environ;

namespace dos_test {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// Two bytes per cell make a page of 4000 bytes, so a complete capture file has 4004.
constexpr size_t kPageBytes = kColumns * kRows * 2;
// The page, then cursor column and row, video mode and rows - 1.
constexpr size_t kCaptureBytes = kPageBytes + 4;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The screens in the order SCRNCAP wrote them: SCR001.BIN upwards, with no
// gap (a missing number ends the list).
std::vector<CapturedScreen> read_screens(const std::filesystem::path& drive) {
    std::vector<CapturedScreen> screens;
    for (int number = 1;; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "SCR%03d.BIN", number);
        const std::filesystem::path path = drive / name;
        if (!std::filesystem::exists(path)) break;
        const std::string bytes = read_file(path);
        CapturedScreen screen;
        screen.bytes.assign(bytes.begin(), bytes.end());
        // Only a file of exactly 4004 bytes has its last four bytes taken as cursor and mode. With
        // any other size those fields keep their initial values, and the page is padded or cut to
        // 4000 bytes.
        if (bytes.size() == kCaptureBytes) {
            screen.bytes.resize(kPageBytes);
            screen.cursor_column = static_cast<uint8_t>(bytes[kPageBytes]);
            screen.cursor_row = static_cast<uint8_t>(bytes[kPageBytes + 1]);
            screen.video_mode = static_cast<uint8_t>(bytes[kPageBytes + 2]);
            screen.rows_minus_one = static_cast<uint8_t>(bytes[kPageBytes + 3]);
        } else {
            screen.bytes.resize(kPageBytes, 0);  // a short file shows as blank cells
        }
        screens.push_back(screen);
    }
    return screens;
}

// Gives the child's exit status, or -1 when it could not be started, could not be waited for or
// was ended by a signal. No shell is involved, so spaces and quotes in an argument arrive
// unchanged.
int spawn_and_wait(const std::vector<std::string>& arguments) {
    // These pointers borrow the strings in arguments, which must stay unmodified until the spawn
    // is done.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The runner prints the program's output, which the caller reads from
    // the drive instead; its messages on standard error stay visible.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Each cell gives exactly one character, so an index into the text is the screen column. Bytes
// outside 20h..7Eh, such as frame characters, become dots.
std::string CapturedScreen::row_text(int row) const {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t c = character(row, column);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    return text;
}

// Rows are searched one at a time, so text that runs on into the next row is not found.
bool CapturedScreen::contains(const std::string& text) const {
    for (int row = 0; row < kRows; ++row) {
        if (row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string CapturedScreen::dump() const {
    std::ostringstream out;
    out << "cursor at row " << int{cursor_row} << ", column " << int{cursor_column} << "\n";
    for (int row = 0; row < kRows; ++row) out << row_text(row) << "\n";
    return out.str();
}

std::string dos_build_file(const std::string& name) {
    return std::string(KORVEDIA_DOS_BUILD_DIR) + "/" + name;
}

DosboxRun run_in_dosbox(const std::vector<std::string>& before, const std::string& command,
                        const DosboxSettings& settings, bool keep_drive) {
    DosboxRun run;
    char pattern[] = "/tmp/korvedia-dos-test.XXXXXX";
    // mkdtemp writes the final name into pattern, which therefore has to be a writable array.
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return run;
    const std::filesystem::path drive(made);
    run.drive = drive.string();

    std::vector<std::string> arguments = {
        KORVEDIA_DOSBOX_RUNNER,
        "--drive",
        drive.string(),
        "--time-limit",
        std::to_string(settings.time_limit_seconds),
    };
    if (settings.stock) arguments.push_back("--stock");
    const std::pair<const char*, const std::string*> chosen[] = {
        {"--machine", &settings.machine},
        {"--cputype", &settings.cputype},
        {"--cycles", &settings.cycles},
    };
    for (const auto& [option, value] : chosen) {
        // An empty setting leaves its option out, and the choice falls to the runner.
        if (value->empty()) continue;
        arguments.push_back(option);
        arguments.push_back(*value);
    }
    std::vector<std::string> files = {"KORVEDIA.COM", "KEYSTUFF.COM", "SCRNCAP.COM", "MEMHOLD.COM",
                                      "VIDMODE.COM",  "NUMCHECK.COM", "ARENA.COM"};
    if (settings.with_diskette) files.push_back("KORVEDIA.IMG");
    for (const std::string& file : files) {
        arguments.push_back("--copy");
        arguments.push_back(dos_build_file(file));
    }
    for (const std::string& line : settings.after) {
        arguments.push_back("--after");
        arguments.push_back(line);
    }
    for (const std::string& line : before) {
        arguments.push_back("--before");
        arguments.push_back(line);
    }
    arguments.push_back("--");
    arguments.push_back(command);

    run.runner_status = spawn_and_wait(arguments);
    run.standard_output = read_file(drive / "OUT.TXT");
    const std::string level = read_file(drive / "EXIT.TXT");
    // Without a level in EXIT.TXT, errorlevel keeps its initial value; atoi ignores a line end
    // after the number.
    if (!level.empty()) run.errorlevel = std::atoi(level.c_str());
    run.screens = read_screens(drive);
    for (const std::string& name : settings.read_back) {
        // A file the program did not make gets no entry, which tells it apart from an empty one.
        if (std::filesystem::exists(drive / name)) run.files[name] = read_file(drive / name);
    }
    // Unless keep_drive is set, run.drive names a directory that no longer exists once this
    // returns.
    if (!keep_drive) std::filesystem::remove_all(drive);
    return run;
}

// Expects bare line feeds: a text that already has CR LF would come out with two carriage returns.
std::string with_dos_line_ends(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace dos_test
