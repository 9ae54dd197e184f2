/* A .COM image: one segment, loaded at offset 100h behind the program segment
   prefix, start-up code first. The stack follows the zeroed data. */
ENTRY(_start)

/* HandOn(TextFile&, const char*, int) of the run time is Flush on MS-DOS, which
   writes to MS-DOS whatever a stream holds when the program asks: the same
   routine, at no cost a line. */
_Z6HandOnR8TextFilePKci = _Z5FlushR8TextFilePKci;

/* The stack is the deepest use tests/emulated/test_stack_depth.py measures
   (KALVORN's help, under 4 KiB) and a margin of 2 KiB for what no test sees (a
   break's path from the deepest request, the hardware interrupts and resident
   programs that run on the program's stack, MS-DOS's own pushes at each
   request), rounded up to a whole KiB; that test holds every case's depth and
   the margin to it, so a deeper stack fails there first. */
StackSize = 6144;
StackMargin = 2048;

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
    /* The block's size in KiB, as the two digits of the refusal that names it. */
    ProgramKiB = (ProgramParagraphs + 63) / 64;
    ProgramKiBTens = 0x30 + ProgramKiB / 10;
    ProgramKiBUnits = 0x30 + ProgramKiB % 10;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(StackTop <= 0xFFF0, "the program does not fit its 64 KiB segment")
/* 32 KiB with the program segment prefix: what a 64 KiB PC under MS-DOS 2 or 3
   has left for a program. */
ASSERT(ProgramParagraphs <= 0x800, "the program needs more than 32 KiB of memory")
ASSERT(ProgramKiB >= 10, "the memory refusal writes the block size as two digits")
