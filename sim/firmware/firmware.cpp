/*
 * Brings a machine to its starting state and ties interrupt numbers to the routines that serve
 * them. Installation programs the timer, writes the power-on memory and fills the routine table.
 * Marking the ROM entry points comes last, because it reads the vectors and the table that the
 * earlier steps set.
 */
#include "sim/firmware/firmware.h"

#include <cstdio>

#include "sim/devices/bios_data_area.h"
#include "sim/firmware/services.h"
#include "sim/x86/firmware_entry.h"

namespace sim {

void install_firmware(Machine& machine) {
    struct Entry {
        uint8_t number;
        FirmwareRoutine routine;
    };
    static constexpr Entry kRoutines[] = {
        {kVideoInterrupt, bios_video_service},
        {kEquipmentInterrupt, bios_equipment_service},
        {kMemorySizeInterrupt, bios_memory_size_service},
        {kSystemInterrupt, bios_system_service},
        {kKeyboardInterrupt, bios_keyboard_service},
        {kPrinterInterrupt, bios_printer_service},
        {kTimeOfDayInterrupt, bios_time_of_day_service},
        {kDosInterrupt, dos_service},
        {kNetworkInterrupt, dos_network_service},
        {kMultiplexInterrupt, dos_multiplex_service},
        {kTerminateInterrupt, dos_terminate_service},
        {kDivideErrorVector, dos_divide_overflow},
    };
    program_timers(machine.pit());
    power_on_memory(machine);
    // Emptying all 256 slots first drops routines from an earlier installation; a number not in
    // the list then has none, and no entry is placed for it.
    for (unsigned number = 0; number < 256; ++number) {
        machine.interrupt_table().install_routine(static_cast<uint8_t>(number), nullptr);
    }
    for (const Entry& entry : kRoutines)
        machine.interrupt_table().install_routine(entry.number, entry.routine);
    place_firmware_entries(machine);
}

void place_firmware_entries(Machine& machine) {
    uint8_t* memory = machine.memory();
    for (unsigned number = 0; number < 256; ++number) {
        const uint8_t n = static_cast<uint8_t>(number);
        if (machine.interrupt_table().routine(n) == nullptr) continue;
        const FarPointer handler = machine.vector(n);
        // Only an entry that holds the ROM's IRET: DOSBox's callback stubs
        // keep their own instruction, which reaches the same routine.
        uint8_t* code = memory + Machine::linear_address(handler.segment, handler.offset);
        // A vector pointing outside the ROM segment is skipped. An entry already written starts
        // with FE, not IRET, so a second pass leaves it as it is.
        if (handler.segment != kRomSegment || *code != x86::kIretOpcode) continue;
        x86::write_firmware_entry(code, n);
    }
}

bool unhandled_function(Machine& machine, uint8_t number, const CpuRegisters& regs) {
    char text[64];
    // AX=4B05h under INT 21h gives "INT 21h AH=4Bh (AX=4B05h) is not modelled", 41 characters,
    // which fits the buffer.
    std::snprintf(text, sizeof text, "INT %02Xh AH=%02Xh (AX=%04Xh) is not modelled",
                  static_cast<unsigned>(number), static_cast<unsigned>(reg_high(regs.ax)),
                  static_cast<unsigned>(regs.ax));
    machine.record_fault(FaultKind::UnhandledService, text);
    return false;
}

}  // namespace sim
