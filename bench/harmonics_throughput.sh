#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `trivane-cli --recording FILE --harmonics -f csv` (every channel's harmonic
# subgroups and distortion over the 12-cycle windows of 60 Hz, a transform of
# 960 points per window and channel) against plain `trivane-cli --recording FILE
# -f csv` on the same record. The aim is within twice the plain run's time.
#
#   bench/harmonics_throughput.sh [path/to/trivane-cli] [path/to/recording_bench]
#
# recording_bench only generates the records: BINARY, 8 analog channels at
# 4800 Hz. By default one of 100 MB (RECORDS="binary:BYTES ..." chooses
# others). Pin it for steady figures: taskset -c 2,3 bench/harmonics_throughput.sh.
# Needs GNU time (package "time").
exec "$(dirname "$0")/against_plain_rows.sh" harm. "${1:-build/dev/tools/trivane-cli}" \
  "${2:-build/dev/bench/recording_bench}" --harmonics -f csv
