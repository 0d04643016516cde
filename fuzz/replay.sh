#!/usr/bin/env bash
# Runs inputs through one fuzz target once each, with leak checking on, and
# reports every run that does not end with exit status 0 or 1 within the time
# limit (a sanitizer report, a signal, a hang, or any other status).
#
# Usage: fuzz/replay.sh TARGET BUILD-FOLDER FILE...
#   TARGET is tilecut, tunepress or cellswap; BUILD-FOLDER is a fuzz build
#   (or any build of the programs that has the target in it).
# Prints one line "FAULT <file>: <what>" per fault, followed by the end of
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
  tunepress) program=$build/music/tunepress ;;
  cellswap) program=$build/map/cellswap ;;
  *) echo "replay.sh: unknown target $target" >&2; exit 2 ;;
esac
[[ -x $program ]] || { echo "replay.sh: $program not built" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
for input in "$@"; do
  [[ -f $input ]] || continue
  rm -rf "$work/run" && mkdir "$work/run"
  case $target in
    tilecut) args=("$input" "$work/run") ;;
    tunepress) args=("$input" "$work/run/out.sn7") ;;
    cellswap) args=("$input" "$work/run/out.bin") ;;
  esac
  timeout -s KILL "$limit" "$program" "${args[@]}" >/dev/null 2>"$work/stderr" </dev/null
  status=$?
  case $status in
    0 | 1) continue ;;
    137) what="no end within ${limit} s" ;;
    *) what="exit status $status" ;;
  esac
  faults=$((faults + 1))
  echo "FAULT $input: $what"
  tail -n 25 "$work/stderr" | sed 's/^/    /'
done
((faults == 0))
