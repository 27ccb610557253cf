#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The number text of the native build and of the WebAssembly build, which
# must agree on every line.
#   compare_number_text.sh NATIVE_TABLE NODE WASM_TABLE_JS
set -euo pipefail
native="$1" node="$2" wasm="$3"
if [ ! -x "$native" ]; then
  echo "no native number_text_table at $native: build the dev preset first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$native" >"$work/native"
"$node" "$wasm" >"$work/wasm"
lines=$(wc -l <"$work/native")
if [ "$lines" -lt 1000 ]; then
  echo "the native table has only $lines lines" >&2
  exit 1
fi
if ! diff -u "$work/native" "$work/wasm"; then
  echo "the WebAssembly build writes other number text than the native one (above)" >&2
  exit 1
fi
echo "$lines lines alike"
