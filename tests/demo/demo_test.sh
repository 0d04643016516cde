#!/usr/bin/env bash
# Runs demo.sh as a new user would, into a temporary build and output folder,
# and checks what it says and writes.
#
# Usage: demo_test.sh without-optional-tools | with-optional-tools
#   without-optional-tools  PATH holds everything on the machine except the
#                           tools of the demo's optional parts: the demo must
#                           skip those parts with one line each, convert the
#                           samples and end with exit status 0
#   with-optional-tools     the machine as it is: every part must run (exit
#                           status 77, a skip for CTest, when a tool is
#                           missing here)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=${1:?usage: demo_test.sh without-optional-tools | with-optional-tools}

# The tools of the optional parts, by part, as demo.sh names them.
viewer_tools=(sdcc mame)
player_tools=(sdcc mame)
# Hidden with them: the rest of their packages' programs, and the window's
# other emulator.
optional=("${viewer_tools[@]}" "${player_tools[@]}" sdasz80 sdldz80 makebin mednafen)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  printf 'FAIL: %s\n' "$*"
  printf -- '--- demo.sh output:\n'
  cat "$tmp/log"
  exit 1
}

is_optional() {
  local name=$1 tool
  for tool in "${optional[@]}"; do [[ $name == "$tool" ]] && return 0; done
  return 1
}

# A folder of links to every program on PATH and in /usr/games but the
# optional tools; it becomes the whole PATH.
hidden_path() {
  local bin=$tmp/bin dir file name
  mkdir -p "$bin"
  IFS=: read -ra dirs <<<"$PATH:/usr/games"
  for dir in "${dirs[@]}"; do
    [[ -d $dir ]] || continue
    for file in "$dir"/*; do
      name=${file##*/}
      [[ -x $file && ! -d $file && ! -e $bin/$name ]] || continue
      is_optional "$name" || ln -s "$file" "$bin/$name"
    done
  done
  printf '%s\n' "$bin"
}

# The line demo.sh gives for a part whose tools are hidden: all of them but
# those in /usr/games, which demo.sh looks in too and no PATH can hide.
skip_line() {
  local part=$1 packages=$2 tool missing=()
  shift 2
  for tool in "$@"; do [[ -x /usr/games/$tool ]] || missing+=("$tool"); done
  local list=${missing[0]} i last=$((${#missing[@]} - 1))
  for ((i = 1; i < last; i++)); do list+=", ${missing[i]}"; done
  ((last > 0)) && list+=" and ${missing[last]}"
  printf '  skipped the %s: needs %s (sudo apt-get install %s)\n' "$part" "$list" "$packages"
}

have() { command -v "$1" >/dev/null 2>&1 || [[ -x /usr/games/$1 ]]; }

run_demo() {
  local path=$1
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$path" BUILD_DIR="$tmp/build" OUT_DIR="$tmp/out" \
    bash "$root/demo.sh" >"$tmp/log" 2>&1
}

# The converters' outputs, whatever else ran.
check_converted() {
  local file
  for file in sprites.ptn sprites.pal png_sprites.ptn png_sprites.pal jingle.sn7 frame_sms.bin \
              background.psgcompr background.stmcompr \
              background.ptn background.map background.pal \
              walk.tiles walk_frames.c walk_frames.h walk.pal walk_tall.psgcompr walk_tall.frames; do
    [[ -s $tmp/out/$file ]] || fail "demo.sh did not write $file"
  done
}

case $mode in
  without-optional-tools)
    run_demo "$(hidden_path)"
    status=$?
    ((status == 0)) || fail "exit status $status, not 0"
    check_converted
    line=$(skip_line viewer "sdcc mame" "${viewer_tools[@]}")
    grep -qxF "$line" "$tmp/log" || fail "no line: $line"
    line=$(skip_line player "sdcc mame" "${player_tools[@]}")
    grep -qxF "$line" "$tmp/log" || fail "no line: $line"
    for file in viewer.png background-screen.png background-compressed.png jingle.wav; do
      [[ ! -e $tmp/out/$file ]] || fail "a skipped part wrote $file"
    done
    ;;
  with-optional-tools)
    missing=()
    for tool in "${viewer_tools[@]}" "${player_tools[@]}"; do have "$tool" || missing+=("$tool"); done
    if ((${#missing[@]})); then
      echo "skipped: needs ${missing[*]} on this machine"
      exit 77
    fi
    run_demo "$PATH"
    status=$?
    ((status == 0)) || fail "exit status $status, not 0"
    check_converted
    ! grep -q 'skipped' "$tmp/log" || fail "a part was skipped with every tool present"
    for file in viewer.png background-screen.png background-compressed.png jingle.sms jingle.wav; do
      [[ -s $tmp/out/$file ]] || fail "demo.sh did not write $file"
    done
    cmp -s "$tmp/out/background-screen.png" "$tmp/out/background-compressed.png" ||
      fail "the compressed background does not show the same screen as the plain one"
    ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
echo "ok: $mode"
