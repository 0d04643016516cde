#!/usr/bin/env bash
# Robustness checks, run by .ci/run after the normal test suite:
#   1. the whole test suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan);
#   2. every fuzz target under AFL++ for a bounded time (build-fuzz).
# Any sanitizer report, crash, hang or leak fails the run.
#
# Needs, beyond the normal build: the Debian packages clang and afl++.
# Installs nothing. Settings (environment):
#   FUZZ_SECONDS        fuzzing time of each target (default 60; the targets
#                       run side by side)
#   ROBUSTNESS_NO_FUZZ  set to 1 to run the sanitizer test suite only
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# A sanitizer report ends the process with SIGABRT (exit status 134 in the
# tests' child processes, which they compare exactly), leaks found at exit
# included; the report itself goes to standard error, which the tests compare
# too.
export ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1

echo "== sanitizer build and test suite (build-asan)"
cmake -S . -B build-asan -DSMS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j"$jobs"

# The programs really carry the sanitizers, and a report really aborts.
for program in build-asan/image/tilecut build-asan/image/tilemap build-asan/image/spritecut build-asan/music/tunepress build-asan/map/cellswap; do
  [[ -x $program ]] || continue
  nm "$program" | grep __asan_init >/dev/null || { echo "$program is not built with AddressSanitizer" >&2; exit 1; }
done
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(int c, char**) { int* p = new int[1]; int v = p[c]; delete[] p; return v; }\n' >"$probe/p.cpp"
c++ -fsanitize=address,undefined -fno-sanitize-recover=all "$probe/p.cpp" -o "$probe/p"
set +e
"$probe/p" 2>/dev/null
probe_status=$?
set -e
[[ $probe_status == 134 ]] || { echo "a sanitizer report ended with status $probe_status, not an abort" >&2; exit 1; }

ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [[ ${ROBUSTNESS_NO_FUZZ:-0} == 1 ]]; then exit 0; fi

echo "== fuzz build (build-fuzz) and bounded fuzz runs"
cmake -S . -B build-fuzz -DSMS_FUZZ=ON -DSMS_SANITIZE=ON -DSMS_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=afl-clang-fast -DCMAKE_CXX_COMPILER=afl-clang-fast++
targets=()
build_targets=()
[[ -f image/CMakeLists.txt ]] && targets+=(tilecut) && build_targets+=(tilecut_fuzz)
[[ -f image/tilemap/main.cpp ]] && targets+=(tilemap) && build_targets+=(tilemap_fuzz)
[[ -f image/lib/picture.hpp ]] && targets+=(picture palette) && build_targets+=(picture_fuzz palette_fuzz)
[[ -f image/spritecut/main.cpp ]] && targets+=(spritecut) && build_targets+=(spritecut_fuzz)
[[ -f music/CMakeLists.txt ]] && targets+=(tunepress tunepress-sn7z) && build_targets+=(tunepress sn7z_expand)
[[ -f map/CMakeLists.txt ]] && targets+=(cellswap) && build_targets+=(cellswap)
if [[ -f fuzz/tile_codec_fuzz.cpp ]]; then
  for check in stc0-encode stc4-encode 1bpp-encode 2bpp-encode stc0-decode stc4-decode 1bpp-decode 2bpp-decode; do
    targets+=("$check") && build_targets+=("${check/-/_}_fuzz")
  done
fi
[[ -f image/compress/zx7.cpp ]] && targets+=(zx7 aplib zx7-decode aplib-decode) &&
  build_targets+=(zx7_fuzz aplib_fuzz zx7_decode_fuzz aplib_decode_fuzz)
cmake --build build-fuzz -j"$jobs" --target "${build_targets[@]}"
FUZZ_BUILD=build-fuzz FUZZ_SECONDS=${FUZZ_SECONDS:-60} fuzz/run.sh "${targets[@]}"
