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

# 400 random 8 x 8 tiles of indices 0-15, each cell one of them placed
# with a random flip: an uncompressed 8-bit, 256-colour bitmap.
python3 "$here/make-tiled-bitmap.py" "$tmp/level.bmp" 2048 1536 400 2048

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
