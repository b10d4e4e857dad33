/*
 * Boots a disk image in a child Bochs process and steers it through the text debugger over two
 * pipes. The constructor writes the configuration, starts the child and waits for the first
 * prompt; after that each operation sends a command line and reads up to the next prompt, so the
 * guest stands still between calls. Failures are recorded in problem_, and once it is set
 * command() refuses to send anything, so later calls fail without touching the pipes.
 */
#include "emulators/bochs_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <vector>

namespace emulator_test {

namespace {

// Limits each wait for more output, not the whole answer: it starts afresh after every chunk read.
constexpr int kDebuggerTimeoutMs = 30000;
// Instructions per emulated second: the utility's speed run then shows
// "486 33 Mhz", and a whole walk takes a few seconds of wall time.
constexpr long kInstructionsPerSecond = 2640000;
// One moment of the waits: about 76 ms of the guest's time.
constexpr long kMomentInstructions = 200000;
// 2027-01-04 12:00:00 UTC, the boot time of the guest's clock.
constexpr long kBootTime = 1799064000;
const char kBiosDirectory[] = "/usr/share/bochs/";

}  // namespace

BochsPc::BochsPc(const std::string& bios, const std::string& image) : process_("bochs") {
    if (process_.directory.empty()) {
        problem_ = "no temporary directory";
        return;
    }
    const std::string configuration = process_.directory + "/bochsrc";
    {
        // The inner block closes the stream, so the configuration is complete on disk before Bochs
        // is started.
        std::ofstream out(configuration);
        // With sync=none the guest's clock follows the instruction count, not the host's speed. A
        // fatal panic ends Bochs, which read_prompt() then sees as the end of its output.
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
            << "log: " << process_.directory << "/bochs.log\n";
    }
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the copies made by dup2 on
    // descriptors 0 to 2 stay open.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
        problem_ = "no pipes for Bochs's debugger";
        return;
    }
    std::vector<std::string> arguments = {"bochs", "-q", "-f", configuration};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
    const bool started = process_.start(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept from_child[1], the pipe would never report end of file after Bochs exits,
    // and read_prompt() would sit out its timeout.
    close(to_child[0]);
    close(from_child[1]);
    to_debugger_ = to_child[1];
    from_debugger_ = from_child[0];
    if (!started) {
        problem_ = "bochs cannot be started (scripts/install-deps installs it)";
        return;
    }
    // This prompt answers no command; left unread, it would pass for the first command's answer
    // and put every later one a step behind.
    read_prompt();  // stopped at the reset vector
}

BochsPc::~BochsPc() {
    if (to_debugger_ >= 0) close(to_debugger_);
    if (from_debugger_ >= 0) close(from_debugger_);
}

// The debugger's prompt, "<bochs:12> ", ends every answer.
bool BochsPc::read_prompt() {
    static const std::regex prompt("<bochs:[0-9]+> $");
    std::string received;
    for (;;) {
        // The cheap test on the last character spares most chunks the regex, and only the last 32
        // characters are searched. A prompt split across two reads is still found, because the
        // text accumulates.
        if (received.size() >= 2 && received.back() == ' ' &&
            std::regex_search(received.substr(received.size() > 32 ? received.size() - 32 : 0),
                              prompt)) {
            return true;
        }
        pollfd waiting = {from_debugger_, POLLIN, 0};
        if (poll(&waiting, 1, kDebuggerTimeoutMs) <= 0) {
            problem_ = "Bochs's debugger did not answer; its log: " +
                       read_whole_file(process_.directory + "/bochs.log");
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
    const std::string file = process_.directory + "/memory.bin";
    // A dump left by an earlier call must not pass for this one: the debugger prompts after a
    // refused command too, so the file's size is the evidence of success.
    std::remove(file.c_str());
    char line[256];
    std::snprintf(line, sizeof line, "writemem \"%s\" 0x%X %u", file.c_str(), address, bytes);
    if (!command(line)) return false;
    contents = read_whole_file(file);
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
    // The casts stop a byte of 80h or more from being sign-extended into the offset.
    const uint32_t tail = static_cast<uint8_t>(bios_data[kBdaKeyboardTail]) |
                          static_cast<uint8_t>(bios_data[kBdaKeyboardTail + 1]) << 8;
    // The buffer is a ring of two-byte entries: in the usual BIOS layout a tail of 3Ch steps to
    // 3Eh, the end, and wraps to 1Eh.
    uint32_t next = tail + 2;
    if (next >= kBdaKeyboardBufferEnd) next = kBdaKeyboardBufferStart;
    const uint32_t word = static_cast<uint32_t>(key.stroke.scan << 8 | key.stroke.character);
    char line[96];
    std::snprintf(line, sizeof line, "setpmem 0x%X 2 0x%X", kBiosDataArea + tail, word);
    if (!command(line)) return false;
    std::snprintf(line, sizeof line, "setpmem 0x%X 2 0x%X", kBiosDataArea + kBdaKeyboardTail, next);
    return command(line);
}

void BochsPc::run_on() {
    // Sets a breakpoint that many instructions ahead, then continues; the second command returns
    // when the guest stops there.
    if (command("sb " + std::to_string(kMomentInstructions))) command("c");
}

int BochsPc::moments_for(int seconds) const {
    // Multiplying first keeps the fraction of 13.2 moments per second: 5 seconds give 66, while 1
    // second rounds down to 13.
    return static_cast<int>(seconds * kInstructionsPerSecond / kMomentInstructions);
}

}  // namespace emulator_test
