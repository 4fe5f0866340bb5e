#!/usr/bin/env bash
# Runs CTest on a build whose programs run under Wine: wine-ctest.sh
# BUILD_DIR [CTEST_OPTIONS...]. Now and then Wine does not start a program
# at all: it ends within milliseconds, not zero, having printed nothing,
# neither a line of the program nor one of its own (a program that crashes
# leaves Wine's report). Such tests run once more. A test that failed with
# any output, or fails twice, fails the run.
set -euo pipefail
dir=$1
shift
ctest --test-dir "$dir" "$@" && exit 0

temporary=$dir/Testing/Temporary
# The names of the tests that failed with nothing between "Output:" and
# "<end of output>" in CTest's log.
mapfile -t silent < <(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
  /^Output:$/          { getline; lines = 0; reading = 1; next }
  /^<end of output>$/  { reading = 0; next }
  reading              { lines++ }
  /^Test Failed\.$/ && lines == 0 { print name }
' "$temporary/LastTest.log")
failed=$(grep -c . "$temporary/LastTestsFailed.log" || true)
if [ "${#silent[@]}" -eq 0 ] || [ "${#silent[@]}" -ne "$failed" ]; then
  exit 1
fi
printf 'Wine started no program for %s; once more:\n' "${silent[@]}" >&2
ctest --test-dir "$dir" "$@" --rerun-failed
