#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Runs trivane-cli on a table of command lines and compares every byte it
writes (standard output, standard error, the exit code and any SVG file) with
the output stored for it in expected_output/, so that no change to a format
goes unnoticed.

Usage: check_outputs.py TRIVANE_CLI SOURCE_DIR WORK_DIR [--update]

--update writes what the program gives now as the stored output: for a
change of output that is meant, to be read in the diff before it is kept.
"""
import os
import subprocess
import sys

AWKWARD_BATCH = (
    "magA,angA,magB,angB,magC,angC\n"
    "10,0,10,-120,5,120\n"
    "# a comment\n"
    "\n"
    "\"1,5\",\"0\",2,-120,3,120\n"
    "1,0,\x1b[31m,0,1,0\n"
    "\"open,0,1,0,1,0\n"
    "1,0,1,0,1,0,extra\n"
    "nan,0,1,0,1,0\n"
    "0,0,0,0,0,0\n"
    " 2 , 0 , 2 , -120 , 2 , 120 \r\n"
)
KEPT_BATCH = (
    "time;meter;Ia;PhiA;Ib;PhiB;Ic;PhiC\n"
    "2020-01-01;M1;10;0;10;-120;5;120\n"
    "2020-01-02;\"M;2\";5;120;10;0;10;-120\n"
)
# Rows whose text is decided near the edges of the decimal routine's fast
# path (halves, many integer digits, the largest places it takes) and of the
# angle reduction (angles of many turns), with a negative magnitude and a set
# whose components all vanish.
NUMBER_EDGES = (
    "1.005,0.125,2.675,-0.125,1.115,3600.5\n"
    "0.125,0,0.375,0,0.625,0\n"
    "999999999999.995,0,1,-120,1,120\n"
    "123456789012.345,1e20,5,-1e20,7,720\n"
    "-5,0,5,-120,5,120\n"
    "4999.995,719.995,0.001,-719.995,2.5,0.5\n"
    "1e-7,0,1e-7,-120,3e-7,120\n"
    "2,0,2,0,2,0\n"
)

# name, arguments, standard input
CASES = [
    ("text_worked_example", ["10@0", "10@-120", "5@120"], None),
    ("text_snapped_and_invalid", ["1.003466@0.1142", "1.000008@-120.2292", "0.996538@120.115"],
     None),
    ("text_all_zero", ["0", "0", "0"], None),
    ("csv_acb", ["--rotation", "acb", "-f", "csv", "10@0", "10@120", "5@-120"], None),
    ("json_as_window_four_places", ["-w", "-p", "4", "-f", "json", "5@120", "10@0", "10@-120"],
     None),
    ("csv_batch_awkward_rows", ["--input", "-", "-f", "csv"], AWKWARD_BATCH),
    ("json_batch_awkward_rows", ["--input", "-", "-f", "json", "--rotation", "acb"],
     AWKWARD_BATCH),
    ("text_batch_kept_fields", ["--input", "-", "--columns", "3,4,5,6,7,8", "--keep",
                                "time,meter", "-w"], KEPT_BATCH),
    ("csv_batch_number_edges", ["--input", "-", "-f", "csv", "--snap", "0"], NUMBER_EDGES),
    ("csv_batch_number_edges_six_places", ["--input", "-", "-f", "csv", "-p", "6"],
     NUMBER_EDGES),
    ("csv_batch_number_edges_nine_places", ["--input", "-", "-f", "csv", "-p", "9", "-w"],
     NUMBER_EDGES),
    ("text_batch_number_edges_no_places", ["--input", "-", "-p", "0", "--rotation", "acb"],
     NUMBER_EDGES),
    ("svg_acb_diagram", ["--rotation", "acb", "--svg", "out.svg", "-p", "1", "10@0", "8@110",
                         "5@-130"], None),
    ("csv_recording_half_cycles", ["--recording", "{data}/sample_ascii.cfg", "-f", "csv",
                                   "--step", "half"], None),
    ("csv_recording_one_cycle_harmonics", ["--recording", "{data}/sample_ascii.cfg",
                                           "--harmonics", "--step", "cycle", "-f", "csv"], None),
]


def outcome(cli, source, work, arguments, stdin):
    data = os.path.join(source, "tests", "comtrade", "data")
    arguments = [a.replace("{data}", data) for a in arguments]
    svg = os.path.join(work, "out.svg")
    if os.path.exists(svg):
        os.remove(svg)
    run = subprocess.run([cli] + arguments, input=(stdin or "").encode(), capture_output=True,
                         cwd=work)
    text = b"exit %d\n--- standard output\n" % run.returncode + run.stdout
    text += b"--- standard error\n" + run.stderr.replace(data.encode(), b"{data}")
    if os.path.exists(svg):
        with open(svg, "rb") as picture:
            text += b"--- out.svg\n" + picture.read()
    return text


def main():
    cli, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
    update = "--update" in sys.argv[4:]
    stored = os.path.join(source, "tests", "tools", "expected_output")
    os.makedirs(work, exist_ok=True)
    failed = []
    for name, arguments, stdin in CASES:
        got = outcome(cli, source, work, arguments, stdin)
        path = os.path.join(stored, name + ".txt")
        if update:
            with open(path, "wb") as out:
                out.write(got)
            continue
        with open(path, "rb") as expected:
            if expected.read() != got:
                failed.append(name)
                with open(os.path.join(work, name + ".txt"), "wb") as out:
                    out.write(got)
    if failed:
        print("FAIL: the output differs from the stored output for: " + ", ".join(failed))
        print("what the program gave is in " + work)
        sys.exit(1)
    print("ok: %d command lines give their stored output byte for byte" % len(CASES))


if __name__ == "__main__":
    main()
