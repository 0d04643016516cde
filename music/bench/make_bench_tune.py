#!/usr/bin/env python3
"""Writes a VGM file of SN76489 writes and waits, shaped like a tracker's
output: a few register writes per frame, one-frame waits, now and then a
longer rest or a sample-count wait. Usage: make_bench_tune.py OUT [BYTES]"""
import random
import struct
import sys


def frame_commands(rng):
    out = bytearray()
    for _ in range(rng.randint(1, 5)):
        channel = rng.randint(0, 3) << 5
        out += bytes((0x50, 0x80 | channel | rng.randint(0, 15)))
        if rng.random() < 0.5:
            out += bytes((0x50, rng.randint(0, 63)))
    roll = rng.random()
    if roll < 0.1:
        out += bytes((0x61,)) + struct.pack("<H", rng.choice((735, 882, 1470)))
    elif roll < 0.2:
        out += bytes((0x62,)) * rng.randint(2, 24)
    else:
        out += bytes((0x62,))
    return out


def main():
    path = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 16 * 1024 * 1024
    rng = random.Random(7)
    body = bytearray()
    while len(body) < size - 0x41:
        body += frame_commands(rng)
    del body[size - 0x41:]
    body += b"\x66"
    header = bytearray(0x40)
    header[0:4] = b"Vgm "
    struct.pack_into("<I", header, 0x04, 0x40 + len(body) - 4)  # end-of-file offset
    struct.pack_into("<I", header, 0x08, 0x150)                 # version 1.50
    struct.pack_into("<I", header, 0x0C, 3579545)               # SN76489 clock
    struct.pack_into("<I", header, 0x1C, 0x40 - 0x1C)           # loop at the first command
    struct.pack_into("<I", header, 0x24, 60)                    # rate
    struct.pack_into("<I", header, 0x34, 0x40 - 0x34)           # data offset
    with open(path, "wb") as f:
        f.write(header + body)


main()
