#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the page together: one HTML file holding its style, its script, the
worker's script and the WebAssembly module (its JavaScript, and its binary as
base64), with a Content-Security-Policy
that lets only these scripts run and forbids every network request."""

import argparse
import base64
import hashlib
import pathlib
import re
import sys


def digest(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def checked(name: str, text: str) -> str:
    # Inside <script> or <style> these would end the element early or change
    # how the HTML parser reads it.
    for bad in ("</script", "<script", "<!--", "</style"):
        if bad in text.lower():
            sys.exit(f"assemble_page: {name} holds {bad!r}, which cannot go inline")
    return text


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", type=pathlib.Path, required=True)
    parser.add_argument("--module", type=pathlib.Path, required=True)
    parser.add_argument("--wasm", type=pathlib.Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", type=pathlib.Path, required=True)
    args = parser.parse_args()

    read = lambda name: (args.page_dir / name).read_text(encoding="utf-8")
    bridge = read("bridge.js")
    # Each inserted text is framed by the newlines around its placeholder.
    style = "\n" + checked("style.css", read("style.css")) + "\n"
    worker = "\n" + checked("worker.js", bridge + read("worker.js")) + "\n"
    module = "\n" + checked(args.module.name, args.module.read_text(encoding="utf-8")) + "\n"
    page = "\n" + checked("page.js", bridge + read("page.js")) + "\n"
    # Base64 has none of the characters that could end the element early.
    wasm = "\n" + base64.b64encode(args.wasm.read_bytes()).decode() + "\n"

    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(module)} {digest(page)} 'wasm-unsafe-eval'",
        # The worker is made from the module's and the worker's text in this page.
        "worker-src blob:",
        f"style-src {digest(style)}",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])

    html = read("trivane.html")
    replacements = {
        "@CSP@": policy,
        "@VERSION@": args.version,
        "\n@STYLE@\n": style,
        "\n@WORKER@\n": worker,
        "\n@MODULE@\n": module,
        "\n@WASM@\n": wasm,
        "\n@PAGE@\n": page,
    }
    for placeholder, text in replacements.items():
        if html.count(placeholder) != 1:
            sys.exit(f"assemble_page: {placeholder.strip()} must appear once in trivane.html")
        html = html.replace(placeholder, text)
    if re.search(r"@[A-Z]+@", html):
        sys.exit("assemble_page: a placeholder is left in the page")
    args.output.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
