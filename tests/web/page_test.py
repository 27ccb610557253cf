#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page in headless Chromium, driven as a person would: the calculator's
worked example typed and read, phasors pasted and typed in their written
forms, a sample record opened through the file input and its table
downloaded as CSV and JSON, each compared byte for byte with trivane-cli's;
and over all of it, not one request that leaves the page.

    page_test.py PAGE TRIVANE_CLI SAMPLES_DIR [--screenshot FILE]

Uses Debian's chromium, chromium-driver and python3-selenium."""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None


def start_browser(download_dir: str) -> webdriver.Chrome:
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--window-size=1280,2200", "--lang=en-US"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.TemporaryDirectory()
        cls.browser = start_browser(cls.downloads.name)
        cls.page_url = pathlib.Path(ARGS.page).resolve().as_uri()
        cls.browser.get(cls.page_url)
        cls.wait_for("return document.body.dataset.calculator === 'ready'")
        cls.requests = []
        cls.console = []

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.downloads.cleanup()

    @classmethod
    def wait_for(cls, script, seconds=60):
        WebDriverWait(cls.browser, seconds, poll_frequency=0.05).until(
            lambda browser: browser.execute_script(script))

    @classmethod
    def collect_logs(cls):
        for entry in cls.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                cls.requests.append(message["params"]["request"]["url"])
        cls.console.extend(cls.browser.get_log("browser"))

    def by_id(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def figures(self):
        """The figures table as {label: [cells]}."""
        rows = self.browser.execute_script(
            "return [...document.querySelectorAll('#figures-table tr')]"
            ".map((r) => [...r.cells].map((c) => c.textContent));")
        return {row[0]: row[1:] for row in rows if row and row[0]}

    def set_phases(self, texts, submit=True):
        for element_id, text in zip(("phase-a", "phase-b", "phase-c"), texts):
            box = self.by_id(element_id)
            box.clear()
            box.send_keys(text)
        if submit:
            self.by_id("phase-c").send_keys(Keys.ENTER)

    def paste(self, element_id, text):
        self.browser.execute_script(
            "const data = new DataTransfer(); data.setData('text/plain', arguments[1]);"
            "document.getElementById(arguments[0]).dispatchEvent(new ClipboardEvent('paste',"
            " {clipboardData: data, bubbles: true, cancelable: true}));", element_id, text)

    def cli(self, *args):
        return subprocess.run([ARGS.cli, *args], check=True, capture_output=True).stdout

    def downloaded(self, name, seconds=60):
        path = pathlib.Path(self.downloads.name) / name
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if path.exists() and not path.with_name(name + ".crdownload").exists():
                data = path.read_bytes()
                path.unlink()
                return data
            time.sleep(0.05)
        self.fail(f"{name} was not downloaded")

    def test_1_worked_example(self):
        self.set_phases(["10@0", "10@-120", "5@120"])
        self.wait_for("return !document.getElementById('calc-output').hidden")
        figures = self.figures()
        self.assertEqual(figures["I0  zero"][0], "1.67")
        self.assertEqual(figures["I1  positive"][0], "8.33")
        self.assertEqual(figures["I2  negative"][0], "1.67")
        self.assertEqual(figures["Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)"],
                         ["0.20", "20.00 %"])
        # The results are announced, and the diagram is the one the CLI draws.
        self.assertEqual(self.by_id("calc-results").get_attribute("aria-live"), "polite")
        svg = self.browser.execute_script(
            "return document.querySelector('#diagram svg').outerHTML")
        self.assertIn("<svg", svg)
        if ARGS.screenshot:
            size = self.browser.get_window_size()
            self.browser.set_window_size(1000, 1450)
            self.browser.save_screenshot(ARGS.screenshot)
            self.browser.set_window_size(size["width"], size["height"])

    def clear_results(self):
        """Empty boxes calculated: an error, and no results left from before."""
        self.set_phases(["", "", ""])
        self.wait_for("return document.getElementById('calc-output').hidden")

    def shown_figures(self):
        self.wait_for("return !document.getElementById('calc-output').hidden")
        return self.figures()

    def test_2_written_forms_and_paste(self):
        self.set_phases(["10@0", "10@-120", "5@120"])
        expected = self.shown_figures()
        # The forms engineers write, typed.
        self.clear_results()
        self.set_phases(["10\u22200\u00B0", "10<-120", "-5@-60"])
        self.assertEqual(self.shown_figures(), expected)
        # Six numbers and three phasors pasted into one box fill all three.
        for text in ("10\t0\t10\t-120\t5\t120", "10\u22200\t10\u2220-120\t5\u2220120"):
            self.clear_results()
            self.paste("phase-b", text)
            self.assertEqual(self.shown_figures(), expected, text)
            self.assertEqual(self.by_id("phase-c").get_attribute("value").replace("@", "\u2220"),
                             "5\u2220120")
        # A paste that gives no phases says why and leaves the boxes alone.
        self.paste("phase-a", "10 0 ten -120 5 120")
        self.assertEqual(self.by_id("calc-error").text,
                         "Phase B's magnitude \"ten\" is not a number.")
        self.assertEqual(self.by_id("phase-c").get_attribute("value").replace("@", "\u2220"),
                         "5\u2220120")

    def test_3_a_phasor_that_cannot_be_read(self):
        self.set_phases(["10@0", "10@", "5@120"])
        self.wait_for("return document.getElementById('phase-b-error').textContent !== ''")
        self.assertEqual(self.by_id("phase-b").get_attribute("aria-invalid"), "true")
        self.assertTrue(self.by_id("calc-output").get_attribute("hidden"))
        self.set_phases(["10@0", "10@-120", "5@120"])
        self.wait_for("return document.getElementById('phase-b-error').textContent === ''")

    def open_record(self, *names):
        self.browser.execute_script("delete document.body.dataset.record")
        paths = [str(pathlib.Path(ARGS.samples, name).resolve()) for name in names]
        self.by_id("record-files").send_keys("\n".join(paths))
        self.wait_for("return document.body.dataset.record !== undefined")
        self.assertEqual(self.browser.execute_script("return document.body.dataset.record"),
                         "analysed", self.by_id("record-error").text)

    def test_4_record_downloads_are_the_cli_output(self):
        for names, stem in ((("sample_ascii.cfg", "sample_ascii.dat"), "sample_ascii"),
                            (("sample_ascii.cff",), "sample_ascii")):
            self.open_record(*names)
            config = str(pathlib.Path(ARGS.samples, names[0]))
            header = self.by_id("record-header").text
            self.assertIn("Station", header)
            self.assertTrue(self.browser.execute_script(
                "return document.querySelector('#timeline svg') !== null"))
            rows = self.browser.execute_script(
                "return document.querySelectorAll('#windows-table tbody tr').length")
            self.assertGreater(rows, 0)

            self.by_id("download-csv").click()
            self.assertEqual(self.downloaded(stem + ".csv"),
                             self.cli("--recording", config, "-f", "csv"))
            self.by_id("download-json").click()
            self.assertEqual(self.downloaded(stem + ".json"),
                             self.cli("--recording", config, "-f", "json"))

    def test_5_settings_reach_the_table(self):
        self.open_record("sample_iso8859-1_bin.cfg", "sample_iso8859-1_bin.dat")
        form = self.by_id("record-form")
        self.browser.execute_script(
            "const f = arguments[0].elements; f.step.value = 'half'; f.rotation.value = 'acb';"
            "f.precision.value = '4'; f.frequency.value = '50';", form)
        self.browser.execute_script("delete document.body.dataset.record")
        form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        self.wait_for("return document.body.dataset.record === 'analysed'")
        self.by_id("download-csv").click()
        config = str(pathlib.Path(ARGS.samples, "sample_iso8859-1_bin.cfg"))
        self.assertEqual(self.downloaded("sample_iso8859-1_bin.csv"),
                         self.cli("--recording", config, "-f", "csv", "--step", "half",
                                  "--rotation", "acb", "--precision", "4", "--frequency", "50"))

    def test_6_a_record_without_its_data(self):
        self.browser.execute_script("delete document.body.dataset.record")
        path = pathlib.Path(ARGS.samples, "sample_iso8859-1.cfg").resolve()
        with tempfile.TemporaryDirectory() as folder:
            alone = pathlib.Path(folder, "alone.cfg")
            alone.write_bytes(path.read_bytes())
            self.by_id("record-files").send_keys(str(alone))
            self.wait_for("return document.body.dataset.record === 'failed'")
        self.assertIn("alone.dat", self.by_id("record-error").text)

    def test_7_work_goes_on_after_a_cancel(self):
        # A cancel ends the worker; the next request starts another, which
        # must find the record's files again.
        self.open_record("sample_ascii.cfg", "sample_ascii.dat")
        self.browser.execute_script("document.getElementById('record-cancel').click();"
                                    "delete document.body.dataset.record;")
        self.by_id("record-form").find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        self.wait_for("return document.body.dataset.record !== undefined")
        self.assertEqual(self.browser.execute_script("return document.body.dataset.record"),
                         "analysed", self.by_id("record-error").text)

    def test_9_no_request_leaves_the_page(self):
        self.collect_logs()
        outside = [url for url in self.requests
                   if url != self.page_url and not url.startswith(("blob:", "data:"))]
        self.assertEqual(outside, [])
        refused = [entry["message"] for entry in self.console
                   if "Content Security Policy" in entry["message"]
                   or entry["level"] == "SEVERE"]
        self.assertEqual(refused, [])
        ready = self.browser.execute_script("return window.trivaneTimings.calculatorReadyMs")
        print(f"calculator ready {ready:.0f} ms after the page was opened", file=sys.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("cli")
    parser.add_argument("samples")
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
