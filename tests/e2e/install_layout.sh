#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the layout: the
# program's real file has help/help.htm beside it, and bin/trivane leads there;
# the desktop files, manual pages, completion and copyright are where a
# distribution looks for them and agree with the programs they describe.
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

app_id=io.github.trivane.Trivane
[ -f "$prefix/share/applications/$app_id.desktop" ] || fail "no desktop entry"
grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" ||
  fail "the desktop entry names another icon"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || fail "no ${size}px icon"
done
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metadata"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $app_id.desktop"

doc="$prefix/share/doc/trivane"
head -n1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no GPL-3+"
for page in "$doc/changelog.gz" "$prefix/share/man/man1/trivane.1.gz"; do
  gzip -t "$page" 2>/dev/null || fail "$page is not gzip"
done

[ -x "$prefix/bin/trivane-cli" ] || fail "trivane-cli not installed"
cli="$prefix/bin/trivane-cli"
cli_page="$prefix/share/man/man1/trivane-cli.1.gz"
completion="$prefix/share/bash-completion/completions/trivane-cli"
for file in "$cli_page" "$completion"; do
  [ -f "$file" ] || fail "no $file"
done

# One version everywhere: the command line's, the metadata's release and both pages.
version=$("$cli" --version | awk '{ print $2 }')
[ -n "$version" ] || fail "trivane-cli --version names no version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"
for page in trivane trivane-cli; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH .* $version\"" ||
    fail "$page(1) is not of version $version"
done
# The NAME line is what whatis and apropos show: the name and a whole phrase.
for page in trivane trivane-cli; do
  whatis=$(lexgrog "$prefix/share/man/man1/$page.1.gz" | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
  [[ $whatis =~ ^$page\ -\ [^\ ]+\ [^\ ]+\ [^\ ]+ ]] || fail "$page(1) has the NAME line \"$whatis\""
done
# gzip -n: no name and no time stamp, so that the package is reproducible.
for file in "$doc/changelog.gz" "$prefix"/share/man/man1/*.gz; do
  [ "$(od -An -tu4 -j4 -N4 "$file" | tr -d ' ')" = 0 ] || fail "$file carries a time stamp"
done

# A wide page, so that no option is broken across lines.
man_text=$(LC_ALL=C MANWIDTH=1000 man -l "$cli_page" 2>/dev/null)
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
help_options=$("$cli" --help | options)
man_options=$(options <<<"$man_text")
[ -n "$help_options" ] || fail "trivane-cli --help names no options"
[ "$help_options" = "$man_options" ] ||
  fail "--help and the manual page differ:"$'\n'"$(diff <(echo "$help_options") <(echo "$man_options"))"

# The exit status section is written by hand: it must list the codes of --help.
help_codes=$("$cli" --help | sed -n '/^Exit codes:/,/^$/p' | grep -oE '^ +[0-9]+' | tr -d ' ')
man_codes=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$man_text" | grep -oE '^ +[0-9]+ ' | tr -d ' ')
[ -n "$help_codes" ] && [ "$help_codes" = "$man_codes" ] ||
  fail "exit codes of --help ($(echo $help_codes)) and of the manual page ($(echo $man_codes)) differ"

# The completion, run as bash runs it: every option of --help, and the formats.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=(trivane-cli "$@"); COMP_CWORD=$#
           COMP_LINE="trivane-cli $*"; COMP_POINT=${#COMP_LINE}
           _trivane_cli trivane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort -u
}
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"
completed=$(complete_words --)
missing=$(comm -23 <(echo "$help_options") <(echo "$completed"))
[ -z "$missing" ] || fail "the completion lacks "$missing
[ "$(complete_words --format '' | tr '\n' ' ')" = "csv json text " ] ||
  fail "the completion offers other formats: $(complete_words --format '')"
[ -z "$(complete_words -- 10@0 --)" ] || fail "the completion offers options after --"
echo "PASS"
