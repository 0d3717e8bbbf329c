/*
 * Measures the switching period as the mean spacing of the switch-node voltage's rising mid-level
 * crossings, and chooses from it the stretch of time to draw. The choice runs in stages, each
 * repairing what the one before may leave: the request or the default, then the finite row times
 * if an end or the length is not finite, then a small widening if the ends do not ascend. That
 * order gives a finite span with its start below its end.
 */
#include "pictures/plot_span.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pictures/number_format.h"

namespace rerorev {
namespace {

bool finite(double x) noexcept {
  return std::isfinite(x);
}

// Both ends count as inside. A NaN time fails both comparisons, but an infinite one can pass in an
// infinite window, hence the extra finite checks on time.
bool in_window(double t, const Window& window) noexcept {
  return t >= window.from && t <= window.to;
}

std::string time_text(double t) {
  return format_si(t, 6, "s");
}

}  // namespace

std::optional<double> switching_period_from_crossings(const Waveforms& waveforms,
                                                      const Window& window) {
  const std::size_t rows = std::min(waveforms.time.size(), waveforms.vm.size());
  double lowest = 0;
  double highest = 0;
  bool any = false;
  for (std::size_t i = 0; i < rows; ++i) {
    const double t = waveforms.time[i];
    const double v = waveforms.vm[i];
    if (!in_window(t, window) || !finite(v)) continue;
    if (!any) {
      lowest = highest = v;
      any = true;
    }
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  if (!any || !(highest > lowest)) return std::nullopt;
  // Halved before adding, so that two huge values cannot overflow: 0 V and 400 V give 200 V.
  const double mid = lowest / 2 + highest / 2;

  std::size_t crossings = 0;
  double first = 0;
  double last = 0;
  bool have_previous = false;
  double previous_t = 0;
  double previous_v = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const double t = waveforms.time[i];
    const double v = waveforms.vm[i];
    if (!in_window(t, window) || !finite(v) || !finite(t)) {
      // Forgetting the previous row keeps an edge from being interpolated across a gap.
      have_previous = false;
      continue;
    }
    // Strictly below, then at or above: a row exactly on the level counts once. It also keeps the
    // divisor below positive.
    if (have_previous && previous_v < mid && v >= mid && t > previous_t) {
      // With the level at 200 V, 100 V at 10 ns and 300 V at 20 ns cross at 15 ns.
      const double at = previous_t + (t - previous_t) * ((mid - previous_v) / (v - previous_v));
      if (crossings == 0) first = at;
      if (crossings > 0 && !(at > last)) return std::nullopt;  // time runs backwards
      last = at;
      ++crossings;
    }
    have_previous = true;
    previous_t = t;
    previous_v = v;
  }
  if (crossings < 2) return std::nullopt;
  // Crossings at 5, 15 and 25 µs enclose two periods: 20 µs / 2 = 10 µs.
  const double period = (last - first) / static_cast<double>(crossings - 1);
  if (!(period > 0) || !finite(period)) return std::nullopt;
  return period;
}

PlotSpan choose_plot_span(const Waveforms& waveforms, const Window& window,
                          const SpanRequest& request, std::vector<std::string>& warnings) {
  PlotSpan span;
  span.switching_period = request.switching_period > 0 && finite(request.switching_period)
                              ? request.switching_period
                              : switching_period_from_crossings(waveforms, window).value_or(0);
  const double period = span.switching_period;

  const auto default_span = [&] {
    PlotSpan d = span;
    d.to = window.to;
    // A window of 100 to 199.99 µs starts at 179.99 µs for a 10 µs period; for 80 µs the start
    // would be 39.99 µs and is held at 100 µs.
    d.from = period > 0 ? std::max(window.from, window.to - 2 * period) : window.from;
    return d;
  };

  const bool from_given = request.from.has_value();
  const bool to_given = request.to.has_value();
  if (!from_given && !to_given) {
    if (period <= 0) {
      warnings.push_back(
          "no switching period found in the switch-node voltage; the plot shows the whole "
          "window");
    }
    span = default_span();
  } else if ((from_given && !finite(*request.from)) || (to_given && !finite(*request.to))) {
    warnings.push_back("a plot span end is not a finite time; the plot shows the default span");
    span = default_span();
  } else {
    // One end alone reaches two periods (or the window's length) from the other.
    const double reach = period > 0 ? 2 * period : window.to - window.from;
    span.from = from_given ? *request.from : *request.to - reach;
    span.to = to_given ? *request.to : *request.from + reach;
    // Negating the comparison rejects NaN as well as equal or reversed ends.
    if (!(span.from < span.to) || !finite(span.to - span.from)) {
      warnings.push_back("the plot span from " + time_text(span.from) + " to " +
                         time_text(span.to) + " is empty; the plot shows the default span");
      span = default_span();
    }
  }
  // A window that ends at an infinite time (a table whose time reads inf) or is wider than
  // a double can measure: the finite times of its rows, within what a double's difference
  // holds.
  if (!finite(span.from) || !finite(span.to) || !finite(span.to - span.from)) {
    // Starting the extremes crossed over makes lowest <= highest mean that a row was found.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const double t : waveforms.time) {
      if (!finite(t) || !in_window(t, window)) continue;
      lowest = std::min(lowest, t);
      highest = std::max(highest, t);
    }
    warnings.push_back("the plot span from " + time_text(span.from) + " to " + time_text(span.to) +
                       " is not a finite length of time; the plot shows " +
                       (lowest <= highest ? "the finite times of the window's rows" : "0 to 1 s"));
    // Ends within half the largest double differ by at most the largest double.
    constexpr double kHalfLargest = std::numeric_limits<double>::max() / 2;
    span.from = lowest <= highest ? std::max(lowest, -kHalfLargest) : 0.0;
    span.to = lowest <= highest ? std::min(highest, kHalfLargest) : 1.0;
  }
  // A window of one instant still gets a span a plot can be drawn over.
  if (!(span.from < span.to)) {
    const double centre = span.from;
    // One millionth of the time to each side, 5 ps at 5 µs; zero has no magnitude to scale, so it
    // gets 1 ns.
    const double half = centre != 0 && finite(centre) ? std::fabs(centre) * 1e-6 : 1e-9;
    span.from = centre - half;
    span.to = centre + half;
    // The widening can round away at a tiny time or overflow at a huge one.
    if (!(span.from < span.to) || !finite(span.from) || !finite(span.to)) {
      span.from = 0;
      span.to = 1;
    }
  }
  return span;
}

}  // namespace rerorev
