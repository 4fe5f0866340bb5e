#!/usr/bin/env bash
# What text for importers costs: kalvoran-run with --encoding utf-8 --quote
# against the default (Windows-1252, fields unchanged) on the same
# 1,000,000-record file, side by side in one run, for three workloads:
# PD 2012 in plain ASCII (every record takes the fast path), PD 2012 with
# German descriptions (an umlaut in every record, a ";" in every fiftieth,
# so every record is recoded and one in fifty quoted) and PD 2009 with the
# same descriptions and --euro. The default run on the German files also
# pays for the warning about split columns. Prints the median wall and CPU
# seconds of each and the median of the per-round ratios.
#
#   bench/importer_text.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-7}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-importer.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$root/bench/stats.sh"

"$generate" pd2012 1000000 >"$work/plain2012.DAT"
"$generate" --german pd2012 1000000 >"$work/german2012.DAT"
"$generate" --german pd2009 1000000 >"$work/german2009.DAT"
cat "$work"/*.DAT >/dev/null  # warm cache

workloads="plain2012 german2012 german2009"
options_of() { [ "$1" = german2009 ] && echo "--euro" || true; }

for round in $(seq "$rounds"); do
  for name in $workloads; do
    input="$work/$name.DAT"
    # shellcheck disable=SC2046
    read -r base_s base_cpu < <(seconds_of "$run" $(options_of "$name") --target "$work" "$input")
    rm -f "$input.csv"
    # shellcheck disable=SC2046
    read -r text_s text_cpu < <(seconds_of "$run" $(options_of "$name") --encoding utf-8 --quote \
      --target "$work" "$input")
    rm -f "$input.csv"
    echo "$base_s" >>"$work/$name.base"
    echo "$text_s" >>"$work/$name.text"
    echo "$base_cpu" >>"$work/$name.base_cpu"
    echo "$text_cpu" >>"$work/$name.text_cpu"
    awk -v a="$text_s" -v b="$base_s" 'BEGIN { print a / b }' >>"$work/$name.ratio"
    echo "round $round $name: default ${base_s}s, utf-8 + quote ${text_s}s" >&2
  done
done

printf 'records: 1000000 each; rounds: %d\n' "$rounds"
for name in $workloads; do
  printf '%-10s default %ss (CPU %ss), --encoding utf-8 --quote %ss (CPU %ss), median ratio %s\n' \
    "$name" "$(median <"$work/$name.base")" "$(median <"$work/$name.base_cpu")" \
    "$(median <"$work/$name.text")" "$(median <"$work/$name.text_cpu")" \
    "$(median <"$work/$name.ratio")"
done
