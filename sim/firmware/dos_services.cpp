// INT 21h, the DOS services a program of this kind calls, plus INT 2Ah and
// INT 2Fh as DOS leaves them when no network software is loaded.
#include "sim/devices/bios_data_area.h"
#include "sim/devices/keyboard_buffer.h"
#include "sim/firmware/dos_memory.h"
#include "sim/firmware/dos_tables.h"
#include "sim/firmware/services.h"

namespace sim {

namespace {

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;
constexpr uint16_t kErrorInvalidFunction = 0x0001;
constexpr uint16_t kErrorInvalidHandle = 0x0006;
constexpr uint8_t kCharacterWaiting = 0xFF;
constexpr uint8_t kDollar = '$';
constexpr uint16_t kMaxStringBytes = 0xFFFF;
constexpr uint8_t kDirectInput = 0xFF;  // AH=06h with DL=FFh reads instead of writing
constexpr uint16_t kMsDosOem = 0xFF00;  // BH = OEM number of Microsoft
constexpr char kDivideOverflowMessage[] = "\r\nDivide overflow\r\n";

// The console device reads keys as the enhanced BIOS stores them and hands
// over a key without a character (00h, or E0h of the cursor block) as two
// characters: 00h now, its scan code on the next read.
uint8_t take_console_character(Machine& machine, DosProcess& dos) {
    uint16_t key = 0;
    keyboard_ring_peek(machine.memory(), key);
    keyboard_ring_drop(machine.memory());
    const uint8_t scan = reg_high(key);
    const uint8_t character = reg_low(key);
    if (character == 0 || (character == kCursorBlockChar && scan != 0)) {
        dos.second_char_pending = true;
        dos.second_char = scan;
        return 0;
    }
    return character;
}

bool console_input(Machine& machine, DosProcess& dos, CpuRegisters& regs, const char* service) {
    if (dos.second_char_pending) {
        set_reg_low(regs.ax, dos.second_char);
        dos.second_char_pending = false;
        dos.second_char = 0;
        return true;
    }
    if (!bios_key_available(machine, true, service)) return false;
    set_reg_low(regs.ax, take_console_character(machine, dos));
    return true;
}

bool console_ready(Machine& machine, const DosProcess& dos) {
    return dos.second_char_pending || bios_key_available(machine, false, "INT 21h AH=0Bh");
}

void write_output(const Machine& machine, DosProcess& dos, uint16_t segment, uint16_t offset,
                  uint16_t length) {
    std::string& out = dos.standard_output;
    for (uint16_t i = 0; i < length; ++i) {
        out.push_back(static_cast<char>(
            machine.memory()[Machine::linear_address(segment, static_cast<uint16_t>(offset + i))]));
    }
}

// The vector as the get-vector service reads it for the program: reported
// to the tracer, unlike the firmware's own looks at the table.
FarPointer read_vector_for_program(Machine& machine, uint8_t number) {
    const FarPointer handler = machine.vector(number);
    PortTracer* tracer = machine.port_tracer();
    if (tracer != nullptr) tracer->on_vector_read(machine.now_ps(), number, handler);
    return handler;
}

}  // namespace

bool dos_service(Machine& machine, DosProcess& dos, CpuRegisters& regs) {
    const uint8_t function = reg_high(regs.ax);
    switch (function) {
        case 0x02:  // display character DL
            dos.standard_output.push_back(static_cast<char>(reg_low(regs.dx)));
            set_reg_low(regs.ax, reg_low(regs.dx));
            return true;
        case 0x06:  // direct console I/O: DL = FFh reads without waiting
            if (reg_low(regs.dx) != kDirectInput) {
                dos.standard_output.push_back(static_cast<char>(reg_low(regs.dx)));
                return true;
            }
            if (!console_ready(machine, dos)) {
                set_reg_low(regs.ax, 0);
                return true;  // a real DOS sets ZF here as well
            }
            return console_input(machine, dos, regs, "INT 21h AH=06h");
        case 0x07:  // console input without echo, no Ctrl-C check
        case 0x08:  // console input without echo
            return console_input(machine, dos, regs,
                                 function == 0x07 ? "INT 21h AH=07h" : "INT 21h AH=08h");
        case 0x09: {  // display the '$'-terminated string at DS:DX
            for (uint16_t i = 0; i < kMaxStringBytes; ++i) {
                const uint8_t byte = machine.memory()[Machine::linear_address(
                    regs.ds, static_cast<uint16_t>(regs.dx + i))];
                if (byte == kDollar) break;
                dos.standard_output.push_back(static_cast<char>(byte));
            }
            set_reg_low(regs.ax, kDollar);
            return true;
        }
        case 0x0B:  // check standard input status
            set_reg_low(regs.ax, console_ready(machine, dos) ? kCharacterWaiting : 0);
            return true;
        case 0x25:  // set vector AL to DS:DX
            machine.set_vector(reg_low(regs.ax), regs.ds, regs.dx);
            return true;
        case 0x2A: {  // date: CX year, DH month, DL day, AL weekday
            const CalendarInstant now = machine.calendar_now();
            regs.cx = now.year;
            regs.dx = static_cast<uint16_t>((now.month << 8) | now.day);
            set_reg_low(regs.ax, now.weekday);
            return true;
        }
        case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
            const CalendarInstant now = machine.calendar_now();
            regs.cx = static_cast<uint16_t>((now.hour << 8) | now.minute);
            regs.dx = static_cast<uint16_t>((now.second << 8) | now.hundredths);
            return true;
        }
        case 0x30:  // version: AL major, AH minor, BH OEM, BL:CX serial
            regs.ax = static_cast<uint16_t>((machine.config().pc.dos_minor << 8) |
                                            machine.config().pc.dos_major);
            regs.bx = kMsDosOem;
            regs.cx = 0;
            return true;
        case 0x35: {  // get vector AL: ES:BX
            const FarPointer handler = read_vector_for_program(machine, reg_low(regs.ax));
            regs.es = handler.segment;
            regs.bx = handler.offset;
            return true;
        }
        case 0x40:  // write CX bytes from DS:DX to handle BX
            if (regs.bx != kStandardOutput && regs.bx != kStandardError) {
                regs.ax = kErrorInvalidHandle;
                regs.carry = true;
                return true;
            }
            write_output(machine, dos, regs.ds, regs.dx, regs.cx);
            regs.ax = regs.cx;
            regs.carry = false;
            return true;
        case 0x00:  // terminate (as INT 20h): return code 0
            return dos_terminate_service(machine, dos, regs);
        case 0x4A:  // resize the memory block at ES to BX paragraphs
            resize_memory_block(machine, regs);
            return true;
        case 0x4C:  // terminate with return code AL
            end_process(dos, reg_low(regs.ax));
            return true;
        case 0x52: {  // list of lists: ES:BX
            const FarPointer lists = dos_list_of_lists();
            regs.es = lists.segment;
            regs.bx = lists.offset;
            return true;
        }
        case 0x5F:  // network redirection: without a redirector, invalid function
            regs.ax = kErrorInvalidFunction;
            regs.carry = true;
            return true;
        case 0xDC:  // NetWare's station number: a plain DOS does not use it
            set_reg_low(regs.ax, 0);
            return true;
        default:
            set_reg_low(regs.ax, 0);
            return unhandled_function(machine, kDosInterrupt, regs);
    }
}

// DOS's divide-error handler: the message on the console and the program
// ended as a Ctrl-C ends it, with return code 0.
bool dos_divide_overflow(Machine& /*machine*/, DosProcess& dos, CpuRegisters& /*regs*/) {
    dos.standard_output += kDivideOverflowMessage;
    end_process(dos, 0);
    return true;
}

bool dos_terminate_service(Machine& /*machine*/, DosProcess& dos, CpuRegisters& /*regs*/) {
    end_process(dos, 0);
    return true;
}

bool dos_network_service(Machine& /*machine*/, DosProcess& /*dos*/, CpuRegisters& /*regs*/) {
    // DOS's INT 2Ah handler is an IRET: the installation check (AH=00h)
    // leaves AH at 0, "no network".
    return true;
}

bool dos_multiplex_service(Machine& /*machine*/, DosProcess& /*dos*/, CpuRegisters& /*regs*/) {
    // With nothing loaded every multiplex number is free: the registers come
    // back unchanged, so an installation check (AL=00h) keeps AL at 00h.
    return true;
}

}  // namespace sim
