#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for the given
# number of seconds (default 60), starting from fuzz/seeds and the corpus
# kept in build-fuzz/corpus; prints how many inputs each ran.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
seconds="${1:-60}"

if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo -E)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLEDGER_FUZZ=ON -DLEDGER_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "${JOBS:-6}" --target fuzz_fileloop fuzz_connectionstring

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
status=0
for target in fileloop connectionstring; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  log="build-fuzz/fuzz_$target.log"
  if ! build-fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build-fuzz/ \
      "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    status=1
    echo "fuzz_$target: a finding, see $log"
    tail -n 30 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz_$target: ${runs:-?} inputs in ${seconds} s, corpus $(ls "$corpus" | wc -l) files"
done
exit "$status"
