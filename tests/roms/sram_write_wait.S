| Changes the SRAM and runs on, so that the end of the run, whatever ends
| it, saves "sram.ram".
        .include "iplrom.inc"
        .include "sram_mark.inc"

        reset_vectors 0x00002000, start

        .text
start:
        sram_mark
1:      bra.s   1b
