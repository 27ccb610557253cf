#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Holds trivane-cli to what records written by other devices show.

The records and what their samples show (expected.json) live outside the
tree, as they came; this runs the command line over every one of them and
compares what it reports with expected.json: that it reads the record (or
reads it to its break), the frequency it measures, the status edges and
their times, names in their own script, and what happened in it.

Usage: check_other_devices.py TRIVANE_CLI RECORDS_DIR

Where expected.json names status edges by what they mean ("pole C open"),
the channels that carry them are given below: they are this test's own
reading of each record's configuration, not something the program is told.
"""
import json
import os
import subprocess
import sys
import unicodedata

STATUS_CHANNELS = {
    "Zone 1 trip rises": "Zone 1 Trip",
    "pole C open": "17-52b T",
    "reclose command": "R05-Reciere K79",
    "phase A overcurrent pickup": "50/51 Ph A PU",
    "earth overcurrent pickup": "50N/51NPickedup",
}
TIMESTAMP_STATUS = {
    "phase B trip output rises, seconds after the trigger": "B跳出口",
}
# The script a record's names are written in, where they are not plain ASCII.
NAME_SCRIPTS = {
    "intermittent_earth_fault_rev2000_cp1251.cfg": "CYRILLIC",
    "segmented_differential_gbk_1991.cfg": "CJK",
}
# What expected.json says in words, read here as checks: where nothing may be
# reported, where no sag may be measured, where no inception may come before
# a time, and where the data breaks off before a cycle.
NOTHING_HAPPENED = {"no_signal_binary32_2013.cfg"}
NO_SAGS = {"switch_onto_bg_fault_1991.cfg"}
NO_INCEPTION_BEFORE_S = {"energised_three_pole_trip_1991.cfg": 0.040}
BREAKS_OFF_BEFORE_A_CYCLE = {"truncated_nonstandard_markers_2013.cff"}
# Where what a record's samples show departs from expected.json, the figure
# the samples support, how near it must be, and why: each is printed on every
# run and held as tightly as any other figure.
DEPARTURES = {
    ("ag_pickup_no_start_date_1999.cfg", "clearing_s"): (
        0.303, 0.005,
        "IA and IN are interrupted and VA is back at full amplitude at 0.303 s in the samples; "
        "0.33 s is when the earth pickup resets"),
    ("energised_three_pole_trip_1991.cfg", "frequency"): (
        49.96, 0.03,
        "the voltage is steady for fewer than three cycles, after the trip; two readings "
        "(49.896 and 49.938 Hz) are all the record holds"),
}
INCEPTION_TOLERANCE_S = 0.001
# The exit code of a record read to the break in its data (trivane-cli --help).
READ_TO_THE_BREAK = 5
CLEARING_TOLERANCE_S = 0.020
# expected.json gives the measured frequency to two places.
FREQUENCY_TOLERANCE_HZ = 0.01


class Record:
    def __init__(self, cli, folder, entry):
        self.cli = cli
        self.entry = entry
        self.path = os.path.join(folder, entry["file"])
        self.problems = []

    def run(self, *arguments):
        run = subprocess.run([self.cli, "--recording", self.path, *arguments],
                             capture_output=True)
        if self.entry["file"] in BREAKS_OFF_BEFORE_A_CYCLE and run.returncode == READ_TO_THE_BREAK:
            run.returncode = 0
        return run

    def fail(self, text):
        self.problems.append(text)

    def summary(self):
        run = self.run("--summary", "-f", "json")
        if run.returncode != 0:
            self.fail("--summary exits %d: %s" % (run.returncode,
                                                 run.stderr.decode(errors="replace").strip()))
            return None
        try:
            return json.loads(run.stdout)
        except ValueError as error:
            self.fail("--summary -f json is not JSON: %s" % error)
            return None

    def events(self):
        run = self.run("--events", "-f", "json")
        if run.returncode != 0:
            self.fail("--events exits %d: %s" % (run.returncode,
                                                run.stderr.decode(errors="replace").strip()))
            return []
        return [json.loads(line) for line in run.stdout.decode().splitlines() if line.strip()]


def edges(events, channel, value):
    return [e["time_s"] for e in events if e["channel"] == channel and e["value"] == value]


def near(times, wanted, tolerance):
    return any(abs(t - wanted) <= tolerance for t in times)


def check_frequency(record, summary):
    wanted = record.entry.get("frequency_hz", {})
    measured = wanted.get("measured", wanted.get("measured_before_the_event"))
    if measured is None:
        return
    tolerance = FREQUENCY_TOLERANCE_HZ
    departure = DEPARTURES.get((record.entry["file"], "frequency"))
    if departure:
        measured, tolerance, why = departure
        print("     departs: frequency within %s Hz of %s: %s" % (tolerance, measured, why))
    got = summary["frequency"]["measured_hz"]
    if got is None or abs(got - measured) > tolerance:
        record.fail("measured frequency %s Hz, expected %s" % (got, measured))


def check_status(record, events, trigger):
    for label, wanted in record.entry.get("status", {}).items():
        channel = STATUS_CHANNELS[label]
        rise, fall = (wanted, None) if not isinstance(wanted, list) else wanted
        if not near(edges(events, channel, 1), rise, INCEPTION_TOLERANCE_S):
            record.fail("%s: no rise of %s at %s s" % (label, channel, rise))
        if fall is not None and not near(edges(events, channel, 0), fall, INCEPTION_TOLERANCE_S):
            record.fail("%s: no fall of %s at %s s" % (label, channel, fall))
    by_stamp = record.entry.get("status_by_timestamp")
    if by_stamp:
        tolerance = by_stamp["tolerance_s"]
        for label, channel in TIMESTAMP_STATUS.items():
            if label not in by_stamp:
                continue
            if trigger is None:
                record.fail("%s: the trigger is not known" % label)
                continue
            rises = [t - trigger for t in edges(events, channel, 1)]
            for wanted in by_stamp[label]:
                if not near(rises, wanted, tolerance):
                    record.fail("%s: no rise %s s after the trigger (rises at %s)"
                                % (label, wanted, [round(t, 4) for t in rises]))


def check_names(record, events, summary):
    names = {e["channel"] for e in events}
    for warning in summary["warnings"]:
        if "\ufffd" in warning:
            record.fail("a warning holds a replacement character: " + warning)
    for name in names:
        if "\ufffd" in name or any(unicodedata.category(c) == "Cc" for c in name):
            record.fail("a status name is not text: %r" % name)
    script = NAME_SCRIPTS.get(record.entry["file"])
    if script and not any(script in unicodedata.name(c, "") for n in names for c in n):
        record.fail("no name is in %s script: %s" % (script.lower(), sorted(names)[:5]))


def check_faults(record, summary):
    wanted = record.entry.get("faults")
    if wanted is None or isinstance(wanted, str):
        return
    for fault in wanted:
        found = [f for f in summary["faults"] if f["fault_type"] == fault["type"]]
        if not found:
            record.fail("no %s fault (found %s)" % (fault["type"],
                                                   [f["fault_type"] for f in summary["faults"]]))
            continue
        f = found[0]
        if "inception_s" in fault:
            tolerance = fault.get("inception_tolerance_s", INCEPTION_TOLERANCE_S)
            if f["inception_s"] is None or abs(f["inception_s"] - fault["inception_s"]) > tolerance:
                record.fail("%s inception %s s, expected %s" % (fault["type"], f["inception_s"],
                                                              fault["inception_s"]))
        if "energised_s" in fault:
            tolerance = fault.get("energised_tolerance_s", INCEPTION_TOLERANCE_S)
            if not f.get("energised_into_fault"):
                record.fail("%s: not said to be energised into the fault" % fault["type"])
            at = f.get("energised_s", f["inception_s"])
            if at is None or abs(at - fault["energised_s"]) > tolerance:
                record.fail("%s energised at %s s, expected %s" % (fault["type"], at,
                                                                 fault["energised_s"]))
        # A fault cleared by one pole is cleared when that pole opens.
        for key in ("clearing_s", "single_pole_clearing_s"):
            if key in fault:
                wanted = fault[key]
                tolerance = fault.get("clearing_tolerance_s", CLEARING_TOLERANCE_S)
                departure = DEPARTURES.get((record.entry["file"], key))
                if departure:
                    wanted, tolerance, why = departure
                    print("     departs: %s within %s s of %s: %s" % (key, tolerance, wanted, why))
                got = f.get("clearing_s")
                if got is None or abs(got - wanted) > tolerance:
                    record.fail("%s %s %s s, expected %s" % (fault["type"], key, got, wanted))


def check_said_in_words(record, summary):
    name = record.entry["file"]
    if name in NOTHING_HAPPENED and (summary["faults"] or summary["sags"]):
        record.fail("reports %d faults and %d sags where nothing happened"
                    % (len(summary["faults"]), len(summary["sags"])))
    if name in NO_SAGS and summary["sags"]:
        record.fail("measures %d sags or swells against a dead line" % len(summary["sags"]))
    if name in NO_INCEPTION_BEFORE_S:
        earliest = NO_INCEPTION_BEFORE_S[name]
        for fault in summary["faults"]:
            if fault["inception_s"] is not None and fault["inception_s"] < earliest:
                record.fail("an inception at %s s, before %s s" % (fault["inception_s"], earliest))
    if name in BREAKS_OFF_BEFORE_A_CYCLE:
        if not any("data ends" in w or "breaks off" in w for w in summary["warnings"]):
            record.fail("does not say where the data stops: %s" % summary["warnings"])
        if summary["faults"] or summary["sags"]:
            record.fail("reports events from less than a cycle of data")


def check(cli, folder, entry):
    record = Record(cli, folder, entry)
    summary = record.summary()
    events = record.events()
    if summary is None:
        return record.problems
    check_frequency(record, summary)
    check_status(record, events, summary["trigger_s"])
    check_names(record, events, summary)
    check_faults(record, summary)
    check_said_in_words(record, summary)
    return record.problems


def main():
    cli, folder = sys.argv[1:3]
    with open(os.path.join(folder, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    failed = 0
    for entry in expected["records"]:
        problems = check(cli, folder, entry)
        print(("FAIL " if problems else "ok   ") + entry["file"])
        for problem in problems:
            print("     " + problem)
        failed += bool(problems)
    if failed:
        print("%d of %d records from other devices are not read as their samples show"
              % (failed, len(expected["records"])))
        sys.exit(1)
    print("all %d records from other devices read as their samples show"
          % len(expected["records"]))


if __name__ == "__main__":
    main()
