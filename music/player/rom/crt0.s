;; Start-up code of the cartridge smsplay builds: vectors, the frame
;; interrupt, the place where smsplay writes where the tune lies, and the
;; console set-up before main(). Nothing here touches the sound generator.

        .module crt0
        .globl  _main, _smsplay_tune, _smsplay_effects

VDP_CONTROL = 0xBF

        .area   _HEADER (ABS)
        .org    0x0000
        di
        im      1
        jp      init

;; The tune: smsplay checks the mark and fills in the bank (0: the stream
;; is read where it lies, else paged into slot 2) and the address.
        .org    0x0008
        .ascii  "sn7 tune"
_smsplay_tune::
        .db     0
        .dw     0

;; The effects: smsplay fills in the address of a table of (frame, effect)
;; pairs of 16 bits each, by frame, ended by frame 0xFFFF; 0 for none.
        .org    0x0018
        .ascii  "sn7 sfx "
_smsplay_effects::
        .dw     0

;; Frame interrupt: reading the VDP status acknowledges it; main() wakes
;; from its halt and calls sn7_frame.
        .org    0x0038
        push    af
        in      a, (VDP_CONTROL)
        pop     af
        ei
        reti

;; Pause button.
        .org    0x0066
        retn

;; Area order: code and constant data from 0x0080, RAM from 0xC000.
        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP

        .area   _CODE
init:
        ld      sp, #0xDFF0
        ;; Sega mapper: no cartridge RAM, banks 0, 1 and 2 in slots 0-2.
        xor     a
        ld      (0xFFFC), a
        ld      (0xFFFD), a
        inc     a
        ld      (0xFFFE), a
        inc     a
        ld      (0xFFFF), a
        ;; VDP: mode 4, display off, frame interrupt on.
        ld      hl, #vdp_registers
        ld      b, #vdp_registers_end - vdp_registers
        ld      c, #VDP_CONTROL
        otir
        call    gsinit
        jp      _main

vdp_registers:
        .db     0x04, 0x80      ; R0: mode 4, no line interrupt
        .db     0xA0, 0x81      ; R1: display off, frame interrupt
vdp_registers_end:

        .area   _GSINIT
gsinit:
        ;; Initialised C globals: copy their values to RAM.
        ld      bc, #l__INITIALIZER
        ld      a, b
        or      c
        jr      z, gsinit_next
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
gsinit_next:

        .area   _GSFINAL
        ret
