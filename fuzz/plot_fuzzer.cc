// Arbitrary bytes as a table to draw. The input is cut into:
//   byte 0:       the length n of the table's name (0 to 255), then n bytes of the name;
//   8 x 8 bytes:  doubles for the window (from, to), the plot span (from, to), the
//                 switching period and three figures;
//   1 byte:       flags: bit 0 the span's from is given, bit 1 its to, bit 2 the table's
//                 time is made increasing (row index x the step) rather than read, bit 3
//                 the breakdown's charts are drawn, bit 4 with a safe operating area;
//   the rest:     rows of seven doubles (time, vm, vdhi, id1, id2, vload, iload); every
//                 fourth row's first two values also make a phase span of the low side,
//                 and, for the charts, a cycle of both switches (its start, and the row's
//                 five other values as its phases' energies); the first rows' values are
//                 also the phases' powers and shares and the area's points.
// The plot, its charts and the report must be written whatever the values: a document
// that starts and ends as it should, valid UTF-8, under 1 MB, with a span from < to.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "pictures/plot.h"
#include "pictures/report.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t left() const { return size_ - at_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  double real() {
    double v = 0;
    if (left() >= sizeof v) {
      std::memcpy(&v, data_ + at_, sizeof v);
      at_ += sizeof v;
    } else {
      at_ = size_;
    }
    return v;
  }
  std::string text(std::size_t n) {
    n = std::min(n, left());
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Well-formed UTF-8 (the escaping replaces anything else).
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  rerorev::PlotRequest request;
  request.table_name = in.text(in.byte());
  rerorev::Window window;
  window.from = in.real();
  window.to = in.real();
  const double span_from = in.real();
  const double span_to = in.real();
  request.switching_period = in.real();
  request.figures = {.low_side_loss_w = in.real(),
                     .high_side_loss_w = in.real(),
                     .load_power_w = in.real(),
                     .switching_loss_percent = 0.27};
  const std::uint8_t flags = in.byte();
  if ((flags & 1) != 0) request.from = span_from;
  if ((flags & 2) != 0) request.to = span_to;
  const bool made_time = (flags & 4) != 0;

  rerorev::Waveforms w;
  for (std::size_t row = 0; in.left() >= 7 * sizeof(double); ++row) {
    const double t = in.real();
    w.time.push_back(made_time ? static_cast<double>(row) * 1e-8 : t);
    w.vm.push_back(in.real());
    w.vdhi.push_back(in.real());
    w.id1.push_back(in.real());
    w.id2.push_back(in.real());
    w.vload.push_back(in.real());
    w.iload.push_back(in.real());
    if (row % 4 == 0) {
      request.low_side_phases.push_back({t, w.vm.back(), static_cast<rerorev::Phase>(row / 4 % 4)});
    }
  }

  if ((flags & 8) != 0) {
    rerorev::ChartRequest charts;
    for (rerorev::SwitchChartData* d : {&charts.low_side, &charts.high_side}) {
      d->spans = request.low_side_phases;
      for (std::size_t row = 0; row < w.time.size(); row += 4) {
        d->cycle_start_s.push_back(w.time[row]);
        d->cycle_energy_j.push_back({w.vm[row], w.vdhi[row], w.id1[row], w.id2[row], w.vload[row]});
      }
      d->last_cycle_end_s = w.time.empty() ? 0 : w.time.back();
      d->total_w = window.to;
    }
    for (std::size_t k = 0; k < rerorev::kPhaseCount && k < w.time.size(); ++k) {
      charts.low_side.power_w[k] = w.vm[k];
      charts.low_side.share_percent[k] = w.id1[k];
      charts.high_side.power_w[k] = w.vdhi[k];
      charts.high_side.share_percent[k] = w.id2[k];
    }
    charts.high_side.measured = (flags & 32) == 0;
    request.charts = std::move(charts);
  }
  rerorev::SafeOperatingArea soa;
  if ((flags & 16) != 0 && request.charts) {
    soa.name = request.table_name;
    // As the area's reader gives it: voltages rising, every value above zero and finite.
    for (std::size_t row = 0; row < w.time.size() && row < 8; ++row) {
      const double v = w.vload[row];
      const double i = w.iload[row];
      if (!(v > 0 && i > 0 && std::isfinite(v) && std::isfinite(i))) continue;
      if (!soa.voltage_v.empty() && !(v > soa.voltage_v.back())) continue;
      soa.voltage_v.push_back(v);
      soa.current_a.push_back(i);
    }
    request.charts->soa = &soa;
  }

  const rerorev::Plot plot = rerorev::render_plot(w, window, request);
  const std::string_view svg = plot.svg;
  fuzz::require(svg.substr(0, 5) == "<?xml", "the SVG starts with its declaration");
  fuzz::require(svg.size() >= 7 && svg.substr(svg.size() - 7) == "</svg>\n",
                "the SVG ends with its root's end tag");
  fuzz::require(svg.size() < 1000000, "the SVG is under 1 MB");
  fuzz::require(valid_utf8(svg), "the SVG is valid UTF-8");
  fuzz::require(plot.from < plot.to && std::isfinite(plot.from) && std::isfinite(plot.to),
                "the plotted span is a finite interval");

  rerorev::ReportInput report;
  report.table_name = request.table_name;
  report.figures = request.figures;
  report.warnings = plot.warnings;
  report.tables = {{request.table_name, {request.table_name}, {{request.table_name, "1"}}}};
  report.charts = plot.charts;
  for (const rerorev::Chart& c : plot.charts) {
    fuzz::require(c.svg.substr(0, 4) == "<svg" && c.svg.size() < 1000000 && valid_utf8(c.svg),
                  "each chart is a whole SVG element, under 1 MB, valid UTF-8");
  }
  const std::string page = rerorev::render_report(report, plot.panels);
  fuzz::require(valid_utf8(page), "the report is valid UTF-8");
  fuzz::require(page.find("</html>") != std::string::npos, "the report is whole");
  return 0;
}
