#!/usr/bin/env python3
"""Draws sprites.bmp: a 32 x 16 sprite sheet in 16 colours, saved the way
tilecut reads it (8 bits per pixel, 256-entry colour table, bottom row
first). Columns 0-15 hold two 8 x 16 frames of a walking elf in a green hood; columns
16-31 a heart and a mushroom above a coin and a gem, each 8 x 8.

Run it from anywhere: python3 make-samples.py [OUT]"""
import os
import struct
import sys

# Colour index per letter, with its colour as red, green, blue. Each channel
# is one of the four levels the Master System shows.
COLOURS = {
    ".": (0, (0, 0, 0)),          # background
    "W": (1, (255, 255, 255)),
    "R": (2, (255, 0, 0)),
    "r": (3, (170, 0, 0)),
    "Y": (4, (255, 255, 0)),
    "O": (5, (255, 170, 0)),
    "S": (6, (255, 170, 85)),     # skin
    "B": (7, (0, 85, 255)),
    "b": (8, (0, 0, 170)),
    "G": (9, (0, 170, 0)),
    "g": (10, (85, 255, 85)),
    "N": (11, (170, 85, 0)),      # brown
    "A": (12, (170, 170, 170)),
    "a": (13, (85, 85, 85)),
    "C": (14, (0, 255, 255)),
    "P": (15, (255, 85, 255)),
}

HERO_STAND = """
...GGG..
..GGgGG.
.GGGGGGG
..NSSaS.
..NSSSSS
...SSSS.
..GGNGG.
.GGGNGGG
.SGGNGGS
.S.NNN.S
...AAAA.
...AA.A.
..AA..AA
..NN..NN
.NNN.NNN
........
"""

HERO_WALK = """
...GGG..
..GGgGG.
.GGGGGGG
..NSSaS.
..NSSSSS
...SSSS.
..GGNGG.
.GGGNGGS
SGGGNGG.
S..NNN..
...AAAA.
..AA.AA.
.AA...AA
.NN....N
NNN....N
........
"""

HEART_AND_COIN = """
.RR.RR..
RWRRRRR.
RRRRRRR.
RRRRRRr.
.RRRRr..
..RRr...
...r....
........
..YYYY..
.YYWWYY.
YYWYYOYY
YYWYYOYY
YYWYYOYY
YYYYYOYY
.YYOOYY.
..YYYY..
"""

MUSHROOM_AND_GEM = """
..rRRr..
.RRWWRR.
RWWRRWWR
RRRRRRRR
..WSSW..
..SSSS..
..SSSS..
........
..CCCC..
.CWCCBC.
CWCCCCBC
bCCCCCBb
.bCCCBb.
..bCBb..
...bb...
........
"""


def rows_of(art):
    rows = art.strip().split("\n")
    assert len(rows) == 16 and all(len(r) == 8 for r in rows), art
    return rows


def picture():
    strips = [rows_of(a) for a in (HERO_STAND, HERO_WALK, HEART_AND_COIN,
                                    MUSHROOM_AND_GEM)]
    return ["".join(strip[y] for strip in strips) for y in range(16)]


def bitmap(rows):
    width, height = len(rows[0]), len(rows)
    offset = 14 + 40 + 1024
    pixels = bytearray()
    for row in reversed(rows):  # the bottom row comes first
        pixels += bytes(COLOURS[c][0] for c in row)
    table = bytearray(1024)
    for index, (red, green, blue) in COLOURS.values():
        table[4 * index:4 * index + 3] = bytes((blue, green, red))
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0,
                       len(pixels), 2835, 2835, 256, 16)
    return header + info + bytes(table) + bytes(pixels)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sprites.bmp")
    with open(out, "wb") as f:
        f.write(bitmap(picture()))


if __name__ == "__main__":
    main()
