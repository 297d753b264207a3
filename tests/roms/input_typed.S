| Keys pressed by the input script that type characters (KEY 0): each
| _B_KEYINP waits for the next entry of the IOCS key buffer.
| Results: 0-3 the first four entries.
        .include "report.inc"

        reset_vectors STACK_TOP, start

        .text
start:
        rom_init
        .irp    slot, 0, 1, 2, 3
        iocs_result \slot, 0x00        | _B_KEYINP
        .endr
        rom_done
