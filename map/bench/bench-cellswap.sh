#!/usr/bin/env bash
# Times cellswap converting a 4 MiB map (the most a cartridge holds) against cat copying the same file,
# run in turn in one go, and shows that cellswap's peak memory does not grow
# with the size of the map.
#
# Usage: map/bench/bench-cellswap.sh [CELLSWAP] [RUNS]
#   CELLSWAP  the built program (default: build/map/cellswap beside this tree)
#   RUNS      timed runs of each command (default 31)
# Goal: time at most 2 x cat's. Needs bash 5 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start map/cellswap 31 "$@"
goal=2

head -c $((4 << 20)) /dev/urandom >"$tmp/big.bin"
head -c $((1 << 20)) /dev/urandom >"$tmp/small.bin"

# Both commands read the same file and write a file in the same folder.
run_cellswap() { "$bin" "$tmp/big.bin" "$tmp/cellswap.out"; }
run_cat() { cat "$tmp/big.bin" >"$tmp/cat.out"; }
in_turn "$runs" "$tmp" run_cellswap run_cat

[ "$(stat -c %s "$tmp/cellswap.out")" -eq $((4 << 20)) ] || { echo "cellswap output has the wrong size" >&2; exit 1; }

echo "4 MiB map, $runs runs each, in turn (median wall seconds)"
printf '  cellswap  %.4f s\n' "$a_med"
printf '  cat       %.4f s\n' "$b_med"
printf '  cellswap / cat, run by run: median %.2f (min %.2f, max %.2f); goal: at most %s\n' \
  "$r_med" "$r_min" "$r_max" "$goal"
echo "  $(verdict "$r_med" "$goal")"

echo "peak resident memory (KiB)"
echo "  cellswap, 1 MiB map:   $(peak_kib "$bin" "$tmp/small.bin" "$tmp/small.out")"
echo "  cellswap, 4 MiB map:   $(peak_kib "$bin" "$tmp/big.bin" "$tmp/cellswap.out")"
echo "  cat, 4 MiB file:       $(peak_kib cat "$tmp/big.bin")"
