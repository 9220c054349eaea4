#!/usr/bin/env bash
# Makes sure the build and test tools are on this Debian machine: installs what is missing when run as
# root, otherwise prints the apt-get line to run and fails.
set -eu
missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v python3 >/dev/null 2>&1 || missing+=(python3)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
# The game tests (a real front end run headless against a Debian engine, an outside PGN reader, also
# for the game-record and EPD tests) and the analysis session under the same front end.
[ -x /usr/games/xboard ] || missing+=(xboard)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
[ -x /usr/games/sjeng ] || missing+=(sjeng)
[ -x /usr/games/hoichess ] || missing+=(hoichess)
[ -x /usr/games/pgn-extract ] || command -v pgn-extract >/dev/null 2>&1 || missing+=(pgn-extract)
# Gaviota's three-man tables and their probing library: an outside check of the tests' table generator.
[ -f /usr/include/gtb-probe.h ] || missing+=(libgaviotatb-dev)
[ -d /usr/share/gaviotatb/gtb1 ] || missing+=(gaviotatb)
if [ "${1:-}" = "--bench" ]; then
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
  # The opponents of bench/wac_suite.py.
  for engine in polyglot stockfish glaurung toga2; do
    [ -x /usr/games/$engine ] || missing+=($engine)
  done
fi
# bench/match.py: more opponents, the UCI ones through polyglot.
if [ "${1:-}" = "--match" ]; then
  [ -x /usr/games/phalanx ] || missing+=(phalanx)
  [ -x /usr/games/polyglot ] || missing+=(polyglot)
  [ -x /usr/games/toga2 ] || missing+=(toga2)
  [ -x /usr/games/glaurung ] || missing+=(glaurung)
  [ -x /usr/games/gnuchess ] || missing+=(gnuchess)
  [ -x /usr/games/ethereal-chess ] || missing+=(ethereal-chess)
fi
# tools/fuzz: clang and libFuzzer's runtime with the sanitizers.
if [ "${1:-}" = "--fuzz" ]; then
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-dev)
fi
# The parallel search places its threads by NUMA node through libnuma, opened at run time.
ldconfig -p 2>/dev/null | grep -q "libnuma.so.1 " || [ -e /usr/lib/x86_64-linux-gnu/libnuma.so.1 ] || missing+=(libnuma1)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "Missing tools. Run this first:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
