#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws a sample record's timeline with trivane-cli --recording --svg.

Usage: check_timeline.py TRIVANE_CLI RECORD.cfg OUTPUT_SVG

The SVG must parse as XML and hold, for each phase of the record's current
group, one point per sample that follows the recorded values (the plot is a
linear map of them, upside down as SVG's y axis points down); |I0|, |I1| and
|I2| against the same time axis, one point per window; a time axis labelled
in milliseconds; lines told apart by dash pattern, not only by colour; and
each phase drawn as the phasor diagram draws it.
"""
import csv
import math
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def correlation(xs, ys):
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    return sxy / math.sqrt(sxx * syy)


def points_of(group):
    points = []
    for line in group.iter(SVG + "polyline"):
        for pair in line.get("points").split():
            x, y = pair.split(",")
            points.append((float(x), float(y)))
    return points


def main():
    cli, record, path = sys.argv[1], sys.argv[2], sys.argv[3]
    run = subprocess.run([cli, "--recording", record, "-f", "csv", "--svg", path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail("trivane-cli ended with %d: %s" % (run.returncode, run.stderr))
    windows = len(run.stdout.splitlines()) - 1
    root = ET.parse(path).getroot()
    traces = {g.get("data-name"): g for g in root.iter(SVG + "g") if g.get("class") == "trace"}

    # The sample record's IA, IB, IC are its first three analog values.
    with open(record[:-4] + ".dat", newline="") as data:
        rows = [row for row in csv.reader(data)]
    for index, name in enumerate(["IA", "IB", "IC"]):
        if name not in traces:
            fail("no trace %s among %s" % (name, sorted(traces)))
        points = points_of(traces[name])
        if len(points) != len(rows):
            fail("%s: %d points for %d samples" % (name, len(points), len(rows)))
        xs = [p[0] for p in points]
        if xs != sorted(xs):
            fail("%s: time does not run left to right" % name)
        recorded = [float(row[2 + index]) for row in rows]
        r = correlation(recorded, [p[1] for p in points])
        if r > -0.999999:
            fail("%s: the plotted points do not follow the samples (r = %f)" % (name, r))
    dashes = set()
    for name in ["|I0|", "|I1|", "|I2|"]:
        if name not in traces:
            fail("no trace %s" % name)
        if len(points_of(traces[name])) != windows:
            fail("%s: not one point per window (%d)" % (name, windows))
        dashes.add(traces[name].get("stroke-dasharray"))
    if len(dashes) != 3:
        fail("the components share a dash pattern: %s" % dashes)
    if len({traces[n].get("stroke-dasharray") for n in ["IA", "IB", "IC"]}) != 3:
        fail("the phases share a dash pattern")
    diagram_path = path[:-4] + "-diagram.svg"
    run = subprocess.run([cli, "--svg", diagram_path, "10@0", "10@-120", "5@120"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail("trivane-cli --svg ended with %d: %s" % (run.returncode, run.stderr))
    diagram = ET.parse(diagram_path).getroot()
    for phase, name in zip("abc", ["IA", "IB", "IC"]):
        line = next(line for line in diagram.iter(SVG + "line")
                    if line.get("class") == "phasor phase-" + phase)
        for attribute in ["stroke", "stroke-dasharray"]:
            if traces[name].get(attribute) != line.get(attribute):
                fail("%s has %s %s, the diagram's phase %s %s"
                     % (name, attribute, traces[name].get(attribute), phase.upper(),
                        line.get(attribute)))
    texts = [t.text for t in root.iter(SVG + "text")]
    if "time (ms)" not in texts:
        fail("no time axis in milliseconds")
    print("PASS")


main()
