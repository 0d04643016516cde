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

        .module sn7play
        .globl  _sn7_play, _sn7_play_banked, _sn7_stop, _sn7_frame, _sn7_playing
        .globl  _sn7_sfx_play, _sn7_sfx_stop, _sn7_sfx_playing
        .globl  _sn7_attenuation, _sn7_pause, _sn7_resume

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
fx_wait:      .ds 1             ; effect frames still to skip
fx_loop:      .ds 2             ; effect's loop address; 0 = no loop
fx_prio:      .ds 1             ; priority of the effect playing
fx_fresh:     .ds 1             ; 1: give back what the last effect held first
fx_latch:     .ds 1             ; the effect's last latch byte; 0 = none yet

        .area   _INITIALIZED
;; Set by the start-up code from _INITIALIZER, like C's initialised globals.
sn7_ptr:      .ds 2             ; next music code; 0 when stopped
fx_ptr:       .ds 2             ; next effect code; 0 when none plays
m_target:     .ds 2             ; where the music's data bytes go (see below)
taken:        .ds 1             ; bits 0-3: channels the effect holds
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
vatt:         .ds 1             ; steps the music is played quieter (15 paused)
cp_t2:        .ds 1
cp_h2:        .ds 1
cp_v2:        .ds 1
att:          .ds 1             ; sn7_attenuation's value
cp_n:         .ds 1
paused:       .ds 1             ; 1 while paused
cp_v3:        .ds 1
rewrite:      .ds 1             ; 1: the next frame writes the music's volumes

        .area   _INITIALIZER
        .dw     0, 0, cp_h0
        .db     0
        .db     0x80, 0, 0x9F, BY_MUSIC
        .db     0xA0, 0, 0xBF, 0
        .db     0xC0, 0, 0xDF, 0
        .db     0xE0, 0, 0xFF, 0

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

;; Stops the music (so that an interrupt calling sn7_frame meanwhile finds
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

;; void sn7_stop(void) -- the music's channels silent, the music stopped.
;; With no effect playing the silence is written at once, else by the next
;; sn7_frame (which knows which channels the effect holds by then).
_sn7_stop::
        call    halt_player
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
        ld      c, a
        ld      a, (paused)
        or      a
        ret     nz              ; paused: taken up by sn7_resume
        ld      a, c
        jr      set_vatt

;; void sn7_pause(void) / void sn7_resume(void)
_sn7_pause::
        ld      a, #1
        ld      (paused), a
        ld      a, #15
        jr      set_vatt
_sn7_resume::
        xor     a
        ld      (paused), a
        ld      a, (att)
set_vatt:
        ld      (vatt), a
ask_rewrite:
        ld      a, #1
        ld      (rewrite), a
        ret

;; unsigned char sn7_playing(void) -- 1 while the music plays, else 0; in
;; A (and L, for callers of the older stack convention).
_sn7_playing::
        ld      hl, (sn7_ptr)
        jr      nonzero

;; unsigned char sn7_sfx_playing(void) -- 1 while an effect plays.
_sn7_sfx_playing::
        ld      hl, (fx_ptr)
nonzero:
        ld      a, h
        or      l
        jr      z, nonzero_done
        ld      a, #1
nonzero_done:
        ld      l, a
        ret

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
        ex      de, hl          ; DE = effect
        ld      c, a
        ld      hl, (fx_ptr)
        ld      a, h
        or      l
        jr      z, sfx_start
        ld      a, (fx_prio)
        ld      b, a
        ld      a, c
        cp      b
        jr      nc, sfx_start
        xor     a               ; refused
        ret
sfx_start:
        ld      hl, #0
        ld      (fx_ptr), hl    ; first: an interrupt meanwhile finds none
        ld      a, c
        ld      (fx_prio), a
        xor     a
        ld      (fx_wait), a
        ld      (fx_latch), a
        inc     a
        ld      (fx_fresh), a
        ex      de, hl          ; HL = effect
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl              ; HL = first code
        ld      a, d
        or      e
        jr      z, sfx_noloop
        ex      de, hl
        add     hl, de
        dec     hl
        dec     hl              ; effect + loop word
        ex      de, hl
sfx_noloop:
        ld      (fx_loop), de
        ld      (fx_ptr), hl    ; last: from here on sn7_frame plays it
        ld      a, #1
        ret

;; Writes the music's copy of the channels in C (bits 0-3) to the chip:
;; with carry set also their tone or noise control, always their volume,
;; played vatt steps quieter. The chip's latch is then the player's.
put_channels:
        sbc     a, a
        ld      d, a            ; D = 0xFF: the tone too
        ld      hl, #cp_t0
        ld      b, #0x80        ; channel 0's tone latch bits
put_next:
        srl     c
        jr      nc, put_skip
        ld      a, #BY_PLAYER
        ld      (owner), a
        inc     d
        dec     d
        jr      z, put_volume
        ld      a, b
        cp      #0xE0
        ld      a, (hl)
        jr      z, put_noise
        out     (PSG), a        ; the tone's latch byte, then its data byte
        inc     hl
        ld      a, (hl)
        dec     hl
        jr      put_written
put_noise:
        and     #0x0F
        or      b
put_written:
        out     (PSG), a
put_volume:
        inc     hl
        inc     hl
        ld      a, (hl)
        dec     hl
        dec     hl
        ld      e, b
        set     4, e            ; the volume's latch bits
        call    volume_out
put_skip:
        ld      a, b
        add     a, #0x20
        ld      b, a
        ld      a, c
        or      a
        ret     z
        inc     hl
        inc     hl
        inc     hl
        inc     hl
        jr      put_next

;; Writes a music volume: A's low 4 bits played vatt steps quieter (at most
;; 15), with the latch bits E. Keeps BC, DE, HL.
volume_out:
        and     #0x0F
        push    hl
        ld      hl, #vatt
        add     a, (hl)
        pop     hl
        cp      #0x10
        jr      c, volume_ok
        ld      a, #0x0F
volume_ok:
        or      e
        out     (PSG), a
        ret

;; void sn7_frame(void) -- once a frame: what the calls since the last frame
;; asked for, then the music's frame, then the effect's.
_sn7_frame::
        ld      a, (rewrite)
        or      a
        jr      z, frame_music
        xor     a
        ld      (rewrite), a
        ld      a, (taken)
        cpl
        and     #0x0F
        ld      c, a            ; carry clear: the volumes of the music's channels
        call    put_channels
frame_music:
        call    music_frame
        jp      effect_frame

music_frame:
        ld      a, (paused)
        or      a
        ret     nz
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
        ld      a, (MAPPER_SLOT2)
        push    af              ; the caller's bank
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
        call    m_read
        pop     af
        ld      (MAPPER_SLOT2), a
        ret
frame_skip:
        dec     a
        ld      (sn7_wait), a
        ret

;; Reads the music's codes from HL until a wait or the end: in the fast loop
;; when no channel is held, nothing is attenuated and the chip's latch is
;; the music's; else in the general loop.
m_read:
        ld      de, (m_target)
        ld      a, (taken)
        ld      c, a
        ld      a, (vatt)
        or      a
        jr      z, m_read_att
        set     F_ATTENUATE, c
m_read_att:
        ld      a, (owner)
        or      c
        jr      z, fast_codes
        set     F_GENERAL, c
        ;; B = the data mode of the register the music latched last.
        ld      a, e
        sub     #<cp_t0
        and     #0x0F           ; its offset in the copy
        ld      b, #DATA_4BIT
        srl     a
        jr      nc, gen_start   ; a volume or the noise control
        srl     a               ; a tone: A = its channel
        inc     a
        ld      b, #0x80
m_read_bit:
        rlc     b
        dec     a
        jr      nz, m_read_bit  ; B = 1 << channel
        ;; A data byte first, after someone else latched: the tone's latch
        ;; byte again (if its channel is the music's).
        ld      a, (owner)
        or      a
        jr      z, gen_start
        ld      a, b
        and     c
        jr      nz, gen_start
        ld      a, (hl)
        cp      #0x40
        jr      nc, gen_start
        dec     de
        ld      a, (de)
        inc     de
        out     (PSG), a
        set     F_WROTE, c
gen_start:
        jp      gen_codes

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

;; A wait or the end code (A = 0x40-0x7F), from either loop.
m_special:
        cp      #0x60
        jr      z, m_end
        and     #0x1F           ; wait of A + 1 frames
        .if     SN7_SHORT_WAIT
        jr      z, m_wait
        dec     a
m_wait:
        .endif
        ld      (sn7_wait), a
        ld      (sn7_ptr), hl
m_save:
        ld      (m_target), de
        bit     F_WROTE, c
        ret     z
        xor     a
        ld      (owner), a      ; BY_MUSIC
        ret
m_end:
        push    de
        ld      de, (sn7_loop)
        ld      a, d
        or      e
        jr      z, m_stop
        ld      a, (sn7_loopbank)
        ld      (sn7_bank), a
        ex      de, hl          ; HL = the loop
        pop     de
        ld      a, (sn7_limit)
        or      a
        jr      z, m_again      ; not banked
        ld      a, (sn7_bank)
        ld      (MAPPER_SLOT2), a
m_again:
        bit     F_GENERAL, c
        jr      z, fast_codes
        jp      gen_codes
m_stop:
        ld      (sn7_ptr), de   ; DE = 0: stopped
        pop     de
        call    m_save
        call    quiet_copy
        ld      a, (taken)
        cpl
        and     #0x0F
        ld      c, a            ; carry clear: the volumes of the music's channels
        jp      put_channels

;; L ran past 0xFF: on to the next page, or (banked, at 0xC000) the next
;; bank at 0x8000. Keeps AF, BC, DE.
page_carry:
        push    af
        inc     h
        ld      a, (sn7_limit)
        cp      h
        jr      nz, page_done
        ld      h, #SLOT2
        call    next_bank
page_done:
        pop     af
        ret

;; A latch byte (A) in the fast loop: written, then kept in the copy.
fast_latch:
        out     (PSG), a
        ld      b, a
        add     a, a            ; S = bit 6
        jp      m, fast_ch23
        add     a, a            ; S = bit 5
        jp      m, fast_ch1
        add     a, a            ; S = bit 4: a volume
        jp      m, fast_v0
        ld      a, b
        ld      (cp_t0), a
        ld      de, #cp_h0
        jp      fast_codes
fast_v0:
        ld      de, #cp_v0
        jp      fast_keep
fast_ch1:
        add     a, a
        jp      m, fast_v1
        ld      a, b
        ld      (cp_t1), a
        ld      de, #cp_h1
        jp      fast_codes
fast_v1:
        ld      de, #cp_v1
        jp      fast_keep
fast_ch23:
        add     a, a
        jp      m, fast_ch3
        add     a, a
        jp      m, fast_v2
        ld      a, b
        ld      (cp_t2), a
        ld      de, #cp_h2
        jp      fast_codes
fast_v2:
        ld      de, #cp_v2
        jp      fast_keep
fast_ch3:
        add     a, a
        jp      m, fast_v3
        ld      de, #cp_n
        jp      fast_keep
fast_v3:
        ld      de, #cp_v3
fast_keep:
        ld      a, b
        ld      (de), a
        jp      fast_codes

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
        jp      nc, m_special
        ld      (de), a         ; a data byte: into the copy
        ld      a, b
        and     c
        jr      nz, gen_codes   ; a tone of a held channel
        bit     7, b
        jr      nz, gen_data4
        ld      a, (de)
        out     (PSG), a
        jp      gen_codes
gen_carry:
        call    page_carry
        jr      gen_got

;; A data byte (in the copy at DE) for a volume or the noise control: it
;; sets the register's low 4 bits, so it is written as a latch byte with
;; them (a volume attenuated). B = DATA_4BIT.
gen_data4:
        ld      a, e
        sub     #<cp_t0
        and     #0x0C
        rrca
        rrca                    ; the channel
        ld      b, #0x01
        jr      z, gen_data4_bit
gen_data4_shift:
        sla     b
        dec     a
        jr      nz, gen_data4_shift
gen_data4_bit:
        ld      a, b
        and     c
        ld      b, #DATA_4BIT
        jr      nz, gen_codes   ; held by the effect
        push    de
        ld      a, (de)
        ld      d, a
        ld      a, e
        sub     #<cp_t0
        and     #0x0F           ; 4 * channel + 2 for a volume, 12 for the noise
        add     a, a
        add     a, a
        add     a, a
        or      #0x80
        ld      e, a            ; the register's latch bits
        ld      a, d
        bit     4, e
        jr      z, gen_data4_noise
        call    volume_out
        jr      gen_data4_done
gen_data4_noise:
        and     #0x0F
        or      e
        out     (PSG), a
gen_data4_done:
        pop     de
        set     F_WROTE, c
        jp      gen_codes

gen_latch:
        ld      b, a
        add     a, a
        jp      m, gen_ch23
        add     a, a
        jp      m, gen_ch1
        add     a, a
        jp      m, gen_v0
        ld      a, b
        ld      (cp_t0), a
        ld      de, #cp_h0
        ld      b, #0x01
        bit     0, c
        jr      z, gen_out
        jp      gen_codes
gen_v0:
        ld      de, #cp_v0
        ld      a, #0x01
        jr      gen_vol
gen_ch1:
        add     a, a
        jp      m, gen_v1
        ld      a, b
        ld      (cp_t1), a
        ld      de, #cp_h1
        ld      b, #0x02
        bit     1, c
        jr      z, gen_out
        jp      gen_codes
gen_v1:
        ld      de, #cp_v1
        ld      a, #0x02
        jr      gen_vol
gen_ch23:
        add     a, a
        jp      m, gen_ch3
        add     a, a
        jp      m, gen_v2
        ld      a, b
        ld      (cp_t2), a
        ld      de, #cp_h2
        ld      b, #0x04
        bit     2, c
        jr      z, gen_out
        jp      gen_codes
gen_v2:
        ld      de, #cp_v2
        ld      a, #0x04
        jr      gen_vol
gen_ch3:
        add     a, a
        jp      m, gen_v3
        ld      de, #cp_n
        ld      a, b
        ld      (de), a
        ld      b, #DATA_4BIT
        bit     3, c
        jr      z, gen_out
        jp      gen_codes
gen_v3:
        ld      de, #cp_v3
        ld      a, #0x08
;; A volume latch: B = the byte, A = its channel's bit, DE = its copy.
gen_vol:
        and     c
        ld      a, b
        ld      (de), a
        ld      b, #DATA_4BIT
        jp      nz, gen_codes   ; held by the effect
        bit     F_ATTENUATE, c
        jr      z, gen_out
        push    de
        ld      d, a
        and     #0xF0
        ld      e, a            ; its latch bits
        ld      a, d
        call    volume_out
        pop     de
        set     F_WROTE, c
        jp      gen_codes
gen_out:
        out     (PSG), a
        set     F_WROTE, c
        jp      gen_codes

;; The effect's frame: first, what the last one held is given back if it
;; ended, was stopped or replaced.
effect_frame:
        ld      hl, (fx_ptr)
        ld      a, h
        or      l
        jp      z, give_back
        ld      a, (fx_fresh)
        or      a
        jr      z, fx_frame
        xor     a
        ld      (fx_fresh), a
        push    hl
        call    give_back
        pop     hl
fx_frame:
        ld      a, (fx_wait)
        or      a
        jr      z, fx_read
        dec     a
        ld      (fx_wait), a
        ret
fx_read:
        ld      a, (taken)
        ld      c, a
fx_codes:
        ld      a, (hl)
        inc     hl
fx_got:
        or      a
        jp      m, fx_latch_in
        cp      #0x40
        jr      nc, fx_special
        ld      b, a            ; a data byte
        ld      a, (fx_latch)
        or      a
        jr      z, fx_codes     ; before any latch: nowhere to go
        ld      a, (owner)
        dec     a               ; BY_EFFECT
        jr      z, fx_data
        ld      a, (fx_latch)
        out     (PSG), a        ; someone else latched meanwhile
        ld      a, #BY_EFFECT
        ld      (owner), a
fx_data:
        ld      a, b
        out     (PSG), a
        jr      fx_codes
fx_latch_in:
        out     (PSG), a
        ld      (fx_latch), a
        ld      b, a
        ld      a, #BY_EFFECT
        ld      (owner), a
        ld      a, #0x01        ; its channel's bit: 1 << (bits 6-5)
        bit     5, b
        jr      z, fx_bit5
        add     a, a
fx_bit5:
        bit     6, b
        jr      z, fx_bit6
        add     a, a
        add     a, a
fx_bit6:
        or      c
        ld      c, a
        jr      fx_codes
fx_special:
        cp      #0x60
        jr      z, fx_end
        and     #0x1F
        ld      (fx_wait), a
        ld      (fx_ptr), hl
fx_keep:
        ld      a, c
        ld      (taken), a
        ret
fx_end:
        ld      de, (fx_loop)
        ld      a, d
        or      e
        jr      z, fx_stop
        ex      de, hl
        jr      fx_codes
fx_stop:
        ld      (fx_ptr), de    ; DE = 0: ended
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
