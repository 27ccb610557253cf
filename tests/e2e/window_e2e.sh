#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under Xvfb: its window must appear at the top-left
# corner with the build's title ("Trivane" when shipped) and the laid-out
# size, and a click on Exit must end the process with exit code 0. The
# laid-out size depends on the fonts installed, so layout_probe reports what
# the window computes here.
#
# With "openbox" as the fourth argument the same runs under that window
# manager, and it is the frame, title bar included, that must stand at (0, 0);
# after that, the window must stay where the user moves it.
set -euo pipefail

program=$1
probe=$2
title=$3
window_manager=${4:-none}
if [ -z "${TRIVANE_E2E_INSIDE_X:-}" ]; then
  export TRIVANE_E2E_INSIDE_X=1
  # -noreset: otherwise the server resets when the probe, its last client,
  # disconnects, and the program's connection can land in that reset.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb

wm_pid=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ "$window_manager" = openbox ]; then
  # Its own home, so that it neither reads nor writes the user's settings.
  wm_home=$(mktemp -d)
  HOME=$wm_home XDG_CONFIG_HOME=$wm_home XDG_CACHE_HOME=$wm_home openbox --sm-disable &
  wm_pid=$!
  # A window manager announces itself on the root window once it manages.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended before it managed the screen"
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
fi

read -r expected_width expected_height client_width client_height < <("$probe")
echo "laid out: window ${expected_width}x${expected_height}, client ${client_width}x${client_height}"
[ "$client_width" -eq "$expected_width" ] || fail "the client area is not the window's full width"
menu_bar=$((expected_height - client_height))
[ "$menu_bar" -gt 0 ] && [ "$menu_bar" -lt 60 ] || fail "no menu bar above the client area"

"$program" &
pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 $pid 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.1
done
[ -n "$window" ] || fail "no visible window titled '$title' appeared"

info=$(xwininfo -id "$window")
field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
width=$(field Width)
height=$(field Height)
left=$(field "Absolute upper-left X")
top=$(field "Absolute upper-left Y")
echo "window $window: ${width}x${height} at ($left, $top)"

[ "$width" -eq "$expected_width" ] && [ "$height" -eq "$expected_height" ] ||
  fail "window ${width}x${height}, laid out as ${expected_width}x${expected_height}"
if [ "$window_manager" = openbox ]; then
  # The window manager reports its frame around the client as "left, right,
  # top, bottom"; it may add it a moment after the window appears, and move
  # the client into the frame with it.
  extents=""
  for _ in $(seq 1 100); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] && break
    sleep 0.1
  done
  [ -n "$extents" ] || fail "openbox gave the window no frame"
  IFS=, read -r frame_left _ frame_top _ <<<"$extents"
  [ "$frame_top" -gt 0 ] || fail "the window has no title bar"
  # The program places its frame once the window is up; on a loaded machine
  # that can take a while, so the position is polled, not read once.
  for _ in $(seq 1 100); do
    info=$(xwininfo -id "$window")
    left=$(field "Absolute upper-left X")
    top=$(field "Absolute upper-left Y")
    [ $((left - frame_left)) -eq 0 ] && [ $((top - frame_top)) -eq 0 ] && break
    sleep 0.1
  done
  echo "frame extents $extents; client at ($left, $top)"
  [ $((left - frame_left)) -eq 0 ] && [ $((top - frame_top)) -eq 0 ] ||
    fail "frame at ($((left - frame_left)), $((top - frame_top))), expected (0, 0)"

  # Once there, the window is the user's: a move must hold, not be pulled back.
  xdotool windowmove "$window" 200 150
  for _ in $(seq 1 50); do
    info=$(xwininfo -id "$window")
    [ "$(field "Absolute upper-left X")" -ne "$left" ] && break
    sleep 0.1
  done
  moved_left=$(field "Absolute upper-left X")
  moved_top=$(field "Absolute upper-left Y")
  [ "$moved_left" -ne "$left" ] || fail "the window did not move for the user"
  sleep 1
  info=$(xwininfo -id "$window")
  [ "$(field "Absolute upper-left X")" -eq "$moved_left" ] &&
    [ "$(field "Absolute upper-left Y")" -eq "$moved_top" ] ||
    fail "the window went back after the user moved it to ($moved_left, $moved_top)"
else
  [ "$left" -eq 0 ] && [ "$top" -eq 0 ] || fail "window at ($left, $top), expected (0, 0)"
fi

# Exit_B stands 50 pixels from the client area's right edge: 75 x 25 at top 95.
xdotool mousemove --window "$window" $((client_width - 50 - 37)) $((menu_bar + 107)) click 1

for _ in $(seq 1 100); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the program is still running after Exit"
status=0
wait $pid || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
echo "PASS"
