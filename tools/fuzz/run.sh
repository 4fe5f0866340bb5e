#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# its corpus in tests/fuzz/corpus. Inputs found on the way go to a scratch
# folder; a failing input is saved in build-fuzz/ and ends the script.
# Usage: tools/fuzz/run.sh [SECONDS_PER_TARGET]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALVORAN_BUILD_FUZZ=ON -DKALVORAN_BUILD_TESTS=OFF -DKALVORAN_BUILD_UI=OFF \
  -DKALVORAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target probe_and_format_fuzzer conversion_run_fuzzer

# The run target writes files for every input; memory-backed folders keep it fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

declare -A max_len=([probe_and_format]=1024 [conversion_run]=4096)
scratch=
trap 'rm -rf "$scratch"' EXIT
for target in probe_and_format conversion_run; do
  scratch=$(mktemp -d)
  log="$build/$target.log"
  echo "Fuzzing $target for ${seconds}s"
  if ! "$build/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" \
      -max_len="${max_len[$target]}" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/$target-" "$scratch" "$root/tests/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "Fuzz target $target failed; the input is saved under $build/$target-*" >&2
    exit 1
  fi
  grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' "$log"
  rm -rf "$scratch"
done
