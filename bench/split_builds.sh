#!/usr/bin/env bash
# Two builds of kalvoran-run on split mode at its worst, in turns: a price
# file sorted by article (the group changes at every record), 50 and 100
# groups, converted with --split by the earlier build and by the later one,
# round after round, so that both meet the same state of the machine. Stdout
# goes to /dev/null; targets are removed before each run. Prints per count
# of groups the median wall and CPU seconds of each build and the median of
# the round-by-round ratios later / earlier.
#
#   bench/split_builds.sh EARLIER_KALVORAN_RUN LATER_KALVORAN_RUN [ROUNDS] [RECORDS] [OPTION...]
# OPTIONs go to both builds (--quiet, say). The price file comes from the
# later build's generator, beside it in ../bench.
set -euo pipefail
earlier=$1
later=$2
rounds=${3:-15}
records=${4:-300000}
shift $(($# < 4 ? $# : 4))
generate="$(dirname "$later")/../bench/generate_price_file"
for tool in "$earlier" "$later" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-builds.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/bench/stats.sh"

# One run with the targets of the run before removed.
measure() {
  rm -f "$work"/out/*
  seconds_of "$@"
}

for groups in 50 100; do
  input="$work/PD2012_$groups.DAT"
  "$generate" pd2012 "$records" 1 "$groups" >"$input"
  measure "$earlier" --split --target "$work/out" "$@" "$input" >/dev/null  # warm cache
  for name in earlier_wall earlier_cpu later_wall later_cpu ratio; do : >"$work/$name"; done
  for round in $(seq "$rounds"); do
    read -r a_wall a_cpu < <(measure "$earlier" --split --target "$work/out" "$@" "$input")
    read -r b_wall b_cpu < <(measure "$later" --split --target "$work/out" "$@" "$input")
    echo "$a_wall" >>"$work/earlier_wall"
    echo "$a_cpu" >>"$work/earlier_cpu"
    echo "$b_wall" >>"$work/later_wall"
    echo "$b_cpu" >>"$work/later_cpu"
    awk -v a="$b_wall" -v b="$a_wall" 'BEGIN { print a / b }' >>"$work/ratio"
    echo "$groups groups, round $round: earlier ${a_wall}s, later ${b_wall}s" >&2
  done
  printf '%d records, %d groups cycling: median wall seconds earlier %s, later %s; CPU %s, %s; median ratio later / earlier %s\n' \
    "$records" "$groups" "$(median <"$work/earlier_wall")" "$(median <"$work/later_wall")" \
    "$(median <"$work/earlier_cpu")" "$(median <"$work/later_cpu")" "$(median <"$work/ratio")"
  rm -f "$input"
done
