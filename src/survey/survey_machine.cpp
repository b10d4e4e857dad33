/*
 * Gathers processor, clock, DOS version, memory size and model into one global record, which must
 * be filled before the port census reads it.
 */
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "survey/cpu_identification.h"
#include "survey/date_text.h"
#include "survey/machine_info.h"
#include "survey/machine_model.h"

MachineInfo machine_info;

void survey_machine() {
    MachineInfo cleared = {0, 0, {0}, 0, 0, 0};
    machine_info = cleared;
    const CpuSpeed speed = measure_cpu_speed();
    machine_info.cpu_type = speed.cpu_type;
    machine_info.cpu_mhz = speed.mhz;

    ClockReading now = {0, 0, 0, 0, 0, 0, 0};
    read_clock(now);
    format_date_text(now, machine_info.date_text);

    Regs regs;
    regs.ax = make_word(kDosGetVersion, 0);
    call_interrupt(kDosInterrupt, regs);
    // DOS answers the major version in AL and the minor one in AH.
    machine_info.dos_version = make_word(low_byte(regs.ax), high_byte(regs.ax));

    regs = Regs();
    call_interrupt(kBiosMemorySize, regs);
    // INT 12h answers in KB; the port census scales it to a segment, 640 giving A000h, to
    // recognise an extended BIOS data area.
    machine_info.conventional_kb = regs.ax;

    identify_model();
}
