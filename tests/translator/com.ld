/* The translator tests' .COM image: one segment from 100h, start-up first;
   a stack of its own after the zeroed data. */
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.startup)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : { BssStart = .; *(.bss .bss.* COMMON) BssEnd = .; }
    . = ALIGN(16);
    . += 8192;
    StackTop = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
ASSERT(StackTop <= 0xFFF0, "the program does not fit its 64 KiB segment")
