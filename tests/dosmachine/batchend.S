# BATCHEND.COM - the last line of a real kernel's batch: tell the host that
# the batch is over, with everything written out.
#
# It has DOS write its buffers out (INT 21h 0Dh), then writes SIGNATURE into
# the first hard disk's second sector (cylinder 0, head 0, sector 2: the gap
# before the partition, which no DOS uses), where a host that cannot see the
# guest's screen or serial port (DOSBox-X after 'boot') finds it in the image
# file, and then writes to I/O port F4h, where QEMU's isa-debug-exit device
# ends QEMU. Where neither ends the machine it returns to the shell.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        movb    $0x0d, %ah
        int     $0x21
        movw    $sector, %bx            # ES:BX = the sector's bytes (ES = CS)
        movw    $0x0301, %ax            # write 1 sector
        movw    $0x0002, %cx            # cylinder 0, sector 2
        movw    $0x0080, %dx            # head 0, the first hard disk
        int     $0x13
        movb    $0, %al
        outb    %al, $0xf4
        movw    $0x4c00, %ax
        int     $0x21

        .data
sector:
        .ascii  "=== real DOS harness: batch over ==="
        .space  512 - 36
