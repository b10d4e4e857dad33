// The firmware's service routines as high-level handlers (FirmwareRoutine):
// each takes the registers of the software interrupt, answers as the BIOS or
// DOS would, and returns false (with a fault recorded) for a function the
// model does not provide or cannot complete. install_firmware() (firmware.h)
// puts them into the machine's routine table.
#pragma once

#include "sim/firmware/dos_process.h"
#include "sim/machine.h"

namespace sim {

// The interrupt vectors the machine's firmware serves.
constexpr uint8_t kDivideErrorVector = 0x00;
constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kEquipmentInterrupt = 0x11;
constexpr uint8_t kMemorySizeInterrupt = 0x12;
constexpr uint8_t kSystemInterrupt = 0x15;
constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kPrinterInterrupt = 0x17;
constexpr uint8_t kTimeOfDayInterrupt = 0x1A;
constexpr uint8_t kTerminateInterrupt = 0x20;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kNetworkInterrupt = 0x2A;
constexpr uint8_t kMultiplexInterrupt = 0x2F;

// Programs the timer's counters as the BIOS's power-on self test leaves them.
void program_timers(Pit8254& pit);
// Fills memory as the BIOS's power-on self test and DOS leave it: vectors,
// BIOS data area, ROM tables, the cleared screen, DOS structures.
void power_on_memory(Machine& machine);

// Puts the display into the mode and rows the machine description gives, as
// DOS left it before the program started (nothing for mode 3 with 25 rows).
void set_start_video_mode(Machine& machine);

bool bios_video_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);        // INT 10h
bool bios_equipment_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);    // INT 11h
bool bios_memory_size_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);  // INT 12h
bool bios_system_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);       // INT 15h
bool bios_keyboard_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);     // INT 16h
bool bios_printer_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);      // INT 17h
bool bios_time_of_day_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);  // INT 1Ah
bool dos_divide_overflow(Machine& machine, DosProcess& dos, CpuRegisters& regs);       // INT 00h
bool dos_terminate_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);     // INT 20h
bool dos_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);               // INT 21h
bool dos_network_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);       // INT 2Ah
bool dos_multiplex_service(Machine& machine, DosProcess& dos, CpuRegisters& regs);     // INT 2Fh

// For the keyboard services (INT 16h, and DOS's console input on top of
// it): true when a key waits in the buffer. When it is empty the machine's
// key feeder is asked (once, or until it delivers when `blocking`); a
// blocking wait with nothing to come records a KeyboardStarved fault
// naming `service` and returns false. The BIOS waits with interrupts
// enabled, so pending ticks are taken meanwhile.
bool bios_key_available(Machine& machine, bool blocking, const char* service);

// Records an UnhandledService fault for function AH of interrupt `number`.
bool unhandled_function(Machine& machine, uint8_t number, const CpuRegisters& regs);

}  // namespace sim
