// EEPROM images (128 bytes) on the adaptor of a whole run: the menu, the
// Adaptor Data item opened and closed again, the program ended. The run
// ends with exit status 1 on time; closing the panel (or the "EEPROM
// corrupted" message, for a record that fails its check) leaves the screen
// and the cursor exactly as before; and the panel is the panel of a sound
// record everywhere but in the value cells of its seven data rows, so that
// no text runs past its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/record_oracle.h"
#include "fuzz/support/screen.h"
#include "fuzz/support/system_run.h"
#include "host/machine_file.h"
#include "panels/panel.h"
#include "sim/simulated_pc.h"

namespace {

constexpr size_t kImageBytes = 128;
constexpr size_t kImageWords = 64;
constexpr int kDataRows = 7;           // user name to physical address
constexpr int kValueCells = 20;        // the longest text, a 20-character name
constexpr int kTabsToAdaptorData = 3;  // item 1 to item 4

struct Screens {
    fuzz::Screen before;  // the menu, Adaptor Data selected
    fuzz::Screen shown;   // the panel, or the message
    fuzz::Screen after;   // the panel or the message closed
};

sim::MachineConfig machine_with(const uint8_t* image) {
    sim::MachineConfig config = host::default_machine_config();
    config.adaptor.eeprom = sim::EepromContents::Image;
    for (size_t i = 0; i < kImageWords; ++i) {
        config.adaptor.eeprom_image[i] =
            static_cast<uint16_t>((image[2 * i] << 8) | image[2 * i + 1]);
    }
    return config;
}

bool record_passes(const uint8_t* image) {
    return fuzz::record_image_passes_check(image);
}

Screens run_with(const uint8_t* image) {
    auto pc = sim::build_simulated_pc(machine_with(image));
    FUZZ_CHECK(pc != nullptr, "the default machine with an EEPROM image cannot be built");
    Screens screens;
    std::vector<fuzz::Step> steps(kTabsToAdaptorData, fuzz::key(fuzz::keys::Tab));
    steps.push_back(fuzz::at_key_wait(
        [&](sim::SimulatedPc& p) { screens.before = fuzz::read_screen(p.machine); }));
    steps.push_back(fuzz::key(fuzz::keys::Enter));
    steps.push_back(fuzz::at_key_wait(
        [&](sim::SimulatedPc& p) { screens.shown = fuzz::read_screen(p.machine); }));
    steps.push_back(fuzz::key(fuzz::keys::Esc));
    steps.push_back(fuzz::at_key_wait(
        [&](sim::SimulatedPc& p) { screens.after = fuzz::read_screen(p.machine); }));
    steps.push_back(fuzz::key(fuzz::keys::Esc));
    const fuzz::RunResult result = fuzz::run_system(*pc, {}, steps);
    FUZZ_CHECK(result.end != fuzz::RunEnd::MachineFaulted, "machine fault: " + result.fault);
    FUZZ_CHECK(result.end != fuzz::RunEnd::TimeLimit, "the run passed its virtual time limit");
    FUZZ_CHECK(result.end == fuzz::RunEnd::Exited && result.exit_code == 1,
               "the run did not end with exit status 1");
    return screens;
}

bool in_value_cells(int row, int column) {
    return row >= kCaptionFirstRow && row < kCaptionFirstRow + kDataRows &&
           column >= kValueColumn && column < kValueColumn + kValueCells;
}

// The screens of a sound record and of one that fails its check.
Screens sound_record;
Screens failing_record;

uint8_t sound_image[kImageBytes];

void make_references() {
    // The factory record the default adaptor holds.
    auto pc = sim::build_simulated_pc(host::default_machine_config());
    if (pc == nullptr || pc->adaptor_model == nullptr) std::abort();
    const auto& words = pc->adaptor_model->eeprom_words();
    for (size_t i = 0; i < kImageWords; ++i) {
        sound_image[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        sound_image[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
    if (!record_passes(sound_image)) std::abort();
    sound_record = run_with(sound_image);
    uint8_t failing[kImageBytes];
    std::memcpy(failing, sound_image, kImageBytes);
    failing[0] = 0xFF;
    failing_record = run_with(failing);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_references();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t image[kImageBytes] = {};
    std::memcpy(image, data, size < kImageBytes ? size : kImageBytes);
    const Screens screens = run_with(image);
    FUZZ_CHECK(screens.after == screens.before,
               "closing the panel or message left the screen or cursor changed");
    if (!record_passes(image)) {
        FUZZ_CHECK(screens.shown == failing_record.shown,
                   "the \"EEPROM corrupted\" message differs from its usual look");
        return 0;
    }
    const fuzz::Screen& expected = sound_record.shown;
    for (int row = 0; row < fuzz::kScreenRows; ++row) {
        for (int column = 0; column < fuzz::kScreenColumns; ++column) {
            if (in_value_cells(row, column)) continue;
            FUZZ_CHECK(screens.shown.character(row, column) == expected.character(row, column) &&
                           screens.shown.attribute(row, column) == expected.attribute(row, column),
                       "the panel differs outside the value cells at row " + std::to_string(row) +
                           ", column " + std::to_string(column));
        }
    }
    FUZZ_CHECK(screens.shown.cursor_row == expected.cursor_row &&
                   screens.shown.cursor_column == expected.cursor_column,
               "the cursor is elsewhere on the panel");
    return 0;
}
