;; sn7z_decode: a prototype of sn7play with the compressed form (sn7z) added,
;; to measure its decode path before it goes into sn7play.s. Same calls.
;;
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

        .module sn7z_decode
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
;; Compressed streams: the references pending, at most two, each entry in
;; use while its address's high byte is not 0 (no stream lies below
;; 0x0100). The outer one (entry 0) is always met at the top level, so what
;; is left of the top level after it needs no keeping.
sn7_left:     .ds 1             ; waits the innermost pending reference still plays
                                ; (at the top level it counts down and is not read)
sn7_e0_ret:   .ds 2             ; where the top level goes on
sn7_e0_bank:  .ds 1
sn7_e1_ret:   .ds 2             ; where entry 0's level goes on; high byte 0 = free
sn7_e1_bank:  .ds 1
sn7_e1_left:  .ds 1             ; waits left of entry 0's level then

        .area   _CODE

;; void sn7_play(const void *stream)  -- HL = stream, read where it lies.
_sn7_play::
        call    halt_player
        ld      (sn7_limit), a  ; A = 0: not banked
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; HL = first code
        call    is_mark
        jr      nz, play_plain
        ld      a, #1
        ld      (sn7_limit), a  ; compressed, not banked
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; the loop word; HL = first code
        push    hl
        ld      a, d
        or      e
        jr      z, play_noloop
        ld      bc, #-4
        add     hl, bc          ; the stream's first byte
        jr      play_loop_at
play_plain:
        push    hl
        ld      a, d
        or      e
        jr      z, play_noloop
        dec     hl
        dec     hl
play_loop_at:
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
        call    set_bank
        push    bc              ; C = first bank
        push    de              ; first address
        ex      de, hl
        ld      e, (hl)         ; loop word, low byte
        call    step
        ld      d, (hl)         ; high byte, maybe in the next bank
        call    step            ; HL = first code, sn7_bank its bank
        call    is_mark
        jr      nz, banked_plain
        ld      a, #SLOT2_END + 1
        ld      (sn7_limit), a  ; compressed, banked
        ld      e, (hl)
        call    step
        ld      d, (hl)
        call    step            ; the loop word; HL = first code
banked_plain:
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

;; Z when DE is the compressed form's mark, the loop word 1.
is_mark:
        ld      a, e
        dec     a
        or      d
        ret

;; Stops the player (so that an interrupt calling sn7_frame meanwhile finds
;; it stopped) and clears its wait and what was pending. Returns A = 0.
;; Keeps BC, DE, HL.
halt_player:
        push    hl
        ld      hl, #0
        ld      (sn7_ptr), hl
        pop     hl
        xor     a
        ld      (sn7_wait), a
        ld      (sn7_e0_ret + 1), a
        ld      (sn7_e1_ret + 1), a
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
;; Bank A into slot 2, as the stream's (the one mapper write of the frame
;; code but the give-back, which keeps the number of them low).
set_bank:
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
        jr      z, codes        ; plain, not banked: read it where it lies
        jp      po, zframe      ; compressed: bit 0 set, odd parity (0x01, 0xC1)
        ld      a, (MAPPER_SLOT2)
        push    af              ; the caller's bank
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
        call    codes
frame_restore:
        pop     af
        ld      (MAPPER_SLOT2), a
        ret
zframe:
        jp      p, zcodes       ; not banked (D = 0x01)
        ld      a, (MAPPER_SLOT2)
        push    af
        ld      a, (sn7_bank)
        call    set_bank
        call    zcodes
        jr      frame_restore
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
        call    nz, set_bank    ; banked
        jr      codes
codes_stop:
        ld      (sn7_ptr), hl   ; HL = 0: stopped
        jp      silence

;; The compressed form. Reads codes from HL until a wait or the end, as
;; codes does, with references: C = PSG, D = sn7_limit (bit 7 set when
;; banked).
zcodes:
        ld      b, (hl)
        inc     l
        jr      z, zcarry
zgot:
        ld      a, b
        add     a, a            ; S = bit 6, carry = bit 7
        jp      p, zwrite       ; 0x00-0x3F, 0x80-0xBF
        jr      c, zwrite       ; 0xC0-0xFF
        ld      a, b
        cp      #0x50
        jr      nc, zhigh
        and     #0x0F           ; a wait of A + 1 frames
        .if     SN7_SHORT_WAIT
        jr      z, zwait
        dec     a
zwait:
        .endif
        ld      (sn7_wait), a
        ld      (sn7_ptr), hl
        ld      hl, #sn7_left
        dec     (hl)
        ret     nz
;; The innermost pending reference has played its last wait: its level
;; goes on. (At the top level the count only ran round.)
        ld      hl, (sn7_e1_ret)
        ld      a, h
        or      a
        jr      nz, zpop1
        ld      hl, (sn7_e0_ret)
        ld      a, h
        or      a
        ret     z
        ld      (sn7_ptr), hl
        ld      a, (sn7_e0_bank)
        ld      (sn7_bank), a
        xor     a
        ld      (sn7_e0_ret + 1), a
        ret
zpop1:
        ld      (sn7_ptr), hl
        ld      a, (sn7_e1_bank)
        ld      (sn7_bank), a
        ld      a, (sn7_e1_left)
        ld      (sn7_left), a
        xor     a
        ld      (sn7_e1_ret + 1), a
        ret
zwrite:
        out     (c), b
        jp      zcodes
zcarry:
        call    zpage
        jr      zgot
;; L ran past 0xFF: the next page, or past slot 2 the next bank. Uses A.
zpage:
        inc     h
        ld      a, d
        and     #SLOT2_END
        cp      h
        ret     nz
        ld      h, #SLOT2
        jp      next_bank
;; 0x50-0x7F (A = B), the nearest references first.
zhigh:
        cp      #0x70
        jr      nc, znear1      ; 0x70-0x7F
        cp      #0x60
        jr      c, znear2       ; 0x50-0x5F
        jp      z, zend
        cp      #0x6E
        jr      c, zfar         ; 0x61-0x6D
        jp      nz, zskip       ; 0x6F
        ld      b, (hl)         ; 0x6E: the waits in a byte of their own
        inc     l
        call    z, zpage
        jr      zfar_distance
zfar:
        sub     #0x60
        ld      b, a
zfar_distance:
        ld      e, (hl)
        inc     l
        call    z, zpage
        ld      c, (hl)
        inc     l
        call    z, zpage
        jr      zref
znear2:
        ld      b, #2
        jr      znear
znear1:
        ld      b, #1
znear:
        and     #0x0F
        ld      c, a
        ld      e, (hl)
        inc     l
        call    z, zpage
;; A reference: B waits from C:E bytes back from HL, where its level goes
;; on. Pending unless it plays to the end of the level it is met in.
zref:
        ld      a, (sn7_e0_ret + 1)
        or      a
        jr      z, zpush0       ; at the top level
        ld      a, (sn7_left)
        sub     b
        jr      c, ztarget      ; more waits than its level has left
        jr      z, ztarget      ; as many
        ld      (sn7_e1_left), a
        ld      (sn7_e1_ret), hl
        ld      a, (sn7_bank)
        ld      (sn7_e1_bank), a
        jr      zpushed
zpush0:
        ld      (sn7_e0_ret), hl
        ld      a, (sn7_bank)
        ld      (sn7_e0_bank), a
zpushed:
        ld      a, b
        ld      (sn7_left), a
ztarget:
        bit     7, d
        jr      nz, ztarget_banked
        ld      a, l
        sub     e
        ld      l, a
        ld      a, h
        sbc     a, c
        ld      h, a
        ld      c, #PSG
        jp      zcodes
;; Banked: back from offset HL AND 0x3FFF of bank sn7_bank, in the same
;; bank or over as many banks as that takes.
ztarget_banked:
        res     7, h
        ld      a, l
        sub     e
        ld      l, a
        ld      a, h
        sbc     a, c
        ld      h, a
        jr      c, zback_banks
        set     7, h
        ld      c, #PSG
        jp      zcodes
zback_banks:
        sbc     a, a            ; -1
        add     a, a
        add     a, a
        ld      c, a
        ld      a, h
        rlca
        rlca
        and     #3
        add     a, c            ; the banks moved: -1 to -4
        ld      c, a
        ld      a, (sn7_bank)
        add     a, c
        call    set_bank
        ld      a, h
        and     #0x3F
        or      #SLOT2
        ld      h, a
        ld      c, #PSG
        jp      zcodes
;; 0x6F n: on n bytes further.
zskip:
        ld      e, (hl)
        inc     l
        call    z, zpage
        ld      a, l
        add     a, e
        ld      l, a
        jp      nc, zcodes
        call    zpage
        jp      zcodes
zend:
        ld      hl, (sn7_loop)
        ld      a, h
        or      l
        jp      z, codes_stop
        xor     a
        ld      (sn7_e0_ret + 1), a
        ld      (sn7_e1_ret + 1), a
        ld      a, (sn7_loopbank)
        ld      (sn7_bank), a
        bit     7, d
        call    nz, set_bank    ; banked
        jp      zcodes
