#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws the worked example with trivane-cli --svg and checks the diagram.

Usage: check_phasor_diagram.py TRIVANE_CLI OUTPUT_SVG

The SVG must parse as XML, hold the three input phasors and the zero-,
positive- and negative-sequence sets, and point every phasor where the
components say: the positive set turns by -120 degrees from phase to phase,
the negative set by +120, the zero set not at all.
"""
import math
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def direction(line):
    dx = float(line.get("x2")) - float(line.get("x1"))
    dy = float(line.get("y1")) - float(line.get("y2"))  # SVG's y points down
    return math.hypot(dx, dy), math.degrees(math.atan2(dy, dx))


def same_angle(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0) < 0.5


def main():
    cli, path = sys.argv[1], sys.argv[2]
    run = subprocess.run([cli, "--svg", path, "10@0", "10@-120", "5@120"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail("trivane-cli exited with %d: %s" % (run.returncode, run.stderr))

    root = ET.parse(path).getroot()  # raises on a document that is not well-formed
    if root.tag != SVG + "svg":
        fail("the root element is " + root.tag)
    if not (root.findtext(SVG + "title") or "").strip():
        fail("no title")

    groups = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    expected = {
        "input-a": [(0.0, 10.0)],
        "input-b": [(-120.0, 10.0)],
        "input-c": [(120.0, 5.0)],
        "i0": [(-60.0, 5 / 3)] * 3,
        "i1": [(0.0, 25 / 3), (-120.0, 25 / 3), (120.0, 25 / 3)],
        "i2": [(60.0, 5 / 3), (180.0, 5 / 3), (-60.0, 5 / 3)],
    }
    pixels_per_unit = None
    for group_id, phasors in expected.items():
        if group_id not in groups:
            fail("no phasor group " + group_id)
        lines = [line for line in groups[group_id].iter(SVG + "line")]
        if len(lines) != len(phasors):
            fail("%s holds %d phasors, not %d" % (group_id, len(lines), len(phasors)))
        for line, (angle, magnitude) in zip(lines, phasors):
            length, drawn = direction(line)
            if not same_angle(drawn, angle):
                fail("%s: a phasor points to %.1f degrees, not %.1f" % (group_id, drawn, angle))
            scale = length / magnitude
            pixels_per_unit = pixels_per_unit or scale
            if abs(scale - pixels_per_unit) > 0.01 * pixels_per_unit:
                fail("%s is not drawn to the common scale" % group_id)

    texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
    for needed in ("Phase A", "Phase B", "Phase C", "Zero sequence", "Positive sequence",
                   "Negative sequence", "8.33"):
        if needed not in texts:
            fail("no text " + repr(needed))
    if not list(root.iter(SVG + "circle")):
        fail("no scale circle")
    print("ok: well-formed SVG with the six phasor groups drawn to one scale")


if __name__ == "__main__":
    main()
