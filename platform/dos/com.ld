/* A .COM image: one segment, loaded at offset 100h behind the program segment
   prefix, start-up code first. The stack follows the zeroed data. */
ENTRY(_start)

StackSize = 16384;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : {
        BssStart = .;
        *(.bss .bss.* COMMON)
        BssEnd = .;
    }
    . = ALIGN(16);
    . += StackSize;
    StackTop = .;
    ProgramParagraphs = (StackTop + 15) / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(StackTop <= 0xFFF0, "the program does not fit its 64 KiB segment")
