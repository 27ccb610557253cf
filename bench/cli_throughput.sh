#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rows per second and peak memory of trivane-cli on large batch files: one
# million random sets, then ten million to show that memory stays flat; each
# at the default two decimals and at six, which should cost little more, with
# the default threads (one per core) and with --jobs 1; and the same file
# through cat into /dev/null as the floor that no reader of it can beat.
#
#   bench/cli_throughput.sh [path/to/trivane-cli] [rows...]
#
# The default binary is build/dev/tools/trivane-cli (cmake --preset dev); the
# default row counts are 1000000 and 10000000; PRECISIONS="2 6" sets the
# decimals, JOBS="default 1" the thread counts. Needs awk and GNU time
# (package "time").
set -euo pipefail
cd "$(dirname "$0")/.."

cli="${1:-build/dev/tools/trivane-cli}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000 10000000)
read -r -a precisions <<<"${PRECISIONS:-2 6}"
read -r -a jobs <<<"${JOBS:-default 1}"

if [ ! -x "$cli" ]; then
  echo "no trivane-cli at $cli; build it first (cmake --preset dev && cmake --build --preset dev)" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "GNU time is missing: apt-get install time" >&2
  exit 2
fi

workdir="$(mktemp -d)"
trap 'rm -rf "$workdir"' EXIT

# Meter-like sets: magnitudes 0..5000 with three decimals, angles -720..720
# with two; a header row as exports have one.
generate() {
  awk -v rows="$1" 'BEGIN {
    srand(6);
    print "magA,angA,magB,angB,magC,angC";
    for (i = 0; i < rows; i++)
      printf "%.3f,%.2f,%.3f,%.2f,%.3f,%.2f\n",
        rand() * 5000, rand() * 1440 - 720, rand() * 5000, rand() * 1440 - 720,
        rand() * 5000, rand() * 1440 - 720;
  }'
}

# One timed run: "seconds peak-KiB" of the command.
timed() {
  /usr/bin/time -f '%e %M' -o "$workdir/time" "$@" >/dev/null
  cat "$workdir/time"
}

report() {  # rows size what seconds peak
  local rate
  rate=$(awk -v r="$1" -v s="$4" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')
  printf '%12s %8s %-22s %9s %12s %13s\n' "$1" "$2" "$3" "$4" "$rate" "$5"
}

printf '%12s %8s %-22s %9s %12s %13s\n' rows "MB in" run seconds rows/s "peak RSS KiB"
for rows in "${counts[@]}"; do
  file="$workdir/sets-$rows.csv"
  generate "$rows" >"$file"
  size_mb=$(( $(stat -c %s "$file") / 1000000 ))
  # Warm the page cache so that the figure is the program's, not the disk's.
  cat "$file" >/dev/null
  read -r seconds peak_kib < <(timed cat "$file")
  report "$rows" "$size_mb" "cat (floor)" "$seconds" "$peak_kib"
  for precision in "${precisions[@]}"; do
    for job in "${jobs[@]}"; do
      job_args=()
      [ "$job" = default ] || job_args=(--jobs "$job")
      read -r seconds peak_kib < <(timed "$cli" --input "$file" --format csv \
        --precision "$precision" "${job_args[@]}")
      report "$rows" "$size_mb" "csv -p $precision jobs $job" "$seconds" "$peak_kib"
    done
  done
  rm -f "$file"
done
