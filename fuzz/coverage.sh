#!/usr/bin/env bash
# Line and branch coverage that a set of fuzz inputs reaches in each
# program's own sources: builds the programs with clang's source-based
# coverage, runs every input once and prints llvm-cov's report per file.
#
# Usage: fuzz/coverage.sh AFL-FOLDER     (FUZZ_OUT of an earlier fuzz/run.sh)
# Settings: COVERAGE_BUILD (default build-coverage)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
afl=$(cd "$1" && pwd)
build=${COVERAGE_BUILD:-$root/build-coverage}
flags="-fprofile-instr-generate -fcoverage-mapping"

cmake -S "$root" -B "$build" -DSMS_FUZZ=ON -DSMS_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tilecut_fuzz tilemap_fuzz tunepress cellswap \
  zx7_fuzz aplib_fuzz zx7_decode_fuzz aplib_decode_fuzz >/dev/null

profiles=$(mktemp -d)
trap 'rm -rf "$profiles"' EXIT
for target in tilecut tilemap tunepress cellswap zx7 aplib zx7-decode aplib-decode; do
  case $target in
    tilecut) program=$build/fuzz/tilecut_fuzz sources=("$root/image/tilecut" "$root/image/lib") ;;
    tilemap) program=$build/fuzz/tilemap_fuzz
      sources=("$root/image/tilemap" "$root/image/lib" "$root/image/compress") ;;
    tunepress) program=$build/music/tunepress sources=("$root/music") ;;
    cellswap) program=$build/map/cellswap sources=("$root/map") ;;
    zx7 | aplib | zx7-decode | aplib-decode) program=$build/fuzz/${target//-/_}_fuzz
      sources=("$root/image/compress" "$root/image/compress/decoders") ;;
  esac
  [[ -d $afl/afl/$target ]] || continue
  mkdir -p "$profiles/$target/run"
  find "$afl/afl/$target" -path '*/queue/id*' -type f -print0 | while IFS= read -r -d '' input; do
    case $target in
      tilecut | tilemap) args=("$input" "$profiles/$target/run") ;;
      *) args=("$input" "$profiles/$target/run/out") ;;
    esac
    LLVM_PROFILE_FILE="$profiles/$target/%p.profraw" timeout 10 "$program" "${args[@]}" \
      >/dev/null 2>&1 </dev/null || true
  done
  llvm-profdata-14 merge -sparse "$profiles/$target"/*.profraw -o "$profiles/$target.profdata"
  echo "== $target ($(find "$afl/afl/$target" -path '*/queue/id*' -type f | wc -l) inputs)"
  mapfile -t files < <(find "${sources[@]}" -maxdepth 1 -name '*.cpp' | sort)
  llvm-cov-14 report "$program" -instr-profile="$profiles/$target.profdata" "${files[@]}" |
    sed "s|$root/||"
done
