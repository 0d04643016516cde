#!/usr/bin/env bash
# Prints the table of sizes in image/README.md: the real fixtures' pictures
# that tilemap accepts, with default options, in every format, as
# `tilemap --sizes` gives them ("-" where a format cannot hold the tiles;
# "(RAM)" after a TILES .aplib size that only the RAM loader reads right).
#
# Usage: image/sizes-table.sh [TILEMAP] [FIXTURES-FOLDER]
#   (defaults: build/image/tilemap, ../shared/fixtures beside the repository)
# A test (tilemap_compress_tests, TilemapSizesTable) checks that the README's
# table is what this prints.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tilemap=${1:-$here/../build/image/tilemap}
fixtures=${2:-$here/../../shared/fixtures}
export LC_ALL=C

tile_formats=(raw psgaiden stc0 stc4 zx7 aplib 1bpp 2bpp)
map_formats=(raw stm zx7 aplib)

# Width and height in pixels from a PNG's IHDR or a bitmap's header.
sides() {
  if [[ $(head -c 4 "$1" | od -An -tx1 | tr -d ' ') == 89504e47 ]]; then
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
  else
    od -An -tu1 -j18 -N8 "$1" | awk '{ print $1 + $2 * 256 + $3 * 65536, $5 + $6 * 256 + $7 * 65536 }'
  fi
}

header="| picture | cells | tiles | TILES raw | .psgcompr | .stc0compr | .stc4compr | .zx7 | .aplib | .1bpp | .2bpp | MAP raw | .stmcompr | .zx7 | .aplib |"
echo "$header"
echo "$header" | sed 's/[^|]\+/---/g'
for picture in "$fixtures"/real/image/*; do
  sizes=$("$tilemap" --sizes "$picture" 2>/dev/null) || continue
  read -r width height < <(sides "$picture")
  row="| $(basename "$picture") | $((width / 8)) x $((height / 8)) |"
  raw_tiles=$(awk '$1 == "tiles" && $2 == "raw" { print $4 }' <<<"$sizes")
  row+=" $((raw_tiles / 32)) |"
  for f in "${tile_formats[@]}"; do
    row+=" $(awk -v f="$f" '$1 == "tiles" && $2 == f { print $4 ($5 == "must" ? " (RAM)" : "") }' <<<"$sizes") |"
  done
  for f in "${map_formats[@]}"; do row+=" $(awk -v f="$f" '$1 == "map" && $2 == f { print $4 }' <<<"$sizes") |"; done
  echo "$row"
done
