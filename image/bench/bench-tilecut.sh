#!/usr/bin/env bash
# Times tilecut turning a 4096 x 4096 8-bit bitmap into patterns against cat
# copying the same file to a file in the same folder, run in turn in one go,
# and measures tilecut's peak memory against the size of the input.
#
# Usage: image/bench/bench-tilecut.sh [TILECUT] [RUNS]
#   TILECUT  the built program (default: build/image/tilecut beside this tree)
#   RUNS     timed runs of each command (default 11)
# Goals: time at most 3 x cat's; peak memory at most 1.6 x input + 4 MiB.
# Needs bash 5 (EPOCHREALTIME), python3 and /usr/bin/time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/image/tilecut}
runs=${2:-11}
side=4096
[ -x "$bin" ] || { echo "no program at $bin (build it, or give its path)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$here/make-bitmap.py" "$tmp/big.bmp" "$side" "$side"
input_bytes=$(stat -c %s "$tmp/big.bmp")

# Both read the same file and write a file in the same folder; one untimed
# run of each first, so both find the input in the page cache.
run_tilecut() { "$bin" "$tmp/big.bmp" "$tmp/tilecut.ptn"; }
run_cat() { cat "$tmp/big.bmp" >"$tmp/cat.out"; }
run_tilecut
run_cat

seconds() {  # seconds taken by the command given
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$tmp/a" >"$tmp/b" >"$tmp/ratio"
for ((i = 0; i < runs; i++)); do
  a=$(seconds run_tilecut)
  b=$(seconds run_cat)
  echo "$a" >>"$tmp/a"
  echo "$b" >>"$tmp/b"
  echo "$a $b" | awk '{ printf "%.4f\n", $1 / $2 }' >>"$tmp/ratio"
done

[ "$(stat -c %s "$tmp/tilecut.ptn")" -eq $((side * side / 2)) ] ||
  { echo "tilecut output has the wrong size" >&2; exit 1; }

/usr/bin/time -v "$bin" "$tmp/big.bmp" "$tmp/tilecut.ptn" 2>"$tmp/time.txt"
peak_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/time.txt")

ta=$(median <"$tmp/a")
tb=$(median <"$tmp/b")
ratio=$(median <"$tmp/ratio")
echo "input: ${side} x ${side} 8-bit bitmap, $input_bytes bytes; $runs runs of each, in turn"
printf 'tilecut median %.2f ms; cat to a file median %.2f ms\n' \
  "$(echo "$ta" | awk '{ print $1 * 1000 }')" "$(echo "$tb" | awk '{ print $1 * 1000 }')"
awk -v r="$ratio" 'BEGIN { printf "time ratio tilecut / cat (median of pairs): %.2f  (goal <= 3.00: %s)\n", r, r <= 3 ? "met" : "NOT met" }'
awk -v p="$peak_kib" -v n="$input_bytes" 'BEGIN {
  limit = (1.6 * n + 4 * 1048576) / 1024
  printf "tilecut peak memory: %d KiB = %.2f x input; limit 1.6 x input + 4 MiB = %d KiB  (%s)\n",
    p, p * 1024 / n, limit, p <= limit ? "met" : "NOT met" }'
