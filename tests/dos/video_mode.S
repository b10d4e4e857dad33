// VIDMODE.COM: a test tool that puts the display into a video mode before
// the program under test starts, and afterwards records the mode it left.
//
//   VIDMODE 13        set mode 13h (the mode in hexadecimal) through INT 10h
//   VIDMODE 3 50      set mode 3, then load the 8x8 ROM font: 50 rows
//   VIDMODE 3 28      set mode 3, then load the 8x14 ROM font: 28 rows
//   VIDMODE           write MODE.BIN on the current drive: the BIOS data
//                     area's mode (40:49h), columns (40:4Ah, low byte),
//                     rows - 1 (40:84h) and character height (40:85h)
//
// It ends with exit code 1 when MODE.BIN cannot be written.

    .code16
    .section .startup, "ax"
    .globl _start

DOS_SERVICES = 0x21
DOS_CREATE_FILE = 0x3C
DOS_CLOSE_FILE = 0x3E
DOS_WRITE_HANDLE = 0x40
DOS_EXIT = 0x4C
VIDEO_SERVICES = 0x10
VIDEO_LOAD_ROM_FONT_8X14 = 0x1111
VIDEO_LOAD_ROM_FONT_8X8 = 0x1112
PSP_TAIL_LENGTH = 0x80
PSP_TAIL_TEXT = 0x81
BIOS_DATA_SEGMENT = 0x40
BDA_VIDEO_MODE = 0x49
BDA_COLUMNS = 0x4A
BDA_ROWS_MINUS_ONE = 0x84
BDA_CHARACTER_HEIGHT = 0x85

_start:
    mov     $PSP_TAIL_TEXT, %si
    mov     PSP_TAIL_LENGTH, %cl
    xor     %ch, %ch
    mov     %si, %di
    add     %cx, %di                    // DI: end of the tail
    mov     $16, %bx
    call    read_number
    jc      report                      // no argument: record the mode
    mov     %al, mode
    mov     $10, %bx
    call    read_number
    jc      1f
    mov     %ax, rows
1:  xor     %ah, %ah
    mov     mode, %al
    int     $VIDEO_SERVICES
    mov     rows, %dx
    mov     $VIDEO_LOAD_ROM_FONT_8X8, %ax
    cmp     $50, %dx
    je      2f
    mov     $VIDEO_LOAD_ROM_FONT_8X14, %ax
    cmp     $28, %dx
    jne     done
2:  xor     %bx, %bx                    // font block 0
    int     $VIDEO_SERVICES
done:
    mov     $(DOS_EXIT << 8), %ax
    int     $DOS_SERVICES

// The next number in the tail from SI to DI in base BX: AX, carry clear;
// carry set when no digit comes before the end.
read_number:
    xor     %ax, %ax
    xor     %cx, %cx                    // CH: a digit was seen
1:  cmp     %di, %si
    jae     4f
    mov     (%si), %cl
    inc     %si
    or      $0x20, %cl                  // A-F as a-f; digits keep their code
    sub     $'0', %cl
    cmp     $9, %cl
    jbe     2f
    sub     $('a' - '0' - 10), %cl
    cmp     $10, %cl
    jb      3f
2:  cmp     %bl, %cl
    jae     3f
    mul     %bx
    add     %cl, %al
    adc     $0, %ah
    mov     $1, %ch
    jmp     1b
3:  test    %ch, %ch                    // a separator: ends a number
    jz      1b
    clc
    ret
4:  test    %ch, %ch
    jz      5f
    clc
    ret
5:  stc
    ret

report:
    push    %ds
    mov     $BIOS_DATA_SEGMENT, %ax
    mov     %ax, %ds
    mov     BDA_VIDEO_MODE, %al
    mov     BDA_COLUMNS, %ah
    mov     BDA_ROWS_MINUS_ONE, %dl
    mov     BDA_CHARACTER_HEIGHT, %dh
    pop     %ds
    mov     %ax, record
    mov     %dx, record + 2
    mov     $(DOS_CREATE_FILE << 8), %ax
    xor     %cx, %cx
    mov     $file_name, %dx
    int     $DOS_SERVICES
    jc      failed
    mov     %ax, %bx
    mov     $(DOS_WRITE_HANDLE << 8), %ax
    mov     $4, %cx
    mov     $record, %dx
    int     $DOS_SERVICES
    jc      failed
    mov     $(DOS_CLOSE_FILE << 8), %ax
    int     $DOS_SERVICES
    jmp     done
failed:
    mov     $((DOS_EXIT << 8) | 1), %ax
    int     $DOS_SERVICES

mode:       .byte 0
rows:       .word 0
record:     .byte 0, 0, 0, 0
file_name:  .asciz "MODE.BIN"

    .section .note.GNU-stack, "", @progbits
