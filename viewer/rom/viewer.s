;; The viewer's cartridge code: sets the VDP up in mode 4 (192 lines, name
;; table at 0x3800, sprites off), clears the video memory, copies the blocks
;; of the load list to VRAM and colour RAM, turns the display on, marks the
;; picture as up and waits. smsview puts its data after this code and fills
;; in the load list; the same code runs on the Master System and the Game
;; Gear (whose colour RAM takes 2 bytes a colour).

        .module viewer

VDP_DATA    = 0xBE      ; VRAM / colour RAM data port
VDP_CONTROL = 0xBF      ; address and register port; status on read
REG_WRITE   = 0x80      ; code bits 7-6 = 10: write a VDP register
VRAM_WRITE  = 0x40      ; code bits 7-6 = 01: write VRAM
SPRITES     = 0x3F00    ; sprite attribute table (register 5 = 0xFF)
SPRITE_END  = 0xD0      ; a sprite Y of 0xD0 ends the list (192 lines)
PICTURE_UP  = 0xC000    ; RAM byte set to PICTURE_MARK once the display is on
PICTURE_MARK = 0xA5

        .area   _HEADER (ABS)
        .org    0x0000
        di
        im      1
        jp      main

;; smsview checks the mark before it fills in the load list.
        .org    0x0008
        .ascii  "smsview "

;; The load list: up to 6 blocks of 6 bytes each, then a length of 0.
;; A block: its length (1 to 65535 bytes), where its bytes lie in the
;; cartridge, and the VDP address word to send first (0x4000 + address for
;; VRAM, 0xC000 + address for colour RAM), each 16 bits, low byte first.
        .org    0x0010
load_list:
        .dw     0, 0, 0,  0, 0, 0,  0, 0, 0
        .dw     0, 0, 0,  0, 0, 0,  0, 0, 0
        .dw     0

;; Frame interrupt: never enabled.
        .org    0x0038
        reti

;; Pause button (Master System).
        .org    0x0066
        retn

        .org    0x0080
main:
        ld      sp, #0xDFF0
        xor     a
        ld      (PICTURE_UP), a
        in      a, (VDP_CONTROL)        ; clears pending status and the port latch
        ld      hl, #vdp_registers
        ld      b, #vdp_registers_end - vdp_registers
        ld      c, #VDP_CONTROL
        otir                            ; pairs of (value, 0x80 + register)

        ld      hl, #VRAM_WRITE << 8    ; all 16 KB of VRAM to 0
        call    set_address
        xor     a
        ld      d, #64                  ; 64 x 256 bytes; the display is off,
        ld      b, a                    ; so the VDP takes bytes at any rate
clear:
        out     (VDP_DATA), a
        djnz    clear
        dec     d
        jr      nz, clear

        ld      hl, #(VRAM_WRITE << 8) | SPRITES
        call    set_address
        ld      a, #SPRITE_END          ; the first sprite ends the list: none
        out     (VDP_DATA), a

        ld      ix, #load_list
next_block:
        ld      c, 0 (ix)
        ld      b, 1 (ix)
        ld      a, b
        or      c
        jr      z, display_on
        ld      l, 4 (ix)
        ld      h, 5 (ix)
        call    set_address
        ld      l, 2 (ix)
        ld      h, 3 (ix)
copy:
        ld      a, (hl)
        out     (VDP_DATA), a
        inc     hl
        dec     bc
        ld      a, b
        or      c
        jr      nz, copy
        ld      de, #6
        add     ix, de
        jr      next_block

display_on:
        ld      a, #0xC0                ; register 1: display on, no frame interrupt
        out     (VDP_CONTROL), a
        ld      a, #REG_WRITE | 1
        out     (VDP_CONTROL), a
        ld      a, #PICTURE_MARK
        ld      (PICTURE_UP), a
idle:
        jr      idle

;; Sends the VDP address word HL (command bits included), low byte first.
set_address:
        ld      a, l
        out     (VDP_CONTROL), a
        ld      a, h
        out     (VDP_CONTROL), a
        ret

;; Register values, each followed by its register number with the write code.
vdp_registers:
        .db     0x04, REG_WRITE | 0     ; mode 4, no line interrupt, no left blank
        .db     0x80, REG_WRITE | 1     ; display off, 192 lines, 8 x 8 sprites
        .db     0xFF, REG_WRITE | 2     ; name table at 0x3800
        .db     0xFF, REG_WRITE | 3     ; colour table: all bits set in mode 4
        .db     0xFF, REG_WRITE | 4     ; pattern table: all bits set in mode 4
        .db     0xFF, REG_WRITE | 5     ; sprite attribute table at 0x3F00
        .db     0xFB, REG_WRITE | 6     ; sprite patterns from 0x0000
        .db     0x00, REG_WRITE | 7     ; border: colour RAM entry 16
        .db     0x00, REG_WRITE | 8     ; no horizontal scroll
        .db     0x00, REG_WRITE | 9     ; no vertical scroll
        .db     0xFF, REG_WRITE | 10    ; line counter: never reached
vdp_registers_end:
