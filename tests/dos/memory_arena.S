// ARENA.COM: a test tool that shapes DOS's memory arena and shows it.
//
//   ARENA 1600   stays resident and leaves a free hole of 1600 paragraphs
//                below a block it keeps, which holds all the rest of the
//                free memory: the next program is loaded into the hole,
//                with another program's block right after its own
//   ARENA        writes the chain of memory control blocks to standard
//                output, one line each: segment, type, owner and size in
//                hexadecimal ("0A3B M 0A3C 0640"); it stops after the last
//                block (type Z) or at a type byte that is neither M nor Z
//
// It ends with exit code 1 when DOS refuses one of the blocks.

    .code16
    .section .startup, "ax"
    .globl _start

DOS_SERVICES = 0x21
DOS_PRINT_STRING = 0x09
DOS_KEEP_RESIDENT = 0x31
DOS_LIST_OF_LISTS = 0x52
DOS_ALLOCATE = 0x48
DOS_FREE = 0x49
DOS_RESIZE = 0x4A
DOS_EXIT_WITH_0 = 0x4C00
DOS_EXIT_WITH_1 = 0x4C01
MCB_MIDDLE = 'M'
MCB_LAST = 'Z'
KEPT_PARAGRAPHS = 0x20                  // this program and its stack: 512 bytes
LARGEST_REQUEST = 0xFFFF

_start:
    mov     $(KEPT_PARAGRAPHS * 16 - 2), %sp
    // The decimal number in the command tail: paragraphs of the hole.
    call    tail_number
    jc      walk
    mov     %ax, hole_paragraphs

    // The hole first, then all that is left as the kept block; the hole
    // goes back to DOS, and this program stays with its first paragraphs.
    mov     $(DOS_RESIZE << 8), %ax
    mov     $KEPT_PARAGRAPHS, %bx
    int     $DOS_SERVICES
    jc      refuse
    mov     $(DOS_ALLOCATE << 8), %ax
    mov     hole_paragraphs, %bx
    int     $DOS_SERVICES
    jc      refuse
    mov     %ax, hole_segment
    mov     $(DOS_ALLOCATE << 8), %ax
    mov     $LARGEST_REQUEST, %bx
    int     $DOS_SERVICES               // fails, with BX = the largest block
    mov     $(DOS_ALLOCATE << 8), %ax
    int     $DOS_SERVICES
    jc      refuse
    mov     hole_segment, %es
    mov     $(DOS_FREE << 8), %ax
    int     $DOS_SERVICES
    jc      refuse
    mov     $(DOS_KEEP_RESIDENT << 8), %ax
    mov     $KEPT_PARAGRAPHS, %dx
    int     $DOS_SERVICES

refuse:
    mov     $DOS_EXIT_WITH_1, %ax
    int     $DOS_SERVICES

walk:
    mov     $(DOS_LIST_OF_LISTS << 8), %ax
    int     $DOS_SERVICES
    mov     %es:-2(%bx), %dx            // the first MCB's segment
3:  mov     %dx, %es
    mov     $line, %di
    mov     %dx, %ax
    call    put_hex_word
    mov     %es:0, %al
    mov     %al, (%di)
    add     $2, %di
    mov     %es:1, %ax
    call    put_hex_word
    mov     %es:3, %ax
    call    put_hex_word
    push    %dx
    mov     $line, %dx
    mov     $DOS_PRINT_STRING, %ah
    int     $DOS_SERVICES
    pop     %dx
    mov     %es:0, %al
    cmp     $MCB_MIDDLE, %al
    jne     4f
    add     %es:3, %dx
    inc     %dx                         // the next MCB follows the block
    jmp     3b
4:  mov     $DOS_EXIT_WITH_0, %ax
    int     $DOS_SERVICES

// AX as four hexadecimal digits at DI and a space after them; DI moves on.
put_hex_word:
    mov     $4, %cx
5:  rol     $4, %ax
    mov     %al, %bl
    and     $0x0F, %bl
    add     $'0', %bl
    cmp     $'9', %bl
    jbe     6f
    add     $('A' - '9' - 1), %bl
6:  mov     %bl, (%di)
    inc     %di
    loop    5b
    inc     %di
    ret

hole_paragraphs:  .word 0
hole_segment:     .word 0
line:             .ascii "0000 T 0000 0000\r\n$"

    .section .note.GNU-stack, "", @progbits
