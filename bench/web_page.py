#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's yardsticks, measured rather than tested:

- the page file's size, gzipped;
- how long after opening the page from disk the calculator is ready
  (median of several openings);
- a BINARY record of about 100 MB (and with --gigabyte about 1 GB) analysed in
  the page, window by window into its CSV table, against native
  `trivane-cli --recording FILE -f csv` on the same record; with the
  browser's peak memory (all its processes together) while it works.

    bench/web_page.py [--page build/web/trivane.html] [--cli build/dev/tools/trivane-cli]
                      [--generator build/dev/bench/recording_bench] [--gigabyte]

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


def ready_time(page_url, openings=5):
    """Milliseconds from opening the page to the calculator being ready, and
    the CPU milliseconds the browser spent meanwhile (which a busy machine
    changes less), per opening."""
    times, cpu = [], []
    driver = browser()
    try:
        for _ in range(openings):
            driver.get("about:blank")
            before = cpu_seconds(process_tree(driver.service.process.pid))
            driver.get(page_url)
            WebDriverWait(driver, 60, 0.01).until(
                lambda d: d.execute_script("return document.body.dataset.calculator === 'ready'"))
            cpu.append(1000 * (cpu_seconds(process_tree(driver.service.process.pid)) - before))
            times.append(driver.execute_script("return window.trivaneTimings.calculatorReadyMs"))
    finally:
        driver.quit()
    return times, cpu


def page_analysis(page_url, config, data):
    driver = browser()
    try:
        driver.get(page_url)
        WebDriverWait(driver, 60).until(
            lambda d: d.execute_script("return document.body.dataset.calculator === 'ready'"))
        tree = process_tree(driver.service.process.pid)
        resting = resident_bytes(tree)
        cpu_before = cpu_seconds(tree)
        memory = PeakMemory(driver.service.process.pid)
        driver.find_element("id", "record-files").send_keys(f"{config}\n{data}")
        WebDriverWait(driver, 3600, 0.05).until(
            lambda d: d.execute_script("return document.body.dataset.record !== undefined"))
        peak = memory.stop()
        cpu = cpu_seconds(process_tree(driver.service.process.pid)) - cpu_before
        state = driver.execute_script("return document.body.dataset.record")
        # The table's own time: the page goes on to the timeline, the summary
        # and the events, each of which streams the record again.
        seconds = driver.execute_script("return window.trivaneTimings.recordTableMs") / 1000
        rows = driver.find_element("id", "rows-status").text
        if state != "analysed":
            raise RuntimeError(driver.find_element("id", "record-error").text)
        return seconds, cpu, peak, resting, rows
    finally:
        driver.quit()


def native_analysis(cli, config, runs=3):
    """The best elapsed and CPU seconds of `runs` runs."""
    best, best_cpu = None, None
    for _ in range(runs):
        before = os.times()
        start = time.perf_counter()
        subprocess.run([cli, "--recording", config, "-f", "csv"], check=True,
                       stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        after = os.times()
        cpu = (after.children_user - before.children_user
               + after.children_system - before.children_system)
        best = elapsed if best is None else min(best, elapsed)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best, best_cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default="build/web/trivane.html")
    parser.add_argument("--cli", default="build/dev/tools/trivane-cli")
    parser.add_argument("--generator", default="build/dev/bench/recording_bench")
    parser.add_argument("--gigabyte", action="store_true", help="also a record of about 1 GB")
    args = parser.parse_args()

    page = pathlib.Path(args.page).resolve()
    page_url = page.as_uri()
    size = page.stat().st_size
    packed = len(gzip.compress(page.read_bytes(), 9))
    print(f"page file: {size / 1000:.0f} kB, {packed / 1000:.0f} kB gzipped (aim: 600 kB)")

    times, cpu = ready_time(page_url)
    print(f"calculator ready: median {statistics.median(times):.0f} ms after opening from disk "
          f"({', '.join(f'{t:.0f}' for t in times)}; aim: 300 ms); the browser's CPU meanwhile "
          f"median {statistics.median(cpu):.0f} ms ({', '.join(f'{t:.0f}' for t in cpu)})")

    sizes = [100_000_000] + ([1_000_000_000] if args.gigabyte else [])
    with tempfile.TemporaryDirectory(prefix="trivane-web-bench-") as folder:
        for bytes_wanted in sizes:
            stem = os.path.join(folder, f"binary-{bytes_wanted}")
            subprocess.run([args.generator, "generate", "binary", str(bytes_wanted), stem],
                           check=True, stdout=subprocess.DEVNULL)
            config, data = stem + ".cfg", stem + ".dat"
            megabytes = os.path.getsize(data) / 1e6
            native, native_cpu = native_analysis(args.cli, config)
            seconds, cpu, peak, resting, rows = page_analysis(page_url, config, data)
            # On a busy machine the elapsed times say more about the other
            # work than about either program; the CPU times say less about it.
            print(f"BINARY record of {megabytes:.0f} MB: page {seconds:.2f} s for the table, "
                  f"{cpu:.2f} CPU s for the table, timeline, summary and events "
                  f"({rows}); native {native:.2f} s, {native_cpu:.2f} CPU s; "
                  f"{seconds / native:.1f}x elapsed (aim: 5x); "
                  f"browser's memory {resting / 1e6:.0f} MB with the page open, "
                  f"{peak / 1e6:.0f} MB at its peak")
            os.remove(data)


if __name__ == "__main__":
    main()
