// The PC services: the only door from the system to the machine.
//
// Every port access, interrupt call, memory access outside the program and
// processor-level timing sequence goes through these free functions. Two
// implementations exist, chosen at link time: sim_pc.cpp forwards to the
// simulated PC of the Linux program, dos_pc.cpp does it for real in real mode.
// Nothing here may allocate, throw or use the hosted standard library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/compiler.h"

// The register record passed to and returned from an interrupt call.
struct Regs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
    uint16_t es;
    uint8_t carry;  // carry flag on return: 1 = the service failed

    // All zero; out of line, since the 8086 build would repeat the stores at
    // each of the many interrupt calls.
    Regs();
};

inline uint8_t high_byte(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline uint8_t low_byte(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
inline uint16_t make_word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// --- I/O ports ---------------------------------------------------------------
uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);
#if defined(__WATCOMC__)
// In line at every use, as one IN or OUT: the link's register exchanges,
// block transfers and EEPROM bit loops are made of port accesses, paced in
// delay reads, and a call and return around each one would slow them and
// cost bytes at every use.
// clang-format off
#pragma aux inb = "in al, dx" __parm [__dx] __value [__al] __modify exact [__al]
#pragma aux outb = "out dx, al" __parm [__dx] [__al] __modify exact []
// clang-format on
#endif

// --- Wait loops -------------------------------------------------------------
// Loops of port accesses whose every step the simulated PC can answer at
// once, each as one call: the simulator charges the whole loop's accesses
// and time in one clock step, a real PC runs the loop itself.
//
// `count` reads of the system control port (61h), their values thrown away:
// reading it has no side effect, so each read is one fixed-length bus cycle
// on any processor (the adaptor link's pauses are counted in them).
void delay_reads(uint8_t count);
// Reads `port` as long as any bit of `mask` reads 1, or until one does
// (the waits for a display retrace to end and to begin).
void wait_while_port_bits(uint16_t port, uint8_t mask);
void wait_until_port_bits(uint16_t port, uint8_t mask);
#if defined(__WATCOMC__)
// In line, as the three-instruction poll IN, TEST, Jcc: a slower poll, or a
// call around it, can fall into step with the scan line on an 8088 and
// miss the start of many retraces in a row.
// clang-format off
#pragma aux wait_while_port_bits = \
    "next_poll:"                  \
    "in al, dx"                   \
    "test al, ah"                 \
    "jnz next_poll"               \
    __parm [__dx] [__ah] __modify exact [__al]
#pragma aux wait_until_port_bits = \
    "next_poll:"                  \
    "in al, dx"                   \
    "test al, ah"                 \
    "jz next_poll"                \
    __parm [__dx] [__ah] __modify exact [__al]
// clang-format on
#endif

// --- Processor interrupt flag -----------------------------------------------
void interrupts_off();
void interrupts_on();
// The flag as it stands (1 = interrupts enabled), to be handed back to
// restore_interrupts after a stretch that disables them.
uint8_t save_interrupts();
void restore_interrupts(uint8_t saved);

// --- Memory outside the program (segment:offset) -----------------------------
uint8_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value);
void poke_word(uint16_t segment, uint16_t offset, uint16_t value);

// --- BIOS and DOS services ---------------------------------------------------
// Calls software interrupt `number` with the registers in `regs`; on return
// `regs` holds what the service left, carry included. The keyboard checks
// INT 16h AH=01h/11h, which answer in the zero flag, come back with carry 1
// and AX = 0 when no key waits, carry 0 and AX = the key when one does.
void call_interrupt(uint8_t number, Regs& regs);
// The same for a service that takes a block of the program's memory in
// ES:BX (a NetBIOS control block): ES:BX are set to `block`, and on return
// the block holds what the service wrote into it.
void call_interrupt_with_block(uint8_t number, Regs& regs, void* block, uint16_t bytes);

// --- Memory of the program ---------------------------------------------------
// A block of `bytes` bytes, or a null pointer when the program's memory cannot
// hold it.
void* allocate(uint16_t bytes);
void release(void* block);

// --- Process ------------------------------------------------------------------
// Writes `length` bytes to standard output (a DOS program's text-mode output:
// the DOS build turns each line feed into carriage return and line feed).
void write_stdout(const char* bytes, uint16_t length);
// Ends the program with the exit code; never returns.
NO_RETURN void end_process(uint8_t exit_code);

// The local date and time from the machine's clock.
struct ClockReading {
    uint16_t year;
    uint8_t month;    // 1 to 12
    uint8_t day;      // 1 to 31
    uint8_t weekday;  // 0 = Sunday
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
void read_clock(ClockReading& now);

// --- Processor probes of machine identification -------------------------------
// 1 when PUSH SP stores the already decremented stack pointer (8086 family).
uint8_t probe_push_sp_decrements();
// A 16-bit register holding 1 shifted left by CL = 32: 0 on the 8086/8088,
// 1 on the 80186/80188, which take the count modulo 32.
uint16_t probe_shift_left_by_32();
// The sixth byte stored by SGDT (FFh on the 80286).
uint8_t probe_gdtr_sixth_byte();
// 1 when the alignment-check flag (EFLAGS bit 18) stays set once written
// (80486 or later); the flags are written back as first read.
uint8_t probe_alignment_flag_sticks();

// --- Timed instruction sequences ----------------------------------------------
// The division passes of the speed measurement: `passes` passes (8-bit
// counter), each of 101 division pairs when `full` is 1 and of one pair when
// it is 0. A pair loads AAAAh into AX from a register and divides DX:AX by
// 5555h (DX = 0).
void run_division_passes(uint8_t passes, uint8_t full);
// A busy loop of `passes` passes of five no-operation instructions and the
// loop instruction; not calibrated.
void nop_loop(uint16_t passes);
// A jump to the immediately following instruction: a few processor clocks,
// the I/O recovery pause between port accesses.
void minimal_pause();
// `count` minimal pauses in a row, as one loop.
void minimal_pauses(uint8_t count);
// The I/O delay calibration's window: PIT channel 0 latched and read, then
// `reads` (at least 1) reads of the system control port, then channel 0
// latched and read again, as one instruction sequence of fixed clocks, so
// that the time between the two latch commands is the same on every build
// and compiler. The counts that passed between them (the first reading less
// the second, modulo 65536: the counter counts down).
uint16_t pit_counts_across_delay_reads(uint8_t reads);
