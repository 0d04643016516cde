; Master System picture viewer.
;
; Shows one screen built from three files that are put in when the ROM is
; assembled: tile patterns (loaded from tile TILE_BASE on), the colour RAM,
; and a name table. The VDP runs in mode 4 with 192 lines; sprites are
; switched off.
;
; Assemble from a folder that holds the three files, naming the first tile:
;   pasmo --equ TILE_BASE=256 --bin viewer.asm viewer.sms
;   tiles.bin    pattern bytes, 32 per tile, at most 448 - TILE_BASE tiles:
;                tiles 448-511 would lie under the name table at 0x3800
;   colours.bin  colour bytes (00BBGGRR), at most 32: entries 0-15 are the
;                background palette, 16-31 the sprite palette (name-table
;                entries with bit 11 set); entries left out stay black
;   names.bin    name-table entries, 2 bytes each (low byte first), at most
;                32 x 28 of them
; The 16-bit checksum in the header at 0x7FF0 is filled in afterwards.

VDP_DATA        equ 0xBE        ; VRAM / CRAM data port
VDP_CONTROL     equ 0xBF        ; address and register port; status on read

VRAM_WRITE      equ 0x40        ; code bits 7-6 = 01: write VRAM
REG_WRITE       equ 0x80        ; code bits 7-6 = 10: write a VDP register
CRAM_WRITE      equ 0xC0        ; code bits 7-6 = 11: write colour RAM

TILES_VRAM      equ TILE_BASE * 32  ; 32 bytes a tile from VRAM 0x0000
NAMES_VRAM      equ 0x3800      ; name table, selected by register 2 = 0xFF
SPRITES_VRAM    equ 0x3F00      ; sprite attribute table, register 5 = 0xFF

SPRITE_END      equ 0xD0        ; a sprite Y of 0xD0 ends the sprite list
                                ; (192-line mode)

        org 0x0000
reset:
        di
        im 1
        ld sp, 0xDFF0
        jp main

        org 0x0038
frame_interrupt:                ; never enabled; present for safety
        reti

        org 0x0066
pause_button:                   ; the pause button raises an NMI
        retn

        org 0x0080
main:
        in a, (VDP_CONTROL)     ; clear pending status, reset the port latch
        ld hl, vdp_registers
        ld b, vdp_registers_end - vdp_registers
        ld c, VDP_CONTROL
        otir                    ; pairs of (value, 0x80 | register)

        ld hl, 0x0000           ; clear all 16 KiB of VRAM
        call set_vram_write
        call clear_vram

        ld hl, TILES_VRAM
        call set_vram_write
        ld hl, tiles
        ld bc, tiles_end - tiles
        call copy_to_vdp

        ld hl, NAMES_VRAM
        call set_vram_write
        ld hl, names
        ld bc, names_end - names
        call copy_to_vdp

        ld hl, SPRITES_VRAM     ; first sprite Y ends the list: no sprites
        call set_vram_write
        ld a, SPRITE_END
        out (VDP_DATA), a

        call set_cram_write     ; all 32 colours black, then the file's
        xor a
        ld b, 32
clear_colour:
        out (VDP_DATA), a
        djnz clear_colour
        call set_cram_write
        ld hl, colours
        ld bc, colours_end - colours
        call copy_to_vdp

        ld a, 0xC0              ; register 1: display on, no frame interrupt
        out (VDP_CONTROL), a
        ld a, REG_WRITE | 1
        out (VDP_CONTROL), a

idle:
        jr idle

; Point the VDP's address at HL for VRAM writes.
set_vram_write:
        ld a, l
        out (VDP_CONTROL), a
        ld a, h
        or VRAM_WRITE
        out (VDP_CONTROL), a
        ret

; Point the VDP's address at colour RAM entry 0 for writes.
set_cram_write:
        xor a
        out (VDP_CONTROL), a
        ld a, CRAM_WRITE
        out (VDP_CONTROL), a
        ret

; Write 16384 zero bytes to the data port (the display is off, so the VDP
; takes bytes at any rate).
clear_vram:
        xor a
        ld d, 64                ; 64 x 256 bytes
clear_block:
        ld b, 0
clear_byte:
        out (VDP_DATA), a
        djnz clear_byte
        dec d
        jr nz, clear_block
        ret

; Send BC bytes from HL to the data port; BC may be 0.
copy_to_vdp:
        ld a, b
        or c
        ret z
        ld a, (hl)
        out (VDP_DATA), a
        inc hl
        dec bc
        jr copy_to_vdp

; Register values, each followed by its register number with the write code.
vdp_registers:
        defb 0x04, REG_WRITE | 0    ; mode 4, no line interrupt, no left blank
        defb 0x80, REG_WRITE | 1    ; display off, 192 lines, 8x8 sprites
        defb 0xFF, REG_WRITE | 2    ; name table at 0x3800
        defb 0xFF, REG_WRITE | 3    ; colour table: all bits set in mode 4
        defb 0xFF, REG_WRITE | 4    ; pattern table: all bits set in mode 4
        defb 0xFF, REG_WRITE | 5    ; sprite attribute table at 0x3F00
        defb 0xFB, REG_WRITE | 6    ; sprite patterns from 0x0000
        defb 0x00, REG_WRITE | 7    ; border: colour RAM entry 16
        defb 0x00, REG_WRITE | 8    ; no horizontal scroll
        defb 0x00, REG_WRITE | 9    ; no vertical scroll
        defb 0xFF, REG_WRITE | 10   ; line counter: never reached
vdp_registers_end:

tiles:
        incbin "tiles.bin"
tiles_end:
colours:
        incbin "colours.bin"
colours_end:
names:
        incbin "names.bin"
names_end:

; Header read by the console's boot ROM.
        org 0x7FF0
        defm "TMR SEGA"
        defb 0x00, 0x00             ; reserved
        defw 0x0000                 ; checksum of 0x0000-0x7FEF, set later
        defb 0x00, 0x00             ; product code (BCD)
        defb 0x00                   ; product code high nibble, version
        defb 0x4C                   ; export Master System, 32 KiB checksummed
