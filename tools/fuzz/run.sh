#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds in its own work directory, starting it again after a
# crash so that the time is used in full, and sums up:
#   tools/fuzz/run.sh <target> <seconds> [work-dir] [libFuzzer options ...]
# target: command, pgn, epd, book or tablebase (build-fuzz/<target>_fuzzer, tools/fuzz/build.sh).
# The work directory (default build-fuzz/run-<target>) keeps the grown corpus, the crash files and one
# log per start; the seed corpus tools/fuzz/corpus/<target> is only read.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
target=$1
seconds=$2
work=${3:-$root/build-fuzz/run-$target}
[ $# -gt 3 ] && shift 3 || shift $#
binary=$root/build-fuzz/${target}_fuzzer
[ -x "$binary" ] || { echo "no $binary: run tools/fuzz/build.sh first" >&2; exit 1; }
mkdir -p "$work/corpus" "$work/crashes"
dict=()
[ -f "$root/tools/fuzz/$target.dict" ] && dict=(-dict="$root/tools/fuzz/$target.dict")
end=$(( $(date +%s) + seconds ))
starts=0
executions=0
while :; do
  left=$(( end - $(date +%s) ))
  [ "$left" -gt 0 ] || break
  starts=$((starts + 1))
  log=$work/log.$starts
  status=0
  (cd "$work" && "$binary" "${dict[@]}" -max_total_time="$left" -artifact_prefix="$work/crashes/" \
      -print_final_stats=1 "$@" corpus "$root/tools/fuzz/corpus/$target" >"$log" 2>&1) || status=$?
  # Executions of this start: the final count, or the last progress line before a crash.
  runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tr -d '#' | tail -1)
  executions=$((executions + ${runs:-0}))
  [ "$status" -eq 0 ] && break
done
crashes=$(find "$work/crashes" -type f | wc -l)
echo "$target: $executions executions in $seconds s, $starts start(s), $crashes crash file(s) in $work/crashes"
