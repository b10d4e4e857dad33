; KORVBOOT.COM, the shell of the bootable diagnostics diskette.
;
; The kernel starts it from CONFIG.SYS (SHELL=A:\KORVBOOT.COM) in place of a
; command interpreter. It runs A:\KORVEDIA.COM, and when the utility ends it
; offers one choice on one line: R runs the diagnostics again, any other key
; restarts the PC as Ctrl-Alt-Del does. It must never end itself: a shell
; that ends leaves the kernel asking for another one.
;
; Every instruction is an 8086 instruction, like KORVEDIA.COM's.

        name    boot_shell
        .8086

DOS_SERVICES        equ 21h
DOS_PRINT_STRING    equ 09h
DOS_SET_VECTOR      equ 25h
DOS_RESIZE_BLOCK    equ 4Ah
DOS_EXEC_PROGRAM    equ 4B00h
BREAK_VECTOR        equ 23h         ; Ctrl-C and Ctrl-Break
CRITICAL_VECTOR     equ 24h         ; disk errors: Abort, Retry, Fail
CRITICAL_FAIL       equ 3           ; the critical error handler's answer: fail the call
BIOS_KEYBOARD       equ 16h
KEY_READ            equ 00h
KEY_WAITING         equ 01h
BIOS_DATA_SEGMENT   equ 40h
BDA_RESET_FLAG      equ 72h
WARM_BOOT           equ 1234h       ; the reset flag: skip the memory test
BIOS_RESET_SEGMENT  equ 0FFFFh      ; the processor's reset entry, FFFF:0000
PSP_FIRST_FCB       equ 5Ch
PSP_SECOND_FCB      equ 6Ch
PARAGRAPH_SHIFT     equ 4
STACK_BYTES         equ 512         ; the BIOS and interrupt handlers run on it too

DGROUP  group   _TEXT, STACK

_TEXT   segment word public 'CODE'
        assume  cs:DGROUP, ds:DGROUP, es:DGROUP, ss:DGROUP
        org     100h
_start:
        cld
        mov     sp, offset DGROUP:stack_top

        ; DOS gives a .COM program all free memory; the utility needs it, so
        ; the shell keeps only its own paragraphs (code, data and stack).
        mov     bx, offset DGROUP:stack_top + 15
        mov     cl, PARAGRAPH_SHIFT
        shr     bx, cl
        mov     ah, DOS_RESIZE_BLOCK
        int     DOS_SERVICES

        ; Ctrl-C at the shell's key would end the shell; it is ignored. A
        ; disk error while the utility is loaded fails the load (the choice
        ; is then offered again) instead of asking Abort, Retry, Fail, whose
        ; Abort would end the shell.
        mov     dx, offset DGROUP:ignore_break
        mov     ax, (DOS_SET_VECTOR shl 8) or BREAK_VECTOR
        int     DOS_SERVICES
        mov     dx, offset DGROUP:fail_critical
        mov     ax, (DOS_SET_VECTOR shl 8) or CRITICAL_VECTOR
        int     DOS_SERVICES

        ; The utility's FCBs are the shell's own (empty) ones; its command
        ; tail is empty and it inherits the shell's environment.
        mov     word ptr exec_tail+2, cs
        mov     word ptr exec_first_fcb+2, cs
        mov     word ptr exec_second_fcb+2, cs

run_utility:
        ; DOS 2 loses every register but CS and IP across EXEC; the stack
        ; is kept in the code segment so it can be put back.
        mov     word ptr saved_sp, sp
        mov     dx, offset DGROUP:utility_path
        mov     bx, offset DGROUP:exec_block
        mov     ax, DOS_EXEC_PROGRAM
        int     DOS_SERVICES
        cli
        mov     bx, cs
        mov     ss, bx
        mov     sp, word ptr cs:saved_sp
        sti
        mov     ds, bx
        mov     es, bx
        cld
        jnc     offer_choice
        mov     dx, offset DGROUP:cannot_run
        mov     ah, DOS_PRINT_STRING
        int     DOS_SERVICES

offer_choice:
        ; Keys pressed while the utility ended are not the answer.
flush_keys:
        mov     ah, KEY_WAITING
        int     BIOS_KEYBOARD
        jz      keys_flushed
        mov     ah, KEY_READ
        int     BIOS_KEYBOARD
        jmp     flush_keys
keys_flushed:
        mov     dx, offset DGROUP:choice_line
        mov     ah, DOS_PRINT_STRING
        int     DOS_SERVICES
        mov     ah, KEY_READ
        int     BIOS_KEYBOARD
        push    ax
        mov     dx, offset DGROUP:line_end
        mov     ah, DOS_PRINT_STRING
        int     DOS_SERVICES
        pop     ax
        or      al, 20h                 ; 'R' and 'r' alike
        cmp     al, 'r'
        je      run_utility

        ; The restart the BIOS's keyboard handler makes of Ctrl-Alt-Del: the
        ; warm-boot flag, then the reset entry, so that the BIOS sets up
        ; the PC afresh. The bootstrap alone (INT 19h) is not enough after
        ; DOS has run: on SeaBIOS it then fails to read the boot sector (a
        ; garbled kernel, "Invalid Opcode", "could not read the boot disk").
        mov     ax, BIOS_DATA_SEGMENT
        mov     ds, ax
        mov     word ptr ds:[BDA_RESET_FLAG], WARM_BOOT
        db      0EAh                    ; JMP FAR FFFF:0000
        dw      0, BIOS_RESET_SEGMENT

ignore_break:
        iret

fail_critical:
        mov     al, CRITICAL_FAIL
        iret

utility_path    db      'A:\KORVEDIA.COM', 0
cannot_run      db      13, 10, 'A:\KORVEDIA.COM cannot be started.$'
choice_line     db      13, 10, 'Press R to run the diagnostics again, any other key to'
                db      ' restart the PC.$'
line_end        db      13, 10, '$'
empty_tail      db      0, 13

; The EXEC parameter block: environment (0: the shell's), then far pointers
; to the command tail and the two FCBs; their segments are set at start.
exec_block      dw      0
exec_tail       dw      offset DGROUP:empty_tail, 0
exec_first_fcb  dw      PSP_FIRST_FCB, 0
exec_second_fcb dw      PSP_SECOND_FCB, 0

saved_sp        dw      0

        even
stack_bottom    db      STACK_BYTES dup (0)
stack_top       label   word
_TEXT   ends

; The stack is the one above, inside the program; this empty segment only
; marks it for the linker.
STACK   segment para stack 'STACK'
STACK   ends

        end     _start
