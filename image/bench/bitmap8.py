"""The 8-bit, 256-colour, bottom-up bitmap the benchmarks' pictures are
written as (the kind every image program reads): bitmap8.write(OUT, WIDTH,
HEIGHT, ROWS, TABLE) with ROWS the pixel rows top first (bytes, one index a
pixel) and TABLE the 1024-byte colour table (blue, green, red, 0)."""
import struct


def write(out, width, height, rows, table):
    pixels = width * height
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + pixels, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, pixels, 2835, 2835, 256, 256)
    with open(out, "wb") as f:
        f.write(header + info + table)
        f.write(b"".join(bytes(r) for r in reversed(rows)))
