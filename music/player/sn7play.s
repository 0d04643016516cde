;; sn7play: plays an sn7 stream on the Master System's SN76489 (port 0x7F),
;; one call of sn7_frame a frame, with one sound effect (an sn7 stream too)
;; over it. Assembles with sdasz80; the entry points follow SDCC's register
;; calling convention (__sdcccall(1)), see sn7play.h.
;;
;; Stream: a 16-bit little-endian loop word (offset from byte 0, 0 = no
;; loop), then one-byte codes:
;;   0x00-0x3F, 0x80-0xFF  written to the PSG in order
;;   0x40 + k (k 0-31)     ends the frame; the next k frames read nothing
;;   0x60                  end: on at the loop word's offset in the same
;;                         frame, or (loop word 0) silence and stop
;; 0x61-0x7F never occur in a stream; they are taken as waits.
;;
;; The compressed form (sn7z) starts with the mark 0x01 0x00 (the loop word 1,
;; which no plain stream has), then its own loop word, then codes: the plain
;; ones (waits 0x40-0x4F only) and
;;   0x70 + h, d           a reference: the codes from h * 256 + d bytes back
;;                         (counted from the byte after d) are played until
;;                         1 wait has passed, then the codes after d
;;   0x50 + h, d           the same for 2 waits
;;   0x60 + w, lo, hi      (w 1-13) w waits, the 16-bit distance lo, hi
;;   0x6E, w, lo, hi       w waits (1-255)
;;   0x6F, n               the codes n bytes further on
;; A reference met while another is pending is pending too unless it has at
;; least as many waits as that one has left (it then plays to its end); at
;; most 2 are pending at once. music/README.md states the form whole.
;;
;; The music may be banked: it runs on through consecutive 16 KB banks paged
;; into slot 2 (0x8000-0xBFFF) through the Sega mapper register at 0xFFFF.
;; An effect is read where it lies.
;;
;; The music and the effect share the chip. The player keeps a copy of the
;; music's registers (each channel's tone or noise control and volume): a
;; channel the effect writes is the effect's until it ends or is stopped;
;; meanwhile the music's writes to it go to the copy only, and then the copy
;; is written back. The chip has one latch, which each stream's data bytes
;; rely on: when the other stream (or the player) latched something else in
;; between, the stream's latch is written again first.
;;
;; Each stream is read by its own loop (music: m_read with fast_codes or
;; gen_codes; effect: fx_codes); the head of each loop, up to the label
;; *_got, is where the next byte of that stream is fetched.
;;
;; Uses A, BC, DE, HL and flags only (IX and IY are left alone).
;;
;; With SN7_SHORT_WAIT set to 1, a music wait of more than one frame lasts
;; one frame too few: the damaged player that the emulator test must catch
;; (the build makes it from a copy of this file with that one line changed).
;;
;; With SN7_EFFECTS set to 0 the player is music only (sn7play-music.rel):
;; sn7_play, sn7_play_banked, sn7_frame, sn7_stop and sn7_playing, both
;; forms, banks and loops as ever, but no effect, attenuation or pause, so
;; no copy of the chip either: the music's bytes go straight to the chip.
;; The effect calls are then not defined (a program that calls them does
;; not link).

        .module sn7play
SN7_EFFECTS = 1

        .globl  _sn7_play, _sn7_play_banked, _sn7_stop, _sn7_frame, _sn7_playing
        .if     SN7_EFFECTS
        .globl  _sn7_sfx_play, _sn7_sfx_stop, _sn7_sfx_playing
        .globl  _sn7_attenuation, _sn7_pause, _sn7_resume
        .endif

PSG          = 0x7F
MAPPER_SLOT2 = 0xFFFF           ; write: bank in slot 2; read: last bank written (RAM)
SLOT2_END    = 0xC0             ; high byte just past slot 2
SLOT2        = 0x80

;; Who wrote the chip's latch last (owner).
BY_MUSIC     = 0
BY_EFFECT    = 1
BY_PLAYER    = 2

;; Flags in C while the music is read in the general loop (bits 0-3: the
;; channels the effect holds).
F_WROTE      = 4                ; the music latched a register on the chip
F_ATTENUATE  = 5                ; volumes are played quieter
F_GENERAL    = 6                ; the general loop is reading (for the loop jump)
F_PACKED     = 7                ; the stream is the compressed form

;; Requests to the next frame (requests).
REQ_REWRITE  = 0                ; bit: write the music's volumes
REQ_PAUSED   = 1                ; bit: paused (the music not read)

;; Data modes (B in the general loop): what a music data byte does.
;; 1 << channel: a tone's high bits, for that channel; DATA_4BIT: a volume
;; or the noise control, written as a latch byte with those low 4 bits.
DATA_4BIT    = 0x80

SN7_SHORT_WAIT = 0

        .area   _DATA
sn7_wait:     .ds 1             ; music frames still to skip
sn7_bank:     .ds 1             ; bank holding sn7_ptr (banked streams)
sn7_limit:    .ds 1             ; SLOT2_END for a banked stream, else 0
sn7_loop:     .ds 2             ; where the end code goes on; 0 = no loop
sn7_loopbank: .ds 1             ; bank holding sn7_loop
        .if     SN7_EFFECTS
fx_wait:      .ds 1             ; effect frames still to skip
fx_loop:      .ds 2             ; effect's loop address; 0 = no loop
fx_prio:      .ds 1             ; priority of the effect playing
fx_fresh:     .ds 1             ; bit 0: give back what the last effect held first;
                                ; bit 1: the effect is the compressed form
fx_latch:     .ds 1             ; the effect's last latch byte; 0 = none yet
        .endif
;; The compressed form's references pending, at most two for the music and
;; two for the effect; an entry is in use while its address's high byte is
;; not 0 (no stream lies below 0x0100). The outer one (entry 0) is always
;; met at the top level, whose waits left need no keeping; the count of
;; waits left counts down at the top level too, where it is not read.
z_left:       .ds 1             ; the music's innermost pending reference: waits left
z_e0:         .ds 2             ; where the music's top level goes on
z_e0_bank:    .ds 1
z_e1:         .ds 2             ; where entry 0's level goes on
z_e1_bank:    .ds 1
z_e1_left:    .ds 1             ; waits left of entry 0's level then
        .if     SN7_EFFECTS
fx_left:      .ds 1             ; the same for the effect (read where it lies: no banks)
fx_e0:        .ds 2
fx_e1:        .ds 2
fx_e1_left:   .ds 1
        .endif

        .area   _INITIALIZED
;; Set by the start-up code from _INITIALIZER, like C's initialised globals.
sn7_ptr:      .ds 2             ; next music code; 0 when stopped
        .if     SN7_EFFECTS
m_target:     .ds 2             ; where the music's data bytes go (see below)
fx_ptr:       .ds 2             ; next effect code; 0 when none plays
taken:        .ds 1             ; bits 0-3: channels the effect holds (after fx_ptr)
vatt:         .ds 1             ; steps the music is played quieter (15 paused)
;; The music's copy of the chip, 4 bytes a channel: tone latch byte, tone
;; data byte (high 6 bits), volume; channel 3: noise control, -, volume.
;; A volume or the noise control may be held as a data byte: only its low
;; 4 bits count. The free fourth bytes hold the rest of the state.
cp_t0:        .ds 1
cp_h0:        .ds 1
cp_v0:        .ds 1
owner:        .ds 1             ; BY_MUSIC, BY_EFFECT or BY_PLAYER
cp_t1:        .ds 1
cp_h1:        .ds 1
cp_v1:        .ds 1
requests:     .ds 1             ; REQ_REWRITE, REQ_PAUSED
cp_t2:        .ds 1
cp_h2:        .ds 1
cp_v2:        .ds 1
att:          .ds 1             ; sn7_attenuation's value
cp_n:         .ds 1
              .ds 1
cp_v3:        .ds 1
              .ds 1
        .endif

        .area   _INITIALIZER
        .if     SN7_EFFECTS
        .dw     0, cp_h0, 0
        .db     0, 0
        .db     0x80, 0, 0x9F, BY_MUSIC
        .db     0xA0, 0, 0xBF, 0
        .db     0xC0, 0, 0xDF, 0
        .db     0xE0, 0, 0xFF, 0
        .else
        .dw     0
        .endif

        .area   _CODE

;; void sn7_play(const void *stream)  -- HL = stream, read where it lies.
_sn7_play::
        call    halt_player     ; A = 0
        ld      (sn7_limit), a  ; not banked
        push    hl              ; the stream's first byte
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; DE = loop word, HL = first code
        call    is_mark
        jr      nz, play_plain
        inc     a
        ld      (sn7_limit), a  ; 1: compressed, not banked
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; its own loop word; HL = first code
play_plain:
        ex      (sp), hl        ; HL = first byte, first code kept
        ld      a, d
        or      e
        jr      z, play_noloop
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
        ld      a, #SLOT2_END | 1
        ld      (sn7_limit), a  ; compressed, banked
        ld      e, (hl)
        call    step
        ld      d, (hl)
        call    step            ; its own loop word; HL = first code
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

;; Z when DE is the compressed form's mark (the loop word 1). Uses A.
is_mark:
        ld      a, e
        dec     a
        or      d
        ret

;; Stops the music (so that an interrupt calling sn7_frame meanwhile finds
;; it stopped) and clears its wait and its pending references. Returns
;; A = 0. Keeps BC, DE, HL.
halt_player:
        push    hl
        ld      hl, #0
        ld      (sn7_ptr), hl
        pop     hl
        xor     a
        ld      (sn7_wait), a
        ld      (z_e0 + 1), a
        ld      (z_e1 + 1), a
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
;; Bank A into slot 2 as the music's.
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

;; void sn7_stop(void) -- the music's channels silent, the music stopped.
;; With no effect playing the silence is written at once, else by the next
;; sn7_frame (which knows which channels the effect holds by then).
_sn7_stop::
        call    halt_player
        .if     SN7_EFFECTS
        call    quiet_copy
        ld      hl, (fx_ptr)
        ld      a, h
        or      l
        ld      hl, #taken
        or      (hl)
        jr      nz, ask_rewrite
        ld      c, #0x0F        ; carry clear: volumes only
        jp      put_channels

;; Sets every volume of the music's copy to 15 (silent).
quiet_copy:
        ld      hl, #cp_v0
        ld      de, #4
        ld      b, e
quiet_next:
        ld      a, (hl)
        or      #0x0F
        ld      (hl), a
        add     hl, de
        djnz    quiet_next
        ret

;; void sn7_attenuation(unsigned char n) -- A = n (0-15; more counts as 15).
_sn7_attenuation::
        cp      #0x10
        jr      c, att_ok
        ld      a, #0x0F
att_ok:
        ld      (att), a
        ld      hl, #requests
        bit     REQ_PAUSED, (hl)
        ret     nz              ; paused: taken up by sn7_resume
        ld      (vatt), a
ask_rewrite:
        ld      hl, #requests
        set     REQ_REWRITE, (hl)
        ret

;; void sn7_pause(void) / void sn7_resume(void)
_sn7_pause::
        ld      a, #15
        ld      b, #(1 << REQ_PAUSED) | (1 << REQ_REWRITE)
        jr      set_requests
_sn7_resume::
        ld      a, (att)
        ld      b, #1 << REQ_REWRITE
set_requests:
        ld      (vatt), a
        ld      a, b
        ld      (requests), a
        ret
        .else
;; Music only: the four channels silent at once (0x9F, 0xBF, 0xDF, 0xFF).
silence:
        ld      a, #0x9F
silence_next:
        out     (PSG), a
        add     a, #0x20
        jr      nc, silence_next
        ret
        .endif

;; unsigned char sn7_playing(void) -- 1 while the music plays, else 0; in
;; A (and L, for callers of the older stack convention).
_sn7_playing::
        ld      hl, (sn7_ptr)
        .if     SN7_EFFECTS
        jr      nonzero

;; unsigned char sn7_sfx_playing(void) -- 1 while an effect plays.
_sn7_sfx_playing::
        ld      hl, (fx_ptr)
        .endif
nonzero:
        ld      a, h
        or      l
        jr      z, nonzero_done
        ld      a, #1
nonzero_done:
        ld      l, a
        ret
        .if     SN7_EFFECTS

;; void sn7_sfx_stop(void) -- the next sn7_frame gives its channels back.
_sn7_sfx_stop::
        ld      hl, #0
        ld      (fx_ptr), hl
        ret

;; unsigned char sn7_sfx_play(const void *effect, unsigned char priority)
;; HL = effect, priority on the stack (removed here). Returns A = 1 if
;; started (on the next sn7_frame), 0 if a playing effect has a higher
;; priority.
_sn7_sfx_play::
        pop     de              ; return address
        dec     sp
        pop     af              ; A = priority
        push    de
        ld      c, a
        ld      de, (fx_ptr)
        ld      a, d
        or      e
        jr      z, sfx_start
        ld      a, (fx_prio)
        ld      b, a
        ld      a, c
        cp      b
        jr      nc, sfx_start
        xor     a               ; refused
        ret
sfx_start:
        ld      de, #0
        ld      (fx_ptr), de    ; first: an interrupt meanwhile finds none
        ld      a, c
        ld      (fx_prio), a
        push    hl              ; the effect's first byte
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; HL = first code, DE = loop word
        ld      b, #1           ; fx_fresh: give back first
        call    is_mark
        jr      nz, sfx_plain
        ld      b, #3           ; and compressed
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; its own loop word; HL = first code
sfx_plain:
        ex      (sp), hl        ; HL = first byte, first code kept
        ld      a, d
        or      e
        jr      z, sfx_noloop
        add     hl, de          ; effect + loop word
        ex      de, hl
sfx_noloop:
        ld      (fx_loop), de
        pop     hl
        xor     a
        ld      (fx_wait), a
        ld      (fx_latch), a
        ld      (fx_e0 + 1), a
        ld      (fx_e1 + 1), a
        ld      a, b
        ld      (fx_fresh), a
        ld      (fx_ptr), hl    ; last: from here on sn7_frame plays it
        ld      a, #1
        ret

;; Writes the music's copy of the channels in C (bits 0-3) to the chip:
;; with carry set also their tone or noise control, always their volume,
;; played vatt steps quieter. The chip's latch is then the player's.
put_channels:
        sbc     a, a
        ld      d, a            ; D = 0xFF: the tone too
        ld      a, #BY_PLAYER
        ld      (owner), a
        ld      a, (vatt)
        ld      b, a
        ld      hl, #cp_t0
        ld      e, #0x80        ; channel 0's tone latch bits
put_next:
        srl     c
        jr      nc, put_skip
        ld      a, d
        or      a
        jr      z, put_volume_only
        ld      a, (hl)         ; the tone's latch byte or the noise control
        and     #0x0F
        or      e
        out     (PSG), a
        inc     hl
        cp      #0xE0
        jr      nc, put_volume  ; the noise has no data byte
        ld      a, (hl)
        out     (PSG), a
        jr      put_volume
put_volume_only:
        inc     hl
put_volume:
        inc     hl
        ld      a, (hl)
        and     #0x0F
        add     a, b
        cp      #0x10
        jr      c, put_loud
        ld      a, #0x0F
put_loud:
        or      e
        or      #0x10
        out     (PSG), a
put_after:
        inc     hl
        inc     hl
        ld      a, e
        add     a, #0x20
        ld      e, a
        ld      a, c
        or      a
        jr      nz, put_next
        ret
put_skip:
        inc     hl
        inc     hl
        jr      put_after

;; void sn7_frame(void) -- once a frame: what the calls since the last frame
;; asked for, then the music's frame, then the effect's.
_sn7_frame::
        ld      a, (requests)
        or      a
        jr      nz, frame_requests
frame_music:
        call    music_frame
        jp      effect_frame
frame_requests:
        ld      hl, #requests
        bit     REQ_REWRITE, (hl)
        jr      z, frame_paused
        res     REQ_REWRITE, (hl)
        ld      a, (taken)
        cpl
        and     #0x0F
        ld      c, a            ; carry clear: the volumes of the music's channels
        call    put_channels
frame_paused:
        ld      a, (requests)
        bit     REQ_PAUSED, a
        jr      z, frame_music
        jp      effect_frame    ; paused: the music not read
        .else
;; void sn7_frame(void) -- once a frame: the music's frame.
_sn7_frame::
        .endif

music_frame:
        ld      a, (sn7_wait)
        or      a
        jr      nz, frame_skip
        ld      hl, (sn7_ptr)
        ld      a, h
        or      l
        ret     z               ; stopped
        ld      a, (sn7_limit)
        or      a
        jr      z, m_read       ; not banked: read it where it lies
        jp      po, z_frame     ; compressed: 0x01 or 0xC1, odd parity
        ld      a, (MAPPER_SLOT2)
        push    af              ; the caller's bank
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
        call    m_read
m_restore:
        pop     af
        ld      (MAPPER_SLOT2), a
        ret
;; The compressed form: where it lies (sign clear: 0x01), or banked.
z_frame:
        jp      p, z_read
        ld      a, (MAPPER_SLOT2)
        push    af
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
        call    z_read
        jr      m_restore
frame_skip:
        dec     a
        ld      (sn7_wait), a
        ret

;; Reads the music's codes from HL until a wait or the end: in the fast loop
;; when no channel is held, nothing is attenuated and the chip's latch is
;; the music's; else in the general loop.
m_read:
        .if     SN7_EFFECTS
        ld      de, (m_target)
        ld      bc, (taken)     ; C = taken, B = vatt
        ld      a, (owner)
        or      c
        or      b
        jp      z, fast_codes
m_read_general:
        inc     b
        dec     b
        jr      z, m_read_att
        set     F_ATTENUATE, c
m_read_att:
        set     F_GENERAL, c
        ;; B = the data mode of the register the music latched last: a
        ;; tone's channel bit, or a volume's or the noise's latch bits.
        ld      a, e
        sub     #<cp_t0
        and     #0x0F           ; its offset in the copy
        bit     0, a
        jr      nz, m_read_tone ; the tones' data bytes are at 1, 5, 9
        add     a, a
        add     a, a
        add     a, a
        or      #0x80           ; 4 * channel + 2, or 12 -> latch bits
        ld      b, a
        jr      gen_codes
m_read_tone:
        srl     a
        srl     a               ; A = the channel
        ld      b, #0x01
        jr      z, m_read_relatch
        sla     b
        dec     a
        jr      z, m_read_relatch
        sla     b
m_read_relatch:
        ;; A data byte first, after someone else latched: the tone's latch
        ;; byte again (if its channel is the music's).
        ld      a, (owner)
        or      a
        jr      z, gen_codes
        ld      a, b
        and     c
        jr      nz, gen_codes
        ld      a, (hl)
        cp      #0x40
        jr      nc, gen_codes
        dec     de
        ld      a, (de)
        inc     de
        out     (PSG), a
        set     F_WROTE, c
        jr      gen_codes

;; The general loop: the copy kept as in the fast loop; a write reaches the
;; chip only for a channel the effect does not hold (C bits 0-3), volumes
;; attenuated (F_ATTENUATE). B = the data mode of the last latch.
gen_codes:
        ld      a, (hl)
        inc     l
        jr      z, gen_carry
gen_got:
        or      a
        jp      m, gen_latch
        cp      #0x40
        jr      nc, m_special
        ld      (de), a         ; a data byte: into the copy
        bit     7, b
        jr      nz, gen_data4
        ld      a, b
        and     c
        jr      nz, gen_codes   ; a tone of a held channel
        ld      a, (de)
        out     (PSG), a
        jp      gen_codes
gen_carry:
        call    page_carry
        jr      gen_got
;; A volume's or the noise's data byte sets the register's low 4 bits: taken
;; as the latch byte that does the same.
gen_data4:
        and     #0x0F
        or      b
        jp      gen_latch
        .else
        ld      c, #0           ; the plain form (F_PACKED clear)
;; Music only, the one loop: each byte that is not a code goes to the chip.
fast_codes:
        ld      a, (hl)
        inc     l
        jr      z, fast_carry
fast_got:
        or      a
        jp      m, fast_out     ; a latch byte
        cp      #0x40
        jr      nc, m_special
fast_out:
        out     (PSG), a        ; a latch or data byte
        jp      fast_codes
fast_carry:
        call    page_carry
        jr      fast_got
        .endif

;; A wait, the end code, or (compressed) a reference or a skip (A =
;; 0x40-0x7F), from either loop.
m_special:
        cp      #0x50
        jr      nc, m_high
        and     #0x0F           ; wait of A + 1 frames
m_wait:
        .if     SN7_SHORT_WAIT
        jr      z, m_wait_set
        dec     a
m_wait_set:
        .endif
        ld      (sn7_wait), a
        ld      (sn7_ptr), hl
        .if     SN7_EFFECTS
m_save:
        ld      (m_target), de
        bit     F_WROTE, c
        ret     z
        xor     a
        ld      (owner), a      ; BY_MUSIC
        .endif
        ret
m_high:
        cp      #0x60
        jr      z, m_end
        bit     F_PACKED, c
        jp      nz, z_code
        and     #0x1F           ; a plain stream's wait of up to 32 frames
        jr      m_wait
m_end:
        .if     SN7_EFFECTS
        push    de
        .endif
        ld      de, (sn7_loop)
        ld      a, d
        or      e
        jr      z, m_stop
        .if     SN7_EFFECTS
        ld      a, (sn7_loopbank)
        ld      (sn7_bank), a
        ex      de, hl          ; HL = the loop
        pop     de
        ld      a, (sn7_limit)
        and     #SLOT2_END
        jr      z, m_again      ; not banked
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
m_again:
        bit     F_GENERAL, c
        jr      z, fast_codes
        jr      gen_codes
        .else
        ex      de, hl          ; HL = the loop
        ld      a, (sn7_limit)
        and     #SLOT2_END
        jr      z, fast_codes   ; not banked (no bank to keep)
        ld      a, (sn7_loopbank)
        ld      (sn7_bank), a
        ld      (MAPPER_SLOT2), a
        jr      fast_codes
        .endif
m_stop:
        ld      (sn7_ptr), de   ; DE = 0: stopped
        .if     SN7_EFFECTS
        pop     de
        call    m_save
        call    quiet_copy
        ld      a, (taken)
        cpl
        and     #0x0F
        ld      c, a            ; carry clear: the volumes of the music's channels
        jp      put_channels
        .else
        jp      silence
        .endif

;; L ran past 0xFF: on to the next page, or (banked, at 0xC000) the next
;; bank at 0x8000. Keeps AF, BC, DE.
page_carry:
        push    af
        inc     h
        ld      a, (sn7_limit)
        and     #SLOT2_END
        cp      h
        jr      nz, page_done
        ld      h, #SLOT2
        call    next_bank
page_done:
        pop     af
        ret

        .if     SN7_EFFECTS
;; The fast loop: every write goes to the chip; latches are sorted out
;; only to keep the copy. DE = where a data byte goes in the copy.
fast_codes:
        ld      a, (hl)
        inc     l
        jr      z, fast_carry
fast_got:
        or      a
        jp      m, fast_latch
        cp      #0x40
        jr      nc, m_special
        ld      (de), a         ; a data byte
        out     (PSG), a
        jp      fast_codes
fast_carry:
        call    page_carry
        jr      fast_got

;; A latch byte (A) in the fast loop: written, then kept in the copy.
fast_latch:
        out     (PSG), a
        cp      #0xC0
        jr      nc, fast_ch23
        cp      #0xA0
        jr      nc, fast_ch1
        cp      #0x90
        jr      nc, fast_v0
        ld      (cp_t0), a
        ld      de, #cp_h0
        jp      fast_codes
fast_v0:
        ld      de, #cp_v0
        ld      (de), a
        jp      fast_codes
fast_ch1:
        cp      #0xB0
        jr      nc, fast_v1
        ld      (cp_t1), a
        ld      de, #cp_h1
        jp      fast_codes
fast_v1:
        ld      de, #cp_v1
        ld      (de), a
        jp      fast_codes
fast_ch23:
        cp      #0xE0
        jr      nc, fast_ch3
        cp      #0xD0
        jr      nc, fast_v2
        ld      (cp_t2), a
        ld      de, #cp_h2
        jp      fast_codes
fast_v2:
        ld      de, #cp_v2
        ld      (de), a
        jp      fast_codes
fast_ch3:
        cp      #0xF0
        jr      nc, fast_v3
        ld      de, #cp_n
        ld      (de), a
        jp      fast_codes
fast_v3:
        ld      de, #cp_v3
        ld      (de), a
        jp      fast_codes

;; A latch byte (A) in the general loop: kept in the copy, and written
;; unless the effect holds its channel; B becomes its data mode.
gen_latch:
        cp      #0xC0
        jr      nc, gen_ch23
        cp      #0xA0
        jr      nc, gen_ch1
        cp      #0x90
        jr      nc, gen_v0
        ld      (cp_t0), a
        ld      de, #cp_h0
        ld      b, #0x01
        bit     0, c
        jp      z, gen_out
        jp      gen_codes
gen_v0:
        ld      de, #cp_v0
        ld      (de), a
        ld      b, #0x90
        bit     0, c
        jr      z, gen_vol
        jp      gen_codes
gen_ch1:
        cp      #0xB0
        jr      nc, gen_v1
        ld      (cp_t1), a
        ld      de, #cp_h1
        ld      b, #0x02
        bit     1, c
        jr      z, gen_out
        jp      gen_codes
gen_v1:
        ld      de, #cp_v1
        ld      (de), a
        ld      b, #0xB0
        bit     1, c
        jr      z, gen_vol
        jp      gen_codes
gen_ch23:
        cp      #0xE0
        jr      nc, gen_ch3
        cp      #0xD0
        jr      nc, gen_v2
        ld      (cp_t2), a
        ld      de, #cp_h2
        ld      b, #0x04
        bit     2, c
        jr      z, gen_out
        jp      gen_codes
gen_v2:
        ld      de, #cp_v2
        ld      (de), a
        ld      b, #0xD0
        bit     2, c
        jr      z, gen_vol
        jp      gen_codes
gen_ch3:
        cp      #0xF0
        jr      nc, gen_v3
        ld      de, #cp_n
        ld      (de), a
        ld      b, #0xE0
        bit     3, c
        jr      z, gen_out
        jp      gen_codes
gen_v3:
        ld      de, #cp_v3
        ld      (de), a
        ld      b, #0xF0
        bit     3, c
        jp      nz, gen_codes
;; A volume of the music's channel (A), played vatt steps quieter.
gen_vol:
        bit     F_ATTENUATE, c
        jr      z, gen_out
        push    de
        and     #0x0F
        ld      e, a
        ld      a, (vatt)
        add     a, e
        cp      #0x10
        jr      c, gen_loud
        ld      a, #0x0F
gen_loud:
        or      b
        pop     de
gen_out:
        out     (PSG), a
        set     F_WROTE, c
        jp      gen_codes

;; The effect's frame: first, what the last one held is given back if it
;; ended, was stopped or replaced.
effect_frame:
        ld      hl, (fx_ptr + 1) ; L = its high byte (no effect lies below 0x0100), H = taken
        ld      a, l
        or      h
        ret     z               ; none plays, none to give back
        ld      hl, (fx_ptr)
        ld      a, h
        or      l
        jp      z, give_back
        ld      a, (fx_fresh)
        or      a
        jr      z, fx_frame     ; plain, nothing to give back
        rra
        jr      nc, zfx_frame   ; compressed, nothing to give back
        add     a, a            ; bit 1 kept: 0 plain, 2 compressed
        ld      (fx_fresh), a
        push    hl
        jr      nz, zfx_fresh
        call    give_back
        pop     hl
fx_frame:
        ld      a, (fx_wait)
        or      a
        jr      z, fx_read
fx_skip:
        dec     a
        ld      (fx_wait), a
        ret
zfx_fresh:
        call    give_back
        pop     hl
zfx_frame:
        ld      a, (fx_wait)
        or      a
        jr      nz, fx_skip
        ld      a, (fx_left)
        dec     a
        ld      (fx_left), a
        call    z, zfx_pop
        jr      fx_read
;; Reads the effect's codes from HL until a wait or the end: every write to
;; the chip; each latch takes its channel (C, bits 0-3). D becomes nonzero
;; once the effect's latch is on the chip in this frame.
fx_read:
        ld      a, (taken)
        ld      c, a
        ld      d, #0
fx_codes:
        ld      a, (hl)
        inc     hl
fx_got:
        or      a
        jp      m, fx_latch_in
        cp      #0x40
        jr      nc, fx_special
        ld      b, a            ; a data byte
        ld      a, d
        or      a
        jr      nz, fx_data
        ld      a, (fx_latch)
        or      a
        jr      z, fx_codes     ; before any latch: nowhere to go
        ld      d, a
        ld      a, (owner)
        dec     a               ; BY_EFFECT
        jr      z, fx_data
        ld      a, d
        out     (PSG), a        ; someone else latched meanwhile
fx_data:
        ld      a, b
        out     (PSG), a
        jr      fx_codes
fx_latch_in:
        out     (PSG), a
        ld      (fx_latch), a
        ld      d, a
        cp      #0xC0           ; its channel's bit into C
        jr      nc, fx_ch23
        cp      #0xA0
        ld      a, #0x01
        jr      c, fx_take
        inc     a
        jr      fx_take
fx_ch23:
        cp      #0xE0
        ld      a, #0x04
        jr      c, fx_take
        add     a, a
fx_take:
        or      c
        ld      c, a
        jr      fx_codes
fx_special:
        cp      #0x50
        jr      nc, fx_high
        and     #0x0F
fx_wait_set:
        ld      (fx_wait), a
        ld      (fx_ptr), hl
fx_keep:
        ld      a, c
        ld      (taken), a
        ld      a, d
        or      a
        ret     z
        ld      a, #BY_EFFECT
        ld      (owner), a
        ret
fx_high:
        cp      #0x60
        jr      z, fx_end
        ld      b, a
        ld      a, (fx_fresh)
        and     #2
        ld      a, b
        jp      nz, zfx_code
        and     #0x1F           ; a plain effect's wait of up to 32 frames
        jr      fx_wait_set
fx_end:
        ld      hl, (fx_loop)
        ld      a, h
        or      l
        jr      nz, fx_codes
        ld      (fx_ptr), hl    ; HL = 0: ended
        call    fx_keep
;; Gives every channel the effect holds back to the music: the copy's tone
;; or noise control and volume written, the channel the music's again.
give_back:
        ld      a, (taken)
        or      a
        ret     z
        ld      c, a
        xor     a
        ld      (taken), a
        scf                     ; the tone too
        jp      put_channels
        .endif

;; m_read for the compressed form: either loop, with F_PACKED set in C.
z_read:
        ld      a, (z_left)
        dec     a
        ld      (z_left), a
        call    z, z_pop
        .if     SN7_EFFECTS
        ld      de, (m_target)
        ld      bc, (taken)
        ld      a, (owner)
        or      c
        or      b
        jr      nz, z_read_general
        .endif
        ld      c, #1 << F_PACKED
        jp      fast_codes
        .if     SN7_EFFECTS
z_read_general:
        set     F_PACKED, c
        jp      m_read_general
        .endif

;; The compressed form, at the start of a frame that reads: the wait that
;; ended the last one is counted. When the innermost pending reference has
;; played its last, its level goes on: HL = where, its bank paged in. (At
;; the top level the count only runs round.)
z_pop:
        ld      a, (z_e1 + 1)
        or      a
        jr      nz, z_pop1
        ld      a, (z_e0 + 1)
        or      a
        ret     z               ; nothing pending
        ld      hl, (z_e0)
        xor     a
        ld      (z_e0 + 1), a
        ld      a, (z_e0_bank)
        jr      z_popped
z_pop1:
        ld      hl, (z_e1)
        ld      a, (z_e1_left)
        ld      (z_left), a
        xor     a
        ld      (z_e1 + 1), a
        ld      a, (z_e1_bank)
z_popped:
        ld      (sn7_bank), a
        ld      a, (sn7_limit)
        rla
        ret     nc              ; not banked
        ld      a, (sn7_bank)
        jp      set_bank

;; The compressed form's reference or skip (A = the code, HL just after
;; it), from either loop. (Music only, BC and DE are free: C is set again.)
z_code:
        .if     SN7_EFFECTS
        push    bc
        push    de
        .endif
        cp      #0x70
        jr      nc, z_near1     ; 0x70-0x7F
        cp      #0x60
        jr      c, z_near2      ; 0x50-0x5F
        cp      #0x6E
        jr      c, z_far        ; 0x61-0x6D
        jp      nz, z_skip      ; 0x6F
        ld      b, (hl)         ; 0x6E: the waits in a byte of their own
        inc     l
        call    z, page_carry
        jr      z_far_distance
z_far:
        sub     #0x60
        ld      b, a
z_far_distance:
        ld      e, (hl)
        inc     l
        call    z, page_carry
        ld      d, (hl)
        inc     l
        call    z, page_carry
        jr      z_ref
z_near2:
        ld      b, #2
        jr      z_near
z_near1:
        ld      b, #1
z_near:
        and     #0x0F
        ld      d, a
        ld      e, (hl)
        inc     l
        call    z, page_carry
;; A reference: B waits from DE bytes back from HL, where its level goes
;; on. Pending unless it plays to the end of the level it is met in.
z_ref:
        ld      a, (z_e0 + 1)
        or      a
        jr      z, z_push0      ; at the top level
        ld      a, (z_left)
        sub     b
        jr      c, z_target     ; more waits than its level has left
        jr      z, z_target     ; as many
        ld      (z_e1_left), a
        ld      (z_e1), hl
        ld      a, (sn7_bank)
        ld      (z_e1_bank), a
        jr      z_pushed
z_push0:
        ld      (z_e0), hl
        ld      a, (sn7_bank)
        ld      (z_e0_bank), a
z_pushed:
        ld      a, b
        ld      (z_left), a
z_target:
        ld      a, (sn7_limit)
        rla
        jr      c, z_target_banked
        or      a
        sbc     hl, de
z_back:
        .if     SN7_EFFECTS
        pop     de
        pop     bc
        bit     F_GENERAL, c
        jp      z, fast_codes
        jp      gen_codes
        .else
        ld      c, #1 << F_PACKED
        jp      fast_codes
        .endif
;; Banked: back from offset HL AND 0x3FFF of bank sn7_bank, within the bank
;; or as many banks back as that takes (the borrow and bits 15-14 of HL
;; less DE: -4 to -1).
z_target_banked:
        res     7, h
        or      a
        sbc     hl, de
        jr      c, z_banks_back
        set     7, h
        jr      z_back
z_banks_back:
        ld      a, h
        rlca
        rlca
        and     #3
        sub     #4
        ld      c, a
        ld      a, (sn7_bank)
        add     a, c
        call    set_bank
        ld      a, h
        and     #0x3F
        or      #SLOT2
        ld      h, a
        jr      z_back
;; 0x6F n: on n bytes further.
z_skip:
        ld      a, (hl)
        inc     l
        call    z, page_carry
        add     a, l
        ld      l, a
        call    c, page_carry
        jr      z_back

        .if     SN7_EFFECTS
;; The compressed form's count of waits in an effect, as z_pop does for the
;; music.
zfx_pop:
        ld      a, (fx_e1 + 1)
        or      a
        jr      nz, zfx_pop1
        ld      a, (fx_e0 + 1)
        or      a
        ret     z
        ld      hl, (fx_e0)
        xor     a
        ld      (fx_e0 + 1), a
        ret
zfx_pop1:
        ld      hl, (fx_e1)
        ld      a, (fx_e1_left)
        ld      (fx_left), a
        xor     a
        ld      (fx_e1 + 1), a
        ret

;; The compressed form's reference or skip in an effect, as z_code does for
;; the music (the effect lies where it is read: no pages, no banks).
zfx_code:
        push    de
        cp      #0x70
        jr      nc, zfx_near1
        cp      #0x60
        jr      c, zfx_near2
        cp      #0x6E
        jr      c, zfx_far
        jr      nz, zfx_skip
        ld      b, (hl)
        inc     hl
        jr      zfx_far_distance
zfx_far:
        sub     #0x60
        ld      b, a
zfx_far_distance:
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl
        jr      zfx_ref
zfx_near2:
        ld      b, #2
        jr      zfx_near
zfx_near1:
        ld      b, #1
zfx_near:
        and     #0x0F
        ld      d, a
        ld      e, (hl)
        inc     hl
zfx_ref:
        ld      a, (fx_e0 + 1)
        or      a
        jr      z, zfx_push0
        ld      a, (fx_left)
        sub     b
        jr      c, zfx_target
        jr      z, zfx_target
        ld      (fx_e1_left), a
        ld      (fx_e1), hl
        jr      zfx_pushed
zfx_push0:
        ld      (fx_e0), hl
zfx_pushed:
        ld      a, b
        ld      (fx_left), a
zfx_target:
        or      a
        sbc     hl, de
        pop     de
        jp      fx_codes
zfx_skip:
        ld      a, (hl)
        inc     hl
        add     a, l
        ld      l, a
        jr      nc, zfx_skipped
        inc     h
zfx_skipped:
        pop     de
        jp      fx_codes
        .endif
