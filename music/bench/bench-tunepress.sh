#!/usr/bin/env bash
# Times tunepress on a 16 MiB VGM tune of SN76489 writes and waits against
# reading the same file with cat, and on the gzipped tune against gzip -dc;
# also its peak memory. Diagnostics go to /dev/null.
#
#   music/bench/bench-tunepress.sh [path/to/tunepress] [runs]
#
# Goals: plain tune at most 3 x cat; gzipped tune at most 1.3 x gzip -dc;
# peak resident memory at most 3 x the input size + 4 MiB.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tunepress="$(realpath "${1:-$here/../../build/music/tunepress}")"
runs="${2:-15}"
[[ -x "$tunepress" ]] || { echo "no tunepress at $tunepress (build it, or give its path)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tune="$work/tune.vgm"
python3 "$here/make_bench_tune.py" "$tune" $((16 * 1024 * 1024))
gzip -9 -c "$tune" > "$work/tune.vgz"
input_bytes=$(stat -c %s "$tune")

now_ns() { date +%s%N; }

# Wall time in nanoseconds of one run of the command given as arguments.
time_once() {
  local start end
  start=$(now_ns)
  "$@" > /dev/null
  end=$(now_ns)
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs A and B in turn, A B A B ..., after one warm-up each; prints the two
# medians in nanoseconds.
compare() {
  local a="$1" b="$2" i
  : > "$work/a.times"
  : > "$work/b.times"
  bash -c "$a" > /dev/null
  bash -c "$b" > /dev/null
  for ((i = 0; i < runs; i++)); do
    time_once bash -c "exec $a" >> "$work/a.times"
    time_once bash -c "exec $b" >> "$work/b.times"
  done
  echo "$(median < "$work/a.times") $(median < "$work/b.times")"
}

ms() { awk -v ns="$1" 'BEGIN { printf "%.1f ms", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "meets" : "misses") }'; }

peak_kib() {
  /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

echo "tunepress: $tunepress"
echo "tune: $input_bytes bytes plain, $(stat -c %s "$work/tune.vgz") bytes gzipped; $runs runs each, medians of wall time"
"$tunepress" "$tune" "$work/tune.sn7" | tail -c 40 | sed 's/^[^v]*/summary: /'
echo

read -r t_plain t_cat < <(compare "'$tunepress' '$tune' '$work/out.sn7' > /dev/null" "cat '$tune' > /dev/null")
r=$(ratio "$t_plain" "$t_cat")
echo "plain:   tunepress $(ms "$t_plain"), cat $(ms "$t_cat"): ratio $r (goal at most 3): $(verdict "$r" 3)"

read -r t_vgz t_gzip < <(compare "'$tunepress' '$work/tune.vgz' '$work/out.sn7' > /dev/null" "gzip -dc '$work/tune.vgz' > /dev/null")
r=$(ratio "$t_vgz" "$t_gzip")
echo "gzipped: tunepress $(ms "$t_vgz"), gzip -dc $(ms "$t_gzip"): ratio $r (goal at most 1.3): $(verdict "$r" 1.3)"

limit_kib=$(((3 * input_bytes + 4 * 1024 * 1024) / 1024))
for input in "$tune" "$work/tune.vgz"; do
  peak=$(peak_kib "$tunepress" "$input" "$work/out.sn7")
  r=$(ratio "$peak" "$limit_kib")
  echo "peak memory ($(basename "$input")): $peak KiB, limit 3 x input + 4 MiB = $limit_kib KiB: $(verdict "$r" 1)"
done
