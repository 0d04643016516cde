#!/usr/bin/env python3
"""The sn7 player's budgets, counted from its listing as the player's README
counts them: code and RAM bytes from the symbol file's area table, T-states
along each path through sn7_frame from the listing's cycle counts (sdasz80
-l prints the taken count of a conditional: a jr that falls through takes 7,
a ret 5, a call 10). Prints each figure beside its goal.

The compressed form's figures follow: what each of its paths costs over
the same codes of a plain stream, the constants the encoder's cost model
(music/sn7z_cost.hpp) must hold.

Usage: music/bench/sn7play-cycles.py [BUILD/music/player]
(default: build/music/player in this tree; run after building).
"""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'build', 'music', 'player')
listing = os.path.join(folder, 'sn7play.lst')
symbols = os.path.join(folder, 'sn7play.sym')

# --- the listing: instructions (address, cycles, text) and labels
code, labels = [], {}
line = re.compile(r'^\s+([0-9A-F]{6})\s((?:[0-9A-F]{2}\s)*)\s*(\[\s*\d+\])?\s+\d+\s+(.*)$')
in_code = False
for raw in open(listing):
    if '.area' in raw:
        in_code = '_CODE' in raw
        continue
    m = line.match(raw.rstrip('\n'))
    if not m or not in_code:
        continue
    addr, cycles, text = int(m.group(1), 16), m.group(3), m.group(4).split(';')[0].strip()
    if re.match(r'^[a-z_0-9]+::?$', text):
        labels[text.rstrip(':')] = addr
    elif cycles:
        code.append((addr, int(cycles.strip('[] ')), text))
addresses = [a for a, _, _ in code]
FALLS = {'jr': 7, 'ret': 5, 'call': 10, 'djnz': 8}


def conditional(text):
    op, _, args = text.partition(' ')
    if op in ('jr', 'jp', 'call') and ',' in args:
        return op
    if op == 'ret' and args.strip():
        return op
    return op if op == 'djnz' else None


def run(label, first, last, taken):
    """Instructions first..last (counted from the label); each conditional
    falls through but the last, which is taken when `taken`."""
    k = [i for i, a in enumerate(addresses) if a >= labels[label]][0]
    total = 0
    for i in range(k + first, k + last + 1):
        _, cycles, text = code[i]
        c = conditional(text)
        if c and not (i == k + last and taken):
            cycles = FALLS.get(c, cycles)
        total += cycles
    return total


def path(*runs):
    return sum(run(*r) for r in runs)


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

# --- sizes
areas = dict(re.findall(r'\d+ (_\w+)\s+size\s+([0-9A-F]+)', open(symbols).read()))
code_bytes = int(areas['_CODE'], 16) + int(areas.get('_INITIALIZER', '0'), 16)
ram = int(areas['_DATA'], 16) + int(areas.get('_INITIALIZED', '0'), 16)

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


def show(what, figure, goal):
    print(f'{what:<64} {figure:>7} {goal:>9} {figure / goal:>6.2f}')


print(f'{"":<64} {"figure":>7} {"goal":>9} {"ratio":>6}')
show('code bytes (_CODE and _INITIALIZER)', code_bytes, 700)
show('RAM bytes (_DATA and _INITIALIZED)', ram, 40)
for n in (0, 11, 21):
    show(f'music alone, worst frame of {n} writes (today 650 + 70 n, goal +10 %)', music_only(n), round(1.1 * (650 + 70 * n)))
for n, e, fresh in ((11, 3, False), (21, 3, False), (11, 11, True), (21, 11, True)):
    kind = 'an effect starting, replacing one' if fresh else 'an effect playing'
    show(f'{kind}: music {n} writes, effect {e}', with_effect(n, e, fresh), 4000)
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
