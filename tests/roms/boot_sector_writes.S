| Writes floppy drive 0's boot sector (C0 H0 R1) by the disk IOCS call $45
| again and again, as a virus would: every write asks the virus question.
| Results:
|    0  D0 after the last write (0 for success)
|    1  writes done
        .include "report.inc"
        reset_vectors STACK_TOP, start

        .equ    WBUF, 0x021000

        .text
start:
        rom_init
        fill_sector WBUF, 0x56495221    | "VIR!"
        moveq   #0, d4
2:
        write_fd0_sector WBUF, 1        | the boot sector
        result  0, d0
        addq.l  #1, d4
        result  1, d4
        bra.s   2b
