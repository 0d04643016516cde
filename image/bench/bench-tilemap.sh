#!/usr/bin/env bash
# Times tilemap turning a 4096 x 4096 8-bit bitmap drawn from 400 tiles,
# placed at random with random flips, into its tiles and name table, against
# cat copying the same file to a file in the same folder, run in turn in one
# go; and measures tilemap's peak memory against the size of the input.
#
# Usage: image/bench/bench-tilemap.sh [TILEMAP] [RUNS]
#   TILEMAP  the built program (default: build/image/tilemap beside this tree)
#   RUNS     timed runs of each command (default 11)
# Goals: time at most 3 x cat's; peak memory at most 1.3 x input + 4 MiB.
# Needs bash 5, python3 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilemap 11 "$@"
side=4096
kinds=400

python3 "$here/make-tiled-bitmap.py" "$tmp/big.bmp" "$side" "$side" "$kinds"
input_bytes=$(stat -c %s "$tmp/big.bmp")

# Both read the same file and write files in the same folder.
run_tilemap() { "$bin" "$tmp/big.bmp" "$tmp/tiles.bin" "$tmp/map.bin"; }
run_cat() { cat "$tmp/big.bmp" >"$tmp/cat.out"; }
in_turn "$runs" "$tmp" run_tilemap run_cat

[ "$(stat -c %s "$tmp/tiles.bin")" -eq $((kinds * 32)) ] &&
  [ "$(stat -c %s "$tmp/map.bin")" -eq $((side / 8 * side / 8 * 2)) ] ||
  { echo "tilemap's outputs have the wrong sizes" >&2; exit 1; }

echo "${side} x ${side} 8-bit bitmap of $kinds tiles ($input_bytes bytes), $runs runs each, in turn"
report_ratio "tilemap against cat" 3

peak=$(peak_kib "$bin" "$tmp/big.bmp" "$tmp/tiles.bin" "$tmp/map.bin")
limit=$(awk -v n="$input_bytes" 'BEGIN { printf "%d", (1.3 * n + 4 * 1048576) / 1024 }')
report_peak "tilemap ($(awk -v p="$peak" -v n="$input_bytes" 'BEGIN { printf "%.2f", p * 1024 / n }') x input)" \
  "$peak" "$limit"
