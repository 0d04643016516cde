#!/usr/bin/env bash
# Times tilecut turning a 4096 x 4096 8-bit indexed PNG of random colour
# indices 0 to 15 into patterns, against a bare libpng decode of the same
# file into memory (png_decode.c beside this script, built here with the
# system's C compiler), run in turn in one go; then measures tilecut's peak
# memory against the pixel count.
#
# Usage: image/bench/png_bench.sh [TILECUT] [RUNS]
#   TILECUT  the built program (default: build/image/tilecut beside this tree)
#   RUNS     timed runs of each command (default 11)
# Goals: time at most 1.3 x the bare decode's; peak memory at most
# 1.6 x the pixel count + 4 MiB.
# Needs bash 5 (EPOCHREALTIME), python3, cc, pkg-config, libpng-dev and
# /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilecut 11 "$@"
side=4096
goal=1.3

# shellcheck disable=SC2046  # pkg-config prints several words on purpose
cc -O2 -o "$tmp/png_decode" "$here/png_decode.c" $(pkg-config --cflags --libs libpng)
python3 "$here/png_make_random.py" "$tmp/big.png" "$side" "$side"
pixels=$((side * side))

run_tilecut() { "$bin" "$tmp/big.png" "$tmp/tilecut.ptn"; }
run_decode() { "$tmp/png_decode" "$tmp/big.png" >"$tmp/decode.out"; }
in_turn "$runs" "$tmp" run_tilecut run_decode

[ "$(stat -c %s "$tmp/tilecut.ptn")" -eq $((pixels / 2)) ] || { echo "tilecut output has the wrong size" >&2; exit 1; }

echo "${side} x ${side} indexed PNG ($(stat -c %s "$tmp/big.png") bytes), $runs runs each, in turn (median wall seconds)"
printf '  tilecut to patterns  %.4f s\n' "$a_med"
printf '  bare libpng decode   %.4f s\n' "$b_med"
printf '  tilecut / decode, run by run: median %.2f (min %.2f, max %.2f); goal: at most %s\n' \
  "$r_med" "$r_min" "$r_max" "$goal"
echo "  $(verdict "$r_med" "$goal")"

limit_kib=$(awk -v p="$pixels" 'BEGIN { printf "%d", (1.6 * p + 4 * 1048576) / 1024 }')
tilecut_kib=$(peak_kib "$bin" "$tmp/big.png" "$tmp/tilecut.ptn")
echo "peak resident memory (KiB)"
echo "  tilecut:             $tilecut_kib"
echo "  bare libpng decode:  $(peak_kib "$tmp/png_decode" "$tmp/big.png")"
echo "  goal for tilecut:    at most $limit_kib (1.6 x $pixels pixels + 4 MiB)"
echo "  $(verdict "$tilecut_kib" "$limit_kib")"
