/* A DOS .COM program: one 64 KB segment, the image loaded at offset 100h
 * behind the program segment prefix, CS = DS = ES = SS. The file holds code,
 * constants and initialised data; the zeroed data, the heap and the stack
 * follow it in the same segment and are set up by the start-up code. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The program segment prefix that DOS builds in front of the image. */
psp_memory_top = 0x02;      /* first paragraph past the program's memory block */
psp_command_tail = 0x80;    /* length byte, then the tail, ended by CR */

/* What must fit above the zeroed data: the heap for the two 4096-byte
 * screen-save buffers and the 64-byte loopback frame, each with its block
 * header, and the stack. */
heap_block_header_bytes = 4;
heap_needed_bytes = 2 * (4096 + heap_block_header_bytes) + (64 + heap_block_header_bytes);
stack_reserve_bytes = 4096;
segment_bytes = 0x10000;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text.unlikely .text.unlikely.*)
        *(.text.startup .text.startup.*)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Static constructors would need a runtime to call them; the system has
     * none, and the check below keeps it that way. */
    .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
    image_end = .;

    .bss (NOLOAD) : {
        bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        bss_end = .;
    }
    heap_start = ALIGN(bss_end, 16);

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .dtors)
    }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors found: the DOS build has no runtime to run them")
ASSERT(heap_start + heap_needed_bytes + stack_reserve_bytes <= segment_bytes,
       "code, data, heap and stack do not fit the program's 64 KB segment")
