#include "console/format_text.h"
#include "platform/pc.h"
#include "shell/menu_state.h"
#include "survey/cpu_identification.h"
#include "survey/date_text.h"
#include "survey/machine_info.h"
#include "survey/machine_model.h"

MachineInfo machine_info;

namespace {
const uint8_t kComputerItem = 1;
const uint8_t kDosServices = 0x21;
const uint8_t kGetDosVersion = 0x30;
const uint8_t kBiosMemorySize = 0x12;
}  // namespace

void survey_machine() {
    machine_info = MachineInfo();
    const uint16_t speed = measure_cpu_speed();
    machine_info.cpu_type = high_byte(speed);
    machine_info.cpu_mhz = low_byte(speed);

    ClockReading now = ClockReading();
    read_clock(now);
    format_date_text(now, machine_info.date_text);

    Regs regs;
    regs.ax = make_word(kGetDosVersion, 0);
    call_interrupt(kDosServices, regs);
    // DOS answers the major version in AL and the minor one in AH.
    machine_info.dos_version = make_word(low_byte(regs.ax), high_byte(regs.ax));

    regs = Regs();
    call_interrupt(kBiosMemorySize, regs);
    machine_info.conventional_kb = regs.ax;

    identify_model();

    format_text(menu_items[kComputerItem].status, kStatusTextSize, "%s %d Mhz",
                cpu_type_names[machine_info.cpu_type], machine_info.cpu_mhz);
}
