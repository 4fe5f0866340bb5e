#!/usr/bin/env bash
# Many small files: kalvoran-run on 2,000 PD 2012 files of 100 records
# against cp of the same files, whole processes in turns, which of the two
# goes first alternating from pair to pair. Each writes into a folder of its
# own, emptied before its run (the emptying is timed with it, as a user's
# next run pays for it too). Prints the median seconds and the median of the
# pair-by-pair ratios kalvoran-run / cp.
#
#   bench/small_files_vs_cp.sh [BUILD_DIR] [PAIRS] [FILES] [RECORDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
pairs=${2:-15}
files=${3:-2000}
records=${4:-100}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-small.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/run" "$work/cp"
"$generate" pd2012 "$records" >"$work/one.DAT"
for i in $(seq -w 1 "$files"); do cp "$work/one.DAT" "$work/in/P$i.DAT"; done
. "$root/bench/stats.sh"

seconds_of sh -c "rm -f '$work'/run/*; exec '$run' --target '$work/run' '$work'/in/*.DAT" >/dev/null  # warm cache
: >"$work/run_s"; : >"$work/cp_s"; : >"$work/ratio"
for pair in $(seq "$pairs"); do
  if ((pair % 2)); then
    read -r r_wall _ < <(seconds_of sh -c "rm -f '$work'/run/*; exec '$run' --target '$work/run' '$work'/in/*.DAT")
    read -r c_wall _ < <(seconds_of sh -c "rm -f '$work'/cp/*; exec cp '$work'/in/*.DAT '$work/cp/'")
  else
    read -r c_wall _ < <(seconds_of sh -c "rm -f '$work'/cp/*; exec cp '$work'/in/*.DAT '$work/cp/'")
    read -r r_wall _ < <(seconds_of sh -c "rm -f '$work'/run/*; exec '$run' --target '$work/run' '$work'/in/*.DAT")
  fi
  echo "$r_wall" >>"$work/run_s"
  echo "$c_wall" >>"$work/cp_s"
  awk -v a="$r_wall" -v b="$c_wall" 'BEGIN { print a / b }' >>"$work/ratio"
done
printf '%d files of %d records: median seconds kalvoran-run %s, cp %s; ratio kalvoran-run / cp %s\n' \
  "$files" "$records" "$(median <"$work/run_s")" "$(median <"$work/cp_s")" "$(median <"$work/ratio")"
