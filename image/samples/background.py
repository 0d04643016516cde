#!/usr/bin/env python3
"""Draws background.png: one Master System screen (256 x 192) of a small
game level, as an indexed PNG with a 32-colour palette, the way a pixel
editor exports a level for tilemap (8 bits a pixel, as indices go past 15).

Usage: background.py [OUT.png]   (default: background.png beside this file)

The picture is made for tile reuse: a sky of four bands with a dithered step
between them, clouds, hills and trees drawn as left halves and their mirror
images, a pipe standing on the grass and one hanging upside down from the top
of the screen, riveted blocks whose four quarters are one tile flipped, and
a brick ground of one repeated tile. The coins and the signpost are drawn in
colours 16-31, so tilemap gives their cells the sprite palette; every 8 x 8
cell keeps to one half of the palette.

Only the standard library is used (zlib for the image data). Every colour is
one the Master System can show (each channel 0, 85, 170 or 255).
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 256, 192

# Background palette, entries 0-15.
SKY = (0, 1, 2, 3)            # the sky's bands, darkest at the top
WHITE, CLOUD_SHADE, BLACK = 4, 5, 6
DARK_GREEN, GREEN, LIGHT_GREEN = 7, 8, 9
DARK_BROWN, BROWN, LIGHT_BROWN = 10, 11, 12
HILL, GOLD, LIGHT_GOLD = 13, 14, 15

# Sprite palette, entries 16-31; 16-19 repeat the sky so that coins and the
# sign stand on the same sky as the cells around them (16 is also the
# border's colour). Entries 20, 24, 30 and 31 are colours the picture leaves
# unused.
SPRITE_SKY = (16, 17, 18, 19)
S_RIM, S_GOLD, S_LIGHT_GOLD = 21, 22, 23
S_DARK_WOOD, S_WOOD, S_LIGHT_WOOD, S_RED, S_DARK_RED = 25, 26, 27, 28, 29

PALETTE = [
    (0, 85, 170), (0, 170, 255), (85, 170, 255), (170, 255, 255),
    (255, 255, 255), (170, 170, 255), (0, 0, 0),
    (0, 85, 0), (0, 170, 0), (85, 255, 85),
    (85, 0, 0), (170, 85, 0), (255, 170, 85),
    (85, 170, 85), (255, 170, 0), (255, 255, 85),
    # 16-31
    (0, 85, 170), (0, 170, 255), (85, 170, 255), (170, 255, 255),
    (0, 0, 0), (170, 85, 0), (255, 170, 0), (255, 255, 85), (255, 255, 255),
    (85, 0, 0), (170, 85, 0), (255, 170, 85), (255, 0, 0), (170, 0, 0),
    (255, 170, 170), (170, 170, 170),
]

# The sky's bands: each step to the next band fills one cell row.
BAND_STARTS = (4, 9, 12)      # cell rows holding the dithered steps
GROUND_TOP = 160              # first pixel row of the grass


class Canvas:
    def __init__(self):
        self.pixels = [[0] * WIDTH for _ in range(HEIGHT)]

    def get(self, x, y):
        return self.pixels[y][x]

    def put(self, x, y, index):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = index

    def stamp(self, left, top, art, key, flip_v=False):
        """Draws text art; '.' leaves the canvas as it is."""
        lines = art[::-1] if flip_v else art
        for dy, line in enumerate(lines):
            for dx, ch in enumerate(line):
                if ch != ".":
                    self.put(left + dx, top + dy, key[ch])


def mirrored(half):
    """A left half and its mirror image: a picture symmetric left to right."""
    return [line + line[::-1] for line in half]


def quartered(quarter):
    """A top left quarter flipped into the other three."""
    top = mirrored(quarter)
    return top + top[::-1]


# ---- sky ----------------------------------------------------------------

def band_step(row, x, upper, lower):
    """One of the 8 pixel rows of a dithered step from one sky band to the
    next: more of the lower band's colour on each row down."""
    lower_here = (False, False, x % 4 == 0, x % 2 == 0, x % 2 == 1,
                  x % 4 != 2, True, True)[row]
    return lower if lower_here else upper


def sky_band(y):
    """The band a pixel row lies in (past a step, the lower band)."""
    band = 0
    for start in BAND_STARTS:
        if y >= start * 8:
            band += 1
    return band


def draw_sky(canvas):
    for y in range(GROUND_TOP):
        band = sky_band(y)
        step = band > 0 and y // 8 == BAND_STARTS[band - 1]
        for x in range(WIDTH):
            if step:
                index = band_step(y % 8, x, SKY[band - 1], SKY[band])
            else:
                index = SKY[band]
            canvas.put(x, y, index)


# ---- clouds -------------------------------------------------------------

def in_bumps(px, py, bumps):
    return any((px - cx) ** 2 + (py - cy) ** 2 <= r * r for cx, cy, r in bumps)


def cloud_art(width, bumps):
    """A cloud as text: circles (centre's distance from the middle, centre's
    row, radius) on both sides of the middle, a flat bottom, and shade along
    the underside."""
    middle = width / 2
    rows = []
    for y in range(16):
        line = ""
        for x in range(width):
            px, py = abs(x + 0.5 - middle), y + 0.5
            if py > 14.5 or not in_bumps(px, py, bumps):
                line += "."
            elif py > 11.5 or not in_bumps(px, py - 2, bumps):
                line += "s"
            else:
                line += "w"
        rows.append(line)
    return rows


SMALL_CLOUD = cloud_art(32, [(0, 8, 7), (8, 11, 5), (11, 12, 4)])
BIG_CLOUD = cloud_art(48, [(0, 8, 7.5), (9, 7, 6), (16, 11, 5), (20, 12, 4)])
CLOUD_KEY = {"w": WHITE, "s": CLOUD_SHADE}


# ---- hills --------------------------------------------------------------

def hill_top(d, peak, round_width):
    """Top pixel row of a hill at distance d from its middle: a rounded
    cap, then a slope of one pixel down for one across."""
    if d < round_width:
        return peak + int(d * d / (2 * round_width))
    return peak + int(round_width / 2 + d - round_width)


def hill_texture(x, y):
    """Dots placed so that the pattern is its own mirror image in a cell."""
    if y % 16 == 4 and x % 8 in (3, 4):
        return DARK_GREEN
    if y % 16 == 12 and x % 8 in (0, 7):
        return DARK_GREEN
    return HILL


def draw_hill(canvas, middle, peak, round_width):
    for x in range(WIDTH):
        top = hill_top(abs(x + 0.5 - middle), peak, round_width)
        for y in range(max(top, 0), GROUND_TOP):
            edge = y - top < 2
            canvas.put(x, y, DARK_GREEN if edge else hill_texture(x, y))


# ---- pipes --------------------------------------------------------------

# Left halves, 8 wide; shaded lighter toward the middle so that the right
# half is the left one mirrored. The rim's highlight is along its top.
PIPE_RIM = mirrored([
    "oooooooo",
    "oLLLLLLL",
    "odgggLLL",
    "odgggLLL",
    "odgggLgL",
    "odgggggL",
    "odddddgg",
    "oooooooo",
])
PIPE_BODY = mirrored([
    "..odggLL",
] * 8)
PIPE_KEY = {"o": BLACK, "d": DARK_GREEN, "g": GREEN, "L": LIGHT_GREEN}


def draw_pipe(canvas, left, rim_top, body_top, body_bottom, hanging=False):
    for y in range(body_top, body_bottom, 8):
        canvas.stamp(left, y, PIPE_BODY, PIPE_KEY)
    canvas.stamp(left, rim_top, PIPE_RIM, PIPE_KEY, flip_v=hanging)


# ---- trees and bushes ---------------------------------------------------

TREE = mirrored([
    ".....ooo",
    "...oogLL",
    "..ogggLL",
    ".ogLgggg",
    ".oLLgggg",
    "ogLggggg",
    "oggggggg",
    "ogggggLg",
    "oggggLLg",
    "odgggggg",
    "odgggggg",
    ".odggggg",
    ".oddgggg",
    "..odddgg",
    "...ooddd",
    ".....ooo",
    "......kt",
    "......kt",
    "......kt",
    "......kt",
    "......kt",
    "......kt",
    "......kt",
    "......kt",
])
BUSH = mirrored([
    "........",
    ".....ooo",
    "...oogLL",
    "..ogLggg",
    ".ogLgggg",
    ".ogggggg",
    "oggggggg",
    "oddddddd",
])
TREE_KEY = {"o": DARK_GREEN, "g": GREEN, "L": LIGHT_GREEN, "d": DARK_GREEN,
            "t": BROWN, "k": DARK_BROWN}


# ---- blocks -------------------------------------------------------------

BLOCK = quartered([
    "oooooooo",
    "oWWWWWWW",
    "oWyyyyyy",
    "oWyoWyyy",
    "oWyWWyyy",
    "oWyyyyyy",
    "oWyyyyyo",
    "oWyyyyoW",
])
BLOCK_KEY = {"o": DARK_BROWN, "W": LIGHT_GOLD, "y": GOLD}


# ---- ground -------------------------------------------------------------

GRASS = [
    "LLLLLLLL",
    "LgLLLgLL",
    "gggLgggL",
    "gggggggg",
    "dgggdggg",
    "dddddddd",
    "tdtttdtt",
    "tttttttt",
]
BRICK = [
    "mmmmmmmm",
    "mlllllll",
    "mbbbbbbb",
    "mbbbbbbb",
    "mmmmmmmm",
    "lllmllll",
    "bbbmbbbb",
    "bbbmbbbb",
]
GROUND_KEY = {"L": LIGHT_GREEN, "g": GREEN, "d": DARK_GREEN, "t": BROWN,
              "m": DARK_BROWN, "l": LIGHT_BROWN, "b": BROWN}


def draw_ground(canvas):
    for x in range(0, WIDTH, 8):
        canvas.stamp(x, GROUND_TOP, GRASS, GROUND_KEY)
        for y in range(GROUND_TOP + 8, HEIGHT, 8):
            canvas.stamp(x, y, BRICK, GROUND_KEY)


# ---- sprite-palette cells: coins and a signpost -------------------------

COIN = [
    "..nnnn..",
    ".nyyyYn.",
    ".nWyyYn.",
    ".nWyyYn.",
    ".nWyyYn.",
    ".nWyyYn.",
    ".nyyYYn.",
    "..nnnn..",
]
COIN_KEY = {"n": S_RIM, "y": S_GOLD, "W": S_LIGHT_GOLD, "Y": S_RIM}

# The board is symmetric both ways; the arrow on it points right and is its
# own upside-down image, the board's middle being a cell boundary.
SIGN_BOARD = quartered([
    ".ooooooooooooooo",
    "oLLLLLLLLLLLLLLL",
    "owwwwwwwwwwwwwww",
    "owwwwwwwwwwwwwww",
    "owwwwwwwwwwwwwww",
    "oddddddddddddddd",
    "owwwwwwwwwwwwwww",
    "owwwwwwwwwwwwwww",
])
SIGN_ARROW_TOP = [
    "..........oo....",
    "..........oRo...",
    "oooooooooooRRo..",
    "oRRRRRRRRRRRRRo.",
    "orrrrrrrrrrrrrro",
]
SIGN_ARROW = SIGN_ARROW_TOP + SIGN_ARROW_TOP[::-1]
SIGN_POST = mirrored(["......ow"] * 8)
SIGN_KEY = {"o": S_DARK_WOOD, "w": S_WOOD, "L": S_LIGHT_WOOD, "d": S_DARK_WOOD,
            "R": S_RED, "r": S_DARK_RED}


def in_sprite_palette(canvas, left, top, cells_across, cells_down):
    """Moves whole cells to the sprite palette (the sky behind the coins and
    the sign is there as entries 16-19)."""
    for y in range(top, top + 8 * cells_down):
        for x in range(left, left + 8 * cells_across):
            index = canvas.get(x, y)
            assert index in SKY, (x, y, index)
            canvas.put(x, y, SPRITE_SKY[SKY.index(index)])


def draw_coin(canvas, left, top):
    in_sprite_palette(canvas, left, top, 1, 1)
    canvas.stamp(left, top, COIN, COIN_KEY)


def draw_sign(canvas, left, top):
    in_sprite_palette(canvas, left, top, 4, 3)
    canvas.stamp(left, top, SIGN_BOARD, SIGN_KEY)
    canvas.stamp(left + 8, top + 3, SIGN_ARROW, SIGN_KEY)
    canvas.stamp(left + 8, top + 16, SIGN_POST, SIGN_KEY)


# ---- the level ----------------------------------------------------------

def draw_level():
    canvas = Canvas()
    draw_sky(canvas)
    canvas.stamp(16, 8, SMALL_CLOUD, CLOUD_KEY)
    canvas.stamp(96, 48, BIG_CLOUD, CLOUD_KEY)
    canvas.stamp(216, 48, SMALL_CLOUD, CLOUD_KEY)
    draw_hill(canvas, 56, 100, 12)
    draw_hill(canvas, 176, 124, 8)
    canvas.stamp(16, 112, TREE, TREE_KEY)
    canvas.stamp(88, 152, BUSH, TREE_KEY)
    canvas.stamp(160, 112, TREE, TREE_KEY)
    draw_pipe(canvas, 128, 136, 144, GROUND_TOP)
    draw_pipe(canvas, 192, 32, 0, 32, hanging=True)
    for left in range(136, 184, 16):
        canvas.stamp(left, 80, BLOCK, BLOCK_KEY)
    for left in range(136, 184, 8):
        draw_coin(canvas, left, 64)
    for left in (128, 136):
        draw_coin(canvas, left, 120)
    draw_ground(canvas)
    draw_sign(canvas, 216, 136)
    return canvas


# ---- PNG ----------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_bytes(canvas):
    raw = bytearray()
    previous = bytes(WIDTH)
    for line in canvas.pixels:
        assert len(line) == WIDTH and max(line) < len(PALETTE)
        current = bytes(line)
        if current == previous:
            raw.append(2)  # filter type 2, "up": a row like the one above
            raw += bytes(WIDTH)
        else:
            raw.append(0)  # filter type 0: none
            raw += current
        previous = current
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"PLTE", palette) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def check_cells(canvas):
    """Each 8 x 8 cell keeps to one half of the palette."""
    for top in range(0, HEIGHT, 8):
        for left in range(0, WIDTH, 8):
            halves = {canvas.get(left + dx, top + dy) >= 16
                      for dy in range(8) for dx in range(8)}
            assert len(halves) == 1, ("cell mixes palettes", left, top)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "background.png")
    canvas = draw_level()
    check_cells(canvas)
    with open(out, "wb") as f:
        f.write(png_bytes(canvas))


if __name__ == "__main__":
    main()
