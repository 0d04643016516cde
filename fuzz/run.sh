#!/usr/bin/env bash
# Fuzzes the programs with AFL++ for a bounded time and fails on any crash,
# hang, leak or sanitizer report.
#
# Usage: fuzz/run.sh [TARGET...]
#   (default: tilecut tilemap picture palette spritecut tunepress
#   tunepress-sn7z cellswap zx7 aplib zx7-decode aplib-decode)
#   also: stc0-encode stc4-encode 1bpp-encode 2bpp-encode (round trips through
#   the tile encoders) and stc0-decode stc4-decode 1bpp-decode 2bpp-decode
#   (the tile decoders on hostile streams), see tile_codec_fuzz.cpp
# Settings (environment):
#   FUZZ_BUILD     fuzz build folder, see fuzz/CMakeLists.txt (default build-fuzz)
#   FUZZ_SECONDS   fuzzing time of each target (default 60); targets run side by side
#   FUZZ_JOBS      fuzzer instances per target (default 1)
#   FUZZ_PLAIN_BUILD  a fuzz build without sanitizers (see fuzz/CMakeLists.txt,
#                  with -DSMS_SANITIZE=OFF): when given, the second and later
#                  instances of each target run its faster programs, and the
#                  inputs they find are run again under the sanitizers at the end
#   FUZZ_TIMEOUT   time limit of one run in milliseconds (default 2000)
#   FUZZ_OUT       keep the fuzzers' folders (queues, crashes, hangs) here;
#                  by default they live in a temporary folder (in /dev/shm
#                  when it has 1 GiB free) that is removed at the end
#   FUZZ_FAULTS    folder that receives the inputs of any fault found
#                  (default FUZZ_BUILD/fuzz-faults)
#   FUZZ_FIXTURES  real files used as starting inputs (default ../shared/fixtures)
#
# Every target runs under AddressSanitizer and UndefinedBehaviorSanitizer.
# During fuzzing leak checks are off (they cost more than the run itself);
# afterwards every input kept in the queues is run once more with them on.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${FUZZ_BUILD:-$root/build-fuzz}" && pwd) || exit 2
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
per_run=${FUZZ_TIMEOUT:-2000}
faults_dir=${FUZZ_FAULTS:-$build/fuzz-faults}
plain=""
if [[ -n ${FUZZ_PLAIN_BUILD:-} ]]; then plain=$(cd "$FUZZ_PLAIN_BUILD" && pwd) || exit 2; fi
targets=("$@")
((${#targets[@]})) || targets=(tilecut tilemap picture palette spritecut tunepress tunepress-sn7z cellswap zx7 aplib zx7-decode aplib-decode)

command -v afl-fuzz >/dev/null || { echo "run.sh: afl-fuzz not found (Debian package afl++)" >&2; exit 2; }

# AFL++ wants these on machines it does not own (no CPU governor, crashes
# handed to a core handler, no terminal) and the sanitizers' reports as aborts.
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export AFL_NO_AFFINITY=1 AFL_NO_WARN_INSTABILITY=1
export ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=1024
export UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:symbolize=0

if [[ -n ${FUZZ_OUT:-} ]]; then
  mkdir -p "$FUZZ_OUT" && work=$(cd "$FUZZ_OUT" && pwd)
else
  # Memory-backed when there is such a folder: every run writes files.
  shm_free=$(df --output=avail -k /dev/shm 2>/dev/null | tail -n 1 || echo 0)
  if [[ -w /dev/shm && ${shm_free// /} -ge 1048576 ]]; then
    work=$(mktemp -d -p /dev/shm)
  else
    work=$(mktemp -d)
  fi
  trap 'rm -rf "$work"' EXIT
fi
"$here/seeds.sh" "$work/seeds" ${FUZZ_FIXTURES:+"$FUZZ_FIXTURES"} || exit 2

# program_of TARGET [BUILD]
program_of() {
  local from=${2:-$build}
  case $1 in
    tilecut) echo "$from/fuzz/tilecut_fuzz" ;;
    tilemap) echo "$from/fuzz/tilemap_fuzz" ;;
    picture) echo "$from/fuzz/picture_fuzz" ;;
    palette) echo "$from/fuzz/palette_fuzz" ;;
    spritecut) echo "$from/fuzz/spritecut_fuzz" ;;
    tunepress | tunepress-sn7z) echo "$from/music/tunepress" ;;
    cellswap) echo "$from/map/cellswap" ;;
    stc0-* | stc4-* | 1bpp-* | 2bpp-*) echo "$from/fuzz/${1/-/_}_fuzz" ;;
    zx7 | aplib | zx7-decode | aplib-decode) echo "$from/fuzz/${1//-/_}_fuzz" ;;
  esac
}

# One fuzzer instance: start_instance TARGET NUMBER. Each instance writes its
# program's output files into a folder of its own.
start_instance() {
  local target=$1 n=$2 role program out
  program=$(program_of "$target")
  if ((n > 0)) && [[ -n $plain ]]; then program=$(program_of "$target" "$plain"); fi
  out=$work/tmp/$target-$n
  mkdir -p "$out"
  if ((n == 0)); then role=(-M main); else role=(-S "s$n"); fi
  case $target in
    tilecut | tilemap | spritecut | zx7 | aplib | zx7-decode | aplib-decode) args=("$program" @@ "$out") ;;
    picture | palette) args=("$program" @@) ;;
    tunepress) args=("$program" @@ "$out/out.sn7") ;;
    tunepress-sn7z) args=("$program" @@ "$out/out.sn7z") ;;
    cellswap) args=("$program" @@ "$out/out.bin") ;;
    stc0-* | stc4-* | 1bpp-* | 2bpp-*) args=("$program" @@) ;;
  esac
  timeout -s INT $((seconds + 300)) afl-fuzz "${role[@]}" -V "$seconds" -t "$per_run" -m none \
    -x "$here/dict/${target%-sn7z}.dict" -i "$work/seeds/${target%-sn7z}" -o "$work/afl/$target" -- "${args[@]}" \
    >"$work/log/$target-$n.txt" 2>&1
}

mkdir -p "$work/log" "$work/afl"
pids=()
names=()
for target in "${targets[@]}"; do
  program=$(program_of "$target")
  [[ -n $program ]] || { echo "run.sh: unknown target $target" >&2; exit 2; }
  [[ -x $program ]] || { echo "run.sh: $program not built" >&2; exit 2; }
  for ((n = 0; n < jobs; n++)); do
    start_instance "$target" "$n" &
    pids+=($!)
    names+=("$target-$n")
  done
done

failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "run.sh: the fuzzer ${names[$i]} stopped with an error; the end of its log:"
    grep -v '^\s*$' "$work/log/${names[$i]}.txt" | tail -n 15 | sed 's/^/    /'
    failed=1
  fi
done

stat_of() { sed -n "s/^$2 *: //p" "$1" | head -n 1; }

echo
printf '%-10s %6s %12s %9s %8s %10s %8s %8s\n' target fuzzers executions "exec/s" corpus "map" edges faults
for target in "${targets[@]}"; do
  execs=0 speed=0 crashes=0 hangs=0
  for stats in "$work/afl/$target"/*/fuzzer_stats; do
    [[ -f $stats ]] || continue
    execs=$((execs + $(stat_of "$stats" execs_done)))
    speed=$(awk -v a="$speed" -v b="$(stat_of "$stats" execs_per_sec)" 'BEGIN { print a + b }')
  done
  main=$work/afl/$target/main/fuzzer_stats
  corpus=$(stat_of "$main" corpus_count)
  edges="$(stat_of "$main" edges_found)/$(stat_of "$main" total_edges)"
  found=$(find "$work/afl/$target" -path '*/crashes/id*' -o -path '*/hangs/id*' 2>/dev/null | wc -l)
  printf '%-10s %6s %12s %9.0f %8s %10s %8s %8s\n' "$target" "$jobs" "$execs" "$speed" \
    "${corpus:-?}" "$(stat_of "$main" bitmap_cvg)" "$edges" "$found"
done
echo

for target in "${targets[@]}"; do
  mapfile -t found < <(find "$work/afl/$target" -path '*/crashes/id*' -o -path '*/hangs/id*' 2>/dev/null)
  if ((${#found[@]})); then
    mkdir -p "$faults_dir/$target"
    for f in "${found[@]}"; do
      kind=$(basename "$(dirname "$f")")
      instance=$(basename "$(dirname "$(dirname "$f")")")
      cp "$f" "$faults_dir/$target/$instance-$kind-$(basename "$f" | cut -c1-9)"
    done
    echo "run.sh: $target: ${#found[@]} crashing or hanging inputs, kept in $faults_dir/$target"
    failed=1
  fi
  # Every kept input and every starting input once more, leak checks on.
  mapfile -t kept < <(find "$work/afl/$target" -path '*/queue/id*' -type f 2>/dev/null; find "$work/seeds/${target%-sn7z}" -type f)
  if ! printf '%s\0' "${kept[@]}" | xargs -0 -n 200 -P "$(nproc)" "$here/replay.sh" "$target" "$build" \
      >"$work/log/replay-$target.txt"; then
    echo "run.sh: $target: faults when the kept inputs are run again (leak checks on):"
    sed 's/^/    /' "$work/log/replay-$target.txt" | head -n 60
    mkdir -p "$faults_dir/$target"
    sed -n 's/^FAULT \([^\t]*\)\t.*/\1/p' "$work/log/replay-$target.txt" | while IFS= read -r f; do
      cp "$f" "$faults_dir/$target/replay-$(basename "$f" | cut -c1-9)"
    done
    failed=1
  else
    echo "run.sh: $target: ${#kept[@]} kept inputs run again with leak checks: no fault"
  fi
done

if ((failed)); then
  echo "run.sh: FAILED"
  exit 1
fi
echo "run.sh: no crash, hang, leak or sanitizer report"
