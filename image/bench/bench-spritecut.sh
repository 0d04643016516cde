#!/usr/bin/env bash
# Times spritecut cutting a 2048 x 2048 sprite sheet of 32 x 32 frames (4096
# frames, each a 16 x 16 figure drawn from 200 shared 8 x 8 patterns) into
# its tiles and binary metasprite tables, against cat copying the same file
# to a file in the same folder, run in turn in one go; the same with
# --pack and with the tables as C source; and the time on a sheet of half
# the frames against the whole, to show it linear in the frames.
#
# Usage: image/bench/bench-spritecut.sh [SPRITECUT] [RUNS]
#   SPRITECUT  the built program (default: build/image/spritecut beside this tree)
#   RUNS       timed runs of each command (default 11)
# Goals: time at most 3 x cat's; 4096 frames take at most 2.2 x the time of
# 2048 (twice, with a tenth for the program's start and the page cache).
# Needs bash 5, python3 and /usr/bin/time.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../bench/side-by-side.sh"
bench_start image/spritecut 11 "$@"
side=2048
patterns=200

python3 "$here/make-sprite-sheet.py" "$tmp/sheet.bmp" "$side" "$side" "$patterns"
python3 "$here/make-sprite-sheet.py" "$tmp/half.bmp" "$side" $((side / 2)) "$patterns"
input_bytes=$(stat -c %s "$tmp/sheet.bmp")
cut() { "$bin" --frame=32x32 --origin=16,32 "$@"; }

run_grid() { cut "$tmp/sheet.bmp" "$tmp/tiles.bin" "$tmp/frames.bin"; }
run_pack() { cut --pack "$tmp/sheet.bmp" "$tmp/tiles.bin" "$tmp/frames.bin"; }
run_source() { cut "$tmp/sheet.bmp" "$tmp/tiles.bin" "$tmp/frames.c"; }
run_half() { cut "$tmp/half.bmp" "$tmp/tiles.bin" "$tmp/frames.bin"; }
run_cat() { cat "$tmp/sheet.bmp" >"$tmp/cat.out"; }

run_grid
tiles=$(($(stat -c %s "$tmp/tiles.bin") / 32))
frames=$(($(od -An -tu2 -N2 "$tmp/frames.bin") / 2))
[ "$frames" -eq 4096 ] && [ "$tiles" -le "$patterns" ] ||
  { echo "spritecut's outputs are not the sheet's: $frames frames, $tiles tiles" >&2; exit 1; }
echo "${side} x ${side} sheet of 32 x 32 frames ($input_bytes bytes): $frames frames," \
  "$tiles distinct tiles, FRAMES $(stat -c %s "$tmp/frames.bin") bytes; $runs runs each, in turn"

in_turn "$runs" "$tmp" run_grid run_cat
report_ratio "spritecut, grid, binary tables, against cat" 3
in_turn "$runs" "$tmp" run_pack run_cat
report_ratio "spritecut --pack against cat" 3
in_turn "$runs" "$tmp" run_source run_cat
report_ratio "spritecut, tables as C source, against cat" 3

in_turn "$runs" "$tmp" run_grid run_half
printf '4096 frames: median %.1f ms (%.2f us a frame); 2048 frames: %.1f ms (%.2f us a frame)\n' \
  "$(awk -v s="$a_med" 'BEGIN { print s * 1000 }')" "$(awk -v s="$a_med" 'BEGIN { print s * 1e6 / 4096 }')" \
  "$(awk -v s="$b_med" 'BEGIN { print s * 1000 }')" "$(awk -v s="$b_med" 'BEGIN { print s * 1e6 / 2048 }')"
report_ratio "4096 frames against 2048 (twice the frames: at most 2 when the time is linear)" 2.2
