// Start-up of a .COM program built with g++ -m16.
//
// DOS enters at offset 100h with CS = DS = ES = SS = the program segment
// prefix and SP near the top of the segment. The compiled code uses 32-bit
// registers and operand-size prefixes, so it needs a 386; the processor check
// comes first and uses only 8086 instructions, so that an 8088, 80186 or 286
// prints a sentence and ends with exit code 1 instead of running into an
// invalid opcode.
//
// Each program defines processor_refusal, the zero-ended sentence (with its
// CR LF) to print, and com_entry, the C++ entry that never returns.

    .code16
    .section .startup, "ax"
    .globl _start
    .globl processor_accepted

// FLAGS bits 12 to 15 tell the classes apart: the 8086 and 80186 keep them
// set whatever is written, the 286 in real mode keeps them clear, a 386 lets
// bits 12 to 14 (IOPL and NT) be set.
FLAGS_UPPER_NIBBLE = 0xF000
FLAGS_IOPL_AND_NT = 0x7000

DOS_SERVICES = 0x21
DOS_WRITE_HANDLE = 0x40
DOS_RESIZE_BLOCK = 0x4A
DOS_EXIT_WITH_1 = 0x4C01
DOS_EXIT_WITH_0 = 0x4C00
STANDARD_OUTPUT = 1
PARAGRAPHS_IN_SEGMENT = 0x1000
TOP_OF_STACK_GAP = 4        // keeps ESP below 10000h and dword-aligned

_start:
    cld
    pushf
    pop     %ax
    mov     %ax, %cx                    // the flags as DOS left them
    and     $0x0FFF, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    and     $FLAGS_UPPER_NIBBLE, %ax
    cmp     $FLAGS_UPPER_NIBBLE, %ax
    je      refuse_processor            // 8088, 8086, 80188 or 80186
    mov     %cx, %ax
    or      $FLAGS_IOPL_AND_NT, %ax
    push    %ax
    popf
    pushf
    pop     %ax
    push    %cx
    popf                                // the original flags again
    test    $FLAGS_IOPL_AND_NT, %ax
    jnz     processor_accepted          // 386 or later
                                        // 286: falls through

refuse_processor:
    mov     $processor_refusal, %dx
    mov     %dx, %di
    mov     $0xFFFF, %cx
    xor     %al, %al
    repne scasb                         // ES = DS = CS at entry
    not     %cx
    dec     %cx                         // the sentence's length
    mov     $STANDARD_OUTPUT, %bx
    mov     $DOS_WRITE_HANDLE, %ah
    int     $DOS_SERVICES
    mov     $DOS_EXIT_WITH_1, %ax
    int     $DOS_SERVICES

// From here on the processor is a 386 or later.
processor_accepted:
    // The zeroed data is not in the file; clear it before anything reads it.
    mov     $bss_start, %di
    mov     $bss_end, %cx
    sub     %di, %cx
    xor     %al, %al
    rep stosb

    // DOS gave the program a block up to the paragraph in the PSP's memory
    // top word. All of the system's pointers are offsets in this one
    // segment, so the block is cut down to 64 KB (or left as it is when it
    // is smaller) and the rest goes back to DOS.
    mov     psp_memory_top, %bx
    mov     %cs, %ax
    sub     %ax, %bx
    cmp     $PARAGRAPHS_IN_SEGMENT, %bx
    jb      1f
    mov     $PARAGRAPHS_IN_SEGMENT, %bx
1:  push    %bx
    mov     $DOS_RESIZE_BLOCK, %ah
    int     $DOS_SERVICES               // ES = the PSP; shrinking cannot fail
    pop     %bx

    // The stack sits at the top of the memory that the program keeps. The
    // compiled code addresses the stack through ESP, so its upper half must
    // be zero, and the top stays below 10000h so that SP never wraps.
    movzwl  %bx, %eax
    shll    $4, %eax
    subl    $TOP_OF_STACK_GAP, %eax
    movl    %eax, %esp
    movl    %eax, program_memory_top
    xorl    %ebp, %ebp
    calll   com_entry
    mov     $DOS_EXIT_WITH_0, %ax       // com_entry does not return
    int     $DOS_SERVICES

    .section .data
    .balign 4
    .globl program_memory_top
// The first offset above the program's usable memory (the top of its stack).
program_memory_top:
    .long 0

    // The image has no ELF program stack; this marks that for the linker.
    .section .note.GNU-stack, "", @progbits
