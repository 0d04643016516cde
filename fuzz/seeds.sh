#!/usr/bin/env bash
# Fills a folder with starting inputs for the fuzz targets:
#   OUT/tilecut/    images, each behind tilecut_fuzz's control bytes
#   OUT/tilemap/    images, tilesets, masks and palettes behind tilemap_fuzz's
#                   header
#   OUT/picture/    picture files of every bitmap and PNG kind
#   OUT/palette/    cells' colour sets behind palette_fuzz's control byte
#   OUT/tunepress/  VGM and gzip-compressed VGM sound logs
#   OUT/cellswap/   Mega Drive name tables
#   OUT/spritecut/  sprite sheets behind spritecut_fuzz's header
#   OUT/zx7/, OUT/aplib/               data for the LZ encoders
#   OUT/zx7-decode/, OUT/aplib-decode/ streams for the LZ decoders
# Small files made here (picture_seeds.py, with python3, makes one of each
# picture kind), plus the small real files from the fixtures folder (read in
# place, copied only into OUT, which is a temporary folder).
#
# Usage: fuzz/seeds.sh OUT [FIXTURES-FOLDER]
set -euo pipefail
out=$1
fixtures=${2:-$(cd "$(dirname "$0")/.." && pwd)/../shared/fixtures}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/tilecut" "$out/tilemap" "$out/picture" "$out/palette" "$out/tunepress" "$out/cellswap" \
  "$out/spritecut"
mkdir -p "$out/zx7" "$out/aplib" "$out/zx7-decode" "$out/aplib-decode"

# Little-endian fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $((($1 >> 16) & 65535)))"; }

# The headers and colour table of an 8-bit bitmap: bmp_head WIDTH HEIGHT
# [GAP] with GAP spare bytes between the colour table and the pixels.
bmp_head() {
  local w=$1 h=$2 gap=${3:-0} offset table="" i
  offset=$((1078 + gap))
  printf '%b' "BM$(le32 $((offset + w * h)))$(le32 0)$(le32 $offset)"
  printf '%b' "$(le32 40)$(le32 $w)$(le32 $h)$(le16 1)$(le16 8)$(le32 0)$(le32 $((w * h)))"
  printf '%b' "$(le32 2835)$(le32 2835)$(le32 256)$(le32 0)"
  for ((i = 0; i < 256; i++)); do
    table+=$(printf '\\x%02x\\x%02x\\x%02x\\x00' $(((i * 16) & 255)) $(((i * 32) & 255)) $(((i * 64) & 255)))
  done
  printf '%b' "$table"
  head -c "$gap" /dev/zero
}

# An 8-bit bitmap: bmp WIDTH HEIGHT [GAP]; pixel values cycle through 0 to 31.
bmp() {
  local w=$1 h=$2 i
  bmp_head "$@"
  for ((i = 0; i < w * h; i++)); do printf '%b' "\\x$(printf %02x $((i % 32)))"; done
}

# Cells for tilemap, in reading order: a tile A, A flipped left to right,
# upside down and both, A in the sprite palette, another tile B, a blank
# cell, A flipped left to right in the sprite palette, a tile C and C
# flipped left to right; then again. A is asymmetric every way, so each
# flip finds A only by that flip; C is the same turned half a turn, so C
# flipped left to right is C flipped upside down too.
cell_pixels_awk='
  function a(i, j) { return (3 * i + 5 * j + 7 * i * j) % 16 }
  function pixel(x, y,   c, i, j, k) {
    c = int(y / 8) * int(w / 8) + int(x / 8); i = x % 8; j = y % 8; k = c % 10
    if (mode == "mask") return (c % 3 == 0 && i == 7 && j == 0) ? 1 : 0
    if (k == 0) return a(i, j)
    if (k == 1) return a(7 - i, j)
    if (k == 2) return a(i, 7 - j)
    if (k == 3) return a(7 - i, 7 - j)
    if (k == 4) return a(i, j) + 16
    if (k == 5) return (i + 2 * j) % 16
    if (k == 6) return 0
    if (k == 7) return a(7 - i, j) + 16
    if (k == 8) return (i * j + (7 - i) * (7 - j)) % 16
    return ((7 - i) * j + i * (7 - j)) % 16
  }'

# A bitmap of such cells (or, with MODE mask, of a priority mask for them):
# cells_bmp WIDTH HEIGHT [MODE]
cells_bmp() {
  bmp_head "$1" "$2"
  printf '%b' "$(awk -v w="$1" -v h="$2" -v mode="${3:-cells}" "$cell_pixels_awk"'
    BEGIN { for (y = h - 1; y >= 0; y--) for (x = 0; x < w; x++) printf "\\x%02x", pixel(x, y) }')"
}

# 32-byte planar patterns (per row plane 0 to 3, leftmost pixel in bit 7)
# of the cells of an 80 x 8 picture of the kind above: tileset CELL...
tileset() {
  printf '%b' "$(awk -v w=80 -v cells="$*" "$cell_pixels_awk"'
    BEGIN {
      n = split(cells, list, " ")
      for (t = 1; t <= n; t++) for (y = 0; y < 8; y++) for (p = 0; p < 4; p++) {
        byte = 0
        for (x = 0; x < 8; x++) byte += (int(pixel(8 * list[t] + x, y) / 2 ^ p) % 2) * 2 ^ (7 - x)
        printf "\\x%02x", byte
      }
    }')"
}

# A tilecut_fuzz input: control byte, height texts, then the image file.
# tilecut_seed NAME CONTROL-ESCAPES IMAGE-FILE
tilecut_seed() { { printf '%b' "$2"; cat "$3"; } >"$out/tilecut/$1"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bmp 8 8 >"$work/8x8.bmp"
bmp 16 24 22 >"$work/16x24.bmp"
bmp 0 0 >"$work/0x0.bmp"
tilecut_seed patterns-8x8 '\x00' "$work/8x8.bmp"
tilecut_seed palette-8x8 '\x01' "$work/8x8.bmp"
tilecut_seed heights-16-16x24 '\x0216\x00' "$work/16x24.bmp"
tilecut_seed heights-8-0-8-16x24 '\x068\x000\x008\x00' "$work/16x24.bmp"
tilecut_seed empty-image '\x00' "$work/0x0.bmp"
i=0
for f in "$fixtures"/interop/*.bmp "$fixtures"/interop/*.png "$fixtures"/real/image/*; do
  [[ -f $f && $(stat -c %s "$f") -le 16384 ]] || continue
  controls=('\x00' '\x01' '\x0216\x00' '\x10' '\x11' '\x1216\x00')
  tilecut_seed "fixture-$i" "${controls[i % 6]}" "$f"
  i=$((i + 1))
done

# A tilemap_fuzz input: the two header bytes with the option texts, then
# the files given. tilemap_seed NAME HEADER-ESCAPES FILE...
tilemap_seed() {
  local name=$1 header=$2
  shift 2
  { printf '%b' "$header"; cat "$@"; } >"$out/tilemap/$name"
}
# A file behind its length in BYTES little-endian bytes: section BYTES FILE
section() {
  local size
  size=$(stat -c %s "$2")
  printf '%b' "$(le32 "$size")" | head -c "$1"
  cat "$2"
}
cells_bmp 40 16 >"$work/cells.bmp"
cells_bmp 40 16 mask >"$work/mask.bmp"
cells_bmp 8 8 >"$work/one-cell.bmp"
cells_bmp 2048 8 >"$work/256-wide.bmp"
cells_bmp 2056 8 >"$work/257-wide.bmp"
tileset 5 0 0 2 >"$work/tiles-b-a-a-a2"
{ cat "$work/tiles-b-a-a-a2"; printf x; } >"$work/tiles-33"
# 520 different tiles: more than tilemap's table of known tiles starts with
# room for, so it grows (then the tile limit refuses the run).
for ((i = 0; i < 520; i++)); do printf '%b' "$(le16 "$i")"; head -c 30 /dev/zero; done >"$work/tiles-520"
section 2 "$work/tiles-520" >"$work/big-tileset-section"
section 2 "$work/tiles-b-a-a-a2" >"$work/tileset-section"
section 2 "$work/tiles-33" >"$work/bad-tileset-section"
section 3 "$work/mask.bmp" >"$work/mask-section"
tilemap_seed cells '\x00\x00' "$work/cells.bmp"
tilemap_seed cells-palette '\x01\x00' "$work/cells.bmp"
tilemap_seed cells-no-flip-compressed '\xc8\x00' "$work/cells.bmp"
tilemap_seed cells-palette-compressed '\xc1\x00' "$work/cells.bmp"
tilemap_seed tileset-base-16-max-64 '\x03\x0316\x0064\x00' "$work/tileset-section" "$work/cells.bmp"
tilemap_seed tileset-520-tiles-max-512 '\x02\x02512\x00' "$work/big-tileset-section" "$work/cells.bmp"
tilemap_seed tileset-33-bytes '\x02\x00' "$work/bad-tileset-section" "$work/cells.bmp"
tilemap_seed mask '\x04\x00' "$work/mask-section" "$work/cells.bmp"
tilemap_seed mask-is-image-priority-options-last '\x14\x0c' "$work/cells.bmp"
tilemap_seed max-tiles-3-one-short '\x00\x023\x00' "$work/cells.bmp"
tilemap_seed max-tiles-4-exact '\x00\x024\x00' "$work/cells.bmp"
tilemap_seed base-511-max-512 '\x00\x03511\x00512\x00' "$work/one-cell.bmp"
tilemap_seed mixed-halves '\x00\x00' "$work/8x8.bmp"
tilemap_seed empty-image-compressed '\xc1\x00' "$work/0x0.bmp"
tilemap_seed 256-cells-wide-stm '\x80\x00' "$work/256-wide.bmp"
tilemap_seed 257-cells-wide-stm '\x80\x00' "$work/257-wide.bmp"
i=0
for f in "$fixtures"/interop/*.bmp "$fixtures"/interop/*.png "$fixtures"/real/image/*; do
  [[ -f $f && $(stat -c %s "$f") -le 16384 ]] || continue
  cp "$f" "$out/picture/"
  headers=('\x00\x00' '\x01\x00' '\xc1\x00' '\x21\x00' '\x14\x0c' '\x08\x00')
  tilemap_seed "fixture-$i" "${headers[i % 6]}" "$f"
  i=$((i + 1))
done

# Every picture kind, for the picture reader and for tilemap read by
# indices, by colours (--by-colour, --gg, --exact-colours) and with the
# palettes given: a palette file of 16 colour bytes behind its length.
python3 "$here/picture_seeds.py" "$work/kinds"
printf '%b' '\x10\x00\x00\x15\x2a\x3f\x03\x0c\x30\x01\x04\x10\x05\x11\x14\x15\x3c\x33' >"$work/palette-section"
i=0
for f in "$work/kinds"/*; do
  cp "$f" "$out/picture/"
  headers=('\x01\x00' '\x01\x10' '\x01\x20' '\x01\x40' '\x21\x30' '\xc1\x10')
  tilemap_seed "kind-$i" "${headers[i % 6]}" "$f"
  i=$((i + 1))
done
tilemap_seed kind-palette-in '\x01\x80' "$work/palette-section" "$work/kinds/png-rgb8.png"

# Cells' colour sets: two halves of 16 that a first fit mixes up, 17
# colours in a cell, 32 colours with transparency.
printf '%b' '\x0c\xff\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\x00\x00\x00\xff\x01\x01\x00\x00' >"$out/palette/halves"
printf '%b' '\x0c\x0f\x00\x00\x00\xff\xff\x01\x00' >"$out/palette/seventeen"
printf '%b' '\x1c\xff\xff\x00\x00\x00\x00\xff\xff\x01\x00\x01\x00' >"$out/palette/transparency"
printf '%b' '\x03\x07\x00\x00\x00\x38\x00\x00\x00\x09\x00\x00\x00\x24\x00\x00\x00' >"$out/palette/small"
# A sprite sheet of indices 0 to 15 (or, with an offset, of indices from
# there), figures of diagonal stripes with transparent gaps:
# sheet_bmp WIDTH HEIGHT [OFFSET]
sheet_bmp() {
  bmp_head "$1" "$2"
  printf '%b' "$(awk -v w="$1" -v h="$2" -v off="${3:-0}" '
    BEGIN { for (y = h - 1; y >= 0; y--) for (x = 0; x < w; x++) {
      v = (x + 2 * y) % 7 == 0 || (x % 16) > 12 ? 0 : off + (x * 3 + y) % 15 + 1
      if (off > 0) v = off + (x + y) % 6
      printf "\\x%02x", v } }')"
}
# A spritecut_fuzz input: the header bytes with the option texts, then the
# sheet. spritecut_seed NAME HEADER-ESCAPES FILE
spritecut_seed() { { printf '%b' "$2"; cat "$3"; } >"$out/spritecut/$1"; }
sheet_bmp 32 32 >"$work/sheet-32.bmp"
sheet_bmp 64 32 >"$work/sheet-64x32.bmp"
sheet_bmp 16 8 20 >"$work/colours.bmp"
spritecut_seed grid '\x00\x00' "$work/sheet-32.bmp"
spritecut_seed frames-palette-source '\x8c\x0016x16\x00' "$work/sheet-32.bmp"
spritecut_seed tall-pack-compressed '\x93\x0016x32\x00' "$work/sheet-64x32.bmp"
spritecut_seed origin-base '\x80\x0316x16\x008,16\x004\x00' "$work/sheet-64x32.bmp"
spritecut_seed pack-origin-negative-options-last '\x42\x01-100,-7\x00' "$work/sheet-32.bmp"
spritecut_seed tall-odd-base '\x01\x023\x00' "$work/sheet-32.bmp"
spritecut_seed by-colour-palette '\x04\x00' "$work/colours.bmp"
spritecut_seed empty-sheet '\x8c\x008x8\x00' "$work/0x0.bmp"
i=0
for f in "$fixtures"/interop/*.bmp "$fixtures"/interop/*.png "$fixtures"/real/image/*; do
  [[ -f $f && $(stat -c %s "$f") -le 16384 ]] || continue
  headers=('\x00\x00' '\x84\x008x8\x00' '\x26\x00' '\x9d\x008x16\x00' '\x1c\x01-4,-4\x00' '\x03\x00')
  spritecut_seed "fixture-$i" "${headers[i % 6]}" "$f"
  i=$((i + 1))
done

# VGM: a 0x40-byte header (version 1.50, data at 0x40) or a 0x80-byte one
# (version 1.71, data offset 0x4C), then PSG writes, waits of every kind,
# commands of other chips, a data block and the end of the data.
vgm() {
  local version=$1 header=$2 loop=$3 body=$4 length # $5: data offset field, $6: rate (60)
  length=$((header + ${#body} / 4))
  printf '%b' "Vgm $(le32 $((length - 4)))$(le32 "$version")$(le32 3579545)"
  printf '%b' "$(le32 0)$(le32 0)$(le32 735)$(le32 "$loop")"
  printf '%b' "$(le32 735)$(le32 "${6:-60}")$(le16 9)\\x10\\x00$(le32 0)"
  printf '%b' "$(le32 0)$(le32 "$5")$(le32 0)$(le32 0)"
  head -c $((header - 0x40)) /dev/zero
  printf '%b' "$body"
}
psg='\x50\x9f\x50\x3f\x50\x7f\x61\xdf\x02\x62\x63\x62\x61\x11\x00\x70\x7f\x4f\x33'
other='\x51\x10\x20\x52\x28\x00\x67\x66\x00\x04\x00\x00\x00\xaa\xbb\xcc\xdd\xb4\x01\x02\x90\x00\x02\x00\x00'
vgm 0x150 0x40 0x24 "$psg"'\x62\x62\x66' 0x0c >"$out/tunepress/psg-v150.vgm"
vgm 0x171 0x80 0x68 "$psg$other"'\x62\x66' 0x4c >"$out/tunepress/mixed-v171.vgm"
vgm 0x110 0x40 0 '\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62\x62' 0 >"$out/tunepress/frames-noend.vgm"
# Sample waits of every kind adding up to frames at 50 Hz, in a loop.
samples='\x50\x9f\x61\x71\x03\x70\x50\xbf\x7f\x7f\x8f\x8f\x61\x00\x10\x50\xdf\x61\xff\xff\x63'
vgm 0x150 0x40 0x29 "$samples"'\x66' 0x0c 50 >"$out/tunepress/samples-50hz.vgm"
gzip -9 -n -c "$out/tunepress/mixed-v171.vgm" >"$out/tunepress/mixed-v171.vgz"
for f in "$fixtures"/real/vgm/*.vgm; do
  [[ -f $f && $(stat -c %s "$f") -le 65536 ]] && cp "$f" "$out/tunepress/"
done

printf '%b' '\x00\x05\x08\x10\x10\x10\x18\xff\xe7\x2a' >"$out/cellswap/entries"
printf '%b' '\x18\xff\x07' >"$out/cellswap/odd-length"
for f in "$fixtures"/real/map/*; do
  [[ -f $f && $(stat -c %s "$f") -le 65536 ]] && cp "$f" "$out/cellswap/"
done
# The tile codecs' checks (tile_codec_fuzz.cpp): the format notes' worked
# examples, as data for the encoders and as streams for the decoders.
for t in stc0-encode stc4-encode 1bpp-encode 2bpp-encode stc0-decode stc4-decode 1bpp-decode 2bpp-decode; do
  mkdir -p "$out/$t"
done
stc0_tile='\x00\xff\x3c\x3c\x18\x18\x18\x18\xff\x00\x00\xff\x81\x42\x81\x42\x00\x84\x5a\x5a\x7e\x7e\x00\x00\x00\x00\x00\x00\x3c\x42\x42\x3c'
stc4_tile='\x3c\x3c\x00\xff\x3c\x3c\x00\xff\x3c\x3c\x00\xff\xc3\xc3\xff\x00\xc3\x81\xff\x00\x99\x99\x99\x99\x00\x80\x80\x80\x66\x66\x66\x66'
two_bpp_tile='\x3c\x00\x00\x00\x42\x3c\x00\x00\x81\x7e\x00\x00\x81\xff\x00\x00\xff\x81\x00\x00\x81\x00\x00\x00\x42\x3c\x00\x00\x3c\x00\x00\x00'
for t in stc0-encode stc4-encode; do
  printf '%b' "$stc0_tile" >"$out/$t/stc0-example"
  printf '%b' "$stc4_tile$stc4_tile" >"$out/$t/stc4-example-twice"
done
printf '%b' '\x00\x00'"$stc0_tile" >"$out/1bpp-encode/as-is"
printf '%b' '\x01\x2d'"$stc4_tile$stc0_tile" >"$out/1bpp-encode/two-values-2-13"
printf '%b' '\x00'"$two_bpp_tile" >"$out/2bpp-encode/example"
printf '%b' '\x01'"$stc0_tile" >"$out/2bpp-encode/planes-2-3-cleared"
printf '%b' '\xb4\x3c\x40\x18\xeb\x55\x81\x42\x81\x42\x84\x5a\x4a\x7e\xaa\x51\x3c\x42\x3c\x00' >"$out/stc0-decode/example"
printf '%b' '\x00\x4b\x3c\x02\x30\x24\x81\x40\x99\x80\x40\x66\x00' >"$out/stc4-decode/example"
printf '%b' '\x01\x11\x22\x33\x44\x1f\x2e\x01\x02\x03\x39\x05\x06\x00' >"$out/stc4-decode/earlier-buffer"
printf '%b' '\x2d\x18\x3c\x66\x7e\x66\x66\x00\x00' >"$out/1bpp-decode/example-2-13"
printf '%b' '\x3c\x00\x42\x3c\x81\x7e\x81\xff\xff\x81\x81\x00\x42\x3c\x3c\x00' >"$out/2bpp-decode/example"
# Data for the LZ encoders: the formats' worked examples, runs of one byte
# across the VRAM loader's 255-byte copy limit, rows repeating a tile
# (32 bytes) apart, bytes equal 128 apart, zeros among a few values, and
# the small real files of the fixtures as they are.
lz_data() { printf '%b' "$2" >"$out/zx7/$1"; cp "$out/zx7/$1" "$out/aplib/$1"; }
lz_data zx7-example '\x11\x22\x33\x11\x22\x33\x11\x22\x33\x44\x44\x44\x44\x44\x44\x44'
lz_data aplib-example '\x41\x42\x41\x42\x41\x42\x00\x43\x00\x44\x00\x44\x43\x00'
lz_data one-byte '\x5a'
lz_data run-257 "$(printf '\\xc3%.0s' $(seq 257))"
lz_data rows-32-apart "$(for ((i = 0; i < 96; i++)); do printf '\\x%02x' $(((i % 32) * 7 % 256)); done)"
lz_data equal-128-apart "$(for ((i = 0; i < 260; i++)); do printf '\\x%02x' $(((i % 128) * 3 % 251)); done)"
lz_data zeros-and-few "$(for ((i = 0; i < 300; i++)); do printf '\\x%02x' $(((i % 7 == 0) * (i % 3 + 1))); done)"
i=0
for f in "$fixtures"/real/map/* "$fixtures"/real/image/*; do
  [[ -f $f && $(stat -c %s "$f") -le 4096 ]] || continue
  cp "$f" "$out/zx7/fixture-$i" && cp "$f" "$out/aplib/fixture-$i"
  i=$((i + 1))
done

# Streams for the LZ decoders: the worked examples, one byte, a copy from
# before the first byte, 17 zero bits (ZX7); the R0 form before any copy,
# first copies of each kind that the to-VRAM loader reads otherwise with its
# carry set, a copy of 256 bytes (aPLib).
lz_stream() { printf '%b' "$3" >"$out/$1/$2"; }
lz_stream zx7-decode example '\x11\x25\x22\x33\x02\x4b\x44\x00\x00\x00\x80'
lz_stream zx7-decode one-byte '\x5a\x80\x00\x40'
lz_stream zx7-decode run '\x78\xe0\x00\x00\x10'
lz_stream zx7-decode before-the-first-byte '\x78\xe0\x01\x00\x10'
lz_stream zx7-decode seventeen-zero-bits '\x78\x80\x00\x00'
lz_stream aplib-decode example '\x41\x51\x42\x02\xc1\x43\xc9\x44\x06\x0a\xc0\x00'
lz_stream aplib-decode one-byte '\x5a\xc0\x00'
lz_stream aplib-decode r0-before-any-copy '\x78\x40\x79'
lz_stream aplib-decode first-copy-111 '\x61\x71\x62\xc0\x00'
lz_stream aplib-decode first-copy-110 '\x78\x6c\x79\x04\x00'
lz_stream aplib-decode copy-then-111 '\x78\xa3\x01\x8e\x00'
lz_stream aplib-decode copy-of-256 '\x33\xaf\x01\xff\x30\x00'
chmod -R u+w "$out"
