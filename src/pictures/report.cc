/*
 * Builds an HTML page of switch-loss results in one string, appended from top to bottom, with the
 * style sheet and the SVG pictures placed inline. Names, cell texts, settings and warnings pass
 * through an escaping helper, while tags, styles and SVG are appended as they are. Small helpers
 * each append one piece (a cell, a table, a row of figures) to the same output string, so the
 * order of the calls is the order on the page. The helpers keep no state between calls.
 */
#include "pictures/report.h"

#include <algorithm>
#include <cmath>

#include "pictures/escape.h"
#include "pictures/number_format.h"
#include "util/shortest.h"

namespace rerorev {
namespace {

// Screen first; on paper an A4 page holds the heading, the figures and the plot, and the
// tables follow. Only the system's own fonts are named.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #f3f3f3; color: #1d1d1d;
  font: 14px/1.45 "DejaVu Sans", Arial, Helvetica, sans-serif; }
main { max-width: 1240px; margin: 0 auto; padding: 20px 28px 28px; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 2px; }
h2 { font-size: 16px; margin: 22px 0 8px; padding-bottom: 3px; border-bottom: 1px solid #cccccc; }
h3 { font-size: 14px; margin: 14px 0 6px; }
.table-name { margin: 0; color: #444444; word-break: break-all; }
table { border-collapse: collapse; margin: 0 0 10px; }
caption { text-align: left; font-weight: bold; padding: 4px 0; }
th, td { border: 1px solid #d0d0d0; padding: 3px 9px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.figures td.exact { color: #555555; font-family: "DejaVu Sans Mono", monospace; font-size: 12px; }
.plot svg { display: block; width: 100%; height: auto; }
.plot.chart { margin-top: 16px; }
.warnings li { color: #8a1c00; }
.none { color: #666666; font-style: italic; }
footer { margin-top: 18px; color: #777777; font-size: 12px; }
)";

// On paper every picture, the plot and each chart, spans the printable width (its text at
// 7 pt or more, pictures/canvas.h) and prints whole on one page.
constexpr std::string_view kPrintStyle = R"(@media print {
  body { background: #ffffff; font-size: 9.5pt; }
  main { max-width: none; padding: 0; }
  h1 { font-size: 15pt; }
  h2 { font-size: 11pt; margin: 10pt 0 5pt; break-after: avoid; }
  .plot { break-inside: avoid; }
  table, tr, caption { break-inside: avoid; }
  th, td { padding: 1.5pt 5pt; }
  .figures td.exact { font-size: 8.5pt; }
}
)";

// For text between tags only: markup passed through here would show on the page as literal
// characters.
void add(std::string& out, std::string_view text) {
  append_escaped(out, text);
}

// A cell that holds a number alone is aligned to the right.
bool looks_numeric(std::string_view cell) {
  // Only the first character, and for a sign or point the length, is looked at. So "12.5 mW" and
  // "-3" count as numeric, while a lone "-" used as a dash does not.
  if (cell.empty()) return false;
  const char c = cell.front();
  return (c >= '0' && c <= '9') || ((c == '-' || c == '+' || c == '.') && cell.size() > 1);
}

// `tag` is "th" or "td". Its second letter tells them apart, so a heading such as "2nd harmonic"
// keeps the left alignment of headings.
void table_cell(std::string& out, const char* tag, std::string_view text) {
  out += '<';
  out += tag;
  if (tag[1] == 'd' && looks_numeric(text)) out += " class=\"number\"";
  out += '>';
  add(out, text);
  out += "</";
  out += tag;
  out += '>';
}

void write_table(std::string& out, const ReportTable& table) {
  out += "<table>\n";
  if (!table.title.empty()) {
    out += "<caption>";
    add(out, table.title);
    out += "</caption>\n";
  }
  // The widest of the header and the rows sets the column count, and shorter ones are filled with
  // empty cells so the borders stay complete. With 2 headings and a row of 3 cells, the width is 3
  // and the third heading is blank.
  std::size_t width = table.header.size();
  for (const auto& row : table.rows) width = std::max(width, row.size());
  if (!table.header.empty()) {
    out += "<thead><tr>";
    for (std::size_t i = 0; i < width; ++i) {
      table_cell(out, "th", i < table.header.size() ? std::string_view(table.header[i]) : "");
    }
    out += "</tr></thead>\n";
  }
  out += "<tbody>\n";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (std::size_t i = 0; i < width; ++i) {
      table_cell(out, "td", i < row.size() ? std::string_view(row[i]) : "");
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// `exact` decides whether the row has a value. When it is NaN, `shown` is dropped, so callers can
// format the figure without testing it first. An infinity is not caught here and is printed like a
// number.
void figure_row(std::string& out, std::string_view name, std::string_view shown, double exact,
                std::string_view unit) {
  out += "<tr><th>";
  add(out, name);
  out += "</th><td class=\"number\">";
  if (std::isnan(exact)) {  // a quantity the table does not hold
    out += "not measured</td><td class=\"exact\"></td></tr>\n";
    return;
  }
  add(out, shown);
  out += "</td><td class=\"exact\">";
  add(out, shortest_text(exact));
  out += ' ';
  add(out, unit);
  out += "</td></tr>\n";
}

// The plot without its XML declaration.
std::string_view svg_element(std::string_view svg) {
  // An XML declaration has no place inside an HTML body. One that is never closed leaves an empty
  // view, and the section then has no picture. The result points into the caller's text and must
  // not outlive it.
  if (svg.substr(0, 5) == "<?xml") {
    const std::size_t end = svg.find("?>");
    svg.remove_prefix(end == std::string_view::npos ? svg.size() : end + 2);
  }
  while (!svg.empty() && (svg.front() == '\n' || svg.front() == '\r' || svg.front() == ' ')) {
    svg.remove_prefix(1);
  }
  return svg;
}

}  // namespace

std::string render_report(const ReportInput& input, std::string_view svg) {
  std::string out;
  out.reserve(svg.size() + 16384);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>Switch losses: ";
  add(out, input.table_name);
  out += "</title>\n<style>";
  out += kStyle;
  // The page margin comes from a constant, so it is joined in here instead of standing in the
  // style literals. The print rules must follow kStyle: selectors such as `body` weigh the same in
  // both, and the later rule wins.
  out += "@page { size: A4 portrait; margin: " + std::to_string(kPrintMarginMm) + "mm; }\n";
  out += kPrintStyle;
  out += "</style>\n</head>\n<body>\n<main>\n";

  out += "<header>\n<h1>Switch losses of the LLC half bridge</h1>\n<p class=\"table-name\">Table: ";
  add(out, input.table_name.empty() ? "(unnamed table)" : input.table_name);
  out += "</p>\n</header>\n";

  const LossFigures& f = input.figures;
  out += "<section class=\"figures\">\n<h2>Figures</h2>\n<table>\n";
  out += "<thead><tr><th>quantity</th><th>value</th><th>as computed</th></tr></thead>\n<tbody>\n";
  // Each figure is given twice: rounded to six digits for reading, and in full from the same
  // double.
  figure_row(out, "Low-side switch loss", format_si(f.low_side_loss_w, 6, "W"), f.low_side_loss_w,
             "W");
  figure_row(out, "High-side switch loss", format_si(f.high_side_loss_w, 6, "W"),
             f.high_side_loss_w, "W");
  figure_row(out, "Load power", format_si(f.load_power_w, 6, "W"), f.load_power_w, "W");
  // A percentage takes no SI prefix, so it is rounded to significant digits and the sign is added
  // by hand.
  figure_row(out, "Switching loss", format_significant(f.switching_loss_percent, 6) + " %",
             f.switching_loss_percent, "%");
  out += "</tbody>\n</table>\n</section>\n";

  // Without budget tables the whole section is left out, heading included, unlike the breakdown
  // and the settings, which keep their heading and say that there is nothing.
  if (!input.budget.empty()) {
    out += "<section class=\"budget\">\n<h2>Power budget and output</h2>\n";
    for (const ReportTable& table : input.budget) write_table(out, table);
    out += "</section>\n";
  }

  out += "<section class=\"plot\">\n<h2>Waveforms</h2>\n";
  out += svg_element(svg);
  out += "</section>\n";
  // Chart markup goes in whole, without the trimming the plot gets, so whatever precedes its svg
  // element stays in the page.
  for (const Chart& chart : input.charts) {
    out += "<section class=\"plot chart\">\n";
    out += chart.svg;
    out += "</section>\n";
  }

  out += "<section class=\"breakdown\">\n<h2>Loss breakdown</h2>\n";
  if (input.tables.empty()) {
    out += "<p class=\"none\">The breakdown did not run.</p>\n";
  }
  for (const ReportTable& table : input.tables) write_table(out, table);
  out += "</section>\n";

  out += "<section class=\"settings\">\n<h2>Settings</h2>\n";
  if (input.settings.empty()) {
    out += "<p class=\"none\">No settings given.</p>\n";
  } else {
    out += "<table>\n<tbody>\n";
    // Values are written without the number class, so they stay left-aligned even when numeric, in
    // the order of the input.
    for (const ReportSetting& s : input.settings) {
      out += "<tr><th>";
      add(out, s.key);
      out += "</th><td>";
      add(out, s.value);
      out += "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
  out += "</section>\n";

  if (!input.warnings.empty()) {
    out += "<section class=\"warnings\">\n<h2>Warnings</h2>\n<ul>\n";
    for (const std::string& w : input.warnings) {
      out += "<li>";
      add(out, w);
      out += "</li>\n";
    }
    out += "</ul>\n</section>\n";
  }
  if (!input.program.empty()) {
    out += "<footer>Written by ";
    add(out, input.program);
    out += ".</footer>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace rerorev
