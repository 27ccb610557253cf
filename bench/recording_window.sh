#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The recording window's open and cursor-step times (median of 20, offscreen;
# the step also in CPU time, and the step with the R-X diagram's tab shown)
# on a 1 MB relay-style record (8 channels, BINARY, 4800 Hz) and on the
# largest of the sample records. Run after `cmake --build --preset dev`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/recording_bench" generate binary 1000000 "$work/relay" >/dev/null
largest=$(ls -S "$root"/tests/comtrade/data/*.cfg "$root"/tests/comtrade/data/*.cff |
  while read -r f; do
    # A .cfg counts with its .dat; records without a three-phase group do not open.
    echo "$(cat "$f" "${f%.*}.dat" 2>/dev/null | wc -c) $f"
  done | sort -rn | awk '{print $2}')
records=("$work/relay.cfg")
for f in $largest; do
  if QT_QPA_PLATFORM=offscreen "$build/bench/recording_window_bench" "$f" >/dev/null 2>&1; then
    records+=("$f")
    break
  fi
done
ls -l "$work"/relay.* | awk '{print $5, $9}'
QT_QPA_PLATFORM=offscreen "$build/bench/recording_window_bench" "${records[@]}"
