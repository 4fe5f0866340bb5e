# shellcheck shell=bash
# Figures of repeated measurements, sourced by the benchmark scripts.

# The median of the numbers on stdin, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "<wall seconds> <CPU seconds>" of one run of the command, its
# standard output to /dev/null; needs $work for the CPU figure's file.
seconds_of() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v cpu="$(tail -n 1 "$work/cpu")" \
    'BEGIN { split(cpu, t, " "); printf "%.3f %.3f\n", ns / 1e9, t[1] + t[2] }'
}
