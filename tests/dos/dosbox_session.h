// Runs the real .COM programs in DOSBox through dos/run_in_dosbox and reads
// back what they left on the temporary drive C:: standard output, the
// errorlevel, and the screens that SCRNCAP.COM saved at every key read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dos_test {

// One saved text screen: 80 x 25 cells of character and attribute, and the
// cursor, video mode and rows as the BIOS data area held them.
struct CapturedScreen {
    std::vector<uint8_t> bytes;  // 4000 bytes: character, attribute, ...
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint8_t video_mode = 0xFF;
    uint8_t rows_minus_one = 0;  // 0 on a BIOS that keeps no row count

    uint8_t character(int row, int column) const { return bytes[(row * 80 + column) * 2]; }
    uint8_t attribute(int row, int column) const { return bytes[(row * 80 + column) * 2 + 1]; }
    // Row `row` as text, characters outside printable ASCII shown as '.',
    // trailing spaces kept.
    std::string row_text(int row) const;
    bool contains(const std::string& text) const;
    // The whole screen, one line per row, for failure messages.
    std::string dump() const;
};

struct DosboxSettings {
    // DOSBox as it comes: only the [autoexec] lines of the runner (and the
    // machine, cycles and cputype set here) in its configuration.
    bool stock = false;
    std::string machine;                 // empty: svga_s3, DOSBox's own default
    std::string cputype;                 // empty: auto
    std::string cycles;                  // N (fixed N per millisecond), "max" or "auto"; empty: the
                                         // pinned 20000, or DOSBox's own default with `stock`
    bool with_diskette = false;          // KORVEDIA.IMG on drive C: too
    std::vector<std::string> after;      // batch lines after the errorlevel is written
    std::vector<std::string> read_back;  // files on drive C: to hand back, by name
    int time_limit_seconds = 90;
};

struct DosboxRun {
    int runner_status = -1;       // 0..255 the errorlevel; 124 time limit; 125 no result
    std::string standard_output;  // OUT.TXT, byte for byte
    int errorlevel = -1;
    std::vector<CapturedScreen> screens;       // SCR001.BIN, SCR002.BIN, ...
    std::map<std::string, std::string> files;  // the read_back files that exist
    std::string drive;                         // the drive directory, for messages
};

// Where the DOS build put the programs.
std::string dos_build_file(const std::string& name);

// Runs `before` lines and then `command` (its output redirected to OUT.TXT)
// from a batch file in a fresh DOSBox with a fresh drive C: holding
// KORVEDIA.COM, KEYSTUFF.COM, SCRNCAP.COM, MEMHOLD.COM, VIDMODE.COM, ARENA.COM and
// NUMCHECK.COM. The drive is removed afterwards unless `keep_drive` is set.
DosboxRun run_in_dosbox(const std::vector<std::string>& before, const std::string& command,
                        const DosboxSettings& settings = {}, bool keep_drive = false);

// The program's text-mode line ends: every "\n" as "\r\n".
std::string with_dos_line_ends(const std::string& text);

}  // namespace dos_test
