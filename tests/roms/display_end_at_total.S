| Changes the SRAM, then sets the display end equal to the vertical total
| (R04 = R07 = 600 lines), then tells so by writing "SIG!" repeated to
| sector 2 of cylinder 0, head 0 in floppy drive 0 (when there is a disk)
| and runs on for ever: the run ends only from outside (a signal, the frame
| limit), and shut-down saves "sram.ram".
        .include "report.inc"
        reset_vectors STACK_TOP, start

        .equ    SRAM_BYTE, 0xED0100
        .equ    WBUF, 0x021000

        .text
start:
        rom_init
        move.b  #0x31, SRAM_ENABLE      | writable
        move.b  #0x5A, SRAM_BYTE
        move.b  #0, SRAM_ENABLE
        move.w  #600, CRTC+2*4          | R04, vertical total
        move.w  #600, CRTC+2*7          | R07, vertical display end
        write_sig_sector WBUF
1:      bra.s   1b
