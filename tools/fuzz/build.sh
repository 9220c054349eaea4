#!/usr/bin/env bash
# Builds the libFuzzer targets (libFuzzer + ASan + UBSan) with clang into build-fuzz/: every
# tools/fuzz/*_fuzzer.cpp, or only the targets named after the output directory:
#   tools/fuzz/build.sh [out-dir] [target ...]
# Not part of the CMake build; clang and libFuzzer come from Debian (tools/setup.sh --fuzz). How to run
# the targets: tools/fuzz/README.md.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
[ $# -gt 0 ] && shift
cxx=${CXX_FUZZ:-clang++}
jobs=${FUZZ_BUILD_JOBS:-4}
mkdir -p "$out/obj"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -DTOLVAK_DEBUG_CHECKS -I"$root")
rooms=("$root"/{platform,board,evaluate,search,main,book,egtb,epd})
objs=()
for src in $(for room in "${rooms[@]}"; do echo "$room"/*.cpp; done); do
  [ -f "$src" ] || continue
  [ "$(basename "$src")" = main.cpp ] && continue
  obj="$out/obj/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "${rooms[@]}" -name '*.h' -newer "$obj" -print -quit)" ]; then
    rm -f "$obj"
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
    while [ "$(jobs -r | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fi
  objs+=("$obj")
done
wait
for obj in "${objs[@]}"; do [ -f "$obj" ] || { echo "failed: $obj" >&2; exit 1; }; done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tools/fuzz/*_fuzzer.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
for target in "${targets[@]}"; do
  rm -f "$out/$target"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$root/tools/fuzz/$target.cpp" "${objs[@]}" -lpthread -o "$out/$target" &
  while [ "$(jobs -r | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
for target in "${targets[@]}"; do
  [ -x "$out/$target" ] || { echo "failed: $target" >&2; exit 1; }
  echo "built $out/$target"
done
