#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's yardsticks, measured rather than tested:

- the page file's size, gzipped;
- how long after opening the page from disk the calculator is ready: the
  median of --openings openings in one browser, and of as many each in a
  browser started for it;
- a BINARY record of about 100 MB (and with --gigabyte about 1 GB) analysed in
  the page --runs times: its CSV table against native
  `trivane-cli --recording FILE -f csv` on the same record, and everything
  the page shows (table, timeline, summary, events) against the command
  lines that make the same; each request's time; the browser's peak memory
  (all its processes together) while it works.

    bench/web_page.py [--page build/web/trivane.html] [--cli build/dev/tools/trivane-cli]
                      [--generator build/dev/bench/recording_bench] [--gigabyte]
                      [--openings 10] [--runs 3]

Run it pinned to cores nothing else uses, browser and command line alike
(`taskset -c 13,14 bench/web_page.py`): on a busy machine the elapsed times
say more about the other work than about either program.

The records are made by recording_bench in a temporary folder and removed.
Uses Debian's chromium, chromium-driver and python3-selenium."""

import argparse
import gzip
import os
import pathlib
import statistics
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def process_tree(root):
    """The process `root` and every process below it."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_seconds(pids):
    """User and system time the processes have used so far."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / ticks


def resident_bytes(pids):
    """The processes' proportional set size: memory they share (the browser's
    own code, mapped by each of its processes) is counted once in the sum."""
    total = 0
    for pid in pids:
        try:
            for line in pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


class PeakMemory:
    """Samples the resident memory of a process tree until stopped."""

    def __init__(self, root):
        self.root, self.peak, self.running = root, 0, True
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()

    def sample(self):
        while self.running:
            self.peak = max(self.peak, resident_bytes(process_tree(self.root)))
            time.sleep(0.1)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak


def ready_times(page_url, openings, fresh):
    """Milliseconds from opening the page to the calculator being ready, and
    the CPU milliseconds the browser spent meanwhile, per opening: all in one
    browser, or each in a browser started for it (nothing of the page's
    compiled or cached by an opening before)."""
    times, cpu = [], []
    driver = None
    try:
        for _ in range(openings):
            if driver is None:
                driver = browser()
            driver.get("about:blank")
            before = cpu_seconds(process_tree(driver.service.process.pid))
            driver.get(page_url)
            WebDriverWait(driver, 60, 0.01).until(
                lambda d: d.execute_script("return document.body.dataset.calculator === 'ready'"))
            cpu.append(1000 * (cpu_seconds(process_tree(driver.service.process.pid)) - before))
            times.append(driver.execute_script("return window.trivaneTimings.calculatorReadyMs"))
            if fresh:
                driver.quit()
                driver = None
    finally:
        if driver is not None:
            driver.quit()
    return times, cpu


class PageRun:
    """One analysis of a record in the page: from choosing its files until
    the page shows everything (the table, timeline, summary and events)."""

    def __init__(self, page_url, config, data):
        driver = browser()
        try:
            driver.get(page_url)
            WebDriverWait(driver, 60).until(
                lambda d: d.execute_script("return document.body.dataset.calculator === 'ready'"))
            tree = process_tree(driver.service.process.pid)
            self.resting = resident_bytes(tree)
            cpu_before = cpu_seconds(tree)
            memory = PeakMemory(driver.service.process.pid)
            driver.find_element("id", "record-files").send_keys(f"{config}\n{data}")
            WebDriverWait(driver, 3600, 0.05).until(
                lambda d: d.execute_script("return document.body.dataset.record !== undefined"))
            self.peak = memory.stop()
            self.cpu = cpu_seconds(process_tree(driver.service.process.pid)) - cpu_before
            state = driver.execute_script("return document.body.dataset.record")
            if state != "analysed":
                raise RuntimeError(driver.find_element("id", "record-error").text)
            timings = driver.execute_script("return window.trivaneTimings")
            self.rows = driver.find_element("id", "rows-status").text
        finally:
            driver.quit()
        self.whole = timings["recordAnalysedMs"] / 1000
        # Each request's seconds, as the page waited for it (the worker's
        # start, with the module's compile, falls to the first, describe).
        self.requests = {r["type"]: r["ms"] / 1000 for r in timings["requests"]}
        self.table = self.requests["table"]
        self.heap = max(r["heapBytes"] for r in timings["requests"])


def native_seconds(command, runs):
    """Elapsed and CPU seconds of each of `runs` runs of `command`."""
    elapsed, cpu = [], []
    for _ in range(runs):
        before = os.times()
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed.append(time.perf_counter() - start)
        after = os.times()
        cpu.append(after.children_user - before.children_user
                   + after.children_system - before.children_system)
    return elapsed, cpu


def spread(values, unit="s", digits=2):
    """The median, with the least and greatest value and how many."""
    if len(values) == 1:
        return f"{values[0]:.{digits}f} {unit} (1 run)"
    return (f"median {statistics.median(values):.{digits}f} {unit} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f}, {len(values)} runs)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default="build/web/trivane.html")
    parser.add_argument("--cli", default="build/dev/tools/trivane-cli")
    parser.add_argument("--generator", default="build/dev/bench/recording_bench")
    parser.add_argument("--gigabyte", action="store_true", help="also a record of about 1 GB")
    parser.add_argument("--openings", type=int, default=10,
                        help="openings of the page, in one browser and in fresh ones")
    parser.add_argument("--runs", type=int, default=3, help="analyses of each record")
    args = parser.parse_args()

    page = pathlib.Path(args.page).resolve()
    page_url = page.as_uri()
    size = page.stat().st_size
    packed = len(gzip.compress(page.read_bytes(), 9))
    print(f"page file: {size / 1000:.0f} kB, {packed / 1000:.0f} kB gzipped (aim: 600 kB)")

    for fresh, how in ((False, "in one browser"), (True, "each in a fresh browser")):
        times, cpu = ready_times(page_url, args.openings, fresh)
        print(f"calculator ready after opening from disk, {how}: "
              f"median {statistics.median(times):.0f} ms ({min(times):.0f}-{max(times):.0f}, "
              f"{len(times)} openings; aim: 300 ms); the browser's CPU meanwhile "
              f"median {statistics.median(cpu):.0f} ms")

    sizes = [100_000_000] + ([1_000_000_000] if args.gigabyte else [])
    with tempfile.TemporaryDirectory(prefix="trivane-web-bench-") as folder:
        for bytes_wanted in sizes:
            stem = os.path.join(folder, f"binary-{bytes_wanted}")
            subprocess.run([args.generator, "generate", "binary", str(bytes_wanted), stem],
                           check=True, stdout=subprocess.DEVNULL)
            config, data = stem + ".cfg", stem + ".dat"
            megabytes = os.path.getsize(data) / 1e6
            # What the page shows, as the command line makes it: the table
            # (which the command line analyses on one thread whatever --jobs
            # says), the timeline beside it, the summary, the events.
            cli = [args.cli, "--recording", config]
            table, table_cpu = native_seconds(cli + ["-f", "csv"], args.runs)
            everything = [0.0] * args.runs
            for command in (cli + ["-f", "csv", "--svg", os.path.join(folder, "timeline.svg")],
                            cli + ["--summary"], cli + ["--events", "-f", "csv"]):
                elapsed, _ = native_seconds(command, args.runs)
                everything = [a + b for a, b in zip(everything, elapsed)]
            runs = [PageRun(page_url, config, data) for _ in range(args.runs)]
            page_table = [r.table for r in runs]
            page_whole = [r.whole for r in runs]
            print(f"BINARY record of {megabytes:.0f} MB ({runs[0].rows}):")
            print(f"  the table: page {spread(page_table)}, native {spread(table)} "
                  f"({spread(table_cpu)} CPU); "
                  f"{statistics.median(page_table) / statistics.median(table):.1f}x (aim: 5x)")
            print(f"  everything the page shows: page {spread(page_whole)}, native's table "
                  f"with timeline, summary and events {spread(everything)}; "
                  f"{statistics.median(page_whole) / statistics.median(everything):.1f}x")
            print("  the page's requests: " + ", ".join(
                f"{name} {spread([r.requests[name] for r in runs])}" for name in runs[0].requests))
            print(f"  the page's CPU for all of it {spread([r.cpu for r in runs])}; "
                  f"the browser's memory with the page open "
                  f"{spread([r.resting / 1e6 for r in runs], 'MB', 0)}, at its peak "
                  f"{spread([r.peak / 1e6 for r in runs], 'MB', 0)} (its processes' "
                  f"proportional set size, sampled every 0.1 s); the module's memory "
                  f"{max(r.heap for r in runs) / 1e6:.0f} MB at most")
            os.remove(data)


if __name__ == "__main__":
    main()
