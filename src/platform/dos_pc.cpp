// The PC services on a real PC, for the .COM program built with g++ -m16.
//
// The program runs in real mode in one 64 KB segment: CS = DS = ES = SS, and
// every pointer of the system is an offset into that segment. The compiler
// emits 32-bit instructions with operand-size prefixes (a 386 is required,
// which the start-up code checks), and assumes ES = DS and a clear direction
// flag at all times. Memory outside the program is reached through FS, which
// the compiler never uses.
#include "platform/pc.h"
#include "program_heap.h"

namespace {

const uint8_t kDosServices = 0x21;
const uint8_t kDosWriteHandle = 0x40;
const uint8_t kDosExit = 0x4C;
const uint8_t kDosGetDate = 0x2A;
const uint8_t kDosGetTime = 0x2C;
const uint16_t kStandardOutput = 1;

const uint16_t kFlagCarry = 0x0001;
const uint16_t kFlagInterrupt = 0x0200;
const uint32_t kEflagsAlignmentCheck = 0x40000;

const uint16_t kInterruptTableSegment = 0;
const uint16_t kBytesPerVector = 4;

// The registers as the interrupt handler receives and leaves them; the
// assembly below addresses the fields by these offsets.
struct InterruptFrame {
    uint16_t ax;     // +0
    uint16_t bx;     // +2
    uint16_t cx;     // +4
    uint16_t dx;     // +6
    uint16_t si;     // +8
    uint16_t di;     // +10
    uint16_t es;     // +12
    uint16_t flags;  // +14
};
static_assert(sizeof(InterruptFrame) == 16, "the assembly relies on this layout");

// The handler's address, offset then segment, as a far indirect call reads
// it; and the register frame of the call in progress. Both are globals so
// that the assembly can reach them by absolute address, whatever the handler
// does to the other segment registers.
uint16_t handler_address[2] = {0, 0};
InterruptFrame interrupt_frame = {0, 0, 0, 0, 0, 0, 0, 0};

uint16_t data_segment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t dos_call(uint8_t function, uint16_t low_byte_value, Regs& regs) {
    regs.ax = make_word(function, static_cast<uint8_t>(low_byte_value));
    call_interrupt(kDosServices, regs);
    return regs.ax;
}

}  // namespace

// --- I/O ports ---------------------------------------------------------------

uint8_t inb(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void outb(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

// --- Processor interrupt flag -----------------------------------------------

void interrupts_off() {
    asm volatile("cli" : : : "memory");
}

void interrupts_on() {
    asm volatile("sti" : : : "memory");
}

uint8_t save_interrupts() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return (flags & kFlagInterrupt) != 0 ? 1 : 0;
}

void restore_interrupts(uint8_t saved) {
    if (saved != 0) {
        interrupts_on();
    } else {
        interrupts_off();
    }
}

// --- Memory outside the program (segment:offset) -----------------------------
// The offset goes into a 32-bit register with its upper half zero, since the
// compiled code forms 32-bit effective addresses.

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    const uint32_t at = offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %b0"
                 : "=q"(value)
                 : "r"(segment), "r"(at)
                 : "memory");
    return value;
}

// A word at offset FFFFh wraps to offset 0 of the same segment on the 8086,
// but faults on a 386 in real mode; it is read as two bytes.
uint16_t peek_word(uint16_t segment, uint16_t offset) {
    if (offset == 0xFFFF) {
        return make_word(peek_byte(segment, 0), peek_byte(segment, offset));
    }
    uint16_t value;
    const uint32_t at = offset;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0"
                 : "=r"(value)
                 : "r"(segment), "r"(at)
                 : "memory");
    return value;
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t at = offset;
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(at), "q"(value)
                 : "memory");
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
        poke_byte(segment, offset, low_byte(value));
        poke_byte(segment, 0, high_byte(value));
        return;
    }
    const uint32_t at = offset;
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(at), "r"(value)
                 : "memory");
}

// --- BIOS and DOS services ---------------------------------------------------

// The call runs as INT would: the flags are pushed, interrupts disabled and
// the handler entered through a far call to the address in the interrupt
// table, so that its IRET (or RETF 2) comes back here. One routine thus
// serves every vector number. The handler may change any register; all
// 32-bit registers are saved around it, and DS and ES are set back to the
// program's segment (which equals CS) before the compiled code goes on.
void call_interrupt(uint8_t number, Regs& regs) {
    const uint16_t vector_offset = static_cast<uint16_t>(number * kBytesPerVector);
    handler_address[0] = peek_word(kInterruptTableSegment, vector_offset);
    handler_address[1] =
        peek_word(kInterruptTableSegment, static_cast<uint16_t>(vector_offset + 2));
    interrupt_frame.ax = regs.ax;
    interrupt_frame.bx = regs.bx;
    interrupt_frame.cx = regs.cx;
    interrupt_frame.dx = regs.dx;
    interrupt_frame.si = regs.si;
    interrupt_frame.di = regs.di;
    interrupt_frame.es = regs.es;
    interrupt_frame.flags = regs.carry != 0 ? kFlagCarry : 0;

    asm volatile(
        "pushal\n\t"
        "movw %c[frame]+12, %%es\n\t"
        "movw %c[frame]+0, %%ax\n\t"
        "movw %c[frame]+2, %%bx\n\t"
        "movw %c[frame]+4, %%cx\n\t"
        "movw %c[frame]+6, %%dx\n\t"
        "movw %c[frame]+8, %%si\n\t"
        "movw %c[frame]+10, %%di\n\t"
        // The carry goes in as the service expects it (a few read it).
        "pushfw\n\t"
        "popw %%bp\n\t"
        "andw $0xFFFE, %%bp\n\t"
        "orw %c[frame]+14, %%bp\n\t"
        "pushw %%bp\n\t"
        "popfw\n\t"
        "pushfw\n\t"
        "cli\n\t"
        "lcallw *%c[handler]\n\t"
        "pushfw\n\t"
        "movw %%ax, %%cs:%c[frame]+0\n\t"
        "movw %%bx, %%cs:%c[frame]+2\n\t"
        "movw %%cx, %%cs:%c[frame]+4\n\t"
        "movw %%dx, %%cs:%c[frame]+6\n\t"
        "movw %%si, %%cs:%c[frame]+8\n\t"
        "movw %%di, %%cs:%c[frame]+10\n\t"
        "movw %%es, %%cs:%c[frame]+12\n\t"
        "popw %%cs:%c[frame]+14\n\t"
        "movw %%cs, %%ax\n\t"
        "movw %%ax, %%ds\n\t"
        "movw %%ax, %%es\n\t"
        "cld\n\t"
        "popal"
        :
        : [frame] "i"(&interrupt_frame), [handler] "i"(&handler_address)
        : "memory", "cc");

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
    for (;;) asm volatile("hlt");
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

// The 8086 family stores SP after decrementing it; later processors store
// the value SP had before the push.
uint8_t probe_push_sp_decrements() {
    uint16_t pushed;
    uint16_t after;
    asm volatile("pushw %%sp\n\tpopw %0\n\tmovw %%sp, %1" : "=r"(pushed), "=r"(after));
    return pushed != after ? 1 : 0;
}

uint16_t probe_shift_left_by_32() {
    uint16_t value;
    asm volatile("movw $1, %%ax\n\tmovb $32, %%cl\n\tshlw %%cl, %%ax" : "=a"(value) : : "cx", "cc");
    return value;
}

// The 16-bit form of SGDT stores the limit and a 24-bit base; the 286 fills
// the sixth byte with ones, the 386 and later with zeros.
uint8_t probe_gdtr_sixth_byte() {
    uint8_t table[6] = {0, 0, 0, 0, 0, 0};
    asm volatile("sgdtw %0" : "=m"(table));
    return table[5];
}

// The 386 cannot set the alignment-check flag, the 486 can. The stack is
// aligned down to a multiple of 4 for the test, so that setting the flag
// cannot make a stack access fault on a machine with alignment checking
// enabled.
uint8_t probe_alignment_flag_sticks() {
    uint32_t stuck;
    asm volatile(
        "movl %%esp, %%edx\n\t"
        "andl $0xFFFFFFFC, %%esp\n\t"
        "pushfl\n\t"
        "popl %%eax\n\t"
        "movl %%eax, %%ecx\n\t"
        "orl %[ac], %%eax\n\t"
        "pushl %%eax\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %%eax\n\t"
        "andl %[ac], %%eax\n\t"
        "jz 1f\n\t"
        "pushl %%ecx\n\t"
        "popfl\n"
        "1:\n\t"
        "movl %%edx, %%esp"
        : "=&a"(stuck)
        : [ac] "i"(kEflagsAlignmentCheck)
        : "ecx", "edx", "cc");
    return stuck != 0 ? 1 : 0;
}

// --- Timed instruction sequences ----------------------------------------------

// A division pair: AX <- BX (AAAAh), then DX:AX / SI (5555h), quotient 2,
// remainder 0, so DX stays 0. The pass counter is CL.
void run_division_passes(uint8_t passes, uint8_t full) {
    const uint16_t dividend = 0xAAAA;
    const uint16_t divisor = 0x5555;
    if (full != 0) {
        asm volatile(
            "xorw %%dx, %%dx\n"
            "1:\n\t"
            ".rept 101\n\t"
            "movw %%bx, %%ax\n\t"
            "divw %%si\n\t"
            ".endr\n\t"
            "decb %%cl\n\t"
            "jnz 1b"
            : "+c"(passes)
            : "b"(dividend), "S"(divisor)
            : "ax", "dx", "cc");
    } else {
        asm volatile(
            "xorw %%dx, %%dx\n"
            "1:\n\t"
            "movw %%bx, %%ax\n\t"
            "divw %%si\n\t"
            "decb %%cl\n\t"
            "jnz 1b"
            : "+c"(passes)
            : "b"(dividend), "S"(divisor)
            : "ax", "dx", "cc");
    }
}

// ECX holds the count with its upper half zero, so LOOP counts the same
// whether it uses CX or ECX.
void nop_loop(uint16_t passes) {
    uint32_t count = passes;
    asm volatile(
        "jcxz 2f\n"
        "1:\n\t"
        "nop\n\tnop\n\tnop\n\tnop\n\tnop\n\t"
        "loop 1b\n"
        "2:"
        : "+c"(count)
        :
        : "cc");
}

void minimal_pause() {
    asm volatile("jmp 1f\n1:");
}
