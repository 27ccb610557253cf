#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Throughput and peak memory of `trivane-cli --recording FILE -f csv`: reading
# a COMTRADE record and estimating its phasors and sequence components, one
# CSV row per cycle and group written to /dev/null, against
# `cat FILE > /dev/null` as the floor.
#
#   bench/recording_throughput.sh [path/to/trivane-cli] [path/to/recording_bench]
#
# recording_bench only generates the records.
# Generates, in /tmp, BINARY records of 100 MB and 1 GB (8 analog channels,
# 4800 Hz) and ASCII records of 100 MB and 200 MB, and removes each after its
# run (RECORDS="binary:BYTES ascii:BYTES ..." chooses others). Needs GNU time
# (package "time") and about 1.2 GB free in /tmp.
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

workdir="$(mktemp -d /tmp/trivane-recording-bench.XXXXXX)"
trap 'rm -rf "$workdir"' EXIT

# Elapsed seconds, CPU seconds (user + system) and peak RSS, best of three
# by elapsed time. CPU seconds are the steadier figure on a shared machine.
seconds_of() {
  local best="" best_cpu="" best_peak=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %U %S %M' -o "$workdir/time" "$@" >/dev/null 2>"$workdir/err"
    read -r s user sys peak <"$workdir/time"
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best="$s"
      best_cpu=$(awk -v u="$user" -v k="$sys" 'BEGIN { printf "%.2f", u + k }')
      best_peak="$peak"
    fi
  done
  echo "$best $best_cpu $best_peak"
}

printf '%-7s %6s %10s %7s %7s %8s %8s %12s %9s %7s %9s\n' format MB samples "cat s" \
  "cat cpu" "cli s" "cpu s" "samples/s" "peak KiB" "x cat" "MB/s"
read -r -a records <<<"${RECORDS:-binary:100000000 binary:1000000000 ascii:100000000 ascii:200000000}"
for sample_record in "${records[@]}"; do
  format="${sample_record%%:*}"
  bytes="${sample_record##*:}"
  stem="$workdir/rec-$format-$bytes"
  samples=$("$bench" generate "$format" "$bytes" "$stem")
  size=$(stat -c %s "$stem.dat")
  cat "$stem.dat" >/dev/null  # the page cache, so that both runs read from memory
  read -r cat_s cat_cpu _ < <(seconds_of cat "$stem.dat")
  read -r run_s run_cpu peak < <(seconds_of "$cli" --recording "$stem.cfg" -f csv)
  awk -v f="$format" -v size="$size" -v n="$samples" -v c="$cat_s" -v cc="$cat_cpu" \
    -v r="$run_s" -v rc="$run_cpu" -v p="$peak" \
    'BEGIN { printf "%-7s %6.0f %10d %7.2f %7.2f %8.2f %8.2f %12.0f %9d %7.1f %9.0f\n",
             f, size / 1e6, n, c, cc, r, rc, (r > 0 ? n / r : 0), p, (c > 0 ? r / c : 0),
             (r > 0 ? size / 1e6 / r : 0) }'
  rm -f "$stem.dat" "$stem.cfg"
done
