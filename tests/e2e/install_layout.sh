#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout: the
# program's real file has help/help.htm beside it, and bin/trivane leads there.
set -euo pipefail

build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

[ -L "$prefix/bin/trivane" ] || fail "bin/trivane is not a symbolic link"
program=$(realpath "$prefix/bin/trivane")
[ "$program" = "$(realpath "$prefix/lib/trivane/trivane")" ] ||
  fail "bin/trivane leads to $program"
[ -x "$program" ] || fail "$program is not executable"

# What the program opens for Help > Contents: its own directory + help/help.htm.
help_page="$(dirname "$program")/help/help.htm"
[ -f "$help_page" ] || fail "no help page at $help_page"
cmp -s "$help_page" "$(dirname "$0")/../../app/help/help.htm" || fail "installed help page differs"

[ -f "$prefix/share/applications/trivane.desktop" ] || fail "no desktop entry"
[ -f "$prefix/share/icons/hicolor/scalable/apps/trivane.svg" ] || fail "no scalable icon"
for size in 16 32 48 256; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/trivane.png" ] || fail "no ${size}px icon"
done
if [ -e "$build_dir/tools/trivane-cli" ]; then
  [ -x "$prefix/bin/trivane-cli" ] || fail "trivane-cli not installed"
fi
echo "PASS"
