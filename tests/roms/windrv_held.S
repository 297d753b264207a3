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

        .equ    PORT, 0xE9F000
        .equ    REQUEST, 0x2000
        .equ    NAMESTS, 0x2100
        .equ    FCB, 0x2200
        .equ    DATA, 0x2300
        .equ    CMD_INIT, 0x40
        .equ    CMD_DELETE, 0x45
        .equ    CMD_CREATE, 0x49
        .equ    CMD_OPEN, 0x4A
        .equ    CMD_READ, 0x4C
        .equ    REQ_UNIT, 1
        .equ    REQ_BYTE13, 13
        .equ    REQ_ARG1, 14
        .equ    REQ_ARG2, 18
        .equ    REQ_ARG3, 22
        .equ    FCB_MODE, 14
        .equ    ATTR_ARCHIVE, 0x20
        .equ    READ_BYTES, 16

        .macro  command code:req
        moveq   #\code, d0
        move.b  d0, PORT
        .endm

        .text
start:
        rom_init
        lea     REQUEST, a5
        clr.b   REQ_UNIT(a5)
        clr.b   FCB                     | first drive number 0
        move.l  #FCB, REQ_ARG3(a5)
        command CMD_INIT

        lea     name_record, a0
        lea     NAMESTS, a1
        moveq   #88 - 1, d1
1:      move.b  (a0)+, (a1)+
        dbra    d1, 1b
        move.l  #NAMESTS, REQ_ARG1(a5)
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
