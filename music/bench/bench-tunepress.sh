#!/usr/bin/env bash
# Times tunepress on a 16 MiB VGM tune of SN76489 writes and waits against
# reading the same file with cat, and on the gzipped tune against gzip -dc,
# run in turn in one go; also its peak memory. Diagnostics go to /dev/null,
# the sn7 stream to a file in the same folder as the tune.
#
# Usage: music/bench/bench-tunepress.sh [TUNEPRESS] [RUNS]
#   TUNEPRESS  the built program (default: build/music/tunepress beside this tree)
#   RUNS       timed runs of each command (default 15)
# Goals: plain tune at most 3 x cat; gzipped tune at most 1.3 x gzip -dc;
# peak resident memory at most 3 x the input size + 4 MiB. Needs bash 5,
# python3 and /usr/bin/time.
#
# The plain tune is timed twice: writing a new sn7 file each run (the one
# before removed untimed), and writing over the same sn7 file run after run.
# The second also times the file system: emptying an 8 MiB file written a
# moment before waits for the disk to take the earlier run's data.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start music/tunepress 15 "$@"

tune=$tmp/tune.vgm
python3 "$here/make_bench_tune.py" "$tune" $((16 << 20))
gzip -9 -c "$tune" >"$tmp/tune.vgz"
input_bytes=$(stat -c %s "$tune")

run_tunepress() { "$bin" "$tune" "$tmp/out.sn7" >/dev/null; }
run_tunepress_vgz() { "$bin" "$tmp/tune.vgz" "$tmp/out.sn7" >/dev/null; }
run_cat() { cat "$tune" >/dev/null; }
run_gzip() { gzip -dc "$tmp/tune.vgz" >/dev/null; }
new_output() { rm -f "$tmp/out.sn7"; }

echo "tunepress: $bin, on $(nproc) processors"
echo "tune: $input_bytes bytes plain, $(stat -c %s "$tmp/tune.vgz") bytes gzipped; $runs runs each, in turn"
"$bin" "$tune" "$tmp/out.sn7" | tail -c 40 | sed 's/^[^v]*/summary: /'

in_turn "$runs" "$tmp" run_tunepress run_cat new_output
report_ratio "plain, new sn7 file / cat" 3
in_turn "$runs" "$tmp" run_tunepress run_cat
report_ratio "plain, same sn7 file / cat" 3
in_turn "$runs" "$tmp" run_tunepress_vgz run_gzip new_output
report_ratio "gzipped, new sn7 file / gzip -dc" 1.3

limit_kib=$(((3 * input_bytes + (4 << 20)) / 1024))
for input in "$tune" "$tmp/tune.vgz"; do
  new_output
  peak=$(peak_kib "$bin" "$input" "$tmp/out.sn7")
  echo "peak memory ($(basename "$input")): $peak KiB; limit 3 x input + 4 MiB = $limit_kib KiB: $(verdict "$peak" "$limit_kib")"
done
