#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One mode of `trivane-cli --recording FILE` against plain
# `trivane-cli --recording FILE -f csv` on the same generated record, each the
# best of three runs by CPU seconds, and the mode's CPU as a multiple of the
# plain run's. The scripts of each mode call it; run it directly as
#
#   bench/against_plain_rows.sh LABEL CLI BENCH MODE-ARGUMENTS...
#
# BENCH is recording_bench, which generates the records: BINARY, 8 analog
# channels at 4800 Hz. RECORDS="binary:BYTES ascii:BYTES ..." chooses them
# (default one of 100 MB). Needs GNU time (package "time").
set -euo pipefail
cd "$(dirname "$0")/.."

label="$1"
cli="$2"
bench="$3"
shift 3
if [ ! -x "$cli" ] || [ ! -x "$bench" ]; then
  echo "no trivane-cli at $cli or recording_bench at $bench;" \
    "build them first (cmake --build --preset dev)" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "GNU time is missing: apt-get install time" >&2
  exit 2
fi

workdir="$(mktemp -d /tmp/trivane-mode-bench.XXXXXX)"
trap 'rm -rf "$workdir"' EXIT

# Elapsed and CPU seconds (user + system), best of three by CPU seconds, the
# steadier figure on a shared machine.
seconds_of() {
  local best="" best_cpu=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %U %S' -o "$workdir/time" "$@" >/dev/null 2>"$workdir/err"
    read -r s user sys <"$workdir/time"
    local cpu
    cpu=$(awk -v u="$user" -v k="$sys" 'BEGIN { printf "%.2f", u + k }')
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
      best="$s"
      best_cpu="$cpu"
    fi
  done
  echo "$best $best_cpu"
}

printf '%-7s %6s %10s %8s %8s %10s %10s %9s\n' format MB samples "csv s" "csv cpu" \
  "$label s" "$label cpu" "x csv cpu"
read -r -a records <<<"${RECORDS:-binary:100000000}"
for sample_record in "${records[@]}"; do
  format="${sample_record%%:*}"
  bytes="${sample_record##*:}"
  stem="$workdir/rec-$format-$bytes"
  samples=$("$bench" generate "$format" "$bytes" "$stem")
  size=$(stat -c %s "$stem.dat")
  cat "$stem.dat" >/dev/null  # the page cache, so that both runs read from memory
  read -r csv_s csv_cpu < <(seconds_of "$cli" --recording "$stem.cfg" -f csv)
  read -r mode_s mode_cpu < <(seconds_of "$cli" --recording "$stem.cfg" "$@")
  awk -v f="$format" -v size="$size" -v n="$samples" -v cs="$csv_s" -v cc="$csv_cpu" \
    -v ms="$mode_s" -v mc="$mode_cpu" \
    'BEGIN { printf "%-7s %6.0f %10d %8.2f %8.2f %10.2f %10.2f %9.2f\n",
             f, size / 1e6, n, cs, cc, ms, mc, (cc > 0 ? mc / cc : 0) }'
  rm -f "$stem.dat" "$stem.cfg"
done
