| Input through the keyboard IOCS calls served on the host (KEY 0):
| _B_KEYINP waits for an entry; then _B_KEYSNS finds the buffer empty and
| _B_SFTSNS reads the shift state. Results: 0 _B_KEYINP, 1 _B_KEYSNS,
| 2 _B_SFTSNS (low word).
        .include "report.inc"

        reset_vectors STACK_TOP, start

        .text
start:
        rom_init
        iocs_result 0, 0x00             | _B_KEYINP
        iocs_result 1, 0x01             | _B_KEYSNS
        moveq   #0x02, d0               | _B_SFTSNS
        trap    #15
        andi.l  #0xFFFF, d0
        result  2, d0
        rom_done
