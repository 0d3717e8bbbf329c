/*
 * Renders synthetic half-bridge tables and checks the resulting SVG as text: well-formed XML,
 * expected labels and marks, bounded size, and warnings. A test builds a table and a request,
 * spoils or extends them where it needs to, and passes both to render_plot with a window. The
 * layout test goes further and estimates a box for each text element, to find collisions without a
 * renderer. Row numbers translate directly to times, since rows are 10 ns apart: row 19000 is at
 * 190 µs.
 */
#include "pictures/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/synthetic_bridge.h"
#include "pictures/canvas.h"
#include "pictures/report.h"
#include "pictures/svg_check_test.h"

namespace rerorev {
namespace {

using svg_check::leading_number;
using svg_check::text_size_faults;
using svg_check::xml_fault;

constexpr double kPeriod = 10e-6;

// A quiet 100 kHz half bridge on a 400 V bus, 10 ns rows: 200 ns edges, a 3 A tank
// current, a 48 V load with ripple into 6 ohms.
Waveforms llc(std::size_t rows) {
  // The dead time comes to 200 ns, and 8 A into 6 ohms gives the 48 V load, hence the 384 W in the
  // figures below.
  synthetic::HalfBridge b = synthetic::quiet({});
  b.dead_time = 0.02 * kPeriod;
  b.tank_peak = 3.0;
  b.tank_lag = 0.4;
  b.load_ripple = 0.05;
  b.load_current = 8.0;
  return synthetic::half_bridge(b, rows);
}

// The figures are fixed numbers, not computed from the waveforms, so the title's text can be
// compared exactly: 0.525467... W must read 525.467 mW.
PlotRequest request_for(const std::string& name) {
  PlotRequest r;
  r.table_name = name;
  r.figures = {.low_side_loss_w = 0.525467013074166,
               .high_side_loss_w = 0.514327957887404,
               .load_power_w = 383.999554459585,
               .switching_loss_percent = 0.270780254530479};
  return r;
}

Window whole_window(const Waveforms& w) {
  // front() and back() need at least one row; an empty table gets the instant 0.
  return {w.time.empty() ? 0 : w.time.front(), w.time.empty() ? 0 : w.time.back()};
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Counts occurrences that do not overlap. The part must not be empty, because the search moves on
// by its length.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++n;
  }
  return n;
}

TEST(Plot, PanelsTitleFiguresAndDefaultSpan) {
  const Waveforms w = llc(20000);  // 200 µs
  PlotRequest request = request_for("wave <A&B>.txt");
  // Two headings are set and the others stay empty, so both kinds of legend entry occur in one
  // picture.
  request.column_names.vm = "V(sw)";
  request.column_names.iload = "I(Rload)";
  const Plot plot = render_plot(w, {100e-6, w.time.back()}, request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  EXPECT_TRUE(plot.warnings.empty()) << plot.warnings.front();
  // The period is interpolated from the crossings, so the length is compared with a tolerance; the
  // end is the window's own end and must match exactly.
  EXPECT_NEAR(plot.to - plot.from, 2 * kPeriod, 1e-9);
  EXPECT_EQ(plot.to, w.time.back());
  for (const char* text :
       {"wave &lt;A&amp;B&gt;.txt", "low-side loss 525.467 mW", "high-side loss 514.328 mW",
        "load power 384.000 W", "switching loss 0.270780 %",
        "Switch-node and high-side drain voltages", "Switch currents", "Low-side switch power",
        "High-side switch power", "Load voltage and current", "Whole table: 20000 rows",
        "switch-node voltage V(sw)", "load current I(Rload)", "time (\xC2\xB5s)",
        "switching period 10.0000 \xC2\xB5s", "id=\"analysis-window\"", "id=\"plotted-span\""}) {
    EXPECT_TRUE(contains(plot.svg, text)) << text;
  }
  EXPECT_FALSE(contains(plot.svg, "url(#bad)"));
  EXPECT_FALSE(contains(plot.svg, "turn-on"));  // no breakdown, no phases
  EXPECT_EQ(count(plot.svg, "<path"), 10u);     // eight in the panels, two in the strip
  EXPECT_LT(plot.svg.size(), 300000u);
  EXPECT_FALSE(contains(plot.svg, "clip-note"));  // no conduction loss to show: no clipping
  EXPECT_EQ(text_size_faults(plot.svg), "");
  EXPECT_EQ(plot.width, kCanvasWidth);
  // The document writes its height with one decimal, while the plot reports a whole number.
  EXPECT_TRUE(contains(plot.svg, "height=\"" + std::to_string(plot.height) + ".0\""));
}

TEST(Plot, PhasesAreShadedInTheirSwitchsPanel) {
  const Waveforms w = llc(20000);
  PlotRequest request = request_for("phases");
  request.from = 180e-6;
  request.to = 200e-6;
  // Only the low side gets phases, so a colour in the high side's panel would mean shading in the
  // wrong place.
  request.low_side_phases = {
      {180.1e-6, 180.2e-6, Phase::kTurnOn}, {180.2e-6, 182e-6, Phase::kReverseConduction},
      {182e-6, 185e-6, Phase::kConduction}, {185e-6, 185.1e-6, Phase::kTurnOff},
      {185.1e-6, 190e-6, Phase::kOff},        // off: not shaded
      {150e-6, 160e-6, Phase::kConduction},   // before the span
      {190e-6, 189e-6, Phase::kConduction}};  // reversed: ignored
  const Plot plot = render_plot(w, whole_window(w), request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  const std::size_t low = plot.svg.find("id=\"panel-low-side-power\"");
  const std::size_t high = plot.svg.find("id=\"panel-high-side-power\"");
  // Both positions must be known before they serve as bounds for cutting the document.
  ASSERT_NE(low, std::string::npos);
  ASSERT_NE(high, std::string::npos);
  // Each panel's text runs from its own id to the next panel's, which relies on the order low
  // side, high side, load in the document.
  const std::string_view low_panel = std::string_view(plot.svg).substr(low, high - low);
  const std::string_view high_panel =
      std::string_view(plot.svg).substr(high, plot.svg.find("id=\"panel-load\"") - high);
  // Each phase's rectangle and its legend swatch.
  for (const char* colour : {"#ff9f1c", "#8e7dbe", "#2ec4b6", "#e71d36"}) {
    // Had the conduction stretch before the span or the reversed one been drawn, conduction's
    // colour would occur more than twice.
    EXPECT_EQ(count(low_panel, colour), 2u) << colour;
    EXPECT_EQ(count(high_panel, colour), 0u) << colour;
  }
  EXPECT_EQ(count(plot.svg, "#cccccc"), 0u);  // no off stretch, no legend entry for it
  EXPECT_TRUE(contains(low_panel, "reverse conduction"));
  EXPECT_FALSE(contains(high_panel, "reverse conduction"));
}

// A text element of the picture and the box it takes, from a rough width per character
// (the measured average of the font's letters: 0.55 em, 0.62 em in bold).
struct TextBox {
  std::string content;
  // y grows downwards as in SVG, so y0 is the top edge and y1 the bottom.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

double attribute(std::string_view tag, std::string_view name, double otherwise) {
  // The leading space makes the whole name match: asking for "width" must not find "stroke-width".
  const std::size_t at = tag.find(" " + std::string(name) + "=\"");
  if (at == std::string_view::npos) return otherwise;
  // The 3 skips the space before the name and the equals sign and quote after it.
  const double v = leading_number(tag.substr(at + name.size() + 3));
  return std::isnan(v) ? otherwise : v;
}

std::vector<TextBox> text_boxes(std::string_view svg) {
  std::vector<TextBox> boxes;
  for (std::size_t at = svg.find("<text "); at != std::string_view::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t open_end = svg.find('>', at);
    const std::string_view tag = svg.substr(at, open_end - at);
    const std::string_view content =
        svg.substr(open_end + 1, svg.find("</text>", at) - open_end - 1);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
      // UTF-8 continuation bytes add no character: the micro sign and an "s" are three bytes but
      // two characters.
      if ((static_cast<unsigned char>(content[i]) & 0xC0u) == 0x80u) continue;
      if (content[i] == '&') i = content.find(';', i);  // a reference is one character
      ++chars;
    }
    const double size = attribute(tag, "font-size", kSmallText);
    const bool bold = contains(tag, "font-weight=\"bold\"");
    // Ten characters at size 12 come to 66 wide, or 74.4 in bold.
    const double width = static_cast<double>(chars) * size * (bold ? 0.62 : 0.55);
    double x = attribute(tag, "x", 0);
    // x is the text's centre or right end when it is anchored so. A 66 wide text at x = 100 spans
    // 67 to 133 if centred, 34 to 100 if anchored at its end.
    if (contains(tag, "text-anchor=\"middle\"")) x -= width / 2;
    if (contains(tag, "text-anchor=\"end\"")) x -= width;
    const double y = attribute(tag, "y", 0);
    // y is the baseline: letters rise about 0.75 of the size above it and tails hang 0.2 below.
    // Size 12 at y = 100 takes 91 to 102.4.
    boxes.push_back({std::string(content), x, x + width, y - 0.75 * size, y + 0.2 * size});
  }
  return boxes;
}

// The height of an <svg>'s root, from its tag.
double root_height(std::string_view svg) {
  // Reads up to the first '>', so the text must begin with the <svg> tag itself.
  return attribute(svg.substr(0, svg.find('>')), "height", 0);
}

// The longest headings the legends show (48 characters and an ellipsis), a quantity marked
// constant, the phases' legend and a table's name of two lines: the headers wrap, and no
// text leaves the canvas or runs into another; the text is no smaller than the canvas's
// smallest, and the plot and each chart print whole on a page.
TEST(Plot, HeadersHoldTheLongestLegendsOnTheCanvas) {
  const Waveforms w = llc(20000);  // the high-side drain voltage is constant
  // Longer than the 48 characters a legend shows, so the headings are cut.
  const std::string long_heading(60, 'x');
  PlotRequest request = request_for(
      "/data/sweeps/llc 230 kHz/corner slow, 125 C, full load, dead time 50 ns/run 0042 of "
      "the night batch with a name far too long for one line of the title.txt");
  request.column_names = {"V(" + long_heading + ")", "V(" + long_heading + ")",
                          "I(" + long_heading + ")", "I(" + long_heading + ")",
                          "V(" + long_heading + ")", "I(" + long_heading + ")"};
  // One phase per switch is enough to bring the phases' legend into both power panels' headers.
  request.low_side_phases = {{180.1e-6, 185e-6, Phase::kConduction}};
  request.high_side_phases = {{185.1e-6, 190e-6, Phase::kConduction}};
  // A request with nothing in it still counts as set, and so asks for the charts.
  request.charts = ChartRequest{};
  const Plot plot = render_plot(w, whole_window(w), request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  EXPECT_TRUE(contains(plot.svg, "high-side drain voltage V(xxx"));
  // The mark for a constant must survive the cut, so it has to follow the ellipsis.
  EXPECT_TRUE(contains(plot.svg, "x\xE2\x80\xA6 (constant)"));
  EXPECT_EQ(text_size_faults(plot.svg), "");
  EXPECT_EQ(text_size_faults(plot.panels), "");
  for (const Chart& chart : plot.charts) {
    EXPECT_EQ(text_size_faults(chart.svg), "");
    // The height in millimetres once the width fills the page: a chart 1000 wide and 500 high on
    // 180 mm would be 90 mm high.
    EXPECT_LE(chart.height * kPrintableWidthMm / chart.width, kPrintableHeightMm);
  }
  EXPECT_LE(root_height(plot.panels) * kPrintableWidthMm / kCanvasWidth, kPrintableHeightMm);

  // The frames, as their clip paths give them: no text of this table stands in one.
  std::vector<TextBox> frames;
  const std::string_view panels = plot.panels;
  for (std::size_t at = panels.find("<clipPath"); at != std::string_view::npos;
       at = panels.find("<clipPath", at + 1)) {
    // The rectangle that follows a clip path's opening tag gives the frame's position and size.
    const std::size_t rect = panels.find("<rect", at);
    const std::string_view tag = panels.substr(rect, panels.find('>', rect) - rect);
    const double x = attribute(tag, "x", 0);
    const double y = attribute(tag, "y", 0);
    frames.push_back(
        {"frame", x, x + attribute(tag, "width", 0), y, y + attribute(tag, "height", 0)});
  }
  // Without this count, and the one on the texts below, the overlap checks could pass by having
  // nothing to compare.
  ASSERT_EQ(frames.size(), 6u);
  const std::vector<TextBox> boxes = text_boxes(plot.panels);
  ASSERT_GT(boxes.size(), 50u);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TextBox& a = boxes[i];
    EXPECT_TRUE(a.x0 >= 0 && a.x1 <= kCanvasWidth && a.y0 >= 0) << a.content;
    for (const TextBox& f : frames) {
      // Two boxes overlap when they do so on both axes. The comparisons are strict, so boxes that
      // merely touch are accepted.
      EXPECT_FALSE(a.x0 < f.x1 && f.x0 < a.x1 && a.y0 < f.y1 && f.y0 < a.y1)
          << "'" << a.content << "' in a frame";
    }
    // Starting after i compares each pair once and no box with itself.
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const TextBox& b = boxes[j];
      const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
      EXPECT_FALSE(overlap) << "'" << a.content << "' and '" << b.content << "'";
    }
  }
}

struct BadCase {
  const char* name;
  // Changes the table and the request in place before the plot is drawn; either may be left as it
  // is.
  std::function<void(Waveforms&, PlotRequest&)> spoil;
  std::vector<const char*> warnings;  // parts of the warnings expected
  std::vector<const char*> marks;     // parts of the picture expected
};

TEST(Plot, BadInputStillGivesAPlotWithTheStretchMarked) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const BadCase cases[] = {
      {"NaN stretch",
       [&](Waveforms& w, PlotRequest&) {
         // Rows 19000 to 19199 are 200 values from 190.000 to 191.990 µs, inside the last two
         // periods that are drawn by default.
         for (std::size_t i = 19000; i < 19200; ++i) w.id1[i] = nan;
       },
       {"low-side current: 200 values are NaN or infinite, from 190.000 \xC2\xB5s to "
        "191.990 \xC2\xB5s"},
       {"fill=\"url(#bad)\"", "NaN/inf"}},
      {"one infinite value",
       [&](Waveforms& w, PlotRequest&) { w.vload[19500] = -inf; },
       {"load voltage: 1 value is NaN or infinite"},
       {"fill=\"url(#bad)\""}},
      {"outside the plotted span: marked in the strip",
       [&](Waveforms& w, PlotRequest&) { w.vdhi[500] = nan; },
       {"high-side drain voltage: 1 value is NaN or infinite, from 5.00000 \xC2\xB5s to "
        "5.00000 \xC2\xB5s"},
       {"fill=\"url(#bad)\""}},
      {"constant",
       [&](Waveforms& w, PlotRequest&) { std::fill(w.iload.begin(), w.iload.end(), 8.0); },
       {"load current is constant (8.00000 A) over the plotted span"},
       {"load current (constant)"}},
      {"all zero",
       [&](Waveforms& w, PlotRequest&) { std::fill(w.id2.begin(), w.id2.end(), 0.0); },
       {"high-side current is constant (0 A)"},
       {"(constant)"}},
      {"span past the table",
       [&](Waveforms&, PlotRequest& r) {
         // The table ends at 199.99 µs, so this span lies wholly after it.
         r.from = 1e-3;
         r.to = 2e-3;
       },
       {"no rows of the table lie in the plotted span from 1.00000 ms to 2.00000 ms"},
       {"no rows in this span", "fill=\"url(#empty)\""}},
      {"span between two rows",
       [&](Waveforms&, PlotRequest& r) {
         // Rows stand at 100.000 and 100.010 µs, and both ends fall between them.
         r.from = 100.001e-6;
         r.to = 100.002e-6;
       },
       {"no rows of the table lie in the plotted span"},
       {"no rows in this span"}},
      {"power that overflows",
       [&](Waveforms& w, PlotRequest&) {
         // Each factor is finite, but their product of 1e400 is beyond a double, so the fault
         // appears in the power and not in a column.
         w.vm[19400] = 1e200;
         w.id1[19400] = 1e200;
       },
       {"low-side power is not finite in 1 rows"},
       {"fill=\"url(#bad)\""}},
      {"time not finite",
       [&](Waveforms& w, PlotRequest&) { w.time[100] = w.time[101] = w.time[102] = nan; },
       {"time is NaN or infinite in 3 rows"},
       {}},
      {"time that decreases",
       [&](Waveforms& w, PlotRequest&) { std::swap(w.time[19000], w.time[19001]); },
       {"time decreases at data row 19002"},
       {}},
      {"a column shorter than the rest",
       [&](Waveforms& w, PlotRequest&) { w.iload.resize(15000); },
       {"different numbers of rows; the plot uses the first 15000"},
       {}},
      {"no rows",
       [&](Waveforms& w, PlotRequest&) { w = Waveforms{}; },
       {"the table has no rows"},
       {"no rows"}},
      {"one row",
       [&](Waveforms& w, PlotRequest&) { w = llc(1); },
       {"no switching period found"},
       {}},
      {"no switching",
       [&](Waveforms& w, PlotRequest&) { std::fill(w.vm.begin(), w.vm.end(), 400.0); },
       {"no switching period found", "switch-node voltage is constant"},
       {}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils a fresh table, so no damage carries over to the next.
    Waveforms w = llc(20000);
    PlotRequest request = request_for(c.name);
    c.spoil(w, request);
    // Taken after the spoiling, because a case may replace the table: short tables start at 0 and
    // an empty one gets the instant 0.
    const Window window{w.rows() > 10000 ? 100e-6 : 0, w.time.empty() ? 0 : w.time.back()};
    const Plot plot = render_plot(w, window, request);
    EXPECT_EQ(xml_fault(plot.svg), "");
    EXPECT_TRUE(contains(plot.svg, "Load voltage and current"));
    // Joined so that an expected part may come from whichever warning holds it. Further warnings
    // do not fail a case.
    std::string all;
    for (const std::string& warning : plot.warnings) all += warning + "\n";
    for (const char* part : c.warnings) EXPECT_TRUE(contains(all, part)) << part << " in\n" << all;
    for (const char* part : c.marks) EXPECT_TRUE(contains(plot.svg, part)) << part;
    if (c.warnings.empty()) {
      EXPECT_EQ(all, "");
    }
  }
}

TEST(Plot, SizeStaysBoundedWhateverTheTable) {
  // Two million rows drawn whole.
  Waveforms w = llc(2000000);
  PlotRequest request = request_for("big");
  request.from = 0;
  request.to = w.time.back();
  Plot plot = render_plot(w, whole_window(w), request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  // That is half a byte per row, so the curves cannot be written with a point for each row.
  EXPECT_LT(plot.svg.size(), 1000000u);

  // The worst for the marks: every other pixel column holds a NaN in every quantity, and
  // a hundred thousand phases per switch.
  for (std::size_t i = 0; i < w.rows(); i += 3880) {
    for (std::vector<double>* v : {&w.vm, &w.vdhi, &w.id1, &w.id2, &w.vload, &w.iload}) {
      (*v)[i] = std::nan("");
    }
  }
  for (int k = 0; k < 100000; ++k) {
    const double t = k * 0.2e-6;
    // The phases of the two switches alternate every 0.1 µs and together cover the table's 20 ms.
    request.low_side_phases.push_back({t, t + 0.1e-6, static_cast<Phase>(k % 4)});
    request.high_side_phases.push_back({t + 0.1e-6, t + 0.2e-6, static_cast<Phase>(k % 4)});
  }
  plot = render_plot(w, whole_window(w), request);
  EXPECT_EQ(xml_fault(plot.svg), "");
  // With 200000 phases this leaves five bytes for each, too few for a rectangle apiece, so narrow
  // phases have to be merged or dropped.
  EXPECT_LT(plot.svg.size(), 1000000u);
  // Two million rows in steps of 3880 give 516 spoiled places. Far fewer marks would mean that
  // separate stretches had run together.
  EXPECT_GT(count(plot.svg, "url(#bad)"), 500u);
}

// Random tables of hostile values: the plot is always a well-formed document, with the
// breakdown's charts and a safe operating area's limit drawn on every other table.
TEST(Plot, HostileValuesNeverBreakTheDocument) {
  // The fixed seed gives the same tables on each run, so a failing table number can be reproduced.
  std::mt19937_64 random(1414);
  const double specials[] = {std::nan(""),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             0.0,
                             -0.0,
                             1e-300,
                             1e300};
  // One value in four is a special one; the rest are whole steps from -1000 to 1000 times the
  // scale, so 1e-3 gives -1 to 1.
  const auto pick = [&](double scale) {
    if (random() % 4 == 0) return specials[random() % std::size(specials)];
    return (static_cast<double>(random() % 2001) - 1000) * scale;
  };
  for (int n = 0; n < 150; ++n) {
    Waveforms w;
    // Zero rows is among the possible sizes.
    const std::size_t rows = random() % 3000;
    // Even tables have ascending times 1 ns apart; odd ones draw their times at random, with
    // repeats, reversals and values that are not finite.
    const bool ordered = n % 2 == 0;
    for (std::size_t i = 0; i < rows; ++i) {
      w.time.push_back(ordered ? static_cast<double>(i) * 1e-9 : pick(1e-6));
      w.vm.push_back(pick(1));
      w.vdhi.push_back(pick(1));
      w.id1.push_back(pick(1e-3));
      w.id2.push_back(pick(1e3));
      w.vload.push_back(pick(1));
      w.iload.push_back(pick(1));
    }
    // Byte FF never occurs in UTF-8 and character 01 is not allowed in XML 1.0, so escaping the
    // markup characters alone would not give a valid document.
    PlotRequest request = request_for(std::string("\xFF<&\x01>", 5));
    if (n % 3 == 0) {
      // The ends are drawn independently and may be reversed, NaN or infinite, which sends the
      // choice of span to its fallbacks.
      request.from = pick(1e-6);
      request.to = pick(1e-6);
    }
    // A period that is negative or not finite counts as unknown, and is then looked for in the
    // voltage.
    request.switching_period = n % 5 == 0 ? pick(1e-9) : 0;
    for (int k = 0; k < 20; ++k) {
      request.low_side_phases.push_back({pick(1e-7), pick(1e-7), static_cast<Phase>(k % 4)});
    }
    request.figures = {.low_side_loss_w = pick(1),
                       .high_side_loss_w = pick(1),
                       .load_power_w = pick(1),
                       .switching_loss_percent = pick(1)};
    // Declared outside the branch because the request keeps a pointer to it, which must stay valid
    // until the plot is drawn.
    SafeOperatingArea soa{"\xFF<soa&>.csv", {}, {}};
    if (n % 2 == 1) {
      ChartRequest charts;
      for (SwitchChartData* side : {&charts.low_side, &charts.high_side}) {
        for (int k = 0; k < 30; ++k) {
          side->spans.push_back({pick(1e-9), pick(1e-9), static_cast<Phase>(k % 5)});
        }
      }
      charts.high_side.measured = n % 7 != 0;
      // Both columns grow together and keep equal lengths. This branch sees odd n, so the limit
      // has two or four points.
      for (int k = 0; k < 1 + n % 4; ++k) {
        soa.voltage_v.push_back(pick(1));
        soa.current_a.push_back(pick(1e-3));
      }
      charts.soa = &soa;
      request.charts = charts;
    }
    // An ordered table ends within 3 µs, while the start is drawn from up to 0.1 ms either side of
    // zero, so many windows are reversed.
    const Window window{ordered ? pick(1e-7) : pick(1e-6), rows * 1e-9};
    const Plot plot = render_plot(w, window, request);
    ASSERT_EQ(xml_fault(plot.svg), "") << "table " << n;
    ASSERT_LT(plot.svg.size(), 1000000u);
    // Holds even for a reversed or NaN window, since the choice of span ends with 0 to 1 s when
    // nothing better is left.
    ASSERT_LT(plot.from, plot.to);
  }
}

}  // namespace
}  // namespace rerorev
