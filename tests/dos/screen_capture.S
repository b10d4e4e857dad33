// SCRNCAP.COM: a resident test tool that saves the text screen each time a
// program waits for a key, so that a test can look at every panel that the
// program showed in DOSBox after the run is over.
//
// It hooks INT 16h (functions 00h and 10h, read key) and INT 21h (function
// 08h, character input without echo). When either is called from a program
// (a caller below segment A000h; the BIOS and DOSBox's own DOS call INT 16h
// from segment F000h), it writes the next file SCR001.BIN, SCR002.BIN, ...
// on the current drive: the 4000 bytes of the active text page (character,
// attribute, 80 x 25) followed by the cursor's column and row, the video
// mode and the text rows - 1 from the BIOS data area, and then
// passes the call on. DOS is not busy at that moment (the program called the
// BIOS directly, or DOS has not been entered yet), so the capture can use DOS
// file services through the saved INT 21h vector.

    .code16
    .section .startup, "ax"
    .globl _start

DOS_SERVICES = 0x21
DOS_SET_VECTOR = 0x25
DOS_GET_VECTOR = 0x35
DOS_CREATE_FILE = 0x3C
DOS_CLOSE_FILE = 0x3E
DOS_WRITE_HANDLE = 0x40
DOS_KEEP_RESIDENT = 0x31
KEYBOARD_SERVICES = 0x16
KEYBOARD_READ = 0x00
KEYBOARD_ENHANCED_READ = 0x10
DOS_INPUT_NO_ECHO = 0x08

BIOS_DATA_SEGMENT = 0x40
BDA_PAGE_OFFSET = 0x4E          // offset of the active page in video memory
BDA_CURSOR_PAGE_0 = 0x50        // column, then row
BDA_VIDEO_MODE = 0x49
BDA_ROWS_MINUS_ONE = 0x84
BDA_CRTC_PORT = 0x63
MONOCHROME_CRTC_PORT = 0x3B4
MONOCHROME_SEGMENT = 0xB000
COLOUR_SEGMENT = 0xB800
TEXT_PAGE_BYTES = 4000
FIRST_NON_PROGRAM_SEGMENT = 0xA000

_start:
    jmp     install

old_int16:      .word 0, 0
old_int21:      .word 0, 0
file_name:      .ascii "SCR000.BIN\0"
DIGITS_END = file_name + 6      // one past the last of the three digits

int16_hook:
    cmp     $KEYBOARD_READ, %ah
    je      1f
    cmp     $KEYBOARD_ENHANCED_READ, %ah
    jne     2f
1:  call    capture_for_program
2:  ljmp    *%cs:old_int16

int21_hook:
    cmp     $DOS_INPUT_NO_ECHO, %ah
    jne     1f
    call    capture_for_program
1:  ljmp    *%cs:old_int21

// DOS through the vector that was in place before this tool.
call_dos:
    pushf
    lcall   *%cs:old_int21
    ret

// Entered by a near call from a hook: the interrupted caller's CS lies above
// the return address and the caller's IP.
capture_for_program:
    push    %bp
    mov     %sp, %bp
    cmpw    $FIRST_NON_PROGRAM_SEGMENT, 6(%bp)
    jae     9f
    push    %ax
    push    %bx
    push    %cx
    push    %dx
    push    %si
    push    %ds
    push    %cs
    pop     %ds

    // Next file name: count up the three digits.
    mov     $DIGITS_END, %si
3:  dec     %si
    incb    (%si)
    cmpb    $'9', (%si)
    jbe     4f
    movb    $'0', (%si)
    cmp     $file_name + 3, %si
    jne     3b
4:
    mov     $DOS_CREATE_FILE, %ah
    xor     %cx, %cx
    mov     $file_name, %dx
    call    call_dos
    jc      8f
    mov     %ax, %bx                    // the file handle

    mov     $BIOS_DATA_SEGMENT, %ax
    mov     %ax, %ds
    mov     BDA_PAGE_OFFSET, %dx
    mov     $COLOUR_SEGMENT, %ax
    cmpw    $MONOCHROME_CRTC_PORT, BDA_CRTC_PORT
    jne     5f
    mov     $MONOCHROME_SEGMENT, %ax
5:  mov     %ax, %ds
    mov     $TEXT_PAGE_BYTES, %cx
    mov     $DOS_WRITE_HANDLE, %ah
    call    call_dos

    mov     $BIOS_DATA_SEGMENT, %ax
    mov     %ax, %ds
    mov     $BDA_CURSOR_PAGE_0, %dx
    mov     $2, %cx
    mov     $DOS_WRITE_HANDLE, %ah
    call    call_dos
    mov     $BDA_VIDEO_MODE, %dx
    mov     $1, %cx
    mov     $DOS_WRITE_HANDLE, %ah
    call    call_dos
    mov     $BDA_ROWS_MINUS_ONE, %dx
    mov     $1, %cx
    mov     $DOS_WRITE_HANDLE, %ah
    call    call_dos

    mov     $DOS_CLOSE_FILE, %ah
    call    call_dos
8:
    pop     %ds
    pop     %si
    pop     %dx
    pop     %cx
    pop     %bx
    pop     %ax
9:  pop     %bp
    ret

resident_end:

install:
    mov     $(DOS_GET_VECTOR << 8) | KEYBOARD_SERVICES, %ax
    int     $DOS_SERVICES
    mov     %bx, old_int16
    mov     %es, old_int16 + 2
    mov     $(DOS_GET_VECTOR << 8) | DOS_SERVICES, %ax
    int     $DOS_SERVICES
    mov     %bx, old_int21
    mov     %es, old_int21 + 2
    mov     $(DOS_SET_VECTOR << 8) | KEYBOARD_SERVICES, %ax
    mov     $int16_hook, %dx
    int     $DOS_SERVICES
    mov     $(DOS_SET_VECTOR << 8) | DOS_SERVICES, %ax
    mov     $int21_hook, %dx
    int     $DOS_SERVICES
    // Keep the PSP and everything up to resident_end, in paragraphs.
    mov     $resident_end + 15, %dx
    mov     $4, %cl
    shr     %cl, %dx
    mov     $(DOS_KEEP_RESIDENT << 8), %ax
    int     $DOS_SERVICES

    .section .note.GNU-stack, "", @progbits
