// tail_number: the decimal number in the program's command tail, for the
// assembly test tools that take one (MEMHOLD.COM, ARENA.COM).
//
//   call tail_number    AX = the number and carry clear, or carry set when
//                       the tail holds no digit; BX, CX, DX, SI changed

    .code16
    .section .text, "ax"
    .globl tail_number

PSP_TAIL_LENGTH = 0x80
PSP_TAIL_TEXT = 0x81

tail_number:
    xor     %ax, %ax
    xor     %bx, %bx
    mov     $PSP_TAIL_TEXT, %si
    mov     PSP_TAIL_LENGTH, %cl
    xor     %ch, %ch
    jcxz    3f
1:  mov     (%si), %bl
    inc     %si
    cmp     $'0', %bl
    jb      2f
    cmp     $'9', %bl
    ja      2f
    sub     $'0', %bl
    mov     $10, %dx
    mul     %dx
    add     %bx, %ax
    inc     %ch                         // a digit was seen
2:  dec     %cl
    jnz     1b
    test    %ch, %ch
    jz      3f
    clc
    ret
3:  stc
    ret

    .section .note.GNU-stack, "", @progbits
