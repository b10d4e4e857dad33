#include "link/unit_detection.h"

#include "console/format_text.h"
#include "console/text.h"
#include "link/adaptor_link.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "shell/menu_state.h"
#include "survey/port_census.h"

namespace {

const char kFoundOnPortFormat[] = "On LPT%d";
const char kTestsNotFound[] = "Unit not detected";
const char kDataNotFound[] = "No unit";

const uint8_t kResetPhaseDelayReads = 4;
// INIT held low long enough for the adaptor's reset logic and the
// controller's reset input.
const uint8_t kResetHoldDelayReads = 24;

void drive_reset_phase(uint8_t control, uint8_t delay) {
    outb(adaptor_link.control_port, control);
    delay_reads(delay);
}

bool is_controller_answer(uint8_t value) {
    return value == kCmdStopPage0 || value == kCmdStopPage0StillStarted;
}

// Stops the controller, reads its command register back with `read` and
// starts it again; the writes always go through the held write operation.
uint8_t command_register_answer(RegisterRead read) {
    write_register(kRegCommand, kCmdStopPage0);
    const uint8_t answer = read(kRegCommand);
    write_register(kRegCommand, kCmdStartPage0);
    return answer;
}

void use_port(uint16_t base) {
    adaptor_link.data_port = base;
    adaptor_link.status_port = static_cast<uint16_t>(base + kParallelStatusOffset);
    adaptor_link.control_port = static_cast<uint16_t>(base + kParallelControlOffset);
}

}  // namespace

void reset_adaptor() {
    drive_reset_phase(kControlRest, kResetPhaseDelayReads);
    drive_reset_phase(kControlDataStrobe, kResetPhaseDelayReads);
    drive_reset_phase(kControlResetLow, kResetHoldDelayReads);
    drive_reset_phase(kControlResetHigh, kResetPhaseDelayReads);
    drive_reset_phase(kControlDataStrobe, kResetPhaseDelayReads);
    drive_reset_phase(kControlRest, kResetPhaseDelayReads);
}

uint8_t probe_unit() {
    select_link_mode(LinkMode::Mode1);
    interrupts_off();
    reset_adaptor();
    const uint8_t mode1_answer = command_register_answer(read_register_mode1);
    interrupts_on();
    if (is_controller_answer(mode1_answer)) {
        adaptor_link.unit_answered = 1;
        return ProbeAnsweredMode1;
    }
    // The reset is not repeated. A mode-2 write uses the same control values
    // as the mode-1 write, only paced faster, so the slower mode-1 write
    // reaches a Type II adaptor too; only the read cycles differ.
    const uint8_t mode2_answer = command_register_answer(read_register_mode2);
    interrupts_on();
    if (is_controller_answer(mode2_answer)) {
        select_link_mode(LinkMode::Mode2);
        adaptor_link.unit_answered = 1;
        return ProbeAnsweredMode2;
    }
    return ProbeNoAnswer;
}

uint8_t detect_unit() {
    adaptor_link.unit_base = 0;
    // Every position of the table is walked: a BIOS word of 0 or a port that
    // failed the census's read-back leaves a hole, and a working port may
    // stand behind it, past the count of working ports.
    for (uint8_t i = 0; i < kLptPositions; ++i) {
        const uint16_t base = lpt_ports[i].base;
        if (base == 0) continue;
        use_port(base);
        // The first probe may meet the adaptor's decoder in whatever state a
        // printer driver or the power-up left the lines in; the second one,
        // after a complete reset and exchange, decides.
        (void)probe_unit();
        if (probe_unit() != ProbeNoAnswer) {
            adaptor_link.unit_base = base;
            format_text(menu_items[Menu::AdaptorTests].status, kStatusTextSize, kFoundOnPortFormat,
                        lpt_ports[i].number);
            return 1;
        }
    }
    copy_text(menu_items[Menu::AdaptorTests].status, kStatusTextSize, kTestsNotFound);
    copy_text(menu_items[Menu::AdaptorData].status, kStatusTextSize, kDataNotFound);
    return 0;
}

uint8_t recheck_link() {
    adaptor_link.read_operation = read_register_mode1;
    for (;;) {
        const uint8_t saved = read_register(kRegCommand);
        write_register(kRegCommand, kCmdStopPage0);
        if (is_controller_answer(read_register(kRegCommand))) {
            write_register(kRegCommand, saved);
            adaptor_link.unit_answered = 1;
            return 0;
        }
        if (adaptor_link.read_operation == read_register_mode2) {
            adaptor_link.unit_answered = 0;
            return 1;
        }
        adaptor_link.read_operation = read_register_mode2;
    }
}
