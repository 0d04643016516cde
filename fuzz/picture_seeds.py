#!/usr/bin/env python3
"""Writes small picture files of every kind the shared picture reader takes,
and a few it refuses, into a folder, for the fuzz targets' starting inputs:
bitmaps of 1, 4, 8, 24 and 32 bits per pixel with 40-, 108- and 124-byte
headers, bottom-up and top-down, channel masks, alpha; PNG files of every
colour type and bit depth, with tRNS, interlaced or not; a run-length
compressed and an OS/2 bitmap.

Usage: picture_seeds.py OUT-FOLDER   (standard library only)"""
import os
import struct
import sys
import zlib

W, H = 16, 8


def colours(count, alpha=False):
    out = []
    for n in range(count):
        out.append((85 * (n % 4), 85 * (n // 4 % 4), 255 - 17 * n % 256, (n % 3) * 120 if alpha else 255))
    return out


def indices(count):
    return [(x * 3 + y * 5) % count for y in range(H) for x in range(W)]


def bitmap(bits, header=40, top_down=False, fields=None, alpha_mask=0, count=16, used=None):
    table = colours(count)
    idx = indices(count)
    pix = [table[i] for i in idx]
    rows = []
    for y in range(H):
        row = bytearray()
        if bits <= 8:
            per = 8 // bits
            for x in range(0, W, per):
                byte = 0
                for k in range(per):
                    byte |= idx[y * W + x + k] << (8 - bits * (k + 1))
                row.append(byte)
        else:
            for x in range(W):
                r, g, b, a = pix[y * W + x]
                if bits == 24:
                    row += bytes((b, g, r))
                else:
                    masks = fields or (0xFF0000, 0xFF00, 0xFF, alpha_mask)
                    v = 0
                    for value, mask in zip((r, g, b, a), masks):
                        if mask:
                            v |= value << ((mask & -mask).bit_length() - 1)
                    row += struct.pack("<I", v)
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    data = b"".join(rows if top_down else reversed(rows))
    compression = 3 if fields else 0
    entries = count if bits <= 8 else 0
    info = struct.pack("<IiiHHIIiiII", header, W, -H if top_down else H, 1, bits, compression, len(data),
                       2835, 2835, entries if used is None else used, 0)
    masks = b""
    if header > 40:
        m = fields or (0xFF0000, 0xFF00, 0xFF, alpha_mask)
        info += struct.pack("<IIII", *m) + b"BGRs" + bytes(header - 60)
    elif fields:
        masks = struct.pack("<III", *fields[:3])
    tab = b"".join(bytes((b, g, r, 0)) for r, g, b, a in table) if bits <= 8 else b""
    offset = 14 + len(info) + len(masks) + len(tab)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + masks + tab + data


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(colour_type, depth, interlaced=False, trns=False, count=16):
    table = colours(count, alpha=trns)
    idx = indices(count)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    samples = []
    for i in idx:
        r, g, b, a = table[i]
        grey = r
        if colour_type == 3:
            samples.append([i])
        elif colour_type == 0:
            samples.append([grey >> (8 - depth) if depth < 8 else grey])
        elif colour_type == 4:
            samples.append([grey, a])
        elif colour_type == 2:
            samples.append([r, g, b])
        else:
            samples.append([r, g, b, a])

    def row_bytes(pixels):
        if depth < 8:
            out, acc, n = bytearray(), 0, 0
            for p in pixels:
                acc = acc << depth | p[0]
                n += depth
                if n == 8:
                    out.append(acc)
                    acc, n = 0, 0
            if n:
                out.append(acc << (8 - n))
            return bytes(out)
        out = bytearray()
        for p in pixels:
            for v in p:
                out += bytes((v, v)) if depth == 16 else bytes((v,))
        return bytes(out)

    raw = bytearray()
    if not interlaced:
        for y in range(H):
            raw += b"\0" + row_bytes(samples[y * W:(y + 1) * W])
    else:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            for y in range(y0, H, dy):
                line = [samples[y * W + x] for x in range(x0, W, dx)]
                if line:
                    raw += b"\0" + row_bytes(line)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 1 if interlaced else 0))
    if colour_type == 3:
        out += chunk(b"PLTE", b"".join(bytes(c[:3]) for c in table))
        if trns:
            out += chunk(b"tRNS", bytes(c[3] for c in table))
    elif trns and colour_type in (0, 2):
        key = table[1]
        out += chunk(b"tRNS", struct.pack(">H", key[0]) if colour_type == 0 else struct.pack(">HHH", *key[:3]))
    return out + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "bmp1.bmp": bitmap(1, count=2),
        "bmp1-v4.bmp": bitmap(1, 108, count=2),
        "bmp4.bmp": bitmap(4),
        "bmp4-used0.bmp": bitmap(4, used=0),
        "bmp4-v5-topdown.bmp": bitmap(4, 124, True),
        "bmp8-12.bmp": bitmap(8, count=12),
        "bmp24.bmp": bitmap(24),
        "bmp24-v5-topdown.bmp": bitmap(24, 124, True),
        "bmp32.bmp": bitmap(32),
        "bmp32-v4-alpha.bmp": bitmap(32, 108, alpha_mask=0xFF000000),
        "bmp32-fields.bmp": bitmap(32, fields=(0xFF, 0xFF00, 0xFF0000, 0)),
        "bmp32-v5-fields-alpha.bmp": bitmap(32, 124, fields=(0xFF00, 0xFF0000, 0xFF000000, 0xFF)),
        "rle8.bmp": bitmap(8)[:30] + struct.pack("<I", 1) + bitmap(8)[34:],
        "os2.bmp": bitmap(8)[:14] + struct.pack("<I", 12) + bitmap(8)[18:],
    }
    for depth in (1, 2, 4, 8):
        files["png-palette%d.png" % depth] = png(3, depth, count=min(16, 1 << depth))
    files["png-palette8-trns.png"] = png(3, 8, trns=True)
    files["png-palette4-interlaced.png"] = png(3, 4, interlaced=True)
    for depth in (1, 2, 4, 8, 16):
        files["png-grey%d.png" % depth] = png(0, depth)
    files["png-grey8-trns.png"] = png(0, 8, trns=True)
    for depth in (8, 16):
        files["png-greyalpha%d.png" % depth] = png(4, depth)
        files["png-rgb%d.png" % depth] = png(2, depth)
        files["png-rgba%d.png" % depth] = png(6, depth)
    files["png-rgb8-trns.png"] = png(2, 8, trns=True)
    files["png-rgba8-interlaced.png"] = png(6, 8, interlaced=True)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
