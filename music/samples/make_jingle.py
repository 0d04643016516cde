#!/usr/bin/env python3
"""Writes jingle.vgm: a short SN76489 tune for the tunepress demo.

A rising C major arpeggio as an intro, then a two-bar loop of melody, bass
and a noise hi-hat, logged at 60 frames a second as a tracker would: register
writes, then a one-frame wait (0x62) per frame. The loop offset points at the
first command of the loop. Python standard library only:

    python3 music/samples/make_jingle.py [OUT]   (default: jingle.vgm beside this script)
"""
import os
import struct
import sys

CLOCK = 3579545          # NTSC Master System
SAMPLES_PER_FRAME = 735  # 44100 Hz / 60

NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def period(note):
    """Tone period register value of a note name such as 'C4' or 'G3'."""
    semitones = NOTES[note[0]] + 12 * (int(note[1:]) - 4)
    frequency = 440.0 * 2 ** (semitones / 12)
    return max(1, min(1023, round(CLOCK / (32 * frequency))))


def psg(value):
    return bytes((0x50, value))


def tone(channel, note):
    n = period(note)
    return psg(0x80 | channel << 5 | (n & 0x0F)) + psg(n >> 4)


def volume(channel, attenuation):
    return psg(0x90 | channel << 5 | attenuation)


def frames(count):
    return b"\x62" * count


def intro():
    out = bytearray()
    for channel in range(4):
        out += volume(channel, 15)
    for note in ("C4", "E4", "G4", "C5"):
        out += tone(0, note) + volume(0, 2) + frames(6)
        out += volume(0, 6) + frames(2)
    return bytes(out)


def loop_bar(melody, bass):
    out = bytearray()
    for step, (m, b) in enumerate(zip(melody, bass)):
        if m:
            out += tone(0, m) + volume(0, 3)
        if b:
            out += tone(1, b) + volume(1, 5)
        out += psg(0xE5) + volume(3, 8 if step % 2 == 0 else 12)  # white noise hi-hat
        out += frames(4)
        out += volume(0, 8) + volume(3, 15) + frames(4)
    return bytes(out)


def loop():
    return (loop_bar(["E5", "G5", "C5", "G5"], ["C3", None, "G3", None]) +
            loop_bar(["F5", "A5", "D5", "B4"], ["F3", None, "G3", None]))


def total_frames(commands):
    return commands.count(b"\x62")


def vgm(intro_part, loop_part):
    body = intro_part + loop_part + b"\x66"
    header = bytearray(0x40)
    header[0:4] = b"Vgm "
    struct.pack_into("<I", header, 0x04, len(header) + len(body) - 0x04)  # end of file
    struct.pack_into("<I", header, 0x08, 0x150)                            # version 1.50
    struct.pack_into("<I", header, 0x0C, CLOCK)                            # SN76489 clock
    all_frames = total_frames(intro_part) + total_frames(loop_part)
    struct.pack_into("<I", header, 0x18, all_frames * SAMPLES_PER_FRAME)  # total samples
    struct.pack_into("<I", header, 0x1C, 0x40 + len(intro_part) - 0x1C)    # loop offset
    struct.pack_into("<I", header, 0x20, total_frames(loop_part) * SAMPLES_PER_FRAME)
    struct.pack_into("<I", header, 0x24, 60)                               # frame rate
    struct.pack_into("<H", header, 0x28, 0x0009)                           # noise feedback
    header[0x2A] = 16                                                      # shift register width
    struct.pack_into("<I", header, 0x34, 0x40 - 0x34)                      # data offset
    return bytes(header) + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "jingle.vgm")
    with open(path, "wb") as f:
        f.write(vgm(intro(), loop()))


main()
