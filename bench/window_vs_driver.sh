#!/usr/bin/env bash
# Drops on the window, offscreen, against kalvoran-run on the same input, in
# the same run:
#   large:  one 1,000,000-record PD 2012 file (CR LF, 297 MB), few log lines
#   files:  2,000 small PD 2012 files of 10 records (about 10,000 log lines)
#   split:  split mode on 100,000 records whose group changes at every record
#           (about 200,000 log lines)
# Prints per drop the medians over several rounds of wall time and of CPU
# time (user + system; less disturbed by other work on the machine), the
# median ratios window / driver, and the window's memory growth per log line (resident
# memory after the drop minus before, divided by the log's lines). Every
# round checks that window and driver wrote the same files, and each run
# starts without the other's output. Other work on the machine shows in the
# figures: run it on a quiet machine.
#
#   bench/window_vs_driver.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
run="$build/cli/kalvoran-run"
window="$build/bench/window_drop_bench"
generate="$build/bench/generate_price_file"
for tool in "$run" "$window" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-window-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/large" "$work/files" "$work/split"
"$generate" pd2012 1000000 >"$work/large/PD2012_1M.DAT"
"$generate" pd2012 100000 1 >"$work/split/PD2012_100K.DAT"
small=$("$generate" pd2012 10; echo x)
small=${small%x}
for i in $(seq -w 1 2000); do printf '%s' "$small" >"$work/files/PREISE_$i.DAT"; done
cat "$work/large/PD2012_1M.DAT" >/dev/null  # warm cache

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

# One round of a drop: kalvoran-run writes into driver/, the window beside
# the inputs; both must write the same files. Which of the two goes first
# alternates from round to round, so that neither always meets what the
# file system still does for the round before.
round() {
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
  read -r window_s lines grown window_cpu <<<"$window_out"
  echo "$run_s" >>"$work/$name.run"
  echo "$window_s" >>"$work/$name.window"
  awk -v a="$window_s" -v b="$run_s" 'BEGIN { print a / b }' >>"$work/$name.ratio"
  awk -v a="$window_cpu" -v b="$run_cpu" 'BEGIN { print a / b }' >>"$work/$name.cpuratio"
  awk -v g="$grown" -v n="$lines" 'BEGIN { print g / n }' >>"$work/$name.bytes"
  echo "$lines" >"$work/$name.lines"
  echo "$name round $3: kalvoran-run ${run_s}s (CPU ${run_cpu}s), window ${window_s}s" \
    "(CPU ${window_cpu}s), $lines lines, $grown bytes grown" >&2
}

for r in $(seq "$rounds"); do
  round large "" "$r"
  round files "" "$r"
  round split --split "$r"
done

printf 'rounds: %d; medians\n' "$rounds"
printf '%-6s %9s %12s %9s %11s %10s %15s\n' drop 'log lines' kalvoran-run window \
  'wall ratio' 'CPU ratio' 'bytes/log line'
for name in large files split; do
  printf '%-6s %9s %11ss %8ss %11s %10s %15s\n' "$name" "$(cat "$work/$name.lines")" \
    "$(median <"$work/$name.run")" "$(median <"$work/$name.window")" \
    "$(median <"$work/$name.ratio")" "$(median <"$work/$name.cpuratio")" \
    "$(median <"$work/$name.bytes")"
done

# Copy and paste of the whole log, 2,000,000 lines (bench/log_copy_bench.cpp).
copy="$build/bench/log_copy_bench"
if [ -x "$copy" ]; then
  echo "log of 2,000,000 lines, Ctrl+A, Ctrl+C, then a paste:"
  QT_QPA_PLATFORM=offscreen "$copy" 2>/dev/null
fi
