| The host drive on a file drive 0 holds as its image ("DISK.DIM" in the
| unit's folder): creating over it and deleting it are refused, reading it
| is not.
|
| Results:
|    0  create over it (mode 0, truncating): -33
|    1  open it for reading: 0
|    2  read 16 bytes: 16
|    3  delete it: -33
        .include "report.inc"

        reset_vectors STACK_TOP, start

        .include "windrv_port.inc"
        .equ    READ_BYTES, 16

        .text
start:
        rom_init
        init_first_unit

        set_name name_record
        clr.l   REQ_ARG2(a5)            | mode 0: truncate the file there
        move.b  #ATTR_ARCHIVE, REQ_BYTE13(a5)
        command CMD_CREATE
        result  0, REQ_ARG2(a5)

        move.l  #NAMESTS, REQ_ARG1(a5)
        clr.b   FCB + FCB_MODE
        command CMD_OPEN
        result  1, REQ_ARG2(a5)

        move.l  #DATA, REQ_ARG1(a5)
        move.l  #READ_BYTES, REQ_ARG2(a5)
        command CMD_READ
        result  2, REQ_ARG2(a5)

        move.l  #NAMESTS, REQ_ARG1(a5)
        command CMD_DELETE
        result  3, REQ_ARG2(a5)
        rom_done

| Drive 0, the root (a lone TAB), "DISK" + "DIM", no long name.
name_record:
        .byte   0, 0, 9
        .fill   64, 1, 0
        .ascii  "DISK    DIM"
        .fill   10, 1, 0
        .even
