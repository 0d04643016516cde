#!/usr/bin/env bash
# Times cellswap converting a 64 MiB map against cat copying the same file,
# run in turn in one go, and shows that cellswap's peak memory does not grow
# with the size of the map.
#
# Usage: map/bench/bench-cellswap.sh [CELLSWAP] [RUNS]
#   CELLSWAP  the built program (default: build/map/cellswap beside this tree)
#   RUNS      timed runs of each command (default 11)
# Needs bash 5 (EPOCHREALTIME) and /usr/bin/time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/map/cellswap}
runs=${2:-11}
goal=2
[ -x "$bin" ] || { echo "no program at $bin (build it, or give its path)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
head -c $((64 << 20)) /dev/urandom >"$tmp/big.bin"
head -c $((1 << 20)) /dev/urandom >"$tmp/small.bin"

# Both commands read the same file and write a file in the same folder; one
# untimed run of each first, so both find the input in the page cache.
run_cellswap() { "$bin" "$tmp/big.bin" "$tmp/cellswap.out"; }
run_cat() { cat "$tmp/big.bin" >"$tmp/cat.out"; }
run_cellswap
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
  a=$(seconds run_cellswap)
  b=$(seconds run_cat)
  echo "$a" >>"$tmp/a"
  echo "$b" >>"$tmp/b"
  echo "$a $b" | awk '{ printf "%.4f\n", $1 / $2 }' >>"$tmp/ratio"
done

[ "$(stat -c %s "$tmp/cellswap.out")" -eq $((64 << 20)) ] || { echo "cellswap output has the wrong size" >&2; exit 1; }

a_med=$(median <"$tmp/a")
b_med=$(median <"$tmp/b")
r_med=$(median <"$tmp/ratio")
r_min=$(sort -g "$tmp/ratio" | head -n 1)
r_max=$(sort -g "$tmp/ratio" | tail -n 1)
echo "64 MiB map, $runs runs each, in turn (median wall seconds)"
printf '  cellswap  %.4f s\n' "$a_med"
printf '  cat       %.4f s\n' "$b_med"
printf '  cellswap / cat, run by run: median %.2f (min %.2f, max %.2f); goal: at most %s\n' \
  "$r_med" "$r_min" "$r_max" "$goal"
awk -v r="$r_med" -v g="$goal" 'BEGIN { print (r <= g) ? "  within the goal" : "  OVER the goal" }'

peak_kib() { /usr/bin/time -f '%M' -o "$tmp/rss" "$@" >/dev/null && cat "$tmp/rss"; }
echo "peak resident memory (KiB)"
echo "  cellswap, 1 MiB map:   $(peak_kib "$bin" "$tmp/small.bin" "$tmp/small.out")"
echo "  cellswap, 64 MiB map:  $(peak_kib "$bin" "$tmp/big.bin" "$tmp/cellswap.out")"
echo "  cat, 64 MiB file:      $(peak_kib cat "$tmp/big.bin")"
