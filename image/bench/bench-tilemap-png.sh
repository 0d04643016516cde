#!/usr/bin/env bash
# Times tilemap turning a 4096 x 4096 true-colour RGBA PNG drawn from 400
# tiles in 24 colours (8 of them in both halves, so both palettes are
# needed), placed at random with random flips, into its tiles, name table
# and palettes, against a bare libpng decode of the same file into memory
# (png_decode.c beside this script, built here with the system's C
# compiler), run in turn in one go; then tilemap's peak memory against the
# pixel count; then tilemap end to end on a 256 x 192 screen of 31 colours
# in 200 different cell colour sets, where the choice of palettes has the
# least room (two palettes of 16 share one colour).
#
# Usage: image/bench/bench-tilemap-png.sh [TILEMAP] [RUNS]
#   TILEMAP  the built program (default: build/image/tilemap beside this tree)
#   RUNS     timed runs of each command (default 11)
# Goals: time at most 1.5 x the bare decode's; peak memory at most
# 2 x width x height bytes + 4 MiB; the screen well under 1 s.
# Needs bash 5, python3, cc, pkg-config, libpng-dev and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilemap 11 "$@"
side=4096
kinds=400
colours=24

# shellcheck disable=SC2046  # pkg-config prints several words on purpose
cc -O2 -o "$tmp/png_decode" "$here/png_decode.c" $(pkg-config --cflags --libs libpng)
python3 "$here/make-tiled-rgba-png.py" "$tmp/big.png" "$side" "$side" "$kinds" "$colours"
pixels=$((side * side))

run_tilemap() { "$bin" -p "$tmp/big.pal" "$tmp/big.png" "$tmp/tiles.bin" "$tmp/map.bin"; }
run_decode() { "$tmp/png_decode" "$tmp/big.png" >"$tmp/decode.out"; }
in_turn "$runs" "$tmp" run_tilemap run_decode

tiles=$(($(stat -c %s "$tmp/tiles.bin") / 32))
[ "$tiles" -le "$kinds" ] && [ "$(stat -c %s "$tmp/map.bin")" -eq $((pixels / 64 * 2)) ] &&
  [ "$(stat -c %s "$tmp/big.pal")" -eq 32 ] ||
  { echo "tilemap's outputs have the wrong sizes" >&2; exit 1; }

echo "${side} x ${side} RGBA PNG of $kinds tiles in $colours colours ($(stat -c %s "$tmp/big.png") bytes; $tiles tiles, two palettes), $runs runs each, in turn"
report_ratio "tilemap against a bare libpng decode" 1.5

peak=$(peak_kib "$bin" -p "$tmp/big.pal" "$tmp/big.png" "$tmp/tiles.bin" "$tmp/map.bin")
limit=$(awk -v p="$pixels" 'BEGIN { printf "%d", (2 * p + 4 * 1048576) / 1024 }')
report_peak "tilemap ($(awk -v k="$peak" -v p="$pixels" 'BEGIN { printf "%.2f", k * 1024 / p }') bytes a pixel; the decode: $(peak_kib "$tmp/png_decode" "$tmp/big.png") KiB)" \
  "$peak" "$limit"

# The screen: 200 tile kinds, each in 6 of 16 colours of one half.
python3 "$here/make-tiled-rgba-png.py" "$tmp/screen.png" 256 192 200 31 7
: >"$tmp/screen-times"
for ((i = 0; i < runs; i++)); do
  seconds "$bin" -p "$tmp/screen.pal" "$tmp/screen.png" "$tmp/screen.tiles" "$tmp/screen.map" >>"$tmp/screen-times"
done
screen=$(median <"$tmp/screen-times")
printf 'a 256 x 192 screen of 31 colours in 200 cell colour sets, end to end: median %.1f ms (%d runs); goal well under 1000 ms: %s\n' \
  "$(awk -v s="$screen" 'BEGIN { print s * 1000 }')" "$runs" "$(verdict "$screen" 1)"
