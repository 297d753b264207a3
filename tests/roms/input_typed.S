| Keys pressed by the input script that type characters (KEY 0): each
| _B_KEYINP waits for the next entry of the IOCS key buffer.
| Results: 0-3 the first four entries.
        .include "report.inc"

        reset_vectors STACK_TOP, start

        .text
start:
        rom_init
        moveq   #0x00, d0               | _B_KEYINP
        trap    #15
        result  0, d0
        moveq   #0x00, d0
        trap    #15
        result  1, d0
        moveq   #0x00, d0
        trap    #15
        result  2, d0
        moveq   #0x00, d0
        trap    #15
        result  3, d0
        rom_done
