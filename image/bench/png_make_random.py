#!/usr/bin/env python3
"""Writes an 8-bit indexed PNG of random colour indices 0 to 15.

Usage: png_make_random.py OUT.png WIDTH HEIGHT [SEED]

Every row uses filter type 0 (none) and the image data is one zlib stream at
zlib's default level, as most image editors write it. The 16 palette entries
are distinct colours; the same seed gives the same file.
"""
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1987)
    palette = bytearray()
    for n in range(16):
        level = (n & 3) * 85
        palette += bytes((level if n & 4 else 0, level if n & 8 else 0, level))
    packer = zlib.compressobj()
    data = bytearray()
    for _ in range(height):
        row = bytes([0]) + bytes(rng.getrandbits(4) for _ in range(width))
        data += packer.compress(row)
    data += packer.flush()
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", ihdr))
        out.write(chunk(b"PLTE", bytes(palette)))
        out.write(chunk(b"IDAT", bytes(data)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
