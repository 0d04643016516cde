;; sn7play: plays an sn7 stream on the Master System's SN76489 (port 0x7F),
;; one call of sn7_frame a frame. Assembles with sdasz80; the entry points
;; follow SDCC's register calling convention (__sdcccall(1)), see sn7play.h.
;;
;; Stream: a 16-bit little-endian loop word (offset from byte 0, 0 = no
;; loop), then one-byte codes:
;;   0x00-0x3F, 0x80-0xFF  written to the PSG in order
;;   0x40 + k (k 0-31)     ends the frame; the next k frames read nothing
;;   0x60                  end: on at the loop word's offset in the same
;;                         frame, or (loop word 0) silence and stop
;; 0x61-0x7F never occur in a stream; they are taken as waits.
;;
;; A banked stream runs on through consecutive 16 KB banks paged into
;; slot 2 (0x8000-0xBFFF) through the Sega mapper register at 0xFFFF.
;; Uses A, BC, DE, HL and flags only (IX and IY are left alone).
;;
;; With SN7_SHORT_WAIT set to 1, a wait of more than one frame lasts one
;; frame too few: the damaged player that the emulator test must catch (the
;; build makes it from a copy of this file with that one line changed).

        .module sn7play
        .globl  _sn7_play, _sn7_play_banked, _sn7_stop, _sn7_frame, _sn7_playing

PSG          = 0x7F
MAPPER_SLOT2 = 0xFFFF           ; write: bank in slot 2; read: last bank written (RAM)
SLOT2_END    = 0xC0             ; high byte just past slot 2
SLOT2        = 0x80

SN7_SHORT_WAIT = 0

        .area   _DATA
;; The whole state: 8 bytes.
sn7_ptr:      .ds 2             ; next code; 0 when stopped
sn7_wait:     .ds 1             ; frames still to skip
sn7_bank:     .ds 1             ; bank holding sn7_ptr (banked streams)
sn7_limit:    .ds 1             ; SLOT2_END for a banked stream, else 0
sn7_loop:     .ds 2             ; where the end code goes on; 0 = no loop
sn7_loopbank: .ds 1             ; bank holding sn7_loop

        .area   _CODE

;; void sn7_play(const void *stream)  -- HL = stream, read where it lies.
_sn7_play::
        call    halt_player
        ld      (sn7_limit), a  ; A = 0: not banked
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; HL = first code
        push    hl
        ld      a, d
        or      e
        jr      z, play_noloop
        dec     hl
        dec     hl
        add     hl, de          ; stream + loop word
        ex      de, hl
play_noloop:
        ld      (sn7_loop), de  ; 0 when the loop word is 0
        pop     hl
        ld      (sn7_ptr), hl   ; last: from here on sn7_frame plays
        ret

;; void sn7_play_banked(unsigned char bank, const void *address)
;; A = bank paged into slot 2, DE = address in 0x8000-0xBFFF.
_sn7_play_banked::
        ld      c, a
        call    halt_player
        ld      a, (MAPPER_SLOT2)
        push    af              ; the caller's bank, put back at the end
        ld      a, #SLOT2_END
        ld      (sn7_limit), a
        ld      a, c
        ld      (sn7_bank), a
        ld      (MAPPER_SLOT2), a
        push    bc              ; C = first bank
        push    de              ; first address
        ex      de, hl
        ld      e, (hl)         ; loop word, low byte
        call    step
        ld      d, (hl)         ; high byte, maybe in the next bank
        call    step            ; HL = first code, sn7_bank its bank
        ld      (sn7_loop), hl  ; kept there while the loop is worked out
        pop     hl              ; first address
        pop     bc
        ld      a, d
        or      e
        jr      z, banked_noloop
        ld      b, c
        call    locate          ; A = bank, HL = address of the loop
        ld      (sn7_loopbank), a
        jr      banked_loop_set
banked_noloop:
        ld      h, a            ; A = 0 here
        ld      l, a
banked_loop_set:
        ex      de, hl
        ld      hl, (sn7_loop)  ; first code
        ld      (sn7_loop), de
        pop     af
        ld      (MAPPER_SLOT2), a
        ld      (sn7_ptr), hl   ; last: from here on sn7_frame plays
        ret

;; Stops the player (so that an interrupt calling sn7_frame meanwhile finds
;; it stopped) and clears its wait. Returns A = 0. Keeps BC, DE, HL.
halt_player:
        push    hl
        ld      hl, #0
        ld      (sn7_ptr), hl
        pop     hl
        xor     a
        ld      (sn7_wait), a
        ret

;; HL + 1 in a banked stream: past 0xBFFF the next bank comes in at 0x8000.
step:
        inc     hl
        ld      a, h
        cp      #SLOT2_END
        ret     nz
        ld      h, #SLOT2
next_bank:
        ld      a, (sn7_bank)
        inc     a
        ld      (sn7_bank), a
        ld      (MAPPER_SLOT2), a
        ret

;; Bank B, address HL (slot 2) plus offset DE -> A = bank, HL = address.
locate:
        res     7, h            ; offset into bank B, 0-0x3FFF
        add     hl, de          ; up to 17 bits
        ld      a, #0
        rla                     ; bit 16
        sla     h
        rla
        sla     h
        rla                     ; A = whole banks moved
        srl     h
        srl     h
        set     7, h            ; back into 0x8000-0xBFFF
        add     a, b
        ret

;; void sn7_stop(void)
_sn7_stop::
        call    halt_player
silence:
        ld      a, #0x9F
        out     (PSG), a
        ld      a, #0xBF
        out     (PSG), a
        ld      a, #0xDF
        out     (PSG), a
        ld      a, #0xFF
        out     (PSG), a
        ret

;; unsigned char sn7_playing(void) -- 1 while playing, else 0; in A (and L,
;; for callers of the older stack convention).
_sn7_playing::
        ld      hl, (sn7_ptr)
        ld      a, h
        or      l
        jr      z, playing_done
        ld      a, #1
playing_done:
        ld      l, a
        ret

;; void sn7_frame(void) -- once a frame.
_sn7_frame::
        ld      a, (sn7_wait)
        or      a
        jr      nz, frame_skip
        ld      hl, (sn7_ptr)
        ld      a, h
        or      l
        ret     z               ; stopped
        ld      c, #PSG
        ld      a, (sn7_limit)
        ld      d, a
        or      a
        jr      z, codes        ; not banked: read it where it lies
        ld      a, (MAPPER_SLOT2)
        push    af              ; the caller's bank
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
        call    codes
        pop     af
        ld      (MAPPER_SLOT2), a
        ret
frame_skip:
        dec     a
        ld      (sn7_wait), a
        ret

;; Reads codes from HL until a wait or the end. C = PSG, D = sn7_limit.
codes:
        ld      b, (hl)
        inc     l
        jr      z, codes_carry
codes_got:
        ld      a, b
        add     a, a            ; S = bit 6, carry = bit 7
        jp      p, codes_write  ; 0x00-0x3F, 0x80-0xBF
        jr      c, codes_write  ; 0xC0-0xFF
        ld      a, b
        cp      #0x60
        jr      z, codes_end
        and     #0x1F           ; wait of A + 1 frames
        .if     SN7_SHORT_WAIT
        jr      z, codes_wait
        dec     a
codes_wait:
        .endif
        ld      (sn7_wait), a
        ld      (sn7_ptr), hl
        ret
codes_write:
        out     (c), b
        jp      codes
codes_carry:
        inc     h
        ld      a, h
        cp      d
        jr      nz, codes_got
        ld      h, #SLOT2       ; past the bank: the next one at 0x8000
        call    next_bank
        jr      codes_got
codes_end:
        ld      hl, (sn7_loop)
        ld      a, h
        or      l
        jr      z, codes_stop
        ld      a, (sn7_loopbank)
        ld      (sn7_bank), a
        inc     d
        dec     d
        jr      z, codes        ; not banked
        ld      (MAPPER_SLOT2), a
        jr      codes
codes_stop:
        ld      (sn7_ptr), hl   ; HL = 0: stopped
        jp      silence
