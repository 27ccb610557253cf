#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws sets with trivane-cli --svg and checks each diagram.

Usage: check_phasor_diagram.py TRIVANE_CLI OUTPUT_SVG

The SVG must parse as XML, hold the three input phasors and the zero-,
positive- and negative-sequence sets, and point every phasor where the
components say: for a system turning A-B-C the positive set turns by -120
degrees from A to B, the negative set by +120, the zero set not at all; for
one turning A-C-B the other way round.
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


# Per group id, each phase's (angle, magnitude); an angle of None where the
# phasor has no length to point with. Then texts the diagram must hold.
CASES = [
    ("worked example", ["10@0", "10@-120", "5@120"], {
        "input-a": {"a": (0.0, 10.0)},
        "input-b": {"b": (-120.0, 10.0)},
        "input-c": {"c": (120.0, 5.0)},
        "i0": {p: (-60.0, 5 / 3) for p in "abc"},
        "i1": {"a": (0.0, 25 / 3), "b": (-120.0, 25 / 3), "c": (120.0, 25 / 3)},
        "i2": {"a": (60.0, 5 / 3), "b": (180.0, 5 / 3), "c": (-60.0, 5 / 3)},
    }, ["8.33", "B = a\u00b2\u00b7I1, C = a\u00b7I1"]),
    ("a balanced A-C-B set", ["--rotation", "acb", "10@0", "10@120", "10@-120"], {
        "input-a": {"a": (0.0, 10.0)},
        "input-b": {"b": (120.0, 10.0)},
        "input-c": {"c": (-120.0, 10.0)},
        "i0": {p: (None, 0.0) for p in "abc"},
        "i1": {"a": (0.0, 10.0), "b": (120.0, 10.0), "c": (-120.0, 10.0)},
        "i2": {p: (None, 0.0) for p in "abc"},
    }, ["10.00", "C = a\u00b2\u00b7I1, B = a\u00b7I1"]),
]


def check(cli, path, name, arguments, expected, texts_needed):
    run = subprocess.run([cli, "--svg", path] + arguments, capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s: trivane-cli exited with %d: %s" % (name, run.returncode, run.stderr))

    root = ET.parse(path).getroot()  # raises on a document that is not well-formed
    if root.tag != SVG + "svg":
        fail("the root element is " + root.tag)
    if not (root.findtext(SVG + "title") or "").strip():
        fail("no title")

    groups = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    pixels_per_unit = None
    for group_id, phasors in expected.items():
        if group_id not in groups:
            fail("%s: no phasor group %s" % (name, group_id))
        lines = {line.get("class")[-1]: line for line in groups[group_id].iter(SVG + "line")}
        if sorted(lines) != sorted(phasors):
            fail("%s: %s holds phases %s, not %s" % (name, group_id, sorted(lines), sorted(phasors)))
        for phase, (angle, magnitude) in phasors.items():
            length, drawn = direction(lines[phase])
            if angle is None:
                if length > 0.5:
                    fail("%s: %s draws phase %s, which has no length" % (name, group_id, phase))
                continue
            if not same_angle(drawn, angle):
                fail("%s: %s: phase %s points to %.1f degrees, not %.1f"
                     % (name, group_id, phase, drawn, angle))
            scale = length / magnitude
            pixels_per_unit = pixels_per_unit or scale
            if abs(scale - pixels_per_unit) > 0.01 * pixels_per_unit:
                fail("%s: %s is not drawn to the common scale" % (name, group_id))

    texts = " ".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
    for needed in ["Phase A", "Phase B", "Phase C", "Zero sequence", "Positive sequence",
                   "Negative sequence"] + texts_needed:
        if needed not in texts:
            fail("%s: no text %r" % (name, needed))
    if not list(root.iter(SVG + "circle")):
        fail("%s: no scale circle" % name)


def main():
    cli, path = sys.argv[1], sys.argv[2]
    for name, arguments, expected, texts_needed in CASES:
        check(cli, path, name, arguments, expected, texts_needed)
    print("ok: well-formed SVG with the six phasor groups drawn to one scale, as each set turns")


if __name__ == "__main__":
    main()
