#!/usr/bin/env bash
# Times the ZX7 and aPLib compressors on the compression benchmark's
# 2048 x 1536 level (256 x 192 cells drawn from 400 tiles with random flips):
# tilemap writing raw outputs, then lz_press (beside this script, built here
# with the compressors' sources) compressing them as tilemap's .zx7 and
# .aplib outputs will be (TILES to VRAM, MAP to RAM), against the raw
# tilemap run alone, run in turn in one go. This stands for tilemap writing
# those outputs itself (it adds one process start).
#
# Usage: image/bench/bench-lz.sh [TILEMAP] [RUNS]
#   TILEMAP  the built program (default: build/image/tilemap beside this tree)
#   RUNS     timed runs of each command (default 21)
# Goals: raw run + compression at most 3 x the raw run, for each format;
# the compressors' own memory (lz_press's peak less its peak copying the
# same files uncompressed) at most 4 x the raw output + 4 MiB.
# Needs bash 5, python3, a C++17 compiler (c++) and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilemap 21 "$@"
goal=3
compress=$here/../compress

# The compressors as the Release build compiles them.
c++ -std=c++17 -O3 -DNDEBUG -I"$compress" -o "$tmp/lz_press" "$here/lz_press.cpp" "$compress"/*.cpp

python3 "$here/make-tiled-bitmap.py" "$tmp/level.bmp" 2048 1536 400 2048

run_raw() { "$bin" "$tmp/level.bmp" "$tmp/tiles.bin" "$tmp/map.bin"; }
run_zx7() {
  run_raw
  "$tmp/lz_press" zx7 "$tmp/tiles.bin" "$tmp/tiles.zx7" zx7 "$tmp/map.bin" "$tmp/map.zx7" >"$tmp/zx7.ms"
}
run_aplib() {
  run_raw
  "$tmp/lz_press" aplib-tiles "$tmp/tiles.bin" "$tmp/tiles.aplib" aplib "$tmp/map.bin" "$tmp/map.aplib" >"$tmp/aplib.ms"
}
run_raw
[ "$(stat -c %s "$tmp/tiles.bin")" -eq $((400 * 32)) ] || { echo "tilemap did not find the 400 tiles" >&2; exit 1; }

size() { stat -c %s "$1"; }
# The compressing step alone, timed inside lz_press: median of RUNS runs.
inner_ms() {
  local i
  for ((i = 0; i < runs; i++)); do "$tmp/lz_press" "$@" | awk '{ print $2 }'; done | median
}

echo "2048 x 1536 level, 256 x 192 cells from 400 tiles with random flips; $runs runs each, in turn"
in_turn "$runs" "$tmp" run_zx7 run_raw
echo "  ZX7:   TILES $(size "$tmp/tiles.bin") -> $(size "$tmp/tiles.zx7") bytes, MAP $(size "$tmp/map.bin") -> $(size "$tmp/map.zx7");" \
  "compressing alone $(inner_ms zx7 "$tmp/tiles.bin" "$tmp/t" zx7 "$tmp/map.bin" "$tmp/m") ms"
report_ratio "  raw run + ZX7 against the raw run" "$goal"
in_turn "$runs" "$tmp" run_aplib run_raw
echo "  aPLib: TILES $(size "$tmp/tiles.bin") -> $(size "$tmp/tiles.aplib") bytes (VRAM loader), MAP $(size "$tmp/map.bin") -> $(size "$tmp/map.aplib") (RAM loader);" \
  "compressing alone $(inner_ms aplib-tiles "$tmp/tiles.bin" "$tmp/t" aplib "$tmp/map.bin" "$tmp/m") ms"
report_ratio "  raw run + aPLib against the raw run" "$goal"

raw_bytes=$(($(size "$tmp/tiles.bin") + $(size "$tmp/map.bin")))
limit=$(awk -v n="$raw_bytes" 'BEGIN { printf "%d", (4 * n + 4 * 1048576) / 1024 }')
base=$(peak_kib "$tmp/lz_press" copy "$tmp/tiles.bin" "$tmp/t" copy "$tmp/map.bin" "$tmp/m")
for format in zx7 aplib; do
  tiles_format=$format
  [ "$format" = aplib ] && tiles_format=aplib-tiles
  peak=$(peak_kib "$tmp/lz_press" "$tiles_format" "$tmp/tiles.bin" "$tmp/t" "$format" "$tmp/map.bin" "$tmp/m")
  report_peak "  $format compressors ($peak KiB less $base KiB copying the files)" $((peak - base)) "$limit"
done
echo "  tilemap's own raw run: peak memory $(peak_kib "$bin" "$tmp/level.bmp" "$tmp/tiles.bin" "$tmp/map.bin") KiB"
