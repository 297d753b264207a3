| Writes one sector to floppy drive 0 by the disk IOCS call $45, then runs
| on for ever: the run ends only from outside (a signal, the frame limit).
|   sector 2 of cylinder 0, head 0 (1024 bytes): "SIG!" repeated
| Results:
|    0  D0 after the write (0 for success)
        .include "report.inc"
        reset_vectors STACK_TOP, start

        .equ    WBUF, 0x021000

        .text
start:
        rom_init
        write_sig_sector WBUF
        result  0, d0
2:      bra.s   2b
