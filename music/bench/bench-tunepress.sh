#!/usr/bin/env bash
# Times tunepress against cat copying the same input to a file in the same
# folder, the two run in turn in one go: on a made-up 16 MiB tune of SN76489
# writes and waits (on all processors, then kept to two: a 2-core machine),
# gzipped against gzip -dc, and on a real tune end to end; also the peak
# memory of each. Notes go to /dev/null, the sn7 stream to a file beside
# the tune, which each run replaces.
#
# Usage: music/bench/bench-tunepress.sh [TUNEPRESS] [RUNS]
#   TUNEPRESS  the built program (default: build/music/tunepress in this tree)
#   RUNS       timed runs of each command (default 15; four times as many on
#              the real tune, whose runs take a millisecond or two)
# Goals: 16 MiB tune at most 3 x cat, on two processors too; gzipped at most
# 1.3 x gzip -dc; peak memory at most 3 x the input + 4 MiB; the real tune
# (smslinux_z80_heart_on_fire.vgm, 88 KB) at most 1.5 x cat, peak memory at
# most 4 MiB. The compressed form (OUT.sn7z): the 16 MiB tune at most 5 x
# the plain stream's run, peak memory at most 8 x the input + 4 MiB; the
# real tune's run reported beside the plain one. Needs bash 5, python3,
# taskset and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start music/tunepress 15 "$@"

real_tune=$bench_root/../shared/fixtures/real/vgm/smslinux_z80_heart_on_fire.vgm
[ -f "$real_tune" ] || { echo "no real tune at $real_tune" >&2; exit 1; }
tune=$tmp/tune.vgm
python3 "$here/make_bench_tune.py" "$tune" $((16 << 20))
gzip -9 -c "$tune" >"$tmp/tune.vgz"
input_bytes=$(stat -c %s "$tune")

run_tunepress() { "$bin" "$tune" "$tmp/out.sn7" >/dev/null; }
run_cat() { cat "$tune" >"$tmp/cat.out"; }
run_tunepress_vgz() { "$bin" "$tmp/tune.vgz" "$tmp/out.sn7" >/dev/null; }
run_gzip() { gzip -dc "$tmp/tune.vgz" >"$tmp/cat.out"; }
run_tunepress_real() { "$bin" "$real_tune" "$tmp/real.sn7" >/dev/null; }
run_cat_real() { cat "$real_tune" >"$tmp/real.out"; }
run_tunepress_sn7z() { "$bin" "$tune" "$tmp/out.sn7z" >/dev/null; }
run_tunepress_real_sn7z() { "$bin" "$real_tune" "$tmp/real.sn7z" >/dev/null; }

echo "tunepress: $bin, on $(nproc) processors"
echo "made-up tune: $input_bytes bytes plain, $(stat -c %s "$tmp/tune.vgz") bytes gzipped; $runs runs each, in turn"
"$bin" "$tune" "$tmp/out.sn7" | tail -c 40 | sed 's/^[^v]*/summary: /'

in_turn "$runs" "$tmp" run_tunepress run_cat
report_ratio "16 MiB tune / cat to a file" 3
on_processors 0,1 in_turn "$runs" "$tmp" run_tunepress run_cat
report_ratio "16 MiB tune / cat to a file, on processors 0 and 1" 3
in_turn "$runs" "$tmp" run_tunepress_vgz run_gzip
report_ratio "16 MiB tune gzipped / gzip -dc to a file" 1.3

limit_kib=$(((3 * input_bytes + (4 << 20)) / 1024))
report_peak "16 MiB tune" "$(peak_kib "$bin" "$tune" "$tmp/out.sn7")" "$limit_kib"
report_peak "16 MiB tune gzipped" "$(peak_kib "$bin" "$tmp/tune.vgz" "$tmp/out.sn7")" "$limit_kib"

echo "real tune: $(basename "$real_tune"), $(stat -c %s "$real_tune") bytes; $((4 * runs)) runs each, in turn"
in_turn $((4 * runs)) "$tmp" run_tunepress_real run_cat_real
report_ratio "real tune / cat to a file" 1.5
report_peak "real tune" "$(peak_kib "$bin" "$real_tune" "$tmp/real.sn7")" 4096

"$bin" -q "$tune" "$tmp/out.sn7z"
echo "the compressed form: $(stat -c %s "$tmp/out.sn7") bytes plain, $(stat -c %s "$tmp/out.sn7z") compressed"
in_turn "$runs" "$tmp" run_tunepress_sn7z run_tunepress
report_ratio "16 MiB tune to .sn7z / to .sn7" 5
report_peak "16 MiB tune to .sn7z" "$(peak_kib "$bin" "$tune" "$tmp/out.sn7z")" $(((8 * input_bytes + (4 << 20)) / 1024))
in_turn "$runs" "$tmp" run_tunepress_real_sn7z run_tunepress_real
printf 'real tune to .sn7z: median %.1f ms against %.1f ms to .sn7 (no goal)\n' \
  "$(awk -v s="$a_med" 'BEGIN { print s * 1000 }')" "$(awk -v s="$b_med" 'BEGIN { print s * 1000 }')"
