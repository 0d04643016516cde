#!/usr/bin/env python3
"""Writes an 8-bit, 256-colour, bottom-up bitmap of the given size filled
with random colour indices: make-bitmap.py OUT WIDTH HEIGHT"""
import os
import struct
import sys


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    pixels = width * height
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + pixels, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, pixels,
                       2835, 2835, 256, 256)
    table = b"".join(bytes((n, 255 - n, (n * 37) & 255, 0)) for n in range(256))
    with open(out, "wb") as f:
        f.write(header + info + table)
        f.write(os.urandom(pixels))


if __name__ == "__main__":
    main()
