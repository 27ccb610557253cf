#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `trivane FILE.cfg` under Xvfb: the calculator and the record's window both
# appear; a record that cannot be read shows the reader's message in a box
# titled "Open Recording" while the calculator stays open.
set -euo pipefail

program=$1
record=$2
if [ -z "${TRIVANE_E2E_INSIDE_X:-}" ]; then
  export TRIVANE_E2E_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

wait_for_window() {  # pid title
  for _ in $(seq 1 150); do
    if xdotool search --onlyvisible --pid "$1" --name "^$2\$" >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$1" 2>/dev/null || fail "the program ended before showing '$2'"
    sleep 0.1
  done
  fail "no visible window titled '$2'"
}

"$program" "$record" &
pids+=($!)
wait_for_window "${pids[0]}" "$(basename "$record") - Trivane"
wait_for_window "${pids[0]}" "Trivane"
echo "opened $(basename "$record") at start"

missing="$(dirname "$record")/no-such-record.cfg"
"$program" "$missing" &
pids+=($!)
wait_for_window "${pids[1]}" "Open Recording"
wait_for_window "${pids[1]}" "Trivane"
echo "a missing record is reported"
echo "PASS"
