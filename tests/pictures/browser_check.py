#!/usr/bin/env python3
"""The plot and the report of the shipped example and of both shipped netlists, and the
page across a sweep of the example, checked in a real browser.

Writes the example's SVG and HTML report with rerorev (--rule legacy --breakdown --plot
--report: the console run's figures), then has headless Chromium render each to PNG, dump
its DOM and (for the report) print it to PDF, and checks:
the SVG parses as XML; the pages loaded without a console error, a parse error or any
request to the network; each picture is the size asked for and far from blank; the panel
titles and the four figures are in the rendered pages' text; the report prints on A4.
Then the reports of the example, of examples/llc_zvs.cir and llc_hard.cir (simulated by
ngspice in the work folder) and of the example's table under the longest headings and a
name of two lines: the three charts' titles in the text; each picture of the page (the
plot, each chart) rendered on its own and far from blank; every picture's smallest text
printed at 7 pt or more across the page between the margins the page's own style sets,
and none taller than the page between them; each picture's text, laid out by the
browser's own fonts, inside its canvas and clear of its other text; the PDF on A4 pages.
The sweep's page (--sweep with three points, one of them a missing table, --plot-dir):
loaded without errors or requests, far from blank, its charts, parameters, figures and the
failed table's message in the text, every link to a table's own page a file that exists,
printed on A4.
A sweep of four loads of llc_zvs.cir with the bus current exported: every chart's title
in the page's text, the efficiency, the budget and the phases drawn at each load, the
text clear, the links to the tables' pages files that exist.
No golden image: the checks hold for any faithful drawing.

  browser_check.py --chromium BIN --rerorev BIN --ngspice BIN --control examples/input.txt
                   --work DIR
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG_NS = "{http://www.w3.org/2000/svg}"

# What the reader must find on the page: the panels and the console run's four figures for
# the example (examples/expected_output.txt), as the title prints them.
PANEL_TITLES = [
    "Whole table: 20000 rows",
    "Switch-node and high-side drain voltages",
    "Switch currents",
    "Low-side switch power",
    "High-side switch power",
    "Load voltage and current",
]
FIGURES = [
    "low-side loss 525.467 mW",
    "high-side loss 514.328 mW",
    "load power 384.000 W",
    "switching loss 0.270780 %",
]
REPORT_TEXTS = [
    "Switch losses of the LLC half bridge",
    "525.467 mW",
    "514.328 mW",
    "384.000 W",
    "0.270780 %",
    "0.5254670130741659 W",  # as computed: the shortest text of the double
    "Loss breakdown",
    "Low-side switch",
    "High-side switch",
    "Settings",
    "reverse conduction",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def png_pixels(path):
    """Width, height and the rows of RGB triples of an 8-bit PNG (no interlace)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos = 8
    idat = b""
    width = height = depth = colour = interlace = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("%s: unexpected PNG format depth %s colour %s" % (path, depth, colour))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, channels, rows


def picture_stats(path):
    """Size, share of pixels that are not white, and distinct colours (on every fourth
    row, each channel in sixteen steps)."""
    width, height, channels, rows = png_pixels(path)
    dark = bytes(1 if v < 240 else 0 for v in range(256))
    non_white = 0
    colours = set()
    for y, line in enumerate(rows):
        r, g, b = (bytes(line[k::channels]) for k in range(3))
        # One byte per pixel, 1 where the channel is below white; OR of the three channels.
        mask = (int.from_bytes(r.translate(dark), "big") | int.from_bytes(g.translate(dark), "big")
                | int.from_bytes(b.translate(dark), "big"))
        non_white += bin(mask).count("1")
        if y % 4 == 0:
            colours.update(zip(r[::2], g[::2], b[::2]))
    colours = {(r >> 4, g >> 4, b >> 4) for r, g, b in colours}
    return width, height, non_white / float(width * height), len(colours)


def chromium(args, work, name, *extra):
    """Runs the browser once; returns its exit status, its standard output and the
    addresses of every network request it made."""
    netlog = os.path.join(work, name + ".netlog.json")
    command = [args.chromium]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # the browser refuses to start as root without it
    command += [
        "--disable-gpu",
        "--hide-scrollbars",
        "--user-data-dir=" + os.path.join(work, "profile"),
        "--enable-logging=stderr",
        "--log-level=0",
        "--log-net-log=" + netlog,
    ]
    command += list(extra)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=60)
    stderr = result.stderr.decode("utf-8", "replace")
    console = [line for line in stderr.splitlines() if ":CONSOLE" in line]
    check(not console, "%s: console messages: %s" % (name, console))
    urls = set()
    try:
        with open(netlog) as f:
            for event in json.load(f).get("events", []):
                url = event.get("params", {}).get("url")
                if url:
                    urls.add(url)
    except (OSError, ValueError) as e:
        check(False, "%s: no readable network log (%s)" % (name, e))
    outside = sorted(u for u in urls if not u.startswith(("file:", "data:", "about:", "chrome")))
    check(not outside, "%s: requests to the network: %s" % (name, outside))
    check(result.returncode == 0,
          "%s: browser exit status %d\n%s" % (name, result.returncode, stderr[-2000:]))
    return result.stdout.decode("utf-8", "replace")


def page_text(dom):
    text = re.sub(r"<style.*?</style>", " ", dom, flags=re.S)
    text = re.sub(r"<[^>]*>", " ", text)
    text = text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
    return re.sub(r"\s+", " ", text)


def check_picture(args, work, name, url, width, height, least=0.04, fewest_colours=8):
    png = os.path.join(work, name + ".png")
    chromium(args, work, name + "-screenshot", "--screenshot=" + png,
             "--window-size=%d,%d" % (width, height), url)
    if not check(os.path.exists(png), name + ": no screenshot written"):
        return
    w, h, share, colours = picture_stats(png)
    print("%s: %dx%d, %.1f %% not white, %d colours" % (name, w, h, 100 * share, colours))
    check((w, h) == (width, height), "%s: picture is %dx%d, not %dx%d" % (name, w, h, width, height))
    check(least < share < 0.8, "%s: %.1f %% of the picture is not white" % (name, 100 * share))
    check(colours >= fewest_colours, "%s: only %d colours" % (name, colours))


SWEEP_TEXTS = [
    "Switch losses across the sweep",
    "3 results, 1 failed",
    "Switch loss (W)",
    "Load power (W)",
    "Switching loss (%)",
    "Hard and partial turn-ons",
    "Efficiency",
    "Power budget",
    "Low-side switch loss by phase (W)",
    "High-side switch loss by phase (W)",
    "Turn-on voltage (% of the bus)",
    "Shortest ZVS margin (s)",
    "Dead time (s)",
    "load power (W)",
    "vin",
    "380",
    "420",
    "corner",
    "slow",
    "525.5 mW",
    "514.3 mW",
    "Failed tables",
    "missing.txt: No such file or directory",
]


CHART_TITLES = ["Loss by phase", "Switching trajectory", "Energy per cycle"]
A4_MM = (210.0, 297.0)
POINTS_PER_MM = 72 / 25.4
SMALLEST_PRINTED_PT = 7.0


def printable_mm(dom, name):
    """The width and height between the margins of the page's own @page rule, in mm."""
    rule = re.search(r"@page\s*\{([^}]*)\}", dom)
    if not check(rule is not None, name + ": the page sets no @page rule"):
        return None
    check("A4" in rule.group(1), "%s: the @page rule is not A4: %s" % (name, rule.group(1)))
    margin = re.search(r"margin:\s*([\d.]+)mm", rule.group(1))
    if not check(margin is not None, "%s: the @page rule gives no margin in mm: %s"
                 % (name, rule.group(1))):
        return None
    m = float(margin.group(1))
    return A4_MM[0] - 2 * m, A4_MM[1] - 2 * m


def svg_elements(page):
    """Each outermost <svg>...</svg> of a page, as text."""
    out = []
    at = 0
    while True:
        start = page.find("<svg", at)
        if start < 0:
            return out
        depth = 0
        pos = start
        for m in re.finditer(r"<svg\b|</svg>", page[start:]):
            depth += 1 if m.group(0) == "<svg" else -1
            if depth == 0:
                pos = start + m.end()
                break
        else:
            return out
        out.append(page[start:pos])
        at = pos


def svg_size(svg):
    """The width and height of an <svg>'s view box (else of its attributes)."""
    tag = svg[:svg.index(">")]
    box = re.search(r'viewBox="\s*[-\d.]+[ ,]+[-\d.]+[ ,]+([\d.]+)[ ,]+([\d.]+)\s*"', tag)
    if box:
        return float(box.group(1)), float(box.group(2))
    width = re.search(r'\swidth="([\d.]+)', tag)
    height = re.search(r'\sheight="([\d.]+)', tag)
    return (float(width.group(1)) if width else 0.0), (float(height.group(1)) if height else 0.0)


def smallest_font_px(svg):
    """The smallest font size an <svg> gives, as an attribute or in a style (16, the
    browser's default, when it gives none)."""
    sizes = [float(v) for v in re.findall(r'font-size="\s*([\d.]+)', svg)]
    sizes += [float(v) for v in re.findall(r"font-size:\s*([\d.]+)", svg)]
    return min(sizes) if sizes else 16.0


# Measures, after the page loads, every text of the pictures named by their indices with
# the browser's own fonts: its box in the picture's own units, written into the page as
# JSON for --dump-dom to read back.
LAYOUT_SCRIPT = """<script>
window.addEventListener("load", () => {
  const out = [];
  const pictures = Array.from(document.querySelectorAll("svg")).filter(
      (svg) => !svg.parentElement.closest("svg"));
  for (const index of %s) {
    const svg = pictures[index];
    if (!svg) { out.push({index, missing: true}); continue; }
    const box = svg.viewBox.baseVal;
    const texts = [];
    for (const t of svg.querySelectorAll("text")) {
      const b = t.getBBox();
      texts.push({text: t.textContent, x: b.x, y: b.y, w: b.width, h: b.height});
    }
    out.push({index, width: box.width, height: box.height, texts});
  }
  const pre = document.createElement("pre");
  pre.id = "layout-measured";
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
</script>"""


def check_text_layout(args, work, name, html_path, indices):
    """The texts of the pictures `indices` inside their canvas and clear of each other, as
    the browser lays them out (boxes shrunk by a pixel: glyph boxes touch at line gaps)."""
    with open(html_path, encoding="utf-8") as f:
        page = f.read()
    probe = os.path.join(work, name + "-layout.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", LAYOUT_SCRIPT % json.dumps(indices) + "</body>", 1))
    dom = chromium(args, work, name + "-layout", "--dump-dom", "file://" + probe)
    found = re.search(r'<pre id="layout-measured">(.*?)</pre>', dom, flags=re.S)
    if not check(found is not None, name + ": the layout was not measured"):
        return
    text = found.group(1).replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
    for picture in json.loads(text.replace("&amp;", "&")):
        where = "%s, picture %d" % (name, picture["index"])
        if not check(not picture.get("missing"), where + ": not in the page"):
            continue
        texts = picture["texts"]
        inside = [t for t in texts if t["w"] > 0]
        for t in inside:
            check(t["x"] >= 0 and t["y"] >= 0 and t["x"] + t["w"] <= picture["width"] and
                  t["y"] + t["h"] <= picture["height"],
                  "%s: '%s' leaves the canvas (%.0f..%.0f of %.0f)"
                  % (where, t["text"], t["x"], t["x"] + t["w"], picture["width"]))
        for i, a in enumerate(inside):
            for b in inside[i + 1:]:
                if (a["x"] + 1 < b["x"] + b["w"] - 1 and b["x"] + 1 < a["x"] + a["w"] - 1 and
                        a["y"] + 1 < b["y"] + b["h"] - 1 and b["y"] + 1 < a["y"] + a["h"] - 1):
                    check(False, "%s: '%s' and '%s' overlap" % (where, a["text"], b["text"]))
        print("%s: %d texts measured" % (where, len(inside)))


def check_report_pictures(args, work, name, html_path, most_pages):
    """A table's report: the charts' titles in its text; each picture rendered on its own
    and far from blank, its text printed at 7 pt or more and laid out clear, none taller
    than a page; the PDF on A4 pages."""
    dom = chromium(args, work, name + "-dom", "--dump-dom", "file://" + html_path)
    check("parsererror" not in dom, name + ": the browser reported a parse error")
    text = page_text(dom)
    for title in CHART_TITLES:
        check(title in text, "%s: the rendered page's text lacks '%s'" % (name, title))
    printable = printable_mm(dom, name)
    pictures = svg_elements(dom)
    check(len(pictures) == 1 + len(CHART_TITLES),
          "%s: %d pictures, not the plot and %d charts" % (name, len(pictures), len(CHART_TITLES)))
    check(dom.count('<section class="plot') == len(pictures),
          "%s: %d pictures in %d sections that print them across the page"
          % (name, len(pictures), dom.count('<section class="plot')))
    for k, svg in enumerate(pictures):
        # The plot, then each chart by the prefix of its ids ("lbp-title": lbp).
        chart = re.search(r'\sid="([a-z]+)-', svg)
        what = "%s-%s" % (name, "plot" if k == 0 else chart.group(1) if chart else "chart%d" % k)
        width, height = svg_size(svg)
        if not check(width > 0 and height > 0, what + ": no size"):
            continue
        if printable:
            smallest = smallest_font_px(svg) * printable[0] / width * POINTS_PER_MM
            print("%s: %dx%d, smallest text printed at %.2f pt, %.0f mm tall"
                  % (what, width, height, smallest, height * printable[0] / width))
            check(smallest >= SMALLEST_PRINTED_PT,
                  "%s: its smallest text prints at %.2f pt" % (what, smallest))
            check(height * printable[0] / width <= printable[1],
                  "%s: printed %.0f mm tall, on pages %.0f mm tall"
                  % (what, height * printable[0] / width, printable[1]))
        path = os.path.join(work, what + ".svg")
        with open(path, "w", encoding="utf-8") as f:
            f.write(svg)
        # The plot as before; the charts hold less ink (bars, a few traces) than its panels.
        if k == 0:
            check_picture(args, work, what, "file://" + path, int(width), int(height))
        else:
            check_picture(args, work, what, "file://" + path, int(width), int(height),
                          least=0.02, fewest_colours=6)
    check_text_layout(args, work, name, html_path, list(range(len(pictures))))
    pdf = os.path.join(work, name + ".pdf")
    chromium(args, work, name + "-pdf", "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
             "file://" + html_path)
    check_pdf(pdf, name, most_pages)


def simulated_reports(args, work):
    """The reports of the shipped netlists, simulated by ngspice in the work folder."""
    folder = os.path.join(work, "netlists")
    os.makedirs(folder)
    examples = os.path.dirname(os.path.abspath(args.control))
    reports = []
    for netlist in ("llc_zvs", "llc_hard"):
        shutil.copyfile(os.path.join(examples, netlist + ".cir"),
                        os.path.join(folder, netlist + ".cir"))
        result = subprocess.run([args.ngspice, "-b", netlist + ".cir"], cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        table = os.path.join(folder, netlist + ".txt")
        if not check(result.returncode == 0 and os.path.exists(table),
                     "%s: ngspice wrote no table (status %d)\n%s"
                     % (netlist, result.returncode, result.stdout.decode("utf-8", "replace")[-2000:])):
            continue
        # The table's columns 8 and 9 are the gate-source voltages (the netlist's header).
        html_path = os.path.join(folder, netlist + ".html")
        result = subprocess.run([args.rerorev, table, "--columns", "vgs1=8,vgs2=9", "--breakdown",
                                 "--report", html_path, "--plot",
                                 os.path.join(folder, netlist + ".svg")],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if check(result.returncode == 0, "%s: rerorev: %s"
                 % (netlist, result.stderr.decode("utf-8", "replace"))):
            reports.append((netlist, html_path))
    return reports


def long_headings_report(args, work):
    """The example's table under the longest headings the legends show and a name that
    takes two lines of the plot's title."""
    with open(args.control) as f:
        table = f.readline().strip()
    table = os.path.join(os.path.dirname(os.path.abspath(args.control)), table)
    with open(table, encoding="utf-8") as f:
        heading = f.readline().rstrip("\n").split("\t")
        rest = f.read()
    heading = [heading[0]] + [h + "_probe_of_the_night_batch_on_the_bench_scope_channel_%d" % i
                              for i, h in enumerate(heading[1:], 1)]
    folder = os.path.join(work, "long")
    os.makedirs(folder)
    name = ("llc_230kHz_corner_slow_125C_full_load_dead_time_50ns_run_0042_of_the_night_batch_"
            "with_a_name_too_long_for_one_line.txt")
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\t".join(heading) + "\n" + rest)
    html_path = os.path.join(folder, "long.html")
    result = subprocess.run([args.rerorev, "-c", args.control, path, "--breakdown", "--report",
                             html_path, "--plot", os.path.join(folder, "long.svg")],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if not check(result.returncode == 0, "long headings: rerorev: %s"
                 % result.stderr.decode("utf-8", "replace")):
        return None
    return html_path


def check_pdf(pdf, name, most_pages):
    if not check(os.path.exists(pdf), name + ": no PDF written"):
        return
    with open(pdf, "rb") as f:
        data = f.read()
    pages = len(re.findall(rb"/Type\s*/Page(?!s)", data))
    boxes = re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\]", data)
    print("%s: %d printed pages" % (name, pages))
    check(1 <= pages <= most_pages, "%s: printed on %d pages" % (name, pages))
    check(boxes and all(abs(float(w) - 595.3) < 2 and abs(float(h) - 841.9) < 2
                        for w, h in boxes), "%s: pages are not A4: %s" % (name, boxes))


LOAD_SWEEP_CHARTS = [
    "Efficiency (%)",
    "Power budget (W)",
    "Switch loss (W)",
    "Low-side switch loss by phase (W)",
    "High-side switch loss by phase (W)",
    "Load power (W)",
    "Switching loss (%)",
    "Turn-on voltage (% of the bus)",
    "Shortest ZVS margin (s)",
    "Dead time (s)",
]
LOADS_OHM = [4, 6, 8, 12]


def check_load_sweep(args, work):
    """A sweep of four loads of examples/llc_zvs.cir with its bus current exported (ngspice
    runs in the work folder): the page's every chart titled in the DOM, the efficiency,
    the budget and the phases drawn at each load, its text clear, its links to files."""
    folder = os.path.join(work, "loads")
    os.makedirs(folder)
    examples = os.path.dirname(os.path.abspath(args.control))
    with open(os.path.join(examples, "llc_zvs.cir")) as f:
        netlist = f.read()
    netlist = netlist.replace("Vbus vbus 0 DC 400", "Vbus vsupply 0 DC 400\nVi_bus vsupply vbus 0")
    runs = []
    for ohm in LOADS_OHM:
        name = "load%d" % ohm
        text = netlist.replace("Rload nl 0 6", "Rload nl 0 %d" % ohm)
        text = re.sub(r"^(wrdata|write) llc_zvs\.(txt|raw) (.*)$",
                      lambda m: "%s %s.%s %s v(vbus) i(vi_bus)" % (m.group(1), name, m.group(2),
                                                                     m.group(3)),
                      text, flags=re.M)
        with open(os.path.join(folder, name + ".cir"), "w") as f:
            f.write(text)
        runs.append((name, subprocess.Popen([args.ngspice, "-b", name + ".cir"], cwd=folder,
                                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)))
    for name, run in runs:
        out, _ = run.communicate(timeout=120)
        if not check(run.returncode == 0 and os.path.exists(os.path.join(folder, name + ".txt")),
                     "%s: ngspice wrote no table\n%s" % (name, out.decode("utf-8", "replace")[-2000:])):
            return
    with open(os.path.join(folder, "loads.csv"), "w") as f:
        f.write("table,rload\n" + "".join("load%d.txt,%d\n" % (r, r) for r in LOADS_OHM))
    # The bus voltage and current follow the gates in the tables (the netlists' exports).
    html_path = os.path.join(folder, "pages", "loads.html")
    result = subprocess.run([args.rerorev, "--sweep", os.path.join(folder, "loads.csv"),
                             "--columns", "vgs1=8,vgs2=9,vbus=10,ibus=11", "--breakdown",
                             "--plot-dir", os.path.join(folder, "tables"), "--report", "x.html",
                             "--sweep-report", html_path, "--format", "csv"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(result.returncode == 0, "loads: rerorev: %s" % result.stderr.decode("utf-8", "replace"))
    if not check(os.path.exists(html_path), "loads: no page written (its folder is made)"):
        return
    rows = result.stdout.decode("utf-8").splitlines()
    heading = rows[0].split(",")
    at = heading.index("input_power_w")
    for row in rows[1:]:
        check(row.split(",")[at] != "", "loads: no input power in %s" % row[:40])
    with open(html_path, encoding="utf-8") as f:
        page = f.read()
    for title in ("Efficiency", "Power budget", "Low-side switch loss by phase"):
        chart = page[page.find('aria-label="%s"' % title):]
        chart = chart[:chart.find("</svg>")]
        check(chart.count("<circle") >= len(LOADS_OHM),
              "loads: %s: %d points drawn" % (title, chart.count("<circle")))
    links = set(re.findall(r'href="([^"]*)"', page))
    check(len(links) == len(LOADS_OHM), "loads: %d links to the tables' pages" % len(links))
    for link in links:
        target = os.path.normpath(os.path.join(os.path.dirname(html_path), link))
        check(os.path.exists(target), "loads: the link %s leads to no file" % link)
    dom = chromium(args, work, "loads-dom", "--dump-dom", "file://" + html_path)
    text = page_text(dom)
    for title in LOAD_SWEEP_CHARTS + ["load power (W)"]:
        check(title in text, "loads: the rendered page's text lacks '%s'" % title)
    check_picture(args, work, "loads", "file://" + html_path, 1280, 900, least=0.02)
    check_text_layout(args, work, "loads", html_path, list(range(dom.count("<svg"))))


def check_sweep_report(args, work):
    """The page across a sweep of the example's table: two points and a missing table."""
    folder = os.path.join(work, "sweep")
    os.makedirs(folder)
    with open(args.control) as f:
        table = f.readline().strip()
    table = os.path.join(os.path.dirname(os.path.abspath(args.control)), table)
    for name in ("low.txt", "high line.txt"):
        shutil.copyfile(table, os.path.join(folder, name))
    with open(os.path.join(folder, "sweep.csv"), "w") as f:
        f.write("table,vin,corner\nlow.txt,380,typical\nmissing.txt,400,fast\n"
                "\"high line.txt\",420,slow\n")
    html_path = os.path.join(folder, "pages", "sweep.html")
    os.makedirs(os.path.dirname(html_path))
    result = subprocess.run([args.rerorev, "-c", args.control, "--rule", "legacy", "--breakdown",
                             "--sweep",
                             os.path.join(folder, "sweep.csv"), "--sweep-report", html_path,
                             "--plot-dir", os.path.join(folder, "tables"), "--report",
                             "table.html", "--format", "csv"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 1, "sweep: exit status %d, not 1 (one table is missing)"
          % result.returncode)
    if not check(os.path.exists(html_path), "sweep: no page written"):
        return
    with open(html_path, encoding="utf-8") as f:
        page = f.read()
    links = re.findall(r'href="([^"]*)"', page)
    check(len(links) >= 2, "sweep: %d links to the tables' pages" % len(links))
    for link in set(links):
        target = os.path.normpath(os.path.join(os.path.dirname(html_path),
                                               link.replace("%20", " ")))
        check(os.path.exists(target), "sweep: the link %s leads to no file" % link)
    # Mostly text and thin lines: a lower share than the plot's.
    check_picture(args, work, "sweep", "file://" + html_path, 1280, 900, least=0.02)
    dom = chromium(args, work, "sweep-dom", "--dump-dom", "file://" + html_path)
    check("parsererror" not in dom, "sweep: the browser reported a parse error")
    text = page_text(dom)
    for part in SWEEP_TEXTS:
        check(part in text, "sweep: the rendered page's text lacks '%s'" % part)
    check(dom.count("<circle") >= 10, "sweep: %d points drawn" % dom.count("<circle"))
    check_text_layout(args, work, "sweep", html_path, list(range(dom.count("<svg"))))
    pdf = os.path.join(work, "sweep.pdf")
    chromium(args, work, "sweep-pdf", "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
             "file://" + html_path)
    check_pdf(pdf, "sweep", 2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--rerorev", required=True)
    parser.add_argument("--ngspice", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    if shutil.which(args.chromium) is None:
        print("FAIL: no browser '%s': install the Debian package chromium-headless-shell "
              "(scripts/install-deps.sh chromium-headless-shell)" % args.chromium)
        return 1

    if shutil.which(args.ngspice) is None:
        print("FAIL: no simulator '%s': install the Debian package ngspice "
              "(scripts/install-deps.sh ngspice)" % args.ngspice)
        return 1

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    base = os.path.join(work, "wave_llc")
    svg_path, html_path = base + ".svg", base + ".html"
    result = subprocess.run([args.rerorev, "-c", args.control, "--rule", "legacy", "--breakdown",
                             "--plot", svg_path,
                             "--report", html_path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    if result.returncode != 0:
        print("FAIL: rerorev: " + result.stderr.decode("utf-8", "replace"))
        return 1
    check(result.stderr == b"", "rerorev warned: " + result.stderr.decode("utf-8", "replace"))
    size_root = ET.parse(svg_path).getroot()
    width = int(float(size_root.get("width")))
    height = int(float(size_root.get("height")))

    # The SVG as XML: its root, its size, its text.
    try:
        root = ET.parse(svg_path).getroot()
    except ET.ParseError as e:
        check(False, "the SVG does not parse as XML: %s" % e)
        return 1
    check(root.tag == SVG_NS + "svg", "the SVG's root is %s" % root.tag)
    check(root.get("width") in (str(width), "%d.0" % width) and
          root.get("height") in (str(height), "%d.0" % height),
          "the SVG says %sx%s" % (root.get("width"), root.get("height")))
    svg_text = " ".join(" ".join(e.itertext()) for e in root.iter(SVG_NS + "text"))
    for part in PANEL_TITLES + FIGURES:
        check(part in svg_text, "the SVG's text lacks '%s'" % part)
    check(os.path.getsize(svg_path) < 1000000, "the SVG is 1 MB or more")

    # Each page rendered: picture, then the DOM the browser built.
    check_picture(args, work, "svg", "file://" + svg_path, width, height)
    check_picture(args, work, "report", "file://" + html_path, 1280, 1900)
    for name, path, texts in (("svg", svg_path, PANEL_TITLES + FIGURES),
                              ("report", html_path, PANEL_TITLES + FIGURES + REPORT_TEXTS)):
        dom = chromium(args, work, name + "-dom", "--dump-dom", "file://" + path)
        check("parsererror" not in dom and "This page contains the following errors" not in dom,
              name + ": the browser reported a parse error")
        text = page_text(dom)
        for part in texts:
            check(part in text, "%s: the rendered page's text lacks '%s'" % (name, part))

    # Each table's report: its pictures, their text on paper, the report on A4 pages (a
    # page for the heading, the figures and the plot, the charts, the tables).
    reports = [("report", html_path)] + simulated_reports(args, work)
    long_path = long_headings_report(args, work)
    if long_path:
        reports.append(("long-headings", long_path))
    for name, path in reports:
        check_report_pictures(args, work, name, path, 5)

    check_sweep_report(args, work)
    check_load_sweep(args, work)

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all browser checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
