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
        fill_sector WBUF, 0x56495221    | "VIR!"
        write_fd0_sector WBUF, 1        | the boot sector
        result  1, d0
2:      bra.s   2b
