#!/usr/bin/python3
"""zoracat report in a real browser (headless Chromium).

    report_browser.py page     TOOL SAMPLE ROOTS OUT
    report_browser.py keyboard TOOL SAMPLE ROOTS OUT

page: the page is valid HTML5 for tidy, small, and in Chromium (the DOM after
its script ran, from --dump-dom) shows every pair of the sample root, leaves
exactly the Rrs names MODISA can ask for at #q=Rrs&sensor=MODISA, shows a
broken catalogue's findings with file and line, CF problems once beside their
pair, and hostile texts as text without running them.  keyboard: through chromedriver, no horizontal
scrolling at 375 px wide, and the search box and the sensor selector reached
with Tab and used from the keyboard.  Screenshots go to OUT.

Chromium is CHROMIUM (a setting) or "chromium" on PATH, chromedriver
CHROMEDRIVER or "chromedriver"; without them (or without selenium, for
keyboard) the test exits 77, which CTest reports as skipped.
"""
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
BROWSER_SECONDS = 180  # a loaded machine starts a browser slowly
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


def browser_flags(out, width, height):
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-extensions",
             "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=out),
             "--window-size=%d,%d" % (width, height)]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses its sandbox to root
    return flags


class Dom(html.parser.HTMLParser):
    """The rows of the catalogue table, the findings table, the title and
    the elements a hostile text would have made."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []  # (name, hidden, cells)
        self.findings = []  # cells
        self.title = ""
        self.injected = 0
        self.scripts = 0
        self._table = None
        self._row = None
        self._cell = None
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if attrs.get("id") == "injected":
            self.injected += 1
        if tag == "script":
            self.scripts += 1
        if tag == "title" and not self.title:
            self._in_title = True  # the page's title, not a chart's
        if tag == "table":
            self._table = attrs.get("id")
        if tag == "tr" and self._table in ("products", "findings-table"):
            self._row = {"hidden": "hidden" in attrs, "cells": []}
        if tag == "td" and self._row is not None:
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        if tag == "td" and self._row is not None and self._cell is not None:
            self._row["cells"].append(self._cell)
            self._cell = None
        if tag == "tr" and self._row is not None:
            if self._row["cells"]:
                if self._table == "products":
                    self.rows.append(self._row)
                else:
                    self.findings.append(self._row["cells"])
            self._row = None
        if tag == "table":
            self._table = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._cell is not None:
            self._cell += data


def run_tool(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True, timeout=300)


def dump_dom(chromium, out, path, fragment="", width=1200, height=900):
    url = "file://" + os.path.abspath(path) + fragment
    result = subprocess.run([chromium, *browser_flags(out, width, height), "--dump-dom", url],
                            capture_output=True, text=True, timeout=BROWSER_SECONDS)
    if result.returncode != 0:
        print(result.stderr)
    dom = Dom()
    dom.feed(result.stdout)
    return dom


def screenshot(chromium, out, path, picture, fragment="", width=1200, height=1600):
    url = "file://" + os.path.abspath(path) + fragment
    subprocess.run([chromium, *browser_flags(out, width, height), "--screenshot=" + os.path.join(out, picture), url],
                   capture_output=True, timeout=BROWSER_SECONDS)


def page_tests(tool, sample, roots, out, chromium):
    page = os.path.join(out, "sample.html")
    result = run_tool(tool, "report", "--data-root", sample, "-o", page)
    check(result.returncode == 0, "the sample root's report is written")
    size = os.path.getsize(page)
    check(size < 2 * 1024 * 1024, "the sample root's page is under 2 MB (%d bytes)" % size)
    tidy = shutil.which("tidy")
    if tidy:
        result = subprocess.run([tidy, "-q", "-e", page], capture_output=True, text=True, timeout=120)
        check(result.returncode < 2, "tidy finds no error in the page (%s)" % result.stderr.strip().splitlines()[:3])
    else:
        print("skipped: tidy is not installed")
    with open(page, encoding="utf-8") as text:
        source = text.read()
    check("http://" not in source.replace("http://www.w3.org/2000/svg", "") and "https://" not in source,
          "the page names no address to fetch")

    pairs = json.loads(run_tool(tool, "products", "--data-root", sample, "--json").stdout)
    without_script = Dom()
    without_script.feed(source)
    check(without_script.rows and not any(row["hidden"] for row in without_script.rows)
          and all(pair["fullName"] in {row["cells"][0] for row in without_script.rows} for pair in pairs),
          "without JavaScript the whole table shows")
    dom = dump_dom(chromium, out, page)
    shown = {row["cells"][0] for row in dom.rows if not row["hidden"]}
    check(all(pair["fullName"] in shown for pair in pairs),
          "the page shows every pair of the sample root (%d pairs)" % len(pairs))

    modisa = json.loads(run_tool(tool, "products", "--data-root", sample, "--sensor", "MODISA", "--json").stdout)
    wanted = {name["fullName"] for name in modisa
              if "rrs" in name["fullName"].lower() or "rrs" in (name["description"] or "").lower()}
    dom = dump_dom(chromium, out, page, "#q=Rrs&sensor=MODISA")
    shown = [row["cells"][0] for row in dom.rows if not row["hidden"]]
    check(len(wanted) > 0 and sorted(shown) == sorted(wanted),
          "#q=Rrs&sensor=MODISA leaves exactly the %d Rrs names MODISA can ask for" % len(wanted))
    screenshot(chromium, out, page, "sample-Rrs-MODISA.png", "#q=Rrs&sensor=MODISA")
    screenshot(chromium, out, page, "sample-phone.png", "", 375, 1200)

    broken = os.path.join(out, "broken.html")
    result = run_tool(tool, "report", "--data-root", os.path.join(roots, "broken"), "-o", broken)
    check(result.returncode == 1, "a broken catalogue's report says so with status 1")
    dom = dump_dom(chromium, out, broken)
    check(any(cells[0] == "common/product.xml" and cells[1] == "4" and cells[2] == "error" for cells in dom.findings),
          "a broken catalogue's page shows its finding with file and line")

    problems = os.path.join(out, "cf.html")
    run_tool(tool, "report", "--data-root", os.path.join(roots, "report_cf"), "-o", problems)
    dom = dump_dom(chromium, out, problems)
    described = {row["cells"][0]: row["cells"][3] for row in dom.rows}
    fill = "CF problem fill_in_range: fill value -32767 lies inside the valid range -40000.."
    check(fill + "40," in described.get("sst", ""), "an unnumbered pair shows its CF problem beside it")
    check(described.get("Rrs_<wave>", "").count(fill) == 1 and "(Rrs_412, Rrs_443 only)" in described["Rrs_<wave>"],
          "a numbered pair shows its names' CF problem once, with the names that have it")
    check(all(name in described and "CF problem" not in described[name] for name in ("Rrs_412", "Rrs_443", "Rrs_555")),
          "the names' own rows do not repeat their pair's CF problems")
    check("[common/product.xml:15]" in described.get("sst", "") and "[common/product.xml:31]" in described["Rrs_<wave>"],
          "a CF problem beside its pair names the file and line of the check's finding")
    check(fill + "100," not in described.get("Lu_<wave>", "") and "fill value -32767 lies inside the valid range "
          "-40000..100" in described.get("Lu_<wave>", "") and "[common/product.xml:44]" in described["Lu_<wave>"],
          "a pair no sensor asks for shows the check's CF finding beside it")
    check(not any("fill value" in cells[3] for cells in dom.findings) and
          any(cells[0] == "common/GCMDKeywords.xml" for cells in dom.findings),
          "the findings list leaves out the CF findings shown beside their pairs, and keeps the others")

    hostile = os.path.join(out, "hostile.html")
    run_tool(tool, "report", "--data-root", os.path.join(roots, "report_hostile"), "-o", hostile)
    dom = dump_dom(chromium, out, hostile)
    check("injected" not in dom.title, "no hostile script ran (the title is %r)" % dom.title)
    check(dom.injected == 0, "no hostile markup made an element")
    check(dom.scripts == 1, "the page holds its own script only")
    texts = {cell for row in dom.rows for cell in row["cells"]}
    check("x\"><script>document.title='injected'</script>" in texts, "a name with markup shows as text")
    check("<b id=\"injected\">bold</b> & co" in texts, "units with markup and an ampersand show as text")
    check(any(cell.startswith("<script>document.title='injected';") and "\"quoted\" &amp; 'single'" in cell
              for cell in texts), "a description with a script, quotes and ampersands shows as text")
    screenshot(chromium, out, hostile, "hostile.png")


def keyboard_tests(tool, sample, out, chromium, chromedriver):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait

    page = os.path.join(out, "sample.html")
    check(run_tool(tool, "report", "--data-root", sample, "-o", page).returncode == 0, "the report is written")
    options = Options()
    options.binary_location = chromium
    for flag in browser_flags(out, 375, 800):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)
    try:
        driver.set_page_load_timeout(BROWSER_SECONDS)
        # A window is never narrower than 500 px: a phone's screen is emulated.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 375, "height": 800, "deviceScaleFactor": 1, "mobile": True})
        driver.get("file://" + os.path.abspath(page))
        wait = WebDriverWait(driver, BROWSER_SECONDS)
        wait.until(lambda d: d.execute_script("return !document.getElementById('controls').hidden"))
        width = driver.execute_script("return window.innerWidth")
        scrolled = driver.execute_script("return document.documentElement.scrollWidth")
        check(width == 375 and scrolled <= width,
              "no horizontal scrolling at phone width (page %d px, window %d px)" % (scrolled, width))
        driver.save_screenshot(os.path.join(out, "phone-keyboard.png"))

        focused = []
        for _ in range(40):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            focused.append(driver.execute_script("return document.activeElement.id"))
            if "sensor" in focused:
                break
        check("q" in focused and "sensor" in focused and focused.index("q") < focused.index("sensor"),
              "Tab reaches the search box, then the sensor selector (%s)" % focused)

        driver.execute_script("document.getElementById('q').focus()")
        ActionChains(driver).send_keys("chlor_a").perform()
        wait.until(lambda d: "q=chlor_a" in d.execute_script("return location.hash"))
        names = driver.execute_script(
            "return Array.prototype.filter.call(document.querySelectorAll('#products tbody tr'),"
            " function (row) { return !row.hidden; }).map(function (row) { return row.cells[0].textContent; })")
        check(names and all("chlor_a" in name for name in names),
              "typing in the search box filters the rows and keeps the query in the address (%s)" % names)
        ActionChains(driver).send_keys(Keys.TAB).perform()
        check(driver.execute_script("return document.activeElement.id") == "sensor", "Tab moves on to the selector")
        ActionChains(driver).send_keys(Keys.ARROW_DOWN).perform()
        wait.until(lambda d: "sensor=" in d.execute_script("return location.hash"))
        check(True, "the sensor selector is used from the keyboard")
    finally:
        driver.quit()


def main():
    mode, tool, sample, roots, out = sys.argv[1:6]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if not chromium:
        print("skipped: no chromium (install Debian's chromium, or set CHROMIUM)")
        return SKIPPED
    if mode == "page":
        page_tests(tool, sample, roots, out, chromium)
    else:
        chromedriver = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
        try:
            import selenium  # noqa: F401
        except ImportError:
            chromedriver = None
        if not chromedriver:
            print("skipped: no chromedriver or selenium (Debian's chromium-driver and python3-selenium)")
            return SKIPPED
        keyboard_tests(tool, sample, out, chromium, chromedriver)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
