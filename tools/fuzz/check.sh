#!/usr/bin/env bash
# Runs every fuzz target once over each input of its seed corpus, in an empty working directory, and
# fails when a target fails or ends on an input, or leaves a file where it was started (the writers
# must write into the target's scratch directory). Build first with tools/fuzz/build.sh.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
failed=0
for corpus in "$root"/tools/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=$out/${target}_fuzzer
  [ -x "$binary" ] || { echo "$target: no $binary" >&2; failed=1; continue; }
  work=$(mktemp -d)
  if ! (cd "$work" && "$binary" "$corpus"* >"$work.log" 2>&1); then
    echo "$target: failed, see $work.log" >&2
    failed=1
  elif [ -n "$(ls -A "$work")" ]; then
    echo "$target: left files behind: $(ls -A "$work")" >&2
    failed=1
  else
    echo "$target: $(ls "$corpus" | wc -l) inputs ok"
    rm -f "$work.log"
  fi
  rm -rf "$work"
done
exit $failed
