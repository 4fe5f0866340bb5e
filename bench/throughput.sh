#!/usr/bin/env bash
# Whole-file conversion speed against plain copying, in the same run:
# kalvoran-run on a 1,000,000-record PD 2012 file (CR LF, 297 MB) against
# `dd bs=1M` copying it and, where installed, gawk with FIELDWIDTHS doing the
# same conversion. Prints medians over several rounds, the ratios, and the
# peak memory of kalvoran-run at 10,000 and 1,000,000 records.
#
#   bench/throughput.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
big="$work/PD2012_1M.DAT"
small="$work/PD2012_10K.DAT"
"$generate" pd2012 1000000 >"$big"
"$generate" pd2012 10000 >"$small"
cat "$big" >/dev/null  # warm cache

# The same conversion in awk, for scale: 25 columns, ";" between them.
widths="1 25 22 4 5 30 30 30 14 14 10 1 10 14 14 1 1 3 7 13 25 8 8 4 1"
awk_program='BEGIN { RS = "\r\n"; ORS = "\r\n"; OFS = ";" } { $1 = $1; print }'

# Prints "<wall seconds> <peak KiB>" of one run of the command.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v kib="$(tail -n 1 "$work/peak")" 'BEGIN { printf "%.3f %s\n", ns / 1e9, kib }'
}

. "$root/bench/stats.sh"

has_gawk=false
command -v gawk >/dev/null && has_gawk=true
: >"$work/dd" ; : >"$work/run" ; : >"$work/awk"; : >"$work/ratio_dd"; : >"$work/ratio_awk"
for round in $(seq "$rounds"); do
  read -r dd_s _ < <(measure dd if="$big" of="$work/copy" bs=1M status=none)
  read -r run_s _ < <(measure "$run" --target "$work" "$big")
  echo "$dd_s" >>"$work/dd"
  echo "$run_s" >>"$work/run"
  awk -v a="$run_s" -v b="$dd_s" 'BEGIN { print a / b }' >>"$work/ratio_dd"
  if $has_gawk; then
    read -r awk_s _ < <(measure sh -c "LC_ALL=C gawk -v FIELDWIDTHS='$widths' '$awk_program' '$big' >'$work/awk.csv'")
    echo "$awk_s" >>"$work/awk"
    awk -v a="$awk_s" -v b="$dd_s" 'BEGIN { print a / b }' >>"$work/ratio_awk"
  fi
  rm -f "$work/copy" "$work/awk.csv" "$big.csv"
  echo "round $round: dd ${dd_s}s, kalvoran-run ${run_s}s${awk_s:+, gawk ${awk_s}s}" >&2
done

read -r _ peak_small < <(measure "$run" --target "$work" "$small")
read -r _ peak_big < <(measure "$run" --target "$work" "$big")
rm -f "$small.csv" "$big.csv"

printf 'records: 1000000 PD 2012, %d bytes; rounds: %d\n' "$(stat -c %s "$big")" "$rounds"
printf 'median wall seconds: dd bs=1M %s, kalvoran-run %s' "$(median <"$work/dd")" "$(median <"$work/run")"
$has_gawk && printf ', gawk %s' "$(median <"$work/awk")"
printf '\nmedian ratio kalvoran-run / dd: %s\n' "$(median <"$work/ratio_dd")"
$has_gawk && printf 'median ratio gawk / dd: %s\n' "$(median <"$work/ratio_awk")"
printf 'peak memory of kalvoran-run: %s KiB at 10,000 records, %s KiB at 1,000,000 records\n' \
  "$peak_small" "$peak_big"
