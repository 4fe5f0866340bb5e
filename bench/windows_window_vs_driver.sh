#!/usr/bin/env bash
# The packaged kalvoran.exe under Wine against kalvoran-run.exe under Wine,
# on the same 1,000,000-record PD 2012 file (CR LF, 297 MB), in the same run.
# The window gets the file by a real X11 drag onto its drop area and is timed
# from the release of the button until its target file is complete; the
# driver is timed as a whole process, Wine's start of it included.
# Needs the Windows build (tools/windows/build-and-test.sh) and the Linux one.
#
#   bench/windows_window_vs_driver.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-3}
linux_build=$root/build
windows_build=$root/build-windows
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=$windows_build/wine-prefix
generate=$linux_build/bench/generate_price_file
run_exe=$windows_build/kalvoran/cli/kalvoran-run.exe
zip=$(ls "$windows_build"/packages/Kalvoran-*-win64.zip 2>/dev/null | head -n 1)
for tool in "$generate" "$run_exe" "$zip" "$linux_build/tests/windows/kalvoran-drag-source"; do
  [ -e "$tool" ] || { echo "missing $tool: build and package first" >&2; exit 1; }
done
out=$windows_build/window-bench
# shellcheck source=../tools/windows/wine-desktop.sh
. "$root/tools/windows/wine-desktop.sh"

rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cmake -E tar xf "$zip")
exe=$(find "$out" -name kalvoran.exe | head -n 1)
work=$WINEPREFIX/drive_c/kalvoran-bench
rm -rf "$work"
mkdir -p "$work"
trap 'stop_desktop; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
big=$work/PD2012_1M.DAT
"$generate" pd2012 1000000 >"$big"
wineserver -p >/dev/null 2>&1 || true

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'; }
. "$root/bench/stats.sh"

start_display
start_program "$exe"
find_drop_point

: >"$out/driver"; : >"$out/window"; : >"$out/ratio"
for round in $(seq "$rounds"); do
  cat "$big" >/dev/null
  start=$(date +%s%N)
  "$wine_run" "$run_exe" 'C:\kalvoran-bench\PD2012_1M.DAT' >/dev/null
  end=$(date +%s%N)
  driver_s=$(seconds_between "$start" "$end")
  mv "$big.csv" "$work/driver.csv"
  size=$(stat -c %s "$work/driver.csv")

  drag_files "$big" &
  dragger=$!
  # A window that fails leaves the file short: ten times the driver's time
  # and a minute for the drag is more than a working one needs.
  limit=$(awk -v now="$(date +%s%N)" -v s="$driver_s" 'BEGIN { printf "%.0f", now + (s * 10 + 60) * 1e9 }')
  while [ "$(stat -c %s "$big.csv" 2>/dev/null || echo 0)" -lt "$size" ]; do
    if [ "$(date +%s%N)" -gt "$limit" ]; then
      echo "the window did not write $big.csv in time; see $out/program.log" >&2
      exit 1
    fi
    sleep 0.01
  done
  end=$(date +%s%N)
  wait "$dragger"
  window_s=$(seconds_between "$(<"$out/drop.ns")" "$end")
  cmp -s "$big.csv" "$work/driver.csv" || { echo "window and driver outputs differ" >&2; exit 1; }
  rm -f "$big.csv" "$work/driver.csv"
  echo "$driver_s" >>"$out/driver"
  echo "$window_s" >>"$out/window"
  awk -v a="$window_s" -v b="$driver_s" 'BEGIN { print a / b }' >>"$out/ratio"
  echo "round $round: kalvoran-run.exe ${driver_s}s, drop on kalvoran.exe ${window_s}s" >&2
done

printf 'records: 1000000 PD 2012, %d bytes; rounds: %d; both under Wine\n' \
  "$(stat -c %s "$big")" "$rounds"
printf 'median wall seconds: kalvoran-run.exe %s, drop on kalvoran.exe %s\n' \
  "$(median <"$out/driver")" "$(median <"$out/window")"
printf 'median ratio kalvoran.exe / kalvoran-run.exe: %s\n' "$(median <"$out/ratio")"
