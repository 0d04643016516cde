#!/usr/bin/env bash
# Runs inputs through one fuzz target once each, with leak checking on, and
# reports every run that does not end with exit status 0 or 1 within the time
# limit (a sanitizer report, a signal, a hang, or any other status).
#
# Usage: fuzz/replay.sh TARGET BUILD-FOLDER FILE...
#   TARGET is tilecut, tilemap, picture, palette, spritecut, tunepress,
#   tunepress-sn7z, cellswap, zx7, aplib, zx7-decode, aplib-decode or a tile
#   codec's check (stc0-encode, ..., 2bpp-decode: see tile_codec_fuzz.cpp);
#   BUILD-FOLDER is a fuzz build
#   (or any build of the programs that has the target in it).
# A run that ends with exit status 0 must have left a complete output:
#   tunepress  an sn7 stream: loop word 0 or inside the stream, no codes
#              0x50-0x7F, the end code 0x60 last, a wait code (0x40-0x4F)
#              between the loop word's offset and the end when it loops, and
#              the summary line giving its length;
#   tunepress-sn7z  the same for a .sn7z output that holds the plain stream;
#              one that holds the compressed form starts 0x01 0x00, ends with
#              0x60, and the summary line gives its length;
#   cellswap   every whole entry of the input converted;
#   zx7, aplib, zx7-decode, aplib-decode  checked by their harnesses (see
#              each one's source), which write nothing;
#   tilecut    checked by tilecut_fuzz itself (the pattern file is half the
#              pixel count, the palette file a multiple of 16 up to 256);
#   tilemap    checked by tilemap_fuzz itself (see tilemap_fuzz.cpp): TILES
#              whole 32-byte tiles or a valid .psgcompr file, MAP one entry
#              per cell (raw or a valid .stmcompr file) with bits 13-15
#              clear and tile numbers from the base to below the limit and
#              the known tiles, the picture's low 4 bits drawn again from
#              them, a 16- or 32-byte palette, and all of it exactly the
#              tiling worked out in tilemap_expect.cpp (a picture read by
#              its colours: drawn in them, tilemap_colours.cpp); status 0
#              or 1 as that works out; nothing but the outputs of a success
#              left beside the inputs. Here also: nothing on standard error
#              after a success but one warning line "tilemap: ...: warning:
#              ...", a line "tilemap: ..." after a failure;
#   picture    checked by picture_fuzz itself (bands, pixels against a plain
#              reading, colours, a choice of palettes);
#   palette    checked by palette_fuzz itself (every choice it finds, and
#              against trying every assignment).
# A run that fails must leave nothing in the output's folder. tunepress also
# gets each input through a pipe, which it reads without knowing the length
# beforehand, and with -q, and must give the same result: with -q, no notes
# and no summary line, the same warning or error.
# Prints one line "FAULT <file><tab><what>" per fault, followed by the end of
# its standard error, and exits 1 if there was any.
set -uo pipefail
target=$1
build=$2
shift 2

# A sanitizer report ends the process with SIGABRT; a leak found at exit too.
export ASAN_OPTIONS=${REPLAY_ASAN_OPTIONS:-abort_on_error=1:halt_on_error=1:detect_leaks=1:symbolize=1:allocator_may_return_null=0:max_allocation_size_mb=1024}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-abort_on_error=1:halt_on_error=1:print_stacktrace=1}
limit=${REPLAY_TIMEOUT:-10}

case $target in
  tilecut) program=$build/fuzz/tilecut_fuzz ;;
  tilemap) program=$build/fuzz/tilemap_fuzz ;;
  picture) program=$build/fuzz/picture_fuzz ;;
  palette) program=$build/fuzz/palette_fuzz ;;
  spritecut) program=$build/fuzz/spritecut_fuzz ;;
  tunepress | tunepress-sn7z) program=$build/music/tunepress ;;
  cellswap) program=$build/map/cellswap ;;
  stc0-* | stc4-* | 1bpp-* | 2bpp-*) program=$build/fuzz/${target/-/_}_fuzz ;;  # checks itself
  zx7 | aplib | zx7-decode | aplib-decode) program=$build/fuzz/${target//-/_}_fuzz ;;
  *) echo "replay.sh: unknown target $target" >&2; exit 2 ;;
esac
[[ -x $program ]] || { echo "replay.sh: $program not built" >&2; exit 2; }
expander=$build/fuzz/sn7z_expand
if [[ $target == tunepress-sn7z && ! -x $expander ]]; then echo "replay.sh: $expander not built" >&2; exit 2; fi

# Bytes of a file as decimal numbers, one a line.
bytes_of() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | sed '/^$/d'; }

# sn7_fault OUTPUT CONSOLE: what is wrong with a stream said to be complete.
sn7_fault() {
  [[ -f $1 ]] || { echo "exit status 0 without an output file"; return; }
  local size
  size=$(stat -c %s "$1")
  bytes_of "$1" | awk -v size="$size" '
    NR == 1 { low = $1 } NR == 2 { loop = low + 256 * $1 }
    NR > 2 && NR < size && $1 >= 80 && $1 < 128 { bad = NR - 1 }
    NR > 2 && NR < size && $1 >= 64 && $1 < 80 { last_wait = NR - 1 }
    END {
      if (size < 3) { print "stream of " size " bytes"; exit }
      if ($1 != 96) { print "stream does not end with 0x60"; exit }
      if (bad) { print "code 0x50-0x7F at offset " bad; exit }
      if (loop != 0 && (loop < 2 || loop >= size)) { print "loop word " loop " outside the stream"; exit }
      if (loop != 0 && last_wait < loop) print "no wait code in the loop from offset " loop
    }'
  grep -q "vgm = [0-9]*, sn7 = $size\$" "$2" || echo "summary line missing or not giving $size bytes"
}

# sn7z_fault OUTPUT CONSOLE: the same for a .sn7z output.
sn7z_fault() {
  [[ -f $1 ]] || { echo "exit status 0 without an output file"; return; }
  if [[ $(head -c 2 "$1" | od -An -tu1 | tr -s ' ') != " 1 0" ]]; then sn7_fault "$1" "$2"; return; fi
  local size
  size=$(stat -c %s "$1")
  ((size >= 5)) || { echo "compressed stream of $size bytes"; return; }
  [[ $(tail -c 1 "$1" | od -An -tu1 | tr -d ' ') == 96 ]] || { echo "compressed stream does not end with 0x60"; return; }
  grep -q "vgm = [0-9]*, sn7 = $size\$" "$2" || { echo "summary line missing or not giving $size bytes"; return; }
  # Read back apart from the encoder, it must be the plain stream of the tune.
  timeout -s KILL "$limit" "$program" -q "$input" "$work/plain.sn7" >/dev/null 2>&1 </dev/null ||
    { echo "converted to .sn7z, not to the plain stream"; return; }
  if ! "$expander" "$1" >"$work/expanded.sn7" 2>/dev/null; then
    echo "malformed compressed stream: $(head -c 80 "$work/expanded.sn7")"; return
  fi
  cmp -s "$work/expanded.sn7" "$work/plain.sn7" || echo "the compressed stream does not play as the plain one"
}

# map_fault INPUT OUTPUT: what is wrong with a name table said to be complete.
map_fault() {
  [[ -f $2 ]] || { echo "exit status 0 without an output file"; return; }
  if ! cmp -s <(bytes_of "$1" | awk 'NR % 2 { high = $1; next }
                 { print $1; print 1 + (int(high / 8) % 2) * 2 + (int(high / 16) % 2) * 4 }') \
      <(bytes_of "$2"); then
    echo "name table differs from the entries converted one by one"
  fi
}

# judge STATUS OUTPUT: what is wrong with one run, or nothing.
judge() {
  case $1 in
    0)
      case $target in
        tunepress) sn7_fault "$2" "$work/stdout" ;;
        tunepress-sn7z) sn7z_fault "$2" "$work/stdout" ;;
        cellswap) map_fault "$input" "$2" ;;
      esac ;;
    1) ;;
    137) echo "no end within ${limit} s" ;;
    *) echo "exit status $1" ;;
  esac
}

# tunepress reads a regular file with its length known, a pipe in growing
# pieces: the same bytes through a pipe must give the same result.
pipe_fault() {
  timeout -s KILL "$limit" "$program" /dev/stdin "$work/run/piped.sn7" \
    < <(cat "$input") >"$work/stdout" 2>"$work/stderr"
  local status=$? what
  what=$(judge "$status" "$work/run/piped.sn7")
  if [[ -n $what ]]; then echo "through a pipe: $what"; return; fi
  if [[ $status != "$1" ]]; then echo "exit status $1 from the file, $status through a pipe"; return; fi
  if [[ $status == 0 ]] && ! cmp -s "$work/run/out.sn7" "$work/run/piped.sn7"; then
    echo "the file and a pipe give different streams"
  fi
}

# The lines tunepress prints with -q on a converted tune: its warnings.
warning_line() {
  [[ $1 == "warning, the loop point was not met." ||
     $1 == "no command of the tune writes the sound generator: the stream is silence" ||
     $1 =~ ^"the tune's sound generator runs at "[0-9]+" Hz: its notes play at another pitch on the console"$ ]]
}

# With -q: the same status and stream, and of the console only warnings
# that the normal run prints too, and (status 1) the error that ends the
# normal console.
# warnings_fault TEXT: a line of TEXT that is not a warning the normal run
# printed too (where it may follow the notes on their line).
warnings_fault() {
  local line
  while IFS= read -r line; do
    [[ -z $line ]] && continue
    if ! warning_line "$line" || ! grep -q -F -e "$line" "$work/stdout"; then
      echo "-q prints: ${line:0:80}"; return
    fi
  done <<<"$1"
}

quiet_fault() {
  local status=$1 said
  timeout -s KILL "$limit" "$program" -q "$input" "$work/run/quiet.sn7" \
    >"$work/quiet" 2>"$work/stderr" </dev/null
  local quiet_status=$?
  if [[ $quiet_status != "$status" ]]; then echo "exit status $status, $quiet_status with -q"; return; fi
  said=$(cat "$work/quiet")
  if [[ $status == 0 ]]; then
    if ! cmp -s "$work/run/out.sn7" "$work/run/quiet.sn7"; then echo "-q gives another stream"; return; fi
    warnings_fault "$said"
    return
  fi
  # Warnings printed before the notes, then the error the normal console ends with.
  local error=${said##*$'\n'} bytes
  bytes=$(printf '%s\n' "$error" | wc -c)
  if [[ -z $error || $(tail -c "$bytes" "$work/stdout") != "$error" ]]; then
    echo "-q prints ${error:0:80}, not the error the console ends with"; return
  fi
  if [[ $said == *$'\n'* ]]; then warnings_fault "${said%$'\n'*}"; fi
}

# Nothing but the output file may be left in the run's folder, and nothing
# at all after a failure. tilemap_fuzz writes its inputs there too.
leftover_fault() {
  local left
  if [[ $target == tilemap ]]; then
    left=$(cd "$work/run" && ls -A | grep -v -x -e image -e tileset -e mask -e palette-in)
    if [[ $1 == 0 ]]; then
      left=$(grep -v -x -e tiles -e tiles.psgcompr -e map -e map.stmcompr -e palette <<<"$left")
    fi
    if [[ -n $left ]]; then echo "exit status $1 left in the output's folder: $left"; fi
    return
  fi
  if [[ $target == spritecut ]]; then
    left=$(cd "$work/run" && ls -A | grep -v -x -e sheet)
    if [[ $1 == 0 ]]; then
      left=$(grep -v -x -e tiles -e tiles.psgcompr -e frames -e frames.c -e frames.h -e palette <<<"$left")
    fi
    if [[ -n $left ]]; then echo "exit status $1 left in the output's folder: $left"; fi
    return
  fi
  left=$(cd "$work/run" && ls -A | grep -v -x -e out.sn7 -e out.sn7z -e out.bin -e piped.sn7 -e quiet.sn7)
  if [[ $target != tilecut && $target != picture && $target != palette && -n $left ]]; then echo "files left in the output's folder: $left"; return; fi
  if [[ $1 == 1 && $target == tunepress && -e $work/run/out.sn7 ]]; then echo "failed run made the output"; fi
  if [[ $1 == 1 && $target == tunepress-sn7z && -e $work/run/out.sn7z ]]; then echo "failed run made the output"; fi
}

# tilemap and spritecut: on success nothing but warnings (colours moved;
# tilemap's .aplib TILES file for the RAM loader; spritecut's crowded lines). On failure a message naming
# the program, one line unless an option's text that it quotes has line
# breaks of its own.
message_fault() {
  local said=$work/stderr
  if [[ $target == spritecut && $1 == 0 ]]; then
    said=$work/unwarned
    grep -v -e '^spritecut: .*: warning: frame [0-9]*, line [0-9]*: [0-9]* sprites, more than the 8' \
      -e '^spritecut: .*: warning: [0-9]* colours\{0,1\} moved to the nearest ' "$work/stderr" >"$said"
  fi
  if [[ $target == tilemap && $1 == 0 ]]; then
    said=$work/unwarned
    grep -v '^tilemap: .*: warning: ' "$work/stderr" >"$said"
  fi
  if [[ $1 == 0 && -s $said ]]; then echo "exit status 0 with a message: $(head -c 80 "$said")"; fi
  if [[ $1 == 1 ]] && ! { head -n 1 "$work/stderr" | grep -q "^$target: ." &&
                          [[ $(tail -c 1 "$work/stderr" | od -An -tu1) == *10 ]]; }; then
    echo "exit status 1 without a line 'tilemap: ...' on standard error"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
for input in "$@"; do
  [[ -f $input ]] || continue
  rm -rf "$work/run" && mkdir "$work/run"
  case $target in
    tilecut | tilemap | spritecut | zx7 | aplib | zx7-decode | aplib-decode) args=("$input" "$work/run") ;;
    picture | palette) args=("$input") ;;
    tunepress) args=("$input" "$work/run/out.sn7") ;;
    tunepress-sn7z) args=("$input" "$work/run/out.sn7z") ;;
    cellswap) args=("$input" "$work/run/out.bin") ;;
    stc0-* | stc4-* | 1bpp-* | 2bpp-*) args=("$input" "$work/run") ;;
  esac
  timeout -s KILL "$limit" "$program" "${args[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null
  status=$?
  what=$(judge "$status" "${args[1]:-}")
  if [[ -z $what ]]; then what=$(leftover_fault "$status"); fi
  if [[ -z $what && ($target == tilemap || $target == spritecut) ]]; then what=$(message_fault "$status"); fi
  if [[ -z $what && $target == tunepress ]]; then what=$(quiet_fault "$status"); fi
  if [[ -z $what && $target == tunepress ]]; then what=$(pipe_fault "$status"); fi
  [[ -z $what ]] && continue
  faults=$((faults + 1))
  # One line each, the input's name (which has colons of its own) ended by a tab.
  printf 'FAULT %s\t%s\n' "$input" "${what//$'\n'/ }"
  tail -n 25 "$work/stderr" | sed 's/^/    /'
done
((faults == 0))
