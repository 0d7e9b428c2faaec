| The demo game: draws the level layout that lies in work RAM at 0xFF8000,
| 256 bytes a row, rows 0 to 16, and draws it again every frame, so that the
| bytes a savestate brings are what it shows. Each byte is one 8 x 8 block:
| a frame in the colour of its high digit around a fill in the colour of its
| low digit. Left and right on the first pad move the view along the level.
|
| The demo savestate starts the processor at start, right after the header,
| with whatever the savestate holds in the video chip: start sets up all of
| it again and leaves work RAM alone. Started without a savestate, the game
| first fills the layout with every byte value, one row after another.

        .equ    LAYOUT,      0xFF8000
        .equ    LAYOUT_END,  0xFF9001       | 4097 bytes
        .equ    STACK,       0xFFFE00
        .equ    VDP_DATA,    0xC00000
        .equ    VDP_CONTROL, 0xC00004
        .equ    Z80_BUS,     0xA11100
        .equ    Z80_RESET,   0xA11200
        .equ    VERSION,     0xA10001
        .equ    TMSS,        0xA14000
        .equ    PAD1_DATA,   0xA10003
        .equ    PAD1_CTRL,   0xA10009
        .equ    COLUMNS,     40             | shown, of the 128 the level has
        .equ    ROWS,        17
        .equ    FIRST_ROW,   5              | of the screen

        .section .text
vectors:
        .long   STACK
        .long   reset
        .rept   62
        .long   halt
        .endr

        .org    0x100
header:
        .ascii  "SEGA MEGA DRIVE "
        .ascii  "(C)MIRV 2027.JAN"
        .ascii  "MIRVO DEMO LEVEL                                "
        .ascii  "MIRVO DEMO LEVEL                                "
        .ascii  "GM 00000000-00"
        .word   0
        .ascii  "J               "
        .long   0, rom_end - 1
        .long   0xFF0000, 0xFFFFFF
        .ascii  "            "
        .ascii  "            "
        .ascii  "                                        "
        .ascii  "JUE             "

        .org    0x200
        .global start
start:
        move.w  #0x2700, %sr
        movea.l #STACK, %sp
        | The sound processor runs whatever program the savestate left it,
        | which could write into the level: hold it in reset first.
        move.w  #0x100, Z80_BUS
        move.w  #0, Z80_RESET
        | Consoles with TMSS need the word before the video chip answers.
        move.b  VERSION, %d0
        andi.b  #0x0F, %d0
        beq.s   1f
        move.l  #0x53454741, TMSS
1:
        lea     VDP_CONTROL, %a1
        lea     VDP_DATA, %a2
        move.w  (%a1), %d0                  | ends a half-written command
        lea     registers(%pc), %a0
        moveq   #(registers_end - registers) / 2 - 1, %d0
2:      move.w  (%a0)+, (%a1)
        dbra    %d0, 2b

        | Video RAM, scroll RAM and colours cleared of what the savestate held.
        moveq   #0, %d1
        move.l  #0x40000000, (%a1)          | video RAM from 0
        move.w  #0x7FFF, %d0
3:      move.w  %d1, (%a2)
        dbra    %d0, 3b
        move.l  #0x40000010, (%a1)          | vertical scroll RAM
        moveq   #39, %d0
4:      move.w  %d1, (%a2)
        dbra    %d0, 4b
        move.l  #0xC0000000, (%a1)          | colour RAM
        lea     colours(%pc), %a0
        moveq   #15, %d0
5:      move.w  (%a0)+, (%a2)
        dbra    %d0, 5b
        moveq   #47, %d0
6:      move.w  %d1, (%a2)
        dbra    %d0, 6b

        | One pattern for each byte value, from video RAM 0 on.
        move.l  #0x40000000, (%a1)
        moveq   #0, %d2
7:      move.l  %d2, %d0
        lsr.l   #4, %d0
        bsr.w   spread
        move.l  %d0, %d3                    | frame: every pixel the high digit
        move.l  %d2, %d0
        andi.l  #0x0F, %d0
        bsr.w   spread
        andi.l  #0x0FFFFFF0, %d0
        move.l  %d3, %d4
        andi.l  #0xF000000F, %d4
        or.l    %d0, %d4                    | inner rows: the low digit inside
        move.l  %d3, (%a2)
        moveq   #5, %d0
8:      move.l  %d4, (%a2)
        dbra    %d0, 8b
        move.l  %d3, (%a2)
        addq.w  #1, %d2
        cmpi.w  #256, %d2
        bne.s   7b

        move.b  #0x40, PAD1_CTRL            | the select line is an output
        move.b  #0x40, PAD1_DATA
        moveq   #0, %d7                     | first column shown

frame:
        | Waits for the end of one vertical blank and the start of the next.
1:      move.w  (%a1), %d0
        btst    #3, %d0
        bne.s   1b
2:      move.w  (%a1), %d0
        btst    #3, %d0
        beq.s   2b

        move.b  PAD1_DATA, %d0              | ..CBRLDU, a pressed button 0
        btst    #2, %d0
        bne.s   3f
        tst.w   %d7
        beq.s   3f
        subq.w  #1, %d7
3:      btst    #3, %d0
        bne.s   4f
        cmpi.w  #128 - COLUMNS, %d7
        beq.s   4f
        addq.w  #1, %d7
4:
        | The layout into plane A, one row of blocks for each layout row.
        lea     LAYOUT, %a0
        adda.w  %d7, %a0
        lea     LAYOUT_END, %a4
        move.l  #0x40000003 + (((0xC000 + FIRST_ROW * 128) & 0x3FFF) << 16), %d6
        moveq   #ROWS - 1, %d1
5:      move.l  %d6, (%a1)
        movea.l %a0, %a3
        moveq   #COLUMNS - 1, %d2
6:      moveq   #0, %d0
        cmpa.l  %a4, %a3                    | past the layout's last byte
        bcc.s   7f
        move.b  (%a3), %d0
7:      addq.l  #1, %a3
        move.w  %d0, (%a2)
        dbra    %d2, 6b
        addi.l  #128 << 16, %d6
        lea     256(%a0), %a0
        dbra    %d1, 5b
        bra.s   frame

| From power-on: no level in RAM yet.
reset:
        lea     LAYOUT, %a0
        move.w  #LAYOUT_END - LAYOUT - 1, %d0
1:      move.b  %d0, (%a0)+
        dbra    %d0, 1b
        bra     start

| d0: a digit; gives it in all eight digits of d0. Uses d1.
spread:
        move.l  %d0, %d1
        lsl.l   #4, %d1
        or.l    %d1, %d0
        move.l  %d0, %d1
        lsl.l   #8, %d1
        or.l    %d1, %d0
        move.l  %d0, %d1
        swap    %d1
        clr.w   %d1
        or.l    %d1, %d0
        rts

| Any exception: there is nothing to go back to.
halt:
        bra.s   halt

registers:
        .word   0x8004                      | no line interrupt
        .word   0x8144                      | display on, mode 5, no frame interrupt
        .word   0x8230                      | plane A at 0xC000
        .word   0x833C                      | window at 0xF000
        .word   0x8407                      | plane B at 0xE000
        .word   0x856C                      | sprites at 0xD800
        .word   0x8600
        .word   0x8700                      | backdrop: colour 0
        .word   0x8800
        .word   0x8900
        .word   0x8AFF
        .word   0x8B00                      | whole-screen scrolling
        .word   0x8C81                      | 40 cells wide
        .word   0x8D3F                      | horizontal scroll at 0xFC00
        .word   0x8E00
        .word   0x8F02                      | each write steps 2 bytes
        .word   0x9001                      | planes 64 x 32 cells
        .word   0x9100
        .word   0x9200
registers_end:

| 0BGR. The demo level's sky (01), ground (12), earth (24), blocks (33) and
| posts (47) take the first eight.
colours:
        .word   0x0000, 0x0EA6, 0x00C0, 0x00EE, 0x0248, 0x000E, 0x0EEE, 0x008E
        .word   0x0888, 0x0006, 0x0060, 0x0800, 0x0EE0, 0x0E0E, 0x0804, 0x0CCC

        .balign 2
rom_end:
