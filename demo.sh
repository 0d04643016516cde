#!/usr/bin/env bash
# Builds the converters and runs them on the bundled sample files, writing
# everything into out/ and saying what each run wrote.
set -euo pipefail
cd "$(dirname "$0")"

build=${BUILD_DIR:-build-demo}
out=${OUT_DIR:-out}

cmake -S . -B "$build" -DSMS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tilecut tunepress cellswap >/dev/null
mkdir -p "$out"

say() { printf '\n$ %s\n' "$*"; "$@"; }
wrote() { for f in "$@"; do printf '  wrote %s (%s bytes)\n' "$f" "$(stat -c %s "$f")"; done; }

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
echo "== tunepress: a VGM sound log to an sn7 stream"
say "$build/music/tunepress" music/samples/jingle.vgm "$out/jingle.sn7"
wrote "$out/jingle.sn7"

echo
echo "== cellswap: a Mega Drive name table to a Master System one"
say "$build/map/cellswap" map/samples/frame_md.bin "$out/frame_sms.bin"
wrote "$out/frame_sms.bin"

echo
echo "== smsview: the viewer's sample art on an emulated Master System"
if ! command -v pasmo >/dev/null || ! { command -v mednafen >/dev/null || [ -x /usr/games/mednafen ]; }; then
  echo "  skipped: needs pasmo and mednafen (sudo apt-get install pasmo mednafen ffmpeg)"
  exit 0
fi
cmake --build "$build" -j"$(nproc)" --target viewer_sample >/dev/null
mkdir -p "$out/viewer"
"$build/viewer/viewer_sample" "$out/viewer" >/dev/null
"$build/image/tilecut" "$out/viewer/sample.bmp" "$out/viewer/sample.ptn"
"$build/image/tilecut" "$out/viewer/sample.bmp" "$out/viewer/sample.pal"
"$build/map/cellswap" "$out/viewer/sample.mdmap" "$out/viewer/sample.names"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  say "$build/viewer/smsview" "$out/viewer/sample.ptn" "$out/viewer/sample.pal" "$out/viewer/sample.names"
else
  say "$build/viewer/smsview" --screenshot "$out/viewer.png" \
    "$out/viewer/sample.ptn" "$out/viewer/sample.pal" "$out/viewer/sample.names"
  wrote "$out/viewer.png"
fi
