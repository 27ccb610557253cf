#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `trivane-cli --recording FILE --impedance -f csv` (the six loop impedances,
# one row per cycle and current group) against plain `trivane-cli --recording
# FILE -f csv` on the same record, and `--summary --zones` (the zones followed
# on windows a quarter cycle apart) against plain `--summary`. The aim is
# --impedance within 1.5 times the plain run's time.
#
#   bench/impedance_throughput.sh [path/to/trivane-cli] [path/to/recording_bench]
#
# recording_bench only generates the records: BINARY, 8 analog channels at
# 4800 Hz, phase A's current three times higher from halfway on. By default one
# of 100 MB (RECORDS="binary:BYTES ascii:BYTES ..." chooses others). Pin it to
# cores for steady figures: taskset -c 2,3 bench/impedance_throughput.sh.
# Needs GNU time (package "time").
set -euo pipefail
cd "$(dirname "$0")/.."

cli="${1:-build/dev/tools/trivane-cli}"
bench="${2:-build/dev/bench/recording_bench}"
if [ ! -x "$cli" ] || [ ! -x "$bench" ]; then
  echo "no trivane-cli at $cli or recording_bench at $bench;" \
    "build them first (cmake --build --preset dev)" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "GNU time is missing: apt-get install time" >&2
  exit 2
fi

workdir="$(mktemp -d /tmp/trivane-impedance-bench.XXXXXX)"
trap 'rm -rf "$workdir"' EXIT
printf 'Z1 both mho 40 80\nZ2 ground quad 60 30 80 -3\nZ2 phase mho 60 80\n' >"$workdir/zones.txt"

# CPU seconds (user + system), best of three, the steadier figure on a
# shared machine.
cpu_of() {
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%U %S' -o "$workdir/time" "$@" >/dev/null 2>"$workdir/err"
    read -r user sys <"$workdir/time"
    local cpu
    cpu=$(awk -v u="$user" -v k="$sys" 'BEGIN { printf "%.2f", u + k }')
    if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$cpu"
    fi
  done
  echo "$best"
}

line=(--line-z1 30@80 --line-z0 90@75 --line-length 100km)
printf '%-7s %6s %8s %9s %7s %9s %9s %7s\n' format MB "csv cpu" "imped cpu" "x csv" \
  "summ cpu" "zones cpu" "x summ"
read -r -a records <<<"${RECORDS:-binary:100000000}"
for sample_record in "${records[@]}"; do
  format="${sample_record%%:*}"
  bytes="${sample_record##*:}"
  stem="$workdir/rec-$format-$bytes"
  "$bench" generate "$format" "$bytes" "$stem" >/dev/null
  size=$(stat -c %s "$stem.dat")
  cat "$stem.dat" >/dev/null  # the page cache, so that every run reads from memory
  csv=$(cpu_of "$cli" --recording "$stem.cfg" -f csv)
  impedance=$(cpu_of "$cli" --recording "$stem.cfg" --impedance -f csv "${line[@]}")
  summary=$(cpu_of "$cli" --recording "$stem.cfg" --summary "${line[@]}")
  zones=$(cpu_of "$cli" --recording "$stem.cfg" --summary "${line[@]}" --zones "$workdir/zones.txt")
  awk -v f="$format" -v size="$size" -v c="$csv" -v i="$impedance" -v s="$summary" -v z="$zones" \
    'BEGIN { printf "%-7s %6.0f %8.2f %9.2f %7.2f %9.2f %9.2f %7.2f\n",
             f, size / 1e6, c, i, (c > 0 ? i / c : 0), s, z, (s > 0 ? z / s : 0) }'
  rm -f "$stem.dat" "$stem.cfg"
done
