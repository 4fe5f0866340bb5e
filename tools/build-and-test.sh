#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the normal build,
# then the conversion tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a minute, and last the
# Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/tools/install-deps.sh"
"$root/tools/check-format.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORAN_SANITIZE=ON -DKALVORAN_BUILD_UI=OFF -DKALVORAN_BUILD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"

"$root/tools/fuzz/run.sh" 60

# The same conversion core built for Windows and tested under Wine.
"$root/tools/windows/build-and-test.sh"
