| Writes one sector to floppy drive 0 by the disk IOCS call $45, then its
| boot sector, which asks the virus question first; then runs on for ever:
| the run ends only from outside.
|   sector 2 of cylinder 0, head 0 (1024 bytes): "SIG!" repeated
|   sector 1 (the boot sector): "VIR!" repeated, when allowed
| Results:
|    0  D0 after the first write (0 for success)
|    1  D0 after the boot sector's write
        .include "report.inc"
        reset_vectors STACK_TOP, start

        .equ    WBUF, 0x021000

        .text
start:
        rom_init
        write_sig_sector WBUF
        result  0, d0
        lea     WBUF, a0
        move.w  #255, d0
1:      move.l  #0x56495221, (a0)+      | "VIR!"
        dbra    d0, 1b
        moveq   #0x45, d0               | B_WRITE
        move.w  #0x9000, d1             | drive 0
        move.l  #0x03000001, d2         | 1024-byte sectors, C0 H0 R1
        move.l  #1024, d3
        lea     WBUF, a1
        trap    #15
        result  1, d0
2:      bra.s   2b
