// MEMHOLD.COM: a resident test tool that takes conventional memory away, so
// that the next program finds only a given amount free.
//
//   MEMHOLD 40
//
// keeps itself resident with all of its memory block except the last 40 KB,
// which go back to DOS as the free block that the next program is loaded
// into. It ends with exit code 1 when the number is missing or the block is
// not larger than the amount to leave.

    .code16
    .section .startup, "ax"
    .globl _start

DOS_SERVICES = 0x21
DOS_KEEP_RESIDENT = 0x31
DOS_EXIT_WITH_1 = 0x4C01
PSP_MEMORY_TOP = 0x02
PARAGRAPHS_PER_KB = 64

_start:
    // The decimal number in the command tail, in KB.
    call    tail_number
    jc      refuse

    // Paragraphs to keep = the block's paragraphs - the paragraphs to leave.
    mov     $PARAGRAPHS_PER_KB, %dx
    mul     %dx
    mov     %ax, %bx                    // paragraphs to leave free
    mov     PSP_MEMORY_TOP, %dx
    mov     %cs, %ax
    sub     %ax, %dx                    // paragraphs in this block
    cmp     %bx, %dx
    jbe     refuse
    sub     %bx, %dx
    mov     $(DOS_KEEP_RESIDENT << 8), %ax
    int     $DOS_SERVICES

refuse:
    mov     $DOS_EXIT_WITH_1, %ax
    int     $DOS_SERVICES

    .section .note.GNU-stack, "", @progbits
