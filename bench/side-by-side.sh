# Sourced by the benchmark scripts: times a command against its reference,
# the two run in turn in one go so that both meet the same machine load.
# Needs bash 5 (EPOCHREALTIME) and /usr/bin/time (Debian package: time).

[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 1; }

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

peak_kib() {  # largest resident set of the command given, in KiB
  local out
  out=$(mktemp)
  /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null
  cat "$out"
  rm -f "$out"
}
