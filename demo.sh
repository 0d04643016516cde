#!/usr/bin/env bash
# Builds the programs and runs them on the bundled sample files, writing
# everything into out/ and saying what each run wrote. The converters need
# only the build tools; the viewer and the player parts need emulator tools
# and are skipped, with a line saying what is missing, without them.
set -euo pipefail
cd "$(dirname "$0")"

build=${BUILD_DIR:-build-demo}
out=${OUT_DIR:-out}

say() { printf '\n$ %s\n' "$*"; "$@"; }
wrote() { for f in "$@"; do printf '  wrote %s (%s bytes)\n' "$f" "$(stat -c %s "$f")"; done; }

# A program on PATH or in the folder Debian puts games in.
have() { command -v "$1" >/dev/null 2>&1 || [ -x "/usr/games/$1" ]; }

# needs PART PACKAGES TOOL...: true when every TOOL is there; otherwise one
# line naming the part, the missing tools and the install command.
needs() {
  local part=$1 packages=$2 tool missing=()
  shift 2
  for tool in "$@"; do have "$tool" || missing+=("$tool"); done
  ((${#missing[@]} == 0)) && return 0
  local list=${missing[0]} i last=$((${#missing[@]} - 1))
  for ((i = 1; i < last; i++)); do list+=", ${missing[i]}"; done
  ((last > 0)) && list+=" and ${missing[last]}"
  echo "  skipped the $part: needs $list (sudo apt-get install $packages)"
  return 1
}

cmake -S . -B "$build" -DSMS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tilecut tilemap spritecut tunepress cellswap >/dev/null
mkdir -p "$out"

echo "== tilecut: pictures to tile patterns and colour bytes"
say "$build/image/tilecut" image/samples/sprites.bmp "$out/sprites.ptn" 16
wrote "$out/sprites.ptn"
say "$build/image/tilecut" image/samples/sprites.bmp "$out/sprites.pal"
wrote "$out/sprites.pal"
say "$build/image/tilecut" image/samples/png_sprites.png "$out/png_sprites.ptn" 16
wrote "$out/png_sprites.ptn"
say "$build/image/tilecut" image/samples/png_sprites.png "$out/png_sprites.pal"
wrote "$out/png_sprites.pal"

echo
echo "== tilemap: a background to its unique tiles, a name table and a palette"
say "$build/image/tilemap" -p "$out/background.pal" image/samples/background.png \
  "$out/background.ptn" "$out/background.map"
wrote "$out/background.ptn" "$out/background.map" "$out/background.pal"
echo "  $(($(stat -c %s "$out/background.ptn") / 32)) tiles for $(($(stat -c %s "$out/background.map") / 2)) cells"
say "$build/image/tilemap" image/samples/background.png \
  "$out/background.psgcompr" "$out/background.stmcompr"
wrote "$out/background.psgcompr" "$out/background.stmcompr"

echo
echo "== spritecut: a sprite sheet to sprite tiles and metasprite tables"
say "$build/image/spritecut" --frame=24x32 --origin=12,32 --pack -p "$out/walk.pal" \
  image/samples/walk_sprites.png "$out/walk.tiles" "$out/walk_frames.c"
wrote "$out/walk.tiles" "$out/walk_frames.c" "$out/walk_frames.h" "$out/walk.pal"
echo "  $(($(stat -c %s "$out/walk.tiles") / 32)) tiles for 4 frames"
say "$build/image/spritecut" --frame=24x32 --origin=12,32 --tall --pack \
  image/samples/walk_sprites.png "$out/walk_tall.psgcompr" "$out/walk_tall.frames"
wrote "$out/walk_tall.psgcompr" "$out/walk_tall.frames"

echo
echo "== tunepress: a VGM sound log to an sn7 stream"
say "$build/music/tunepress" music/samples/jingle.vgm "$out/jingle.sn7"
wrote "$out/jingle.sn7"

echo
echo "== cellswap: a Mega Drive name table to a Master System one"
say "$build/map/cellswap" map/samples/frame_md.bin "$out/frame_sms.bin"
wrote "$out/frame_sms.bin"

echo
echo "== smsplay: the jingle played by the sn7 player on an emulated Master System"
if needs player "sdcc mame" sdcc mame; then
  cmake --build "$build" -j"$(nproc)" --target smsplay >/dev/null
  say "$build/music/player/smsplay" --rom "$out/jingle.sms" --wav "$out/jingle.wav" "$out/jingle.sn7"
  wrote "$out/jingle.sms" "$out/jingle.wav"
  echo "  to listen in a window: $build/music/player/smsplay $out/jingle.sn7"
fi

echo
echo "== smsview: the pictures on an emulated Master System"
if needs viewer "sdcc mame" sdcc mame; then
  cmake --build "$build" -j"$(nproc)" --target smsview viewer_sample >/dev/null
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    say "$build/viewer/smsview" "$out/background.ptn" "$out/background.pal" "$out/background.map"
  else
    # The viewer's own sample art: tilecut's patterns under a cellswap map.
    mkdir -p "$out/viewer"
    "$build/viewer/viewer_sample" "$out/viewer" >/dev/null
    "$build/image/tilecut" "$out/viewer/sample.bmp" "$out/viewer/sample.ptn"
    "$build/image/tilecut" "$out/viewer/sample.bmp" "$out/viewer/sample.pal"
    "$build/map/cellswap" "$out/viewer/sample.mdmap" "$out/viewer/sample.names"
    say "$build/viewer/smsview" --screenshot "$out/viewer.png" \
      "$out/viewer/sample.ptn" "$out/viewer/sample.pal" "$out/viewer/sample.names"
    wrote "$out/viewer.png"
    say "$build/viewer/smsview" --screenshot "$out/background-screen.png" \
      "$out/background.ptn" "$out/background.pal" "$out/background.map"
    wrote "$out/background-screen.png"
    say "$build/viewer/smsview" --screenshot "$out/background-compressed.png" \
      "$out/background.psgcompr" "$out/background.pal" "$out/background.stmcompr"
    wrote "$out/background-compressed.png"
    if cmp -s "$out/background-screen.png" "$out/background-compressed.png"; then
      echo "  the compressed files show the same screen"
    fi
  fi
fi
