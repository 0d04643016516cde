#!/usr/bin/env bash
# Times tilemap writing compressed outputs (TILES .psgcompr, MAP .stmcompr)
# against the same run writing raw ones, run in turn in one go, on a
# 2048 x 1536 level: 256 x 192 cells drawn from 400 tiles, each cell placed
# with a random flip.
#
# Usage: image/bench/bench-compress.sh [TILEMAP] [RUNS]
#   TILEMAP  the built program (default: build/image/tilemap beside this tree)
#   RUNS     timed runs of each command (default 21)
# Goal: the compressed run takes at most 1.2 x the raw run's time.
# Needs bash 5, python3 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilemap 21 "$@"
goal=1.2

# 400 random 8 x 8 tiles of indices 0-15 (no two alike, none alike flipped),
# placed with a random flip each: an uncompressed 8-bit, 256-colour bitmap.
python3 - "$tmp/level.bmp" <<'PY'
import random, struct, sys
random.seed(2048)
across, down, kinds = 256, 192, 400
tiles = []
seen = set()
while len(tiles) < kinds:
    t = [bytes(random.randrange(16) for _ in range(8)) for _ in range(8)]
    flips = {tuple(t), tuple(r[::-1] for r in t), tuple(t[::-1]), tuple(r[::-1] for r in t[::-1])}
    if len(flips) == 4 and not flips & seen:
        seen |= flips
        tiles.append(t)
rows = [bytearray(across * 8) for _ in range(down * 8)]
for cy in range(down):
    for cx in range(across):
        t = tiles[random.randrange(kinds)]
        flip = random.randrange(4)
        t = [r[::-1] for r in t] if flip & 1 else t
        t = t[::-1] if flip & 2 else t
        for y in range(8):
            rows[cy * 8 + y][cx * 8:cx * 8 + 8] = t[y]
width, height = across * 8, down * 8
palette = b"".join(bytes((c * 17 % 256, c * 17 % 256, c * 17 % 256, 0)) if c < 16 else bytes(4)
                   for c in range(256))
header = b"BM" + struct.pack("<IHHI", 1078 + width * height, 0, 0, 1078)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, width * height, 2835, 2835, 256, 0)
with open(sys.argv[1], "wb") as f:
    f.write(header + info + palette + b"".join(bytes(r) for r in reversed(rows)))
PY

# Both read the same picture and write two files in the same folder.
run_packed() { "$bin" "$tmp/level.bmp" "$tmp/tiles.psgcompr" "$tmp/map.stmcompr"; }
run_raw() { "$bin" "$tmp/level.bmp" "$tmp/tiles.bin" "$tmp/map.bin"; }
in_turn "$runs" "$tmp" run_packed run_raw

[ "$(stat -c %s "$tmp/tiles.bin")" -eq $((400 * 32)) ] ||
  { echo "tilemap did not find the 400 tiles" >&2; exit 1; }
size() { stat -c %s "$1"; }
echo "2048 x 1536 level, 256 x 192 cells from 400 tiles with random flips; $runs runs each, in turn"
echo "  TILES $(size "$tmp/tiles.bin") bytes raw, $(size "$tmp/tiles.psgcompr") as .psgcompr;" \
  "MAP $(size "$tmp/map.bin") bytes raw, $(size "$tmp/map.stmcompr") as .stmcompr"
report_ratio "compressed outputs against raw outputs" "$goal"
