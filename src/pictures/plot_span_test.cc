#include "pictures/plot_span.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rerorev {
namespace {

// A switch node that swings 0 V to 400 V with trapezoidal edges, `period` apart, from
// time 0 to `end` at `step`.
Waveforms square_wave(double period, double end, double step) {
  Waveforms w;
  for (double t = 0; t <= end; t += step) {
    const double phase = std::fmod(t, period) / period;
    double v = phase < 0.05   ? phase / 0.05
               : phase < 0.5  ? 1
               : phase < 0.55 ? (0.55 - phase) / 0.05
                              : 0;
    w.time.push_back(t);
    w.vm.push_back(400 * v);
  }
  return w;
}

TEST(PlotSpan, PeriodFromTheSwitchNodeCrossings) {
  const Waveforms w = square_wave(10e-6, 200e-6, 10e-9);
  const auto period = switching_period_from_crossings(w, {100e-6, 199.99e-6});
  ASSERT_TRUE(period.has_value());
  EXPECT_NEAR(*period, 10e-6, 1e-12);
  // One crossing is not a period, nor is a constant or an empty window.
  EXPECT_FALSE(switching_period_from_crossings(w, {100e-6, 110e-6}).has_value());
  Waveforms constant = w;
  std::fill(constant.vm.begin(), constant.vm.end(), 400.0);
  EXPECT_FALSE(switching_period_from_crossings(constant, {0, 200e-6}).has_value());
  EXPECT_FALSE(switching_period_from_crossings(Waveforms{}, {0, 1}).has_value());
  // A column shorter than the time column is read only as far as it goes.
  Waveforms short_vm = w;
  short_vm.vm.resize(5);
  EXPECT_FALSE(switching_period_from_crossings(short_vm, {0, 200e-6}).has_value());
}

TEST(PlotSpan, ChoicesAndFallbacks) {
  const Waveforms w = square_wave(10e-6, 200e-6, 10e-9);
  const Window window{100e-6, 199.99e-6};
  const double nan = std::nan("");
  const struct {
    const char* name;
    SpanRequest request;
    double from, to;
    bool warns;
  } cases[] = {
      {"default: the last two periods", {}, 179.99e-6, 199.99e-6, false},
      {"the caller's period", {std::nullopt, std::nullopt, 4e-6}, 191.99e-6, 199.99e-6, false},
      {"a period longer than half the window",
       {std::nullopt, std::nullopt, 80e-6},
       100e-6,
       199.99e-6,
       false},
      {"both ends", {20e-6, 30e-6, 0}, 20e-6, 30e-6, false},
      {"from alone: two periods on", {20e-6, std::nullopt, 0}, 20e-6, 40e-6, false},
      {"to alone: two periods back", {std::nullopt, 50e-6, 0}, 30e-6, 50e-6, false},
      {"past the table is kept", {300e-6, 400e-6, 0}, 300e-6, 400e-6, false},
      {"reversed", {30e-6, 20e-6, 0}, 179.99e-6, 199.99e-6, true},
      {"empty", {30e-6, 30e-6, 0}, 179.99e-6, 199.99e-6, true},
      {"not a number", {nan, 30e-6, 0}, 179.99e-6, 199.99e-6, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    const PlotSpan span = choose_plot_span(w, window, c.request, warnings);
    EXPECT_NEAR(span.from, c.from, 1e-11) << c.name;
    EXPECT_NEAR(span.to, c.to, 1e-11) << c.name;
    EXPECT_EQ(!warnings.empty(), c.warns) << c.name;
  }
}

TEST(PlotSpan, NoPeriodShowsTheWholeWindow) {
  Waveforms w = square_wave(10e-6, 200e-6, 10e-9);
  std::fill(w.vm.begin(), w.vm.end(), 0.0);
  std::vector<std::string> warnings;
  const PlotSpan span = choose_plot_span(w, {100e-6, 199.99e-6}, {}, warnings);
  EXPECT_EQ(span.from, 100e-6);
  EXPECT_EQ(span.to, 199.99e-6);
  EXPECT_EQ(span.switching_period, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no switching period"), std::string::npos);

  // A window of one instant, and one that is not finite, still give a span to draw.
  for (const Window& odd : {Window{5e-6, 5e-6}, Window{0, 0}, Window{std::nan(""), 1}}) {
    warnings.clear();
    const PlotSpan s = choose_plot_span(Waveforms{}, odd, {}, warnings);
    EXPECT_LT(s.from, s.to);
    EXPECT_TRUE(std::isfinite(s.from) && std::isfinite(s.to));
  }
}

// A window that ends at an infinity (a table time that reads inf) or is longer than a
// double measures: the finite times of its rows, a finite length.
TEST(PlotSpan, WindowWithoutAFiniteLength) {
  const double inf = std::numeric_limits<double>::infinity();
  const double largest = std::numeric_limits<double>::max();
  const struct {
    std::vector<double> time;
    Window window;
    double from, to;
  } cases[] = {
      {{0, 1e-6, 2e-6, inf}, {0, inf}, 0, 2e-6},
      {{-inf, 1e-6, 2e-6}, {-inf, 2e-6}, 1e-6, 2e-6},
      {{-largest, 0, largest}, {-largest, largest}, -largest / 2, largest / 2},
      {{4.857e-312}, {0, inf}, 4.857e-312 * (1 - 1e-6), 4.857e-312 * (1 + 1e-6)},  // one row
      {{inf}, {0, inf}, 0, 1},
  };
  for (const auto& c : cases) {
    Waveforms w;
    w.time = c.time;
    w.vm.assign(c.time.size(), 1.0);
    std::vector<std::string> warnings;
    const PlotSpan s = choose_plot_span(w, c.window, {}, warnings);
    EXPECT_DOUBLE_EQ(s.from, c.from) << c.time.size();
    EXPECT_DOUBLE_EQ(s.to, c.to) << c.time.size();
    EXPECT_TRUE(std::isfinite(s.to - s.from));
    EXPECT_NE(warnings.back().find("is not a finite length of time"), std::string::npos);
  }
}

}  // namespace
}  // namespace rerorev
