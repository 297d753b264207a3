| Changes the SRAM and switches the power off, so that shut-down saves
| "sram.ram".
        .include "iplrom.inc"
        .include "sram_mark.inc"

        reset_vectors 0x00002000, start

        .text
start:
        sram_mark
        move.b  #0, SYS_POWER_RESET     | restart the power-off count
        move.b  #0, SYS_POWER_OFF
        move.b  #0, SYS_POWER_OFF
1:      bra.s   1b
