// The PC services on a real PC, for KORVEDIA.COM built by Open Watcom for
// the 8086.
//
// The program runs in real mode in one 64 KB segment: CS = DS = SS, and
// every pointer of the system is an offset into that segment. The compiler
// treats ES as free and keeps the direction flag clear. Every instruction
// here is an 8086 instruction, except in the two processor probes that
// identify_cpu calls only once the processor has shown itself a 286 or later
// (SGDT) and a 386 or later (EFLAGS).
#include "platform/pc.h"

#include "platform/pc_constants.h"
#include "program_heap.h"

namespace {

// The #pragma aux blocks below are laid out by hand, one instruction a line
// with their register lists after them; clang-format would run them together.
// clang-format off

// The registers as the interrupt handler receives and leaves them, and the
// handler's address; the code below addresses the fields by these offsets.
struct InterruptFrame {
    uint16_t ax;              // +0
    uint16_t bx;              // +2
    uint16_t cx;              // +4
    uint16_t dx;              // +6
    uint16_t si;              // +8
    uint16_t di;              // +10
    uint16_t es;              // +12
    uint16_t flags;           // +14
    uint16_t handler_offset;  // +16
    uint16_t handler_segment; // +18
};
static_assert(sizeof(InterruptFrame) == 20, "the interrupt call relies on this layout");

void disable_interrupts();
#pragma aux disable_interrupts = "cli" __modify exact []

void enable_interrupts();
#pragma aux enable_interrupts = "sti" __modify exact []

uint16_t read_flags();
#pragma aux read_flags = \
    "pushf"              \
    "pop ax"             \
    __value [__ax] __modify exact [__ax]

uint16_t data_segment();
#pragma aux data_segment = "mov ax, ds" __value [__ax] __modify exact [__ax]

uint8_t far_read_byte(uint16_t segment, uint16_t offset);
#pragma aux far_read_byte = \
    "mov es, dx"            \
    "mov al, es:[bx]"       \
    __parm [__dx] [__bx] __value [__al] __modify exact [__al __es]

uint16_t far_read_word(uint16_t segment, uint16_t offset);
#pragma aux far_read_word = \
    "mov es, dx"            \
    "mov ax, es:[bx]"       \
    __parm [__dx] [__bx] __value [__ax] __modify exact [__ax __es]

void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value);
#pragma aux far_write_byte = \
    "mov es, dx"             \
    "mov es:[bx], al"        \
    __parm [__dx] [__bx] [__al] __modify exact [__es]

void far_write_word(uint16_t segment, uint16_t offset, uint16_t value);
#pragma aux far_write_word = \
    "mov es, dx"             \
    "mov es:[bx], ax"        \
    __parm [__dx] [__bx] [__ax] __modify exact [__es]

// The call runs as INT would: the flags are pushed, interrupts disabled and
// the handler entered through a far call to its address, so that its IRET
// (or RETF 2) comes back here; one routine thus serves every vector. The
// handler may change any register, DS included: the frame's offset and the
// program's DS wait on the stack, whose segment the handler gives back.
void call_through_vector(InterruptFrame* frame);
#pragma aux call_through_vector = \
    "push bp"                     \
    "push ds"                     \
    "push bx"                     \
    "push word ptr [bx+18]"       \
    "push word ptr [bx+16]"       \
    "mov bp, sp"                  \
    "pushf"                       \
    "pop ax"                      \
    "and ax, 0FFFEh"              \
    "or ax, [bx+14]"              \
    "push ax"                     \
    "popf"                        \
    "mov es, [bx+12]"             \
    "mov ax, [bx+0]"              \
    "mov cx, [bx+4]"              \
    "mov dx, [bx+6]"              \
    "mov si, [bx+8]"              \
    "mov di, [bx+10]"             \
    "mov bx, [bx+2]"              \
    "pushf"                       \
    "cli"                         \
    "call dword ptr ss:[bp]"      \
    "pushf"                       \
    "push bx"                     \
    "mov bp, sp"                  \
    "mov ds, ss:[bp+10]"          \
    "mov bx, ss:[bp+8]"           \
    "mov [bx+0], ax"              \
    "pop ax"                      \
    "mov [bx+2], ax"              \
    "mov [bx+4], cx"              \
    "mov [bx+6], dx"              \
    "mov [bx+8], si"              \
    "mov [bx+10], di"             \
    "mov [bx+12], es"             \
    "pop ax"                      \
    "mov [bx+14], ax"             \
    "add sp, 6"                   \
    "pop ds"                      \
    "pop bp"                      \
    "cld"                         \
    __parm [__bx] __modify [__ax __bx __cx __dx __si __di __es]

// The 8086 family stores SP after decrementing it; later processors store
// the value SP had before the push.
uint8_t push_sp_decrements();
#pragma aux push_sp_decrements = \
    "push sp"                    \
    "pop ax"                     \
    "mov dx, sp"                 \
    "sub ax, dx"                 \
    "neg ax"                     \
    "sbb al, al"                 \
    "neg al"                     \
    __value [__al] __modify exact [__ax __dx]

// The 8086 shifts by the whole count, the 80186 by the count modulo 32.
uint16_t shift_left_by_32();
#pragma aux shift_left_by_32 = \
    "mov ax, 1"                \
    "mov cl, 32"               \
    "shl ax, cl"               \
    __value [__ax] __modify exact [__ax __cx]

// The 16-bit form of SGDT stores the limit and a 24-bit base; the 286 fills
// the sixth byte with ones, the 386 and later with zeros. A 286 instruction:
// run only once PUSH SP has shown a processor newer than the 80186.
void store_gdtr(uint8_t* table);
#pragma aux store_gdtr = \
    ".286p"              \
    "sgdt [bx]"          \
    __parm [__bx] __modify exact []

// The 386 cannot set the alignment-check flag (EFLAGS bit 18), the 486 can.
// The flags are written back as first read. The stack is aligned down to a
// multiple of 4 meanwhile, so that setting the flag cannot make a stack
// access fault on a machine with alignment checking enabled. 386
// instructions: run only once SGDT has shown a processor newer than the 286.
uint8_t alignment_flag_sticks();
#pragma aux alignment_flag_sticks = \
    ".386"                          \
    "mov edx, esp"                  \
    "and esp, 0FFFFFFFCh"           \
    "pushfd"                        \
    "pop eax"                       \
    "mov ecx, eax"                  \
    "or eax, 40000h"                \
    "push eax"                      \
    "popfd"                         \
    "pushfd"                        \
    "pop eax"                       \
    "push ecx"                      \
    "popfd"                         \
    "mov esp, edx"                  \
    "shr eax, 18"                   \
    "and al, 1"                     \
    __value [__al] __modify exact [__ax __cx __dx]

// A division pair: AX <- BX (AAAAh), then DX:AX / SI (5555h), quotient 2,
// remainder 0, so DX stays 0. The pass counter is CL. The full pass is too
// long for a short conditional jump, which the 8086 has only.
#define DIVISION_PAIR "mov ax, bx" "div si"
#define TEN_DIVISION_PAIRS                                                                  \
    DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR     \
        DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR DIVISION_PAIR

void full_division_passes(uint8_t passes, uint16_t dividend, uint16_t divisor);
#pragma aux full_division_passes =                                                       \
    "xor dx, dx"                                                                         \
    "next_pass:"                                                                         \
    TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS          \
    TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS          \
    TEN_DIVISION_PAIRS TEN_DIVISION_PAIRS DIVISION_PAIR                                  \
    "dec cl"                                                                             \
    "jz passes_done"                                                                     \
    "jmp next_pass"                                                                      \
    "passes_done:"                                                                       \
    __parm [__cl] [__bx] [__si] __modify exact [__ax __cx __dx]

// The same loop around one pair, so that the two forms differ by exactly
// 100 pairs a pass.
void short_division_passes(uint8_t passes, uint16_t dividend, uint16_t divisor);
#pragma aux short_division_passes = \
    "xor dx, dx"                    \
    "next_pass:"                    \
    DIVISION_PAIR                   \
    "dec cl"                        \
    "jz passes_done"                \
    "jmp next_pass"                 \
    "passes_done:"                  \
    __parm [__cl] [__bx] [__si] __modify exact [__ax __cx __dx]

void nops_and_loop(uint16_t passes);
#pragma aux nops_and_loop = \
    "jcxz loop_done"        \
    "next_loop:"            \
    "nop"                   \
    "nop"                   \
    "nop"                   \
    "nop"                   \
    "nop"                   \
    "loop next_loop"        \
    "loop_done:"            \
    __parm [__cx] __modify exact [__cx]

void jump_to_next();
#pragma aux jump_to_next = \
    "jmp short next"       \
    "next:"                \
    __modify exact []

// The wait loops of the adaptor link, one instruction loop each (a count of
// 0 makes no pass).
void system_port_reads(uint8_t count);
#pragma aux system_port_reads = \
    "test cl, cl"                \
    "jz reads_done"              \
    "next_read:"                 \
    "in al, 61h"                 \
    "dec cl"                     \
    "jnz next_read"              \
    "reads_done:"                \
    __parm [__cl] __modify exact [__al __cl]

void jumps_to_next(uint8_t count);
#pragma aux jumps_to_next = \
    "test cl, cl"            \
    "jz jumps_done"          \
    "next_jump:"             \
    "jmp short jumped"       \
    "jumped:"                \
    "dec cl"                 \
    "jnz next_jump"          \
    "jumps_done:"            \
    __parm [__cl] __modify exact [__cl]

// The I/O delay calibration's window, written out so that its clocks are
// those of these instructions whatever the compiler makes of the code around
// it. The port numbers and the latch command stand in the instructions as
// immediates; the assertions below tie them to their names.
// One latched count of channel 0 into AX, low byte first.
#define LATCHED_COUNT_TO_AX \
    "xor al, al"            \
    "out 43h, al"           \
    "in al, 40h"            \
    "mov ah, al"            \
    "in al, 40h"            \
    "xchg al, ah"

uint16_t counts_across_delay_reads(uint8_t reads);
#pragma aux counts_across_delay_reads = \
    LATCHED_COUNT_TO_AX                \
    "mov bx, ax"                       \
    "next_read:"                       \
    "in al, 61h"                       \
    "dec cl"                           \
    "jnz next_read"                    \
    LATCHED_COUNT_TO_AX                \
    "sub bx, ax"                       \
    __parm [__cl] __value [__bx] __modify exact [__ax __bx __cx]

void halt();
#pragma aux halt = "hlt" __modify exact []
// clang-format on

InterruptFrame interrupt_frame;

uint16_t dos_call(uint8_t function, uint16_t low_byte_value, Regs& regs) {
    regs.ax = make_word(function, static_cast<uint8_t>(low_byte_value));
    call_interrupt(kDosInterrupt, regs);
    return regs.ax;
}

}  // namespace

// --- I/O ports: in line, through their #pragma aux in platform/pc.h -----------

// --- Processor interrupt flag -----------------------------------------------

void interrupts_off() {
    disable_interrupts();
}

void interrupts_on() {
    enable_interrupts();
}

uint8_t save_interrupts() {
    return (read_flags() & kFlagInterrupt) != 0 ? 1 : 0;
}

void restore_interrupts(uint8_t saved) {
    if (saved != 0) {
        enable_interrupts();
    } else {
        disable_interrupts();
    }
}

// --- Memory outside the program (segment:offset) -----------------------------
// A word at offset FFFFh wraps to offset 0 of the same segment on the 8086,
// but faults on a 386 in real mode; it is taken as two bytes on every
// processor.

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    return far_read_byte(segment, offset);
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    if (offset == 0xFFFF) {
        return make_word(far_read_byte(segment, 0), far_read_byte(segment, offset));
    }
    return far_read_word(segment, offset);
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    far_write_byte(segment, offset, value);
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
        far_write_byte(segment, offset, low_byte(value));
        far_write_byte(segment, 0, high_byte(value));
        return;
    }
    far_write_word(segment, offset, value);
}

// --- BIOS and DOS services ---------------------------------------------------

void call_interrupt(uint8_t number, Regs& regs) {
    const uint16_t vector_offset = static_cast<uint16_t>(number * kBytesPerVector);
    interrupt_frame.handler_offset = far_read_word(kInterruptTableSegment, vector_offset);
    interrupt_frame.handler_segment =
        far_read_word(kInterruptTableSegment, static_cast<uint16_t>(vector_offset + 2));
    interrupt_frame.ax = regs.ax;
    interrupt_frame.bx = regs.bx;
    interrupt_frame.cx = regs.cx;
    interrupt_frame.dx = regs.dx;
    interrupt_frame.si = regs.si;
    interrupt_frame.di = regs.di;
    interrupt_frame.es = regs.es;
    interrupt_frame.flags = regs.carry != 0 ? kFlagCarry : 0;

    call_through_vector(&interrupt_frame);

    regs.ax = interrupt_frame.ax;
    regs.bx = interrupt_frame.bx;
    regs.cx = interrupt_frame.cx;
    regs.dx = interrupt_frame.dx;
    regs.si = interrupt_frame.si;
    regs.di = interrupt_frame.di;
    regs.es = interrupt_frame.es;
    regs.carry = (interrupt_frame.flags & kFlagCarry) != 0 ? 1 : 0;
}

// The block is part of the program, so ES:BX is the program's segment and
// the block's offset in it; the service writes into it directly.
void call_interrupt_with_block(uint8_t number, Regs& regs, void* block, uint16_t bytes) {
    (void)bytes;
    regs.es = data_segment();
    regs.bx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(block));
    call_interrupt(number, regs);
}

// --- Memory of the program ---------------------------------------------------

void* allocate(uint16_t bytes) {
    return heap_allocate(bytes);
}

void release(void* block) {
    heap_release(block);
}

// --- Process ------------------------------------------------------------------

namespace {

void write_handle_bytes(const char* bytes, uint16_t length) {
    if (length == 0) return;
    Regs regs;
    regs.bx = kStandardOutput;
    regs.cx = length;
    regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes));
    dos_call(kDosWriteHandle, 0, regs);
}

}  // namespace

// Text-mode output as a DOS C runtime writes it: each line feed goes out as
// carriage return and line feed.
void write_stdout(const char* bytes, uint16_t length) {
    static const char kLineEnd[2] = {'\r', '\n'};
    uint16_t run_start = 0;
    for (uint16_t i = 0; i < length; ++i) {
        if (bytes[i] != '\n') continue;
        write_handle_bytes(bytes + run_start, static_cast<uint16_t>(i - run_start));
        write_handle_bytes(kLineEnd, sizeof kLineEnd);
        run_start = static_cast<uint16_t>(i + 1);
    }
    write_handle_bytes(bytes + run_start, static_cast<uint16_t>(length - run_start));
}

void end_process(uint8_t exit_code) {
    Regs regs;
    dos_call(kDosExit, exit_code, regs);
    for (;;) halt();
}

// The date is read before and after the time; when midnight passed in
// between, the time is read again so that date and time belong together.
void read_clock(ClockReading& now) {
    Regs date;
    dos_call(kDosGetDate, 0, date);
    Regs time;
    dos_call(kDosGetTime, 0, time);
    Regs date_after;
    dos_call(kDosGetDate, 0, date_after);
    if (date_after.dx != date.dx || date_after.cx != date.cx) {
        dos_call(kDosGetTime, 0, time);
        date = date_after;
    }
    now.year = date.cx;
    now.month = high_byte(date.dx);
    now.day = low_byte(date.dx);
    now.weekday = low_byte(date.ax);
    now.hour = high_byte(time.cx);
    now.minute = low_byte(time.cx);
    now.second = high_byte(time.dx);
}

// --- Processor probes of machine identification -------------------------------

uint8_t probe_push_sp_decrements() {
    return push_sp_decrements();
}

uint16_t probe_shift_left_by_32() {
    return shift_left_by_32();
}

uint8_t probe_gdtr_sixth_byte() {
    uint8_t table[6] = {0, 0, 0, 0, 0, 0};
    store_gdtr(table);
    return table[5];
}

uint8_t probe_alignment_flag_sticks() {
    return alignment_flag_sticks();
}

// --- Timed instruction sequences ----------------------------------------------

void run_division_passes(uint8_t passes, uint8_t full) {
    const uint16_t dividend = 0xAAAA;
    const uint16_t divisor = 0x5555;
    if (full != 0) {
        full_division_passes(passes, dividend, divisor);
    } else {
        short_division_passes(passes, dividend, divisor);
    }
}

void nop_loop(uint16_t passes) {
    nops_and_loop(passes);
}

void minimal_pause() {
    jump_to_next();
}

void minimal_pauses(uint8_t count) {
    jumps_to_next(count);
}

// --- Wait loops: the retrace polls in line, through their #pragma aux in
// platform/pc.h ---------------------------------------------------------------

static_assert(kSystemControlPort == 0x61, "system_port_reads reads port 61h");

void delay_reads(uint8_t count) {
    system_port_reads(count);
}

static_assert(kPitCommandPort == 0x43, "counts_across_delay_reads writes port 43h");
static_assert(kPitChannel0Port == 0x40, "counts_across_delay_reads reads port 40h");
static_assert(kSystemControlPort == 0x61, "counts_across_delay_reads reads port 61h");
static_assert(kPitLatchChannel0 == 0x00, "counts_across_delay_reads latches with XOR AL,AL");
static_assert(kEflagsAlignmentCheck == 0x40000UL && kEflagsAlignmentCheck == 1UL << 18,
              "alignment_flag_sticks sets 40000h and shifts EFLAGS right by 18");

uint16_t pit_counts_across_delay_reads(uint8_t reads) {
    return counts_across_delay_reads(reads);
}
