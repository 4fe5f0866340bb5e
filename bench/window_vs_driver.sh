#!/usr/bin/env bash
# Drops on the window, offscreen, against kalvoran-run on the same input, in
# the same run:
#   large:  one 1,000,000-record PD 2012 file (CR LF, 297 MB), few log lines
#   files:  2,000 small PD 2012 files of 10 records (about 10,000 log lines)
#   split:  split mode on 100,000 records whose group changes at every record
#           (about 200,000 log lines)
# Each drop is measured in pairs, window and driver in turns, which of the
# two goes first alternating from pair to pair, after one run of each that
# is not counted. A single fresh process of either may land in a slow mode
# (its memory fresh from the system, a core just woken): the figures are
# the medians of the pair-by-pair ratios window / driver, of wall time and
# of CPU time (user + system; less disturbed by other work on the machine),
# with the median seconds and the window's memory growth per log line
# (resident memory after the drop minus before, divided by the log's lines).
# Every pair checks that window and driver wrote the same files, and each
# run starts without the other's output.
#
#   bench/window_vs_driver.sh [BUILD_DIR] [PAIRS] [DROP...]
# DROPs: large, files, split (default all three).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
pairs=${2:-15}
shift $(($# < 2 ? $# : 2))
drops=("$@")
[ ${#drops[@]} -gt 0 ] || drops=(large files split)
run="$build/cli/kalvoran-run"
window="$build/bench/window_drop_bench"
generate="$build/bench/generate_price_file"
for tool in "$run" "$window" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-window-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/large" "$work/files" "$work/split"
for name in "${drops[@]}"; do
  case $name in
    large)
      "$generate" pd2012 1000000 >"$work/large/PD2012_1M.DAT"
      cat "$work/large/PD2012_1M.DAT" >/dev/null  # warm cache
      ;;
    split) "$generate" pd2012 100000 1 >"$work/split/PD2012_100K.DAT" ;;
    files)
      small=$("$generate" pd2012 10; echo x)
      small=${small%x}
      for i in $(seq -w 1 2000); do printf '%s' "$small" >"$work/files/PREISE_$i.DAT"; done
      ;;
    *) echo "unknown drop $name (large, files, split)" >&2; exit 2 ;;
  esac
done

. "$root/bench/stats.sh"

# Checksums of the files a run wrote into a folder, then removes them, so
# that the next run starts with nothing of this one left to write back.
collect() {
  (cd "$1" && md5sum -- *.csv) >"$2"
  rm -f "$1"/*.csv
  sync
  # Freeing the deleted files' space goes on for a moment after sync and
  # would be charged to the next run.
  sleep 1
}

# One pair of a drop: kalvoran-run writes into driver/, the window beside
# the inputs; both must write the same files. number 0 is the run not
# counted; odd numbers start with the driver.
pair() {
  local name=$1 option=$2 number=$3
  local inputs=("$work/$name"/*.DAT)
  mkdir -p "$work/driver"
  sync
  local run_s run_cpu window_out
  drive() {
    read -r run_s run_cpu < <(seconds_of "$run" $option --target "$work/driver" "${inputs[@]}")
    collect "$work/driver" "$work/driver.md5"
  }
  # The drop alone, timed inside the program; Qt's start is not counted.
  show() {
    window_out=$(QT_QPA_PLATFORM=offscreen "$window" $option "${inputs[@]}" 2>"$work/window.log") \
      || { cat "$work/window.log" >&2; exit 1; }
    collect "$work/$name" "$work/window.md5"
  }
  if ((number % 2)); then drive; show; else show; drive; fi
  cmp -s "$work/driver.md5" "$work/window.md5" \
    || { echo "$name: window and driver outputs differ" >&2; exit 1; }
  ((number > 0)) || return 0
  read -r window_s lines grown window_cpu <<<"$window_out"
  echo "$run_s" >>"$work/$name.run"
  echo "$window_s" >>"$work/$name.window"
  awk -v a="$window_s" -v b="$run_s" 'BEGIN { print a / b }' >>"$work/$name.ratio"
  awk -v a="$window_cpu" -v b="$run_cpu" 'BEGIN { print (b > 0 ? a / b : 0) }' >>"$work/$name.cpuratio"
  awk -v g="$grown" -v n="$lines" 'BEGIN { print g / n }' >>"$work/$name.bytes"
  echo "$lines" >"$work/$name.lines"
  echo "$name pair $number: kalvoran-run ${run_s}s (CPU ${run_cpu}s), window ${window_s}s" \
    "(CPU ${window_cpu}s), $lines lines, $grown bytes grown" >&2
}

for name in "${drops[@]}"; do
  option=
  [ "$name" = split ] && option=--split
  for number in $(seq 0 "$pairs"); do pair "$name" "$option" "$number"; done
done

printf 'pairs: %d; medians\n' "$pairs"
printf '%-6s %9s %12s %9s %11s %10s %15s\n' drop 'log lines' kalvoran-run window \
  'wall ratio' 'CPU ratio' 'bytes/log line'
for name in "${drops[@]}"; do
  printf '%-6s %9s %11ss %8ss %11s %10s %15s\n' "$name" "$(cat "$work/$name.lines")" \
    "$(median <"$work/$name.run")" "$(median <"$work/$name.window")" \
    "$(median <"$work/$name.ratio")" "$(median <"$work/$name.cpuratio")" \
    "$(median <"$work/$name.bytes")"
done

# Copy and paste of the whole log, 2,000,000 lines (bench/log_copy_bench.cpp).
copy="$build/bench/log_copy_bench"
if [ -x "$copy" ] && [ $# -eq 0 ]; then
  echo "log of 2,000,000 lines, Ctrl+A, Ctrl+C, then a paste:"
  QT_QPA_PLATFORM=offscreen "$copy" 2>/dev/null
fi
