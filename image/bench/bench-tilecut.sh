#!/usr/bin/env bash
# Times tilecut turning a 4096 x 4096 8-bit bitmap into patterns against cat
# copying the same file to a file in the same folder, run in turn in one go,
# and measures tilecut's peak memory against the size of the input.
#
# Usage: image/bench/bench-tilecut.sh [TILECUT] [RUNS]
#   TILECUT  the built program (default: build/image/tilecut beside this tree)
#   RUNS     timed runs of each command (default 11)
# Goals: time at most 3 x cat's; peak memory at most 1.6 x input + 4 MiB.
# Needs bash 5, python3 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/tilecut 11 "$@"
side=4096
goal=3

python3 "$here/make-bitmap.py" "$tmp/big.bmp" "$side" "$side"
input_bytes=$(stat -c %s "$tmp/big.bmp")

# Both read the same file and write a file in the same folder.
run_tilecut() { "$bin" "$tmp/big.bmp" "$tmp/tilecut.ptn"; }
run_cat() { cat "$tmp/big.bmp" >"$tmp/cat.out"; }
in_turn "$runs" "$tmp" run_tilecut run_cat

[ "$(stat -c %s "$tmp/tilecut.ptn")" -eq $((side * side / 2)) ] ||
  { echo "tilecut output has the wrong size" >&2; exit 1; }

echo "${side} x ${side} 8-bit bitmap ($input_bytes bytes), $runs runs each, in turn (median wall seconds)"
printf '  tilecut      %.4f s\n' "$a_med"
printf '  cat to file  %.4f s\n' "$b_med"
printf '  tilecut / cat, run by run: median %.2f (min %.2f, max %.2f); goal: at most %s\n' \
  "$r_med" "$r_min" "$r_max" "$goal"
echo "  $(verdict "$r_med" "$goal")"

peak=$(peak_kib "$bin" "$tmp/big.bmp" "$tmp/tilecut.ptn")
limit=$(awk -v n="$input_bytes" 'BEGIN { printf "%d", (1.6 * n + 4 * 1048576) / 1024 }')
echo "peak resident memory (KiB)"
echo "  tilecut:           $peak ($(awk -v p="$peak" -v n="$input_bytes" 'BEGIN { printf "%.2f", p * 1024 / n }') x input)"
echo "  goal for tilecut:  at most $limit (1.6 x input + 4 MiB)"
echo "  $(verdict "$peak" "$limit")"
