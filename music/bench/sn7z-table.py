#!/usr/bin/env python3
"""Both forms of the ten fixture tunes side by side: the bytes tunepress
writes for each (OUT.sn7 and OUT.sn7z), and the T-states of every sn7_frame
call over the tune's first pass (its intro and one pass of its loop, or the
whole tune), counted on MAME by its debugger in the cartridge smsplay builds
(frame-cycles.lua); the call itself included. Prints the table of
music/README.md and each total beside its goal; then the same T-states for
the music-only build of the player (smsplay-rom-music.bin, SN7_EFFECTS = 0).

Usage: music/bench/sn7z-table.py [BUILD]
(default: build in this tree; needs python3, MAME in PATH or /usr/games,
and ../shared/fixtures/real/vgm).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, '..', '..'))
build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, 'build')
tunepress = os.path.join(build, 'music', 'tunepress')
smsplay = os.path.join(build, 'music', 'player', 'smsplay')
player = os.path.join(build, 'music', 'player')
fixtures = os.path.normpath(os.path.join(root, '..', 'shared', 'fixtures', 'real', 'vgm'))
mame = shutil.which('mame') or '/usr/games/mame'
TUNES = ['candykid_mus_candykid', 'candykid_mus_level', 'candykid_sfx_death01', 'candykid_sfx_over',
         'mml2vgm_testDCSG', 'mml2vgm_testOPLL', 'platformexplorer_sfx_gem', 'smslinux_buildingblocks_music',
         'smslinux_sfx_stevepro', 'smslinux_z80_heart_on_fire']
CALL = 17

for need in (tunepress, smsplay, mame, fixtures):
    if not os.path.exists(need):
        sys.exit(f'missing: {need}')


BUILDS = {'full': 'smsplay-rom', 'music': 'smsplay-rom-music'}


def addresses(code_name):
    """sn7_frame's address and the one after its call in main, from the
    cartridge code's map and image."""
    text = open(os.path.join(player, code_name + '.map')).read()
    frame = int(re.search(r'([0-9A-F]{8})\s+_sn7_frame\b', text).group(1), 16)
    main = int(re.search(r'([0-9A-F]{8})\s+_main\b', text).group(1), 16)
    code = open(os.path.join(player, code_name + '.bin'), 'rb').read()
    call = code.find(bytes([0xCD, frame & 0xFF, frame >> 8]), main)
    return frame, call + 3


def first_pass_frames(sn7):
    """Frames of the plain stream's first pass, as smsplay counts them."""
    loop = sn7[0] | sn7[1] << 8
    return sum((c & 0x1F) + 1 for c in sn7[2:-1] if 0x40 <= c <= 0x5F) + (0 if loop else 1)


def cycles(rom, frames, work, entry, back):
    os.makedirs(work, exist_ok=True)
    log = os.path.join(work, 'cycles.log')
    env = dict(os.environ, HOME=work, SDL_AUDIODRIVER='dummy', CYC_ENTRY=f'{entry:x}', CYC_BACK=f'{back:x}',
               CYC_FRAMES=str(frames + 3), CYC_LOG=log)
    subprocess.run([mame, 'sg1000m3', '-cart', rom, '-noreadconfig', '-skip_gameinfo', '-video', 'none',
                    '-sound', 'none', '-nothrottle', '-seconds_to_run', str(frames // 59 + 30), '-homepath', work, '-cfg_directory', work + '/cfg',
                    '-nvram_directory', work + '/nvram', '-debug', '-debugger', 'none', '-autoboot_script',
                    os.path.join(here, 'frame-cycles.lua')], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=1800)
    calls, start = [], None
    for line in open(log):
        word = line.split()
        if len(word) == 2 and word[0] == 'A':
            start = int(word[1])
        elif len(word) == 2 and word[0] == 'B' and start is not None:
            calls.append(int(word[1]) - start + CALL)
            start = None
    if len(calls) < frames:
        sys.exit(f'{rom}: {len(calls)} calls counted, {frames} wanted')
    return calls[:frames]


def measure(name, form, build, at):
    """(bytes, total T-states, worst frame, frames) of one tune in one form
    on one build."""
    work = tempfile.mkdtemp(prefix='sn7z-table-')
    try:
        for made in ('sn7', form):
            out = os.path.join(work, 'tune.' + made)
            # Its warnings (one fixture tune writes no sound-generator register) left out of the table.
            subprocess.run([tunepress, '-q', os.path.join(fixtures, name + '.vgm'), out], check=True,
                           stdout=subprocess.DEVNULL)
        frames = first_pass_frames(open(os.path.join(work, 'tune.sn7'), 'rb').read())
        data = open(out, 'rb').read()
        rom = os.path.join(work, 'tune.sms')
        env = dict(os.environ, SMSPLAY_PLAYER=os.path.join(player, BUILDS[build] + '.bin'))
        subprocess.run([smsplay, '--rom', rom, out], check=True, env=env)
        counted = cycles(rom, frames, os.path.join(work, 'mame'), *at[build])
        return len(data), sum(counted), max(counted), frames
    finally:
        shutil.rmtree(work)


def main():
    at = {build: addresses(code) for build, code in BUILDS.items()}
    runs = [(name, form, build) for name in TUNES for form in ('sn7', 'sn7z') for build in BUILDS]
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        counted = dict(zip(runs, pool.map(lambda r: measure(*r, at), runs)))
    rows = []
    for name in TUNES:
        row = {'name': name, 'frames': counted[(name, 'sn7', 'full')][3]}
        for form in ('sn7', 'sn7z'):
            row[form] = counted[(name, form, 'full')][:3]
            row['music ' + form] = counted[(name, form, 'music')][:3]
        rows.append(row)
    print('| tune | frames | sn7 bytes | sn7z bytes | sn7 mean | sn7 worst | sn7z mean | sn7z worst |')
    print('|---|---|---|---|---|---|---|---|')
    for r in rows:
        f = r['frames']
        print(f"| {r['name']} | {f} | {r['sn7'][0]} | {r['sn7z'][0]} | {r['sn7'][1] / f:.0f} | {r['sn7'][2]} | "
              f"{r['sn7z'][1] / f:.0f} | {r['sn7z'][2]} |")
    frames = sum(r['frames'] for r in rows)
    plain = [sum(r[k][0] for r in rows) for k in ('sn7', 'sn7z')]
    mean = [sum(r[k][1] for r in rows) / frames for k in ('sn7', 'sn7z')]
    worst = [max(r[k][2] for r in rows) for k in ('sn7', 'sn7z')]
    print(f'| all ten | {frames} | {plain[0]} | {plain[1]} | {mean[0]:.0f} | {worst[0]} | {mean[1]:.0f} | {worst[1]} |')
    print()
    verdict = lambda ok: 'within the goal' if ok else 'OVER the goal'
    print(f'sn7z bytes in all: {plain[1]} (goal 17000: {verdict(plain[1] <= 17000)}; aim 13924: '
          f'{"met" if plain[1] <= 13924 else "not met"})')
    print(f'mean T-states a frame: sn7z {mean[1]:.1f}, sn7 {mean[0]:.1f}, ratio {mean[1] / mean[0]:.3f} '
          f'(goal 1.5: {verdict(mean[1] <= 1.5 * mean[0])})')
    print(f'worst frame: sn7z {worst[1]}, sn7 {worst[0]} (goal 2500: {verdict(worst[1] <= 2500)})')
    print(f'per tune never larger: {verdict(all(r["sn7z"][0] <= r["sn7"][0] for r in rows))}')
    print()
    print('The music-only build (SN7_EFFECTS = 0), the same frames:')
    print()
    print('| tune | frames | sn7 mean | sn7 worst | sn7z mean | sn7z worst |')
    print('|---|---|---|---|---|---|')
    for r in rows:
        f = r['frames']
        print(f"| {r['name']} | {f} | {r['music sn7'][1] / f:.0f} | {r['music sn7'][2]} | "
              f"{r['music sn7z'][1] / f:.0f} | {r['music sn7z'][2]} |")
    lean_mean = [sum(r['music ' + k][1] for r in rows) / frames for k in ('sn7', 'sn7z')]
    lean_worst = [max(r['music ' + k][2] for r in rows) for k in ('sn7', 'sn7z')]
    print(f'| all ten | {frames} | {lean_mean[0]:.0f} | {lean_worst[0]} | {lean_mean[1]:.0f} | {lean_worst[1]} |')
    print()
    print(f'music-only, mean T-states a frame: sn7z {lean_mean[1]:.1f}, sn7 {lean_mean[0]:.1f}, ratio '
          f'{lean_mean[1] / lean_mean[0]:.3f} (goal 1.5: {verdict(lean_mean[1] <= 1.5 * lean_mean[0])}); '
          f'against the full build\'s: sn7 {lean_mean[0] / mean[0]:.3f}, sn7z {lean_mean[1] / mean[1]:.3f}')
    print(f'music-only, worst frame: sn7z {lean_worst[1]}, sn7 {lean_worst[0]} '
          f'(goal 2500: {verdict(lean_worst[1] <= 2500)}, {lean_worst[1] / 2500:.2f} of it)')


main()
