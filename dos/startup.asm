; Start-up of a .COM program built with Open Watcom for the 8086.
;
; DOS enters at offset 100h with CS = DS = ES = SS = the program segment
; prefix and SP near the top of the segment. Every instruction here is an
; 8086 instruction: the program runs on any PC from the 8088 up.
;
; The segments of the image, in the order the linker places them: code,
; constants, initialised data, zeroed data, then the paragraph where the
; heap begins. All of them form DGROUP, which starts at the PSP, so that a
; near pointer is an offset into the one segment.

        name    startup
        .8086

DOS_SERVICES        equ 21h
DOS_PRINT_STRING    equ 09h
DOS_RESIZE_BLOCK    equ 4Ah
DOS_EXIT_WITH_0     equ 4C00h
DOS_EXIT_WITH_1     equ 4C01h
PSP_MEMORY_TOP      equ 2           ; first paragraph past the program's block
PARAGRAPHS_IN_SEGMENT equ 1000h
TOP_OF_STACK_GAP    equ 2           ; keeps SP below 10000h and word-aligned
PARAGRAPH_SHIFT     equ 4
; The least stack the C++ side needs to reach its own memory message when
; the heap is empty: its deepest call chain and the firmware's interrupts
; (the memory report measures both) with room to spare.
MINIMUM_STACK_BYTES equ 1024

DGROUP  group   _TEXT, CONST, CONST2, _DATA, _BSS, HEAP_BASE, STACK

        extrn   com_entry_ : near

_TEXT   segment word public 'CODE'
        assume  cs:DGROUP, ds:DGROUP, es:DGROUP, ss:DGROUP
        org     100h
_start:
        cld

        ; DOS gave the program a block up to the paragraph in the PSP's
        ; memory top word, and the file fills its start. Nothing above the
        ; file may be written before the block is known to hold the zeroed
        ; data and a stack: a block of about the file's size can have
        ; another program's block right after it, whose memory control
        ; block the clearing below would wipe.
        mov     bx, word ptr ds:[PSP_MEMORY_TOP]
        mov     ax, cs
        sub     bx, ax
        mov     ax, offset DGROUP:_heap_start + MINIMUM_STACK_BYTES + 15
        mov     cl, PARAGRAPH_SHIFT
        shr     ax, cl
        cmp     bx, ax
        jae     block_holds_program
        ; Too short: the memory message, on the stack DOS set up inside the
        ; block (a DOS call takes six bytes of it and runs on its own).
        mov     dx, offset DGROUP:short_block_message
        mov     ah, DOS_PRINT_STRING
        int     DOS_SERVICES
        mov     ax, DOS_EXIT_WITH_1
        int     DOS_SERVICES

block_holds_program:
        ; The zeroed data is not in the file; clear it before anything reads
        ; it.
        push    bx
        mov     di, offset DGROUP:bss_start
        mov     cx, offset DGROUP:_heap_start
        sub     cx, di
        xor     al, al
        rep     stosb
        pop     bx

        ; All of the system's pointers are offsets in this one segment, so
        ; the block is cut down to 64 KB (or left as it is when it is
        ; smaller) and the rest goes back to DOS.
        cmp     bx, PARAGRAPHS_IN_SEGMENT
        jb      keep_block
        mov     bx, PARAGRAPHS_IN_SEGMENT
keep_block:
        push    bx
        mov     ah, DOS_RESIZE_BLOCK
        int     DOS_SERVICES            ; ES = the PSP; shrinking cannot fail
        pop     bx

        ; The memory the program keeps ends at BX paragraphs: 10000h at the
        ; most, so its top is a 32-bit number (DX:AX).
        mov     ax, bx
        mov     dx, bx
        mov     cl, 4
        shl     ax, cl
        mov     cl, 12
        shr     dx, cl
        mov     word ptr _program_memory_top, ax
        mov     word ptr _program_memory_top+2, dx

        ; The stack sits at the top of that memory.
        sub     ax, TOP_OF_STACK_GAP
        mov     sp, ax
        xor     bp, bp
        call    com_entry_
        mov     ax, DOS_EXIT_WITH_0     ; com_entry does not return
        int     DOS_SERVICES
_TEXT   ends

CONST   segment word public 'DATA'
; The words KORVEDIA prints when its heap cannot hold its buffers
; (korvedia_main), for a block too short to run the C++ side at all.
short_block_message db 13, 10, 13, 10
        db 'Insufficient memory. Clear out some of your applications', 13, 10
        db 'from DOS memory.$'
CONST   ends

CONST2  segment word public 'DATA'
CONST2  ends

_DATA   segment word public 'DATA'
        public  _program_memory_top
; The first offset above the program's usable memory (the top of its stack).
_program_memory_top dd 0
_DATA   ends

_BSS    segment word public 'BSS'
bss_start label byte
_BSS    ends

; The heap begins at the first paragraph above the zeroed data.
HEAP_BASE segment para public 'BSS'
        public  _heap_start
_heap_start label byte
HEAP_BASE ends

; The stack is set up at the top of the segment, above the heap; this empty
; segment only marks it for the linker.
STACK   segment para stack 'STACK'
STACK   ends

        end     _start
