#!/usr/bin/env bash
# Builds the command-line fuzzer (libFuzzer + ASan + UBSan) with clang into build-fuzz/.
# Not part of the CMake build. Run it, e.g.:
#   build-fuzz/command_fuzzer -dict=tools/fuzz/commands.dict -max_total_time=600 \
#       -jobs=6 -workers=6 build-fuzz/corpus tools/fuzz/corpus
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$out/obj" "$out/corpus"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -DTOLVAK_DEBUG_CHECKS -I"$root")
objs=()
for src in "$root"/{platform,board,evaluate,search,main,book,egtb,epd}/*.cpp; do
  [ -f "$src" ] || continue
  [ "$(basename "$src")" = main.cpp ] && continue
  obj="$out/obj/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root" -name '*.h' -newer "$obj" -print -quit)" ]; then
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
    while [ "$(jobs -r | wc -l)" -ge 6 ]; do wait -n; done
  fi
  objs+=("$obj")
done
wait
"$cxx" "${flags[@]}" -fsanitize=fuzzer "$root/tools/fuzz/command_fuzzer.cpp" "${objs[@]}" -lpthread \
  -o "$out/command_fuzzer"
echo "built $out/command_fuzzer"
