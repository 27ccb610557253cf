#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `trivane-cli --recording FILE --summary` (faults, sags, the fault's place on a
# line) against plain `trivane-cli --recording FILE -f csv` on the same record:
# the summary reads every sample and follows each group sample by sample, the
# plain run writes a row per cycle and group. The aim is a summary within 1.5
# times the plain run's time.
#
#   bench/summary_throughput.sh [path/to/trivane-cli] [path/to/recording_bench]
#
# recording_bench only generates the records: BINARY, 8 analog channels at
# 4800 Hz, phase A's current three times higher from halfway on. By default one
# of 100 MB (RECORDS="binary:BYTES ascii:BYTES ..." chooses others; the 1 GB
# record needs about 1 GB free in /tmp). Needs GNU time (package "time").
exec "$(dirname "$0")/against_plain_rows.sh" summ. "${1:-build/dev/tools/trivane-cli}" \
  "${2:-build/dev/bench/recording_bench}" --summary \
  --line-z1 30@80 --line-z0 90@75 --line-length 100km
