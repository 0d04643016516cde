#!/usr/bin/env python3
"""Writes a true-colour RGBA PNG of the given size drawn from TILES random
8 x 8 tiles in COLOURS console colours, each cell one of them placed at
random (each at least once) and flipped at random left to right and upside
down. Each tile has 6 colours, no two tiles the same 6; half the tiles take
them from the first 16 colours, half from the last 16 (with 24 colours, 8
of them are in both halves), so a picture of more than 16 colours needs
both palettes:
make-tiled-rgba-png.py OUT WIDTH HEIGHT TILES COLOURS [SEED]

Every row uses filter type 0 (none) and the image data is one zlib stream at
zlib's default level. Only the standard library is used."""
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def console_colours(count):
    """`count` different Master System colours as red, green, blue, alpha."""
    return [bytes((85 * (n % 4), 85 * (n // 4 % 4), 85 * (n // 16 % 4), 255)) for n in range(count)]


def tile_rows(rng, colours, taken):
    """A tile of 6 of the colours, a set no tile before it has, each used."""
    while True:
        own = rng.sample(colours, 6)
        if frozenset(own) not in taken:
            break
    taken.add(frozenset(own))
    while True:
        rows = [b"".join(rng.choice(own) for _ in range(8)) for _ in range(8)]
        if len({rows[y][4 * x:4 * x + 4] for y in range(8) for x in range(8)}) == 6:
            return rows


def flipped(rows, across, upside_down):
    rows = [b"".join(r[4 * x:4 * x + 4] for x in reversed(range(8))) for r in rows] if across else list(rows)
    return rows[::-1] if upside_down else rows


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    count, colour_count = int(sys.argv[4]), int(sys.argv[5])
    rng = random.Random(int(sys.argv[6]) if len(sys.argv) > 6 else 1)
    colours = console_colours(colour_count)
    halves = (colours[:16], colours[-16:])
    taken = set()
    tiles = [tile_rows(rng, halves[n % 2], taken) for n in range(count)]
    ways = [[flipped(t, a, u) for a in (False, True) for u in (False, True)] for t in tiles]
    # Every tile at least once (when the picture has room), the rest at random.
    cell_count = (width // 8) * (height // 8)
    kinds = list(range(min(count, cell_count)))
    kinds += [rng.randrange(count) for _ in range(cell_count - len(kinds))]
    rng.shuffle(kinds)
    packer = zlib.compressobj()
    data = bytearray()
    for row in range(height // 8):
        across = kinds[row * (width // 8):(row + 1) * (width // 8)]
        cells = [rng.choice(ways[k]) for k in across]
        for y in range(8):
            data += packer.compress(b"\0" + b"".join(cell[y] for cell in cells))
    data += packer.flush()
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", ihdr))
        f.write(chunk(b"IDAT", bytes(data)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
