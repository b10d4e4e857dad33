#include "emulators/bochs_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

extern char** environ;

namespace emulator_test {

namespace {

constexpr int kDebuggerTimeoutMs = 30000;
// Instructions per emulated second: the utility's speed run then shows
// "486 33 Mhz", and a whole walk takes a few seconds of wall time.
constexpr long kInstructionsPerSecond = 2640000;
// One moment of the waits: about 76 ms of the guest's time.
constexpr long kMomentInstructions = 200000;
constexpr uint32_t kBiosDataArea = 0x400;
constexpr uint32_t kBiosDataBytes = 0x100;
constexpr uint32_t kColourText = 0xB8000;
constexpr uint32_t kMonochromeText = 0xB0000;
constexpr uint32_t kPageBytes = 80 * 25 * 2;
constexpr uint8_t kMonochromeMode = 7;
// Offsets in the BIOS data area.
constexpr uint32_t kBdaKeyboardTail = 0x1C;
constexpr uint32_t kBdaKeyboardBufferStart = 0x1E;
constexpr uint32_t kBdaKeyboardBufferEnd = 0x3E;
constexpr uint32_t kBdaVideoMode = 0x49;
constexpr uint32_t kBdaCursorColumn = 0x50;
constexpr uint32_t kBdaCursorRow = 0x51;
constexpr uint32_t kBdaRowsMinusOne = 0x84;
// 2027-01-04 12:00:00 UTC, the boot time of the guest's clock.
constexpr long kBootTime = 1799064000;
const char kBiosDirectory[] = "/usr/share/bochs/";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

BochsPc::BochsPc(const std::string& bios, const std::string& image) {
    char pattern[] = "/tmp/korvedia-bochs.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        problem_ = "no temporary directory";
        return;
    }
    directory_ = made;
    const std::string configuration = directory_ + "/bochsrc";
    {
        std::ofstream out(configuration);
        out << "megs: 16\n"
            << "romimage: file=" << kBiosDirectory << bios << "\n"
            << "vgaromimage: file=" << kBiosDirectory << "VGABIOS-lgpl-latest\n"
            << "floppya: 1_44=" << image << ", status=inserted, write_protected=1\n"
            << "boot: floppy\n"
            << "display_library: rfb, options=\"timeout=0\"\n"
            << "cpu: count=1, ips=" << kInstructionsPerSecond << "\n"
            << "clock: sync=none, time0=" << kBootTime << "\n"
            << "parport1: enabled=1, file=\"/dev/null\"\n"
            // Without these two Debian's Bochs reports ALSA errors, and once
            // it aborted.
            << "speaker: enabled=0\n"
            << "sound: driver=dummy\n"
            << "panic: action=fatal\n"
            << "log: " << directory_ << "/bochs.log\n";
    }
    int to_child[2];
    int from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
        problem_ = "no pipes for Bochs's debugger";
        return;
    }
    std::vector<std::string> arguments = {"bochs", "-q", "-f", configuration};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
    const int spawned = posix_spawnp(&process_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    to_debugger_ = to_child[1];
    from_debugger_ = from_child[0];
    if (spawned != 0) {
        process_ = -1;
        problem_ = "bochs cannot be started (scripts/install-deps installs it)";
        return;
    }
    read_prompt();  // stopped at the reset vector
}

BochsPc::~BochsPc() {
    if (to_debugger_ >= 0) close(to_debugger_);
    if (from_debugger_ >= 0) close(from_debugger_);
    if (process_ > 0) {
        kill(process_, SIGKILL);
        int status = 0;
        waitpid(process_, &status, 0);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

// The debugger's prompt, "<bochs:12> ", ends every answer.
bool BochsPc::read_prompt() {
    static const std::regex prompt("<bochs:[0-9]+> $");
    std::string received;
    for (;;) {
        if (received.size() >= 2 && received.back() == ' ' &&
            std::regex_search(received.substr(received.size() > 32 ? received.size() - 32 : 0),
                              prompt)) {
            return true;
        }
        pollfd waiting = {from_debugger_, POLLIN, 0};
        if (poll(&waiting, 1, kDebuggerTimeoutMs) <= 0) {
            problem_ =
                "Bochs's debugger did not answer; its log: " + read_file(directory_ + "/bochs.log");
            return false;
        }
        char buffer[4096];
        const ssize_t got = read(from_debugger_, buffer, sizeof buffer);
        if (got <= 0) {
            problem_ = "Bochs ended: " +
                       received.substr(received.size() > 2000 ? received.size() - 2000 : 0);
            return false;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
}

bool BochsPc::command(const std::string& line) {
    if (!problem_.empty()) return false;
    const std::string sent = line + "\n";
    if (write(to_debugger_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
        problem_ = "Bochs's debugger cannot be written";
        return false;
    }
    return read_prompt();
}

bool BochsPc::save_memory(uint32_t address, uint32_t bytes, std::string& contents) {
    const std::string file = directory_ + "/memory.bin";
    std::remove(file.c_str());
    char line[256];
    std::snprintf(line, sizeof line, "writemem \"%s\" 0x%X %u", file.c_str(), address, bytes);
    if (!command(line)) return false;
    contents = read_file(file);
    if (contents.size() != bytes) {
        problem_ = "writemem wrote no memory";
        return false;
    }
    return true;
}

// The key goes in at the buffer's tail as the keyboard interrupt would put
// it: the scan code over the character.
bool BochsPc::press(const WalkKey& key) {
    std::string bios_data;
    if (!save_memory(kBiosDataArea, kBiosDataBytes, bios_data)) return false;
    const uint32_t tail = static_cast<uint8_t>(bios_data[kBdaKeyboardTail]) |
                          static_cast<uint8_t>(bios_data[kBdaKeyboardTail + 1]) << 8;
    uint32_t next = tail + 2;
    if (next >= kBdaKeyboardBufferEnd) next = kBdaKeyboardBufferStart;
    const uint32_t word = static_cast<uint32_t>(key.stroke.scan << 8 | key.stroke.character);
    char line[96];
    std::snprintf(line, sizeof line, "setpmem 0x%X 2 0x%X", kBiosDataArea + tail, word);
    if (!command(line)) return false;
    std::snprintf(line, sizeof line, "setpmem 0x%X 2 0x%X", kBiosDataArea + kBdaKeyboardTail, next);
    return command(line);
}

bool BochsPc::read_screen(dos_test::CapturedScreen& screen) {
    std::string bios_data;
    if (!save_memory(kBiosDataArea, kBiosDataBytes, bios_data)) return false;
    screen.video_mode = static_cast<uint8_t>(bios_data[kBdaVideoMode]);
    screen.cursor_column = static_cast<uint8_t>(bios_data[kBdaCursorColumn]);
    screen.cursor_row = static_cast<uint8_t>(bios_data[kBdaCursorRow]);
    screen.rows_minus_one = static_cast<uint8_t>(bios_data[kBdaRowsMinusOne]);
    std::string page;
    const uint32_t text = screen.video_mode == kMonochromeMode ? kMonochromeText : kColourText;
    if (!save_memory(text, kPageBytes, page)) return false;
    screen.bytes.assign(page.begin(), page.end());
    return true;
}

void BochsPc::run_on() {
    if (command("sb " + std::to_string(kMomentInstructions))) command("c");
}

int BochsPc::moments_for(int seconds) const {
    return static_cast<int>(seconds * kInstructionsPerSecond / kMomentInstructions);
}

}  // namespace emulator_test
