#!/usr/bin/env bash
# Times tilemap writing each output format against the same run writing raw
# outputs, run in turn, every format in one go, on a 2048 x 1536 level:
# 256 x 192 cells drawn from 400 tiles, each cell placed with a random flip.
# The tiles hold indices 0-15, or, for .1bpp and .2bpp (which need two
# values, or values 0-3), 0 and 1: those two run against raw outputs of
# that level.
#
# Usage: image/bench/bench-compress.sh [TILEMAP] [RUNS]
#   TILEMAP  the built program (default: build/image/tilemap beside this tree)
#   RUNS     timed runs of each command (default 21)
# Goals: a run takes at most 1.2 x the raw run's time for .psgcompr (with
# a .stmcompr map), .stc0compr, .stc4compr, .1bpp and .2bpp, at most 3 x
# for .zx7 and .aplib (TILES and MAP both: an optimal parse); its peak
# memory is at most 4 x the raw run's + 4 MiB (also shown: what it takes
# beyond the raw run's peak, against 4 x the raw output's size + 4 MiB).
# Needs bash 5, python3 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilemap 21 "$@"

python3 "$here/make-tiled-bitmap.py" "$tmp/level.bmp" 2048 1536 400 2048
python3 "$here/make-tiled-bitmap.py" "$tmp/two.bmp" 2048 1536 400 2048 2

# FORMAT: TILES ending, MAP ending, picture, time goal.
formats=(
  "psgcompr stmcompr level 1.2"
  "stc0compr bin level 1.2"
  "stc4compr bin level 1.2"
  "1bpp bin two 1.2"
  "2bpp bin two 1.2"
  "zx7 zx7 level 3"
  "aplib aplib level 3"
)

size() { stat -c %s "$1"; }
echo "2048 x 1536 level, 256 x 192 cells from 400 tiles with random flips; $runs runs each, in turn"
declare -A raw_peak  # the raw run's peak memory, by picture
for picture in level two; do
  "$bin" "$tmp/$picture.bmp" "$tmp/$picture-tiles.bin" "$tmp/$picture-map.bin"
  [ "$(size "$tmp/$picture-tiles.bin")" -eq $((400 * 32)) ] ||
    { echo "tilemap did not find the 400 tiles of $picture.bmp" >&2; exit 1; }
  raw_peak[$picture]=$(peak_kib "$bin" "$tmp/$picture.bmp" "$tmp/$picture-tiles.bin" "$tmp/$picture-map.bin")
done

for format in "${formats[@]}"; do
  read -r tiles map picture goal <<<"$format"
  run_format() { "$bin" "$tmp/$picture.bmp" "$tmp/out.$tiles" "$tmp/out-map.$map"; }
  run_raw() { "$bin" "$tmp/$picture.bmp" "$tmp/raw-tiles.bin" "$tmp/raw-map.bin"; }
  in_turn "$runs" "$tmp" run_format run_raw
  echo
  echo ".$tiles TILES ($(size "$tmp/out.$tiles") bytes, raw $(size "$tmp/raw-tiles.bin")), .$map MAP" \
    "($(size "$tmp/out-map.$map") bytes, raw $(size "$tmp/raw-map.bin")), the $picture level:"
  report_ratio "  time against raw outputs" "$goal"
  raw=${raw_peak[$picture]}
  peak=$(peak_kib "$bin" "$tmp/$picture.bmp" "$tmp/out.$tiles" "$tmp/out-map.$map")
  raw_output=$(($(size "$tmp/raw-tiles.bin") + $(size "$tmp/raw-map.bin")))
  report_peak "  memory ($raw KiB for raw outputs)" "$peak" $((4 * raw + 4096))
  beyond=$((peak > raw ? peak - raw : 0))
  echo "  beyond the raw run: $beyond KiB; against 4 x the raw output ($raw_output bytes) + 4 MiB," \
    "$(((4 * raw_output + 1023) / 1024 + 4096)) KiB: $(verdict "$beyond" $(((4 * raw_output + 1023) / 1024 + 4096)))"
done
