#!/usr/bin/env bash
# Times a screenshot end to end: smsview --screenshot on the bundled
# background (tilemap's tiles, map and palette), MAME's start and end
# included, on 2 processors (taskset 0,1 stands for a 2-core machine).
#
# Usage: viewer/bench/bench-smsview.sh [SMSVIEW] [RUNS]
#   SMSVIEW  the built program (default: build/viewer/smsview beside this tree)
#   RUNS     timed runs (default 5)
# Environment:
#   TILEMAP       tilemap to make the inputs with (default: build/image/tilemap)
#   OLD_SMSVIEW   another smsview (the bash script it replaced, say) timed in
#                 turn with this one, run by run
# Goal: the median at most 1.0 s. Needs bash 5, /usr/bin/time, taskset, MAME.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start viewer/smsview 5 "$@"
goal=1.0

tilemap=${TILEMAP:-$bench_root/build/image/tilemap}
[[ -x $tilemap ]] || { echo "no tilemap at $tilemap (build it, or set TILEMAP)" >&2; exit 1; }
"$tilemap" -p "$tmp/bg.pal" "$bench_root/image/samples/background.png" "$tmp/bg.tiles" "$tmp/bg.map"

shoot() { "$1" --screenshot "$tmp/$2.png" "$tmp/bg.tiles" "$tmp/bg.pal" "$tmp/bg.map"; }
run_new() { shoot "$bin" new; }
run_old() { shoot "$OLD_SMSVIEW" old; }

timed_alone() {
  run_new  # once untimed: the programs and MAME in the page cache
  : >"$tmp/new"
  for ((i = 0; i < runs; i++)); do seconds run_new >>"$tmp/new"; done
}

if [[ -n ${OLD_SMSVIEW:-} ]]; then
  on_processors 0,1 in_turn "$runs" "$tmp" run_new run_old
  new_med=$a_med
  printf 'screenshot end to end, 2 processors, %s runs in turn: smsview %.3f s, %s %.3f s (ratio run by run: median %.2f)\n' \
    "$runs" "$a_med" "$OLD_SMSVIEW" "$b_med" "$r_med"
else
  on_processors 0,1 timed_alone
  new_med=$(median <"$tmp/new")
  printf 'screenshot end to end, 2 processors, median of %s runs: %.3f s\n' "$runs" "$new_med"
fi
[[ -s $tmp/new.png ]] || { echo "smsview wrote no screenshot" >&2; exit 1; }
printf 'ratio to the goal of %s s: %.2f: %s\n' "$goal" "$(awk -v m="$new_med" -v g="$goal" 'BEGIN { print m / g }')" \
  "$(verdict "$new_med" "$goal")"
