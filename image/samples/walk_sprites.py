#!/usr/bin/env python3
"""Draws walk_sprites.png: four frames of a small knight walking to the
right, 24 x 32 pixels each, side by side (a 96 x 32 sheet), as a 4-bit
indexed PNG with a 16-colour palette, index 0 the transparent one.

The knight is 12 pixels wide and moves a pixel or a row from frame to frame,
so on the 8-pixel grid his rows straddle three cells, where two sprites
cover them when they are placed where he is (spritecut --pack); packed, the
frames that draw him alike share their tiles.

Usage: walk_sprites.py [OUT.png]   (default: walk_sprites.png beside this file)

Only the standard library is used, through png_sprites.py's PNG writer. Every colour is
one the Master System can show (each channel 0, 85, 170 or 255).
"""
import os
import sys

import png_sprites  # its PNG writer, beside this file

# Letter in the drawing -> (palette index, red, green, blue).
COLOURS = {
    ".": (0, 0, 0, 0),          # transparent
    "o": (1, 0, 0, 85),         # outline
    "e": (2, 170, 170, 170),    # helmet
    "E": (3, 255, 255, 255),    # helmet shine
    "s": (4, 255, 170, 85),     # skin
    "k": (5, 0, 0, 0),          # eye
    "r": (6, 170, 0, 0),        # tunic
    "R": (7, 255, 85, 85),      # tunic, light
    "y": (8, 255, 255, 0),      # belt
    "p": (9, 0, 0, 170),        # legs
    "P": (10, 85, 85, 255),     # legs, light
    "b": (11, 85, 0, 0),        # boots
    "g": (12, 170, 85, 0),      # shield rim
    "G": (13, 255, 170, 0),     # shield
    "d": (14, 85, 85, 85),      # helmet shade
    "c": (15, 85, 255, 255),    # plume
}

HEAD = [
    "....cc......",
    "...cccc.....",
    "..ooooooo...",
    ".oEeeeeeeo..",
    ".oEeeeeedo..",
    ".oeddddddo..",
    ".osssskskso.",
    ".osssskskso.",
    "..osssssso..",
    "...ooooo....",
]

BODY = [
    "..orrrrrro..",
    ".orRRrrrgGo.",
    "oRRrrrrgGGGo",
    "osRrrrrgGGGo",
    "ossrrrrgGGGo",
    ".oyyyyyogGo.",
    "..orrrrroo..",
    "..opppppo...",
]

# Legs by frame: standing, stepping out, passing, stepping out with the
# other leg.
LEGS = [
    ["..opPopPo...", "..opPopPo...", "..opPopPo...", "..obbobbo...", ".obbbobbbo.."],
    [".opPo.opPo..", ".opPo..opPo.", "opPo...opPo.", "obbo...obbo.", "obbbo..obbbo"],
    ["...opPPo....", "...opPPo....", "...opPPo....", "...obbbo....", "..obbbbo...."],
    ["..opPoopPo..", ".opPo..opPo.", ".opPo..opPo.", ".obbo..obbbo", "obbbo..obbo."],
]

# Where the knight stands in each 24 x 32 frame: left column, top row.
PLACES = [(5, 3), (6, 4), (7, 3), (6, 4)]

FRAME_WIDTH, FRAME_HEIGHT, FRAMES = 24, 32, 4


def knight(frame):
    art = HEAD + BODY + LEGS[frame]
    for line in art:
        assert len(line) == 12, line
    # Passing, his plume flies back.
    if frame == 2:
        art = ["...cc.......", "..cccc......"] + art[2:]
    return art


def sheet_rows():
    rows = [[0] * (FRAME_WIDTH * FRAMES) for _ in range(FRAME_HEIGHT)]
    for frame in range(FRAMES):
        left, top = PLACES[frame]
        for y, line in enumerate(knight(frame)):
            for x, ch in enumerate(line):
                rows[top + y][frame * FRAME_WIDTH + left + x] = COLOURS[ch][0]
    return rows


def png_bytes():
    return png_sprites.indexed_png(sheet_rows(), png_sprites.palette_of(COLOURS))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "walk_sprites.png")
    with open(out, "wb") as f:
        f.write(png_bytes())


if __name__ == "__main__":
    main()
