// INT 11h equipment, INT 12h memory size, INT 15h system services (the
// configuration table), INT 17h printer, INT 1Ah time of day.
#include <cstdio>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/services.h"

namespace sim {

namespace {

// INT 15h answer of a BIOS that lacks the function (AT and later).
constexpr uint8_t kFunctionNotSupported = 0x86;
// INT 17h AH=E2h: the answer of a BIOS with the enhanced printer extension.
constexpr uint8_t kPrinterExtensionPresent = 0xFF;
// INT 17h status: the port's status bits with ACK and ERROR turned to
// active-high as the printer BIOS reports them, and the time-out bit.
constexpr uint8_t kPrinterStatusMask = 0xF8;
constexpr uint8_t kPrinterStatusFlip = 0x48;
constexpr uint16_t kPrinterStatusOffset = 1;

uint8_t* bda(Machine& machine) {
    return machine.memory() + (static_cast<uint32_t>(kBdaSegment) << 4);
}

uint16_t bda_word(Machine& machine, uint16_t offset) {
    return static_cast<uint16_t>(bda(machine)[offset] | (bda(machine)[offset + 1] << 8));
}

// DOSBox's INT 17h knows functions 00h to 02h; any other ends the emulator
// with "Exit to error: Unhandled INT 17 call nn", and the user's session with it.
bool fatal_printer_function(Machine& machine, const CpuRegisters& regs) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "INT 17h AH=%02Xh ends the emulator: Unhandled INT 17 call %02X",
                  reg_high(regs.ax), reg_high(regs.ax));
    machine.record_fault(FaultKind::UnhandledService, text);
    return false;
}

uint8_t to_bcd(uint8_t value) {
    return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

}  // namespace

bool bios_equipment_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    regs.ax = bda_word(machine, kBdaEquipment);
    return true;
}

bool bios_memory_size_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    regs.ax = bda_word(machine, kBdaMemoryKb);
    return true;
}

bool bios_system_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    switch (reg_high(regs.ax)) {
        case 0xC0:  // return system configuration parameters: ES:BX = table
            if (!machine.config().pc.model_table_supported) {
                set_reg_high(regs.ax, kFunctionNotSupported);
                regs.carry = true;
                return true;
            }
            regs.es = kRomSegment;
            regs.bx = kRomConfigTable;
            set_reg_high(regs.ax, 0);
            regs.carry = false;
            return true;
        default:
            return unhandled_function(machine, kSystemInterrupt, regs);
    }
}

bool bios_printer_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    switch (reg_high(regs.ax)) {
        case 0x02: {  // status of printer DX
            if (regs.dx >= kBdaLptCount) return true;
            const uint16_t base =
                bda_word(machine, static_cast<uint16_t>(kBdaLptBases + 2 * regs.dx));
            if (base == 0) {
                set_reg_high(regs.ax, 0);
                return true;
            }
            const uint8_t status = machine.in(static_cast<uint16_t>(base + kPrinterStatusOffset));
            set_reg_high(regs.ax,
                         static_cast<uint8_t>((status & kPrinterStatusMask) ^ kPrinterStatusFlip));
            return true;
        }
        case 0xE2:
            if (machine.config().pc.bios == BiosKind::Dosbox) {
                return fatal_printer_function(machine, regs);
            }
            // Only BIOSes with the enhanced printer extension know this
            // function; any other leaves AH as it was.
            if (machine.config().pc.printer_extension)
                set_reg_high(regs.ax, kPrinterExtensionPresent);
            return true;
        default:
            if (machine.config().pc.bios == BiosKind::Dosbox) {
                return fatal_printer_function(machine, regs);
            }
            return unhandled_function(machine, kPrinterInterrupt, regs);
    }
}

bool bios_time_of_day_service(Machine& machine, DosProcess& /*dos*/, CpuRegisters& regs) {
    switch (reg_high(regs.ax)) {
        case 0x00: {  // CX:DX = tick count, AL = midnight flag (then cleared)
            const uint32_t ticks = machine.tick_count();
            regs.cx = static_cast<uint16_t>(ticks >> 16);
            regs.dx = static_cast<uint16_t>(ticks & 0xFFFF);
            set_reg_low(regs.ax, bda(machine)[kBdaMidnightFlag]);
            bda(machine)[kBdaMidnightFlag] = 0;
            return true;
        }
        case 0x01: {  // set the tick count from CX:DX
            const uint32_t ticks = (static_cast<uint32_t>(regs.cx) << 16) | regs.dx;
            for (int i = 0; i < 4; ++i)
                bda(machine)[kBdaTickCount + i] = static_cast<uint8_t>(ticks >> (8 * i));
            bda(machine)[kBdaMidnightFlag] = 0;
            return true;
        }
        case 0x02: {  // real-time clock time in BCD: CH hours, CL minutes, DH seconds
            if (machine.config().pc.cpu < CpuClass::I286) {
                regs.carry = true;  // no real-time clock before the AT
                return true;
            }
            const CalendarInstant now = machine.calendar_now();
            regs.cx = static_cast<uint16_t>((to_bcd(now.hour) << 8) | to_bcd(now.minute));
            regs.dx = static_cast<uint16_t>(to_bcd(now.second) << 8);
            regs.carry = false;
            return true;
        }
        case 0x04: {  // real-time clock date in BCD: CX century and year, DH month, DL day
            if (machine.config().pc.cpu < CpuClass::I286) {
                regs.carry = true;
                return true;
            }
            const CalendarInstant now = machine.calendar_now();
            regs.cx = static_cast<uint16_t>((to_bcd(static_cast<uint8_t>(now.year / 100)) << 8) |
                                            to_bcd(static_cast<uint8_t>(now.year % 100)));
            regs.dx = static_cast<uint16_t>((to_bcd(now.month) << 8) | to_bcd(now.day));
            regs.carry = false;
            return true;
        }
        default:
            return unhandled_function(machine, kTimeOfDayInterrupt, regs);
    }
}

}  // namespace sim
