#!/usr/bin/env python3
"""The sn7 player's budgets, counted from its listing as the player's README
counts them: code and RAM bytes from the symbol file's area table, T-states
along each path through sn7_frame from the listing's cycle counts (sdasz80
-l prints the taken count of a conditional: a jr that falls through takes 7,
a ret 5, a call 10). Prints each figure beside its goal, for both builds:
the full player (sn7play.lst) and the music-only one (SN7_EFFECTS = 0,
sn7play-music.lst), whose goals are the player's before effects.

The compressed form's figures follow: what each of its paths costs over
the same codes of a plain stream, the constants the encoder's cost model
(music/sn7z_cost.hpp) must hold (the full build's), then the music-only
build's pieces.

Usage: music/bench/sn7play-cycles.py [BUILD/music/player]
(default: build/music/player in this tree; run after building).
"""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'build', 'music', 'player')
FALLS = {'jr': 7, 'ret': 5, 'call': 10, 'djnz': 8}


def conditional(text):
    op, _, args = text.partition(' ')
    if op in ('jr', 'jp', 'call') and ',' in args:
        return op
    if op == 'ret' and args.strip():
        return op
    return op if op == 'djnz' else None


class Listing:
    """A build's listing (instructions: address, cycles, text; labels) and
    the sizes of its areas from the symbol file."""

    def __init__(self, name):
        self.code, self.labels = [], {}
        line = re.compile(r'^\s+([0-9A-F]{6})\s((?:[0-9A-F]{2}\s)*)\s*(\[\s*\d+\])?\s+\d+\s+(.*)$')
        in_code = False
        for raw in open(os.path.join(folder, name + '.lst')):
            if '.area' in raw:
                in_code = '_CODE' in raw
                continue
            m = line.match(raw.rstrip('\n'))
            if not m or not in_code:
                continue
            addr, cycles, text = int(m.group(1), 16), m.group(3), m.group(4).split(';')[0].strip()
            if re.match(r'^[a-z_0-9]+::?$', text):
                self.labels[text.rstrip(':')] = addr
            elif cycles:
                self.code.append((addr, int(cycles.strip('[] ')), text))
        self.addresses = [a for a, _, _ in self.code]
        areas = dict(re.findall(r'\d+ (_\w+)\s+size\s+([0-9A-F]+)', open(os.path.join(folder, name + '.sym')).read()))
        self.code_bytes = int(areas['_CODE'], 16) + int(areas.get('_INITIALIZER', '0'), 16)
        self.ram = int(areas['_DATA'], 16) + int(areas.get('_INITIALIZED', '0'), 16)

    def run(self, label, first, last, taken):
        """Instructions first..last (counted from the label); each conditional
        falls through but the last, which is taken when `taken`."""
        k = [i for i, a in enumerate(self.addresses) if a >= self.labels[label]][0]
        total = 0
        for i in range(k + first, k + last + 1):
            _, cycles, text = self.code[i]
            c = conditional(text)
            if c and not (i == k + last and taken):
                cycles = FALLS.get(c, cycles)
            total += cycles
        return total

    def path(self, *runs):
        return sum(self.run(*r) for r in runs)


full = Listing('sn7play')
path = full.path


# --- pieces of sn7_frame
CALL = 17
start = path(('_sn7_frame', 0, 3, False))
start_request = path(('_sn7_frame', 0, 2, True), ('frame_requests', 0, 8, False),  # put_channels apart
                     ('frame_paused', 0, 2, True), ('frame_music', 0, 0, False))
plain = path(('music_frame', 0, 9, True))
banked = path(('music_frame', 0, 15, False), ('music_frame', 16, 18, False))
to_fast = path(('m_read', 0, 5, True))
fast_wait = path(('fast_codes', 0, 7, True), ('m_special', 0, 5, False), ('m_save', 0, 2, True))
no_effect = path(('frame_music', 1, 1, False), ('effect_frame', 0, 3, True))
in_wait = CALL + start + path(('music_frame', 0, 2, True), ('frame_skip', 0, 2, False)) + no_effect
stopped = CALL + start + path(('music_frame', 0, 6, True)) + no_effect
fast_data = path(('fast_codes', 0, 9, False))
before_latch = path(('fast_codes', 0, 4, True))
fast_latches = {
    'tone 0': path(('fast_latch', 0, 9, False)),
    'volume 0': path(('fast_latch', 0, 6, True), ('fast_v0', 0, 2, False)),
    'tone 1': path(('fast_latch', 0, 4, True), ('fast_ch1', 0, 4, False)),
    'volume 1': path(('fast_latch', 0, 4, True), ('fast_ch1', 0, 1, True), ('fast_v1', 0, 2, False)),
    'tone 2': path(('fast_latch', 0, 2, True), ('fast_ch23', 0, 6, False)),
    'volume 2': path(('fast_latch', 0, 2, True), ('fast_ch23', 0, 3, True), ('fast_v2', 0, 2, False)),
    'noise': path(('fast_latch', 0, 2, True), ('fast_ch23', 0, 1, True), ('fast_ch3', 0, 4, False)),
    'volume 3': path(('fast_latch', 0, 2, True), ('fast_ch23', 0, 1, True), ('fast_ch3', 0, 1, True),
                     ('fast_v3', 0, 2, False)),
}
fast_latch = before_latch + max(fast_latches.values())
no_carry = path(('fast_codes', 0, 2, False))
page = path(('fast_codes', 0, 2, True), ('fast_carry', 0, 0, False), ('page_carry', 0, 5, True),
            ('page_done', 0, 1, False), ('fast_carry', 1, 1, True)) - no_carry
bank_end = path(('fast_codes', 0, 2, True), ('fast_carry', 0, 0, False), ('page_carry', 0, 7, False),
                ('next_bank', 0, 4, False), ('page_done', 0, 1, False), ('fast_carry', 1, 1, True)) - no_carry
to_end = (('fast_codes', 0, 7, True), ('m_special', 0, 1, True), ('m_high', 0, 1, True))
loop_plain = path(*to_end, ('m_end', 0, 12, True), ('m_again', 0, 1, True))
loop_banked = path(*to_end, ('m_end', 0, 14, False), ('m_again', 0, 1, True))
# put_channels: its start, then per channel (the last one returns instead of looping: 2 fewer)
put_start = path(('put_channels', 0, 7, False))
put_tone = path(('put_next', 0, 14, True), ('put_volume', 0, 7, True), ('put_loud', 0, 10, True))
put_volume = path(('put_next', 0, 4, True), ('put_volume_only', 0, 0, False), ('put_volume', 0, 7, True),
                  ('put_loud', 0, 10, True))
put_skip = path(('put_next', 0, 1, True), ('put_skip', 0, 2, True), ('put_after', 0, 7, True))
# the general loop
gen_start = max(path(('m_read', 0, 5, False), ('m_read', 6, 8, True), ('m_read_att', 0, 5, True),
                     ('m_read_tone', 0, 3, True), ('m_read_relatch', 0, 15, True)),
                path(('m_read', 0, 5, False), ('m_read', 6, 9, False), ('m_read_att', 0, 11, True)))
gen_wait = path(('gen_codes', 0, 7, True), ('m_special', 0, 5, False), ('m_save', 0, 5, False))
gen_data = path(('gen_codes', 0, 14, False))
before_gen = path(('gen_codes', 0, 4, True))
to_v3 = (('gen_latch', 0, 1, True), ('gen_ch23', 0, 1, True), ('gen_ch3', 0, 1, True), ('gen_v3', 0, 4, False))
gen_latch = before_gen + max(path(('gen_latch', 0, 10, True), ('gen_out', 0, 2, False)),
                             path(*to_v3, ('gen_vol', 0, 1, True), ('gen_out', 0, 2, False)))
gen_latch_att = before_gen + path(*to_v3, ('gen_vol', 0, 10, True), ('gen_loud', 0, 1, False), ('gen_out', 0, 2, False))
gen_held = before_gen + path(('gen_latch', 0, 11, True))
# the effect
fx_start = path(('frame_music', 1, 1, False), ('effect_frame', 0, 10, True), ('fx_frame', 0, 2, True),
                ('fx_read', 0, 2, False))
fx_fresh = path(('frame_music', 1, 1, False), ('effect_frame', 0, 16, False)) + CALL + 10 + \
    path(('fx_frame', 0, 2, True), ('fx_read', 0, 2, False))  # call give_back and pop hl; give-back apart
fx_latch = path(('fx_codes', 0, 3, True)) + max(
    path(('fx_latch_in', 0, 7, True), ('fx_take', 0, 2, True)),
    path(('fx_latch_in', 0, 4, True), ('fx_ch23', 0, 2, True), ('fx_take', 0, 2, True)),
    path(('fx_latch_in', 0, 4, True), ('fx_ch23', 0, 3, False), ('fx_take', 0, 2, True)),
    path(('fx_latch_in', 0, 8, False), ('fx_take', 0, 2, True)))
fx_data = path(('fx_codes', 0, 17, False), ('fx_data', 0, 2, True))
fx_wait = path(('fx_codes', 0, 5, True), ('fx_special', 0, 5, False), ('fx_keep', 0, 6, False))
give_back = path(('give_back', 0, 7, False))

# The end code of a tune without a loop, in place of its closing wait: the
# copy's volumes 15 (quiet_copy's loop four times), then the four volumes.
quiet = path(('quiet_copy', 0, 2, False)) + 4 * path(('quiet_next', 0, 4, True)) - 5 + path(('quiet_next', 5, 5, False))
end_silence = path(*to_end, ('m_end', 0, 4, True), ('m_stop', 0, 2, False)) + \
    path(('m_save', 0, 2, True)) + quiet + path(('m_stop', 3, 7, False)) + put_start + 4 * put_volume - 2

# --- the frames
music_fixed = CALL + start + banked + to_fast + fast_wait + no_effect + bank_end + loop_banked
def music_only(n):
    return music_fixed + n * fast_latch


full_give_back = give_back + put_start + 4 * put_tone - 2
full_rewrite = put_start + 4 * put_volume - 2
effect_fixed = CALL + start_request + full_rewrite + banked + gen_start + gen_wait + bank_end + loop_banked
def with_effect(n, e, fresh):
    fx = (fx_fresh + full_give_back) if fresh else fx_start
    return effect_fixed + n * gen_latch_att + fx + e * fx_latch + fx_wait


# --- the music-only build (SN7_EFFECTS = 0): sn7_frame is the music's
# frame; one loop writes every byte that is not a code; the compressed
# form's reference code keeps no registers (C is set again).
lean = Listing('sn7play-music')
lpath = lean.path
l_plain = lpath(('music_frame', 0, 9, True))
l_banked = lpath(('music_frame', 0, 15, False), ('music_frame', 16, 18, False))
l_to_fast = lpath(('m_read', 0, 0, False))
l_fast_wait = lpath(('fast_codes', 0, 6, True), ('m_special', 0, 5, False))
l_in_wait = CALL + lpath(('music_frame', 0, 2, True), ('frame_skip', 0, 2, False))
l_stopped = CALL + lpath(('music_frame', 0, 6, True))
l_data = lpath(('fast_codes', 0, 8, False))
l_latch = lpath(('fast_codes', 0, 4, True), ('fast_out', 0, 1, False))
l_write = max(l_data, l_latch)
l_no_carry = lpath(('fast_codes', 0, 2, False))
l_page = lpath(('fast_codes', 0, 2, True), ('fast_carry', 0, 0, False), ('page_carry', 0, 5, True),
               ('page_done', 0, 1, False), ('fast_carry', 1, 1, True)) - l_no_carry
l_bank_end = lpath(('fast_codes', 0, 2, True), ('fast_carry', 0, 0, False), ('page_carry', 0, 7, False),
                   ('next_bank', 0, 4, False), ('page_done', 0, 1, False), ('fast_carry', 1, 1, True)) - l_no_carry
l_to_end = (('fast_codes', 0, 6, True), ('m_special', 0, 1, True), ('m_high', 0, 1, True))
l_loop_plain = lpath(*l_to_end, ('m_end', 0, 7, True))
l_loop_banked = lpath(*l_to_end, ('m_end', 0, 11, False))
l_silence = lpath(('silence', 0, 0, False)) + 4 * lpath(('silence_next', 0, 2, True)) - 5 + \
    lpath(('silence_next', 3, 3, False))
l_end_silence = lpath(*l_to_end, ('m_end', 0, 3, True), ('m_stop', 0, 1, False)) + l_silence
l_fixed = CALL + l_banked + l_to_fast + l_fast_wait + l_bank_end + l_loop_banked
def lean_music(n):
    return l_fixed + n * l_write


def show(what, figure, goal, lean_figure=None, lean_goal=None):
    text = f'{what:<64} {figure:>7} {goal:>9} {figure / goal:>6.2f}'
    if lean_figure is not None:
        text += f'   {lean_figure:>7} {lean_goal:>9} {lean_figure / lean_goal:>6.2f}'
    print(text)


BEFORE_CODE, BEFORE_RAM = 291, 8  # the player before effects (and before the compressed form)
print(f'{"":<64} {"full build":>26}   {"music-only build":>26}')
print(f'{"":<64} {"figure":>7} {"goal":>9} {"ratio":>6}   {"figure":>7} {"before":>9} {"ratio":>6}')
show('code bytes (_CODE and _INITIALIZER)', full.code_bytes, 700, lean.code_bytes, BEFORE_CODE)
show('RAM bytes (_DATA and _INITIALIZED)', full.ram, 40, lean.ram, BEFORE_RAM)
for n in (0, 11, 21):
    goal = round(1.1 * (650 + 70 * n))
    show(f'music alone, worst frame of {n} writes (650 + 70 n before effects, +10 %)', music_only(n), goal,
         lean_music(n), goal)
for n, e, fresh in ((11, 3, False), (21, 3, False), (11, 11, True), (21, 11, True)):
    kind = 'an effect starting, replacing one' if fresh else 'an effect playing'
    show(f'{kind}: music {n} writes, effect {e}', with_effect(n, e, fresh), 4000)
print(f'music alone, worst frame of n writes: full {music_fixed} + {fast_latch} n, '
      f'music-only {l_fixed} + {l_write} n (goal within 10 % of 650 + 70 n; code and RAM before effects '
      f'{BEFORE_CODE} and {BEFORE_RAM} bytes, for reference: the compressed form came later)')
print()
print('sn7_frame pieces (T-states, the call included where it is a whole frame):')
print(f'  a frame in a wait {in_wait}, stopped {stopped}')
print(f'  music alone, a frame that reads codes: {CALL + start + plain + to_fast + fast_wait + no_effect} '
      f'(banked {CALL + start + banked + to_fast + fast_wait + no_effect}) for the frame and its closing wait, '
      f'plus {fast_data} a data byte, {before_latch + min(fast_latches.values())}-{fast_latch} a latch byte, '
      f'{page} a page crossed (banked, a bank\'s end: {bank_end}), {loop_plain} (banked {loop_banked}) the jump to the loop; '
      f'the end that silences the tune {end_silence} in place of the closing wait ({fast_wait})')
print(f'  music with a held channel or attenuated: + {gen_start - to_fast} to start, a data byte {gen_data}, '
      f'a latch byte {gen_latch} ({gen_latch_att} a volume attenuated, {gen_held} one held by the effect), '
      f'the closing wait {gen_wait}')
print(f'  requests (attenuation, pause, resume): {start_request - start} + {put_start} + {put_volume} a channel')
print(f'  effect: its frame {fx_start} (the first after sn7_sfx_play {fx_fresh}), a latch byte {fx_latch}, '
      f'a data byte {fx_data} (its latch written again included), its closing wait {fx_wait}; '
      f'give-back {give_back} + {put_start} + {put_tone} a channel')

# --- the compressed form (sn7z), music alone, read where it lies
z_start = path(('music_frame', 0, 10, True), ('z_frame', 0, 0, True), ('z_read', 0, 3, False), ('z_read', 4, 11, False))
z_start_banked = path(('music_frame', 0, 10, True), ('z_frame', 0, 5, False),
                      ('z_read', 0, 3, False), ('z_read', 4, 11, False), ('z_frame', 6, 6, True), ('m_restore', 0, 2, False))
frame_extra = z_start - (plain + to_fast)
frame_extra_banked = z_start_banked - (banked + to_fast)
counted_pop = 7  # the call to z_pop taken
pop_outer = counted_pop + path(('z_pop', 0, 10, True), ('z_popped', 0, 3, True))
pop_inner = counted_pop + path(('z_pop', 0, 2, True), ('z_pop1', 0, 5, False), ('z_popped', 0, 3, True))
to_code = (('fast_codes', 0, 7, True), ('m_special', 0, 1, True), ('m_high', 0, 3, True))
reads = {
    'near, 1 wait': path(*to_code, ('z_code', 0, 3, True), ('z_near1', 0, 5, False)),
    'near, 2 waits': path(*to_code, ('z_code', 0, 5, True), ('z_near2', 0, 1, True), ('z_near', 0, 4, False)),
    'far': path(*to_code, ('z_code', 0, 7, True), ('z_far', 0, 8, True)),
    'counted': path(*to_code, ('z_code', 0, 12, True), ('z_far_distance', 0, 6, True)),
}
push_outer = path(('z_ref', 0, 2, True), ('z_push0', 0, 13, False))
push_inner = path(('z_ref', 0, 11, True), ('z_pushed', 0, 10, False))
to_the_end = max(path(('z_ref', 0, 5, True), ('z_target', 0, 8, False)),
                 path(('z_ref', 0, 6, True), ('z_target', 0, 8, False)))
target_banked = path(('z_target', 0, 2, True), ('z_target_banked', 0, 5, True), ('z_back', 0, 3, False)) - \
    path(('z_target', 0, 8, False))
skip = path(*to_code, ('z_code', 0, 8, True), ('z_skip', 0, 6, False), ('z_back', 0, 3, False))
print()
print('the compressed form, over the plain stream\'s same codes (music alone, where it lies):')
print(f'  frame_extra {frame_extra} (banked {frame_extra_banked}) a frame that reads, the count of its wait included')
print(f'  pop_outer {pop_outer}, pop_inner {pop_inner} the frame after the last wait of a pending reference')
print('  read ' + ', '.join(f'{k} {v}' for k, v in reads.items()) + ' a reference')
print(f'  push_outer {push_outer}, push_inner {push_inner}, to_the_end {to_the_end} after reading it; '
      f'banked, {target_banked} more for its target in the same bank')
print(f'  skip {skip}')

# --- the music-only build's pieces
l_z_start = lpath(('music_frame', 0, 10, True), ('z_frame', 0, 0, True), ('z_read', 0, 5, False))
l_z_start_banked = lpath(('music_frame', 0, 10, True), ('z_frame', 0, 5, False), ('z_read', 0, 5, False),
                         ('z_frame', 6, 6, True), ('m_restore', 0, 2, False))
l_pop_outer = counted_pop + lpath(('z_pop', 0, 10, True), ('z_popped', 0, 3, True))
l_pop_inner = counted_pop + lpath(('z_pop', 0, 2, True), ('z_pop1', 0, 5, False), ('z_popped', 0, 3, True))
l_to_code = (('fast_codes', 0, 6, True), ('m_special', 0, 1, True), ('m_high', 0, 3, True))
l_reads = {
    'near, 1 wait': lpath(*l_to_code, ('z_code', 0, 1, True), ('z_near1', 0, 5, False)),
    'near, 2 waits': lpath(*l_to_code, ('z_code', 0, 3, True), ('z_near2', 0, 1, True), ('z_near', 0, 4, False)),
    'far': lpath(*l_to_code, ('z_code', 0, 5, True), ('z_far', 0, 8, True)),
    'counted': lpath(*l_to_code, ('z_code', 0, 10, True), ('z_far_distance', 0, 6, True)),
}
l_push_outer = lpath(('z_ref', 0, 2, True), ('z_push0', 0, 11, False))
l_push_inner = lpath(('z_ref', 0, 11, True), ('z_pushed', 0, 8, False))
l_to_the_end = max(lpath(('z_ref', 0, 5, True), ('z_target', 0, 6, False)),
                   lpath(('z_ref', 0, 6, True), ('z_target', 0, 6, False)))
l_target_banked = lpath(('z_target', 0, 2, True), ('z_target_banked', 0, 5, True), ('z_back', 0, 1, False)) - \
    lpath(('z_target', 0, 6, False))
l_skip = lpath(*l_to_code, ('z_code', 0, 6, True), ('z_skip', 0, 6, False), ('z_back', 0, 1, False))
print()
print('the music-only build (SN7_EFFECTS = 0), T-states, the call included where it is a whole frame:')
print(f'  in a wait {l_in_wait}, stopped {l_stopped}; reading codes {CALL + l_plain + l_to_fast + l_fast_wait} '
      f'(banked {CALL + l_banked + l_to_fast + l_fast_wait}) with the closing wait, then {l_data} a data byte, '
      f'{l_latch} a latch byte, {l_page} a page (banked, a bank\'s end: {l_bank_end}), {l_loop_plain} '
      f'(banked {l_loop_banked}) the jump to the loop; the end that silences {l_end_silence} in place of the '
      f'closing wait ({l_fast_wait})')
print(f'  the compressed form over the plain: {l_z_start - (l_plain + l_to_fast)} '
      f'(banked {l_z_start_banked - (l_banked + l_to_fast)}) a frame that reads; {l_pop_outer} and {l_pop_inner} '
      f'after a pending reference\'s last wait; a reference read ' +
      ', '.join(f'{k} {v}' for k, v in l_reads.items()) +
      f'; then {l_push_outer} at the top level, {l_push_inner} inside another, {l_to_the_end} to that one\'s end '
      f'(banked, {l_target_banked} more); a skip {l_skip}')
