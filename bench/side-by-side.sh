# Sourced by every benchmark script: the shared start of such a script, and
# timing a command against its reference, the two run in turn in one go so
# that both meet the same machine load. Needs bash 5 (EPOCHREALTIME) and
# /usr/bin/time (Debian package: time); taskset (util-linux) for
# on_processors.
#
# A benchmark script starts like this:
#
#   #!/usr/bin/env bash
#   # What it times, against what; usage; goals; what it needs.
#   here=$(cd "$(dirname "$0")" && pwd)
#   source "$here/../../bench/side-by-side.sh"
#   bench_start map/cellswap 11 "$@"
#
# Sourcing sets "set -euo pipefail". bench_start BUILT RUNS [PROGRAM [COUNT]]
# reads the script's two usual arguments and sets:
#   bin   the program to time: PROGRAM, else build/BUILT in this tree, as an
#         absolute path; the script stops with a message when it is not an
#         executable file
#   runs  timed runs of each command: COUNT, else RUNS
#   tmp   a fresh temporary folder, removed when the script exits
#
# Then, for the timings and the verdicts:
#   in_turn RUNS DIR A B [PREPARE]   A against B, run in turn (below); sets
#                                    a_med, b_med, r_med, r_min, r_max
#   report_ratio WHAT GOAL           one line on the last in_turn: both
#                                    medians in ms, the ratio's median and
#                                    extremes, and the verdict against GOAL
#   on_processors LIST COMMAND...    COMMAND (a function too) with the script
#                                    kept to the processors LIST ("0,1": a
#                                    2-core machine), then as before
#   peak_kib COMMAND...              largest resident set of COMMAND in KiB
#   report_peak WHAT KIB LIMIT_KIB   one line: the peak against its limit
#   verdict VALUE GOAL               "within the goal" when VALUE <= GOAL,
#                                    else "OVER the goal"
#   seconds COMMAND...               wall seconds COMMAND takes
#   median                           median of the numbers on standard input
set -euo pipefail

[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 1; }

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bench_start() {
  local built=$1 default_runs=$2
  bin=${3:-$bench_root/build/$built}
  runs=${4:-$default_runs}
  [[ -f $bin && -x $bin ]] || { echo "no program at $bin (build it, or give its path)" >&2; exit 1; }
  bin=$(realpath "$bin")
  tmp=$(mktemp -d)
  # shellcheck disable=SC2064  # the folder's name is fixed now
  trap "rm -rf '$tmp'" EXIT
}

seconds() {  # wall seconds taken by the command given
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# in_turn RUNS DIR A B [PREPARE]: runs the commands (or functions) A and B
# once each untimed, so both find their input in the page cache, then A, B,
# A, B, ... RUNS times each, running PREPARE untimed before each timed run
# when it is given. Leaves the seconds of A in DIR/a, those of B in DIR/b
# and the ratio of each pair in DIR/ratio, and sets the medians a_med, b_med
# and r_med and the extremes r_min and r_max.
in_turn() {
  local runs=$1 dir=$2 a=$3 b=$4 prepare=${5:-true} i ta tb
  "$a"
  "$b"
  : >"$dir/a"
  : >"$dir/b"
  : >"$dir/ratio"
  for ((i = 0; i < runs; i++)); do
    "$prepare"
    ta=$(seconds "$a")
    "$prepare"
    tb=$(seconds "$b")
    echo "$ta" >>"$dir/a"
    echo "$tb" >>"$dir/b"
    echo "$ta $tb" | awk '{ printf "%.4f\n", $1 / $2 }' >>"$dir/ratio"
  done
  a_med=$(median <"$dir/a")
  b_med=$(median <"$dir/b")
  r_med=$(median <"$dir/ratio")
  r_min=$(sort -g "$dir/ratio" | head -n 1)
  r_max=$(sort -g "$dir/ratio" | tail -n 1)
}

# verdict RATIO GOAL: says whether RATIO is at most GOAL.
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "within the goal" : "OVER the goal" }'; }

report_ratio() {  # report_ratio WHAT GOAL, on the last in_turn
  printf '%s: median %.1f ms against %.1f ms; ratio run by run: median %.2f (min %.2f, max %.2f); goal at most %s: %s\n' \
    "$1" "$(awk -v s="$a_med" 'BEGIN { print s * 1000 }')" "$(awk -v s="$b_med" 'BEGIN { print s * 1000 }')" \
    "$r_med" "$r_min" "$r_max" "$2" "$(verdict "$r_med" "$2")"
}

# on_processors LIST COMMAND...: the script's own shell is kept to the
# processors LIST while COMMAND runs, so that COMMAND and all it starts
# share them; the shell's processors are given back afterwards.
on_processors() {
  command -v taskset >/dev/null || { echo "taskset is needed (Debian package: util-linux)" >&2; exit 1; }
  local list=$1 before status=0
  shift
  before=$(taskset -p $$ | awk '{ print $NF }')
  taskset -pc "$list" $$ >/dev/null
  "$@" || status=$?
  taskset -p "$before" $$ >/dev/null
  return "$status"
}

peak_kib() {  # largest resident set of the command given, in KiB
  local out
  out=$(mktemp)
  /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null
  cat "$out"
  rm -f "$out"
}

report_peak() {  # report_peak WHAT KIB LIMIT_KIB
  echo "$1: peak memory $2 KiB; goal at most $3 KiB: $(verdict "$2" "$3")"
}
