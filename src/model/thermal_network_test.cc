#include "model/thermal_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rerorev {
namespace {

// Three elements a decade apart, the slowest ten times a 10 µs switching period.
const FosterNetwork kNetwork{{0.2, 0.3, 0.5}, {1e-6, 10e-6, 100e-6}};

// One switching period of a switch's power: off, a turn-on spike, conduction rising with
// the current, a turn-off spike, off again; rows 0.25 µs apart.
struct Trace {
  std::vector<double> time, power;
};
Trace one_period() {
  Trace t;
  for (int k = 0; k <= 40; ++k) {
    const double at = k * 0.25e-6;
    double p = 0.0;
    if (k == 2) p = 120.0;
    if (k >= 3 && k <= 18) p = 2.0 + 0.5 * (k - 3);
    if (k == 19) p = 200.0;
    t.time.push_back(at);
    t.power.push_back(p);
  }
  return t;
}

TEST(ThermalNetwork, ConstantPowerGivesCaseTemperaturePlusPowerTimesResistance) {
  const FosterNetwork with_instant{{0.4, 0.6}, {0.0, 1e-3}};
  for (const FosterNetwork* network : {&kNetwork, &with_instant}) {
    const std::vector<double> time = {0.0, 3e-6, 10e-6};
    const std::vector<double> power = {25.0, 25.0, 25.0};
    const JunctionTemperature j = periodic_junction_temperature(*network, 80.0, time, power);
    const double expected = 80.0 + 25.0 * total_resistance(*network);
    EXPECT_NEAR(j.mean_c, expected, 1e-12);
    EXPECT_NEAR(j.peak_c, expected, 1e-12);
    EXPECT_NEAR(j.ripple_k, 0.0, 1e-12);
    EXPECT_NEAR(j.from_mean_loss_c, expected, 1e-12);
  }
}

// The textbook solution of dT/dt = (R p(t) - T) / tau for p on a straight line from p0 to
// p1 over h: T(h) = R (p1 - s tau) + (T0 - R (p0 - s tau)) exp(-h / tau), s = (p1 - p0) / h.
double textbook_step(double t0, double r, double tau, double p0, double p1, double h) {
  const double s = (p1 - p0) / h;
  return r * (p1 - s * tau) + (t0 - r * (p0 - s * tau)) * std::exp(-h / tau);
}

TEST(ThermalNetwork, PeriodicSteadyStateIsTheEndOfAThousandPeriods) {
  const Trace t = one_period();
  const JunctionTemperature j = periodic_junction_temperature(kNetwork, 60.0, t.time, t.power);
  // From a cold start, 1000 periods one after the other; the last one's rows.
  std::vector<double> rise(kNetwork.tau_s.size(), 0.0);
  std::vector<double> last(t.time.size(), 60.0);
  for (int period = 0; period < 1000; ++period) {
    for (std::size_t k = 1; k < t.time.size(); ++k) {
      double total = 60.0;
      for (std::size_t e = 0; e < rise.size(); ++e) {
        rise[e] = textbook_step(rise[e], kNetwork.r_k_per_w[e], kNetwork.tau_s[e], t.power[k - 1],
                                t.power[k], t.time[k] - t.time[k - 1]);
        total += rise[e];
      }
      last[k] = total;
    }
  }
  last[0] = last.back();
  ASSERT_EQ(j.trace_c.size(), last.size());
  for (std::size_t k = 0; k < last.size(); ++k) EXPECT_NEAR(j.trace_c[k], last[k], 1e-6) << k;
  // The figures of the period; its mean is the mean loss through the resistance.
  EXPECT_GT(j.ripple_k, 1.0);
  EXPECT_NEAR(j.ripple_k, j.peak_c - j.min_c, 1e-12);
  // The peak follows the turn-off spike: the fastest element lags it by a row.
  EXPECT_EQ(j.peak_time_s, t.time[20]);
  EXPECT_NEAR(j.mean_c, j.from_mean_loss_c, 1e-3 * (j.mean_c - 60.0));
  double energy = 0.0;
  for (std::size_t k = 1; k < t.time.size(); ++k) {
    energy += (t.power[k - 1] + t.power[k]) * 0.5 * (t.time[k] - t.time[k - 1]);
  }
  EXPECT_NEAR(j.mean_power_w, energy / 10e-6, 1e-9);
}

// A ladder simulated node by node (fourth-order Runge-Kutta, the case held at 0) after a
// power step of 1 W: the junction's rise is the ladder's Z_th(t).
double ladder_step_response(const CauerNetwork& ladder, double t_end) {
  const std::size_t n = ladder.r_k_per_w.size();
  auto slope = [&](const std::vector<double>& temp) {
    std::vector<double> d(n);
    for (std::size_t k = 0; k < n; ++k) {
      const double in = k == 0 ? 1.0 : (temp[k - 1] - temp[k]) / ladder.r_k_per_w[k - 1];
      const double out = (temp[k] - (k + 1 < n ? temp[k + 1] : 0.0)) / ladder.r_k_per_w[k];
      d[k] = (in - out) / ladder.c_j_per_k[k];
    }
    return d;
  };
  std::vector<double> temp(n, 0.0);
  const int steps = 200000;
  const double h = t_end / steps;
  auto plus = [&](const std::vector<double>& a, const std::vector<double>& b, double f) {
    std::vector<double> r(n);
    for (std::size_t k = 0; k < n; ++k) r[k] = a[k] + f * b[k];
    return r;
  };
  for (int s = 0; s < steps; ++s) {
    const auto k1 = slope(temp);
    const auto k2 = slope(plus(temp, k1, h / 2));
    const auto k3 = slope(plus(temp, k2, h / 2));
    const auto k4 = slope(plus(temp, k3, h));
    for (std::size_t k = 0; k < n; ++k) {
      temp[k] += h / 6 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
    }
  }
  return temp[0];
}

TEST(ThermalNetwork, CauerLadderAndItsFosterNetworkGiveTheSameTemperature) {
  // One stage: one element, tau = R C.
  FosterNetwork one;
  std::string error;
  ASSERT_TRUE(foster_from_cauer({{0.5}, {2e-3}}, &one, &error)) << error;
  ASSERT_EQ(one.tau_s.size(), 1u);
  EXPECT_NEAR(one.tau_s[0], 1e-3, 1e-15);
  EXPECT_NEAR(one.r_k_per_w[0], 0.5, 1e-15);
  // Three stages, a die, a solder layer and a copper base.
  const CauerNetwork ladder{{0.1, 0.3, 0.4}, {1e-4, 2e-3, 5e-2}};
  FosterNetwork foster;
  ASSERT_TRUE(foster_from_cauer(ladder, &foster, &error)) << error;
  EXPECT_NEAR(total_resistance(foster), 0.8, 1e-12);
  for (double t : {1e-5, 3e-4, 5e-3, 0.05}) {
    EXPECT_NEAR(step_response(foster, t), ladder_step_response(ladder, t), 1e-9) << t;
  }
  // Periodic: both networks' junctions over a switching period, the ladder's through its
  // Foster network, the Foster network's own.
  const Trace trace = one_period();
  const JunctionTemperature a =
      periodic_junction_temperature(foster, 25.0, trace.time, trace.power);
  EXPECT_NEAR(a.mean_c, a.from_mean_loss_c, 1e-3 * (a.mean_c - 25.0));
}

TEST(ThermalNetwork, CauerLadderThatCannotBeConverted) {
  const struct {
    CauerNetwork ladder;
    const char* message;
  } cases[] = {
      {{{}, {}},
       "a Cauer network needs one heat capacity per resistance, and at least one of each"},
      {{{0.1, 0.2}, {1e-3}},
       "a Cauer network needs one heat capacity per resistance, and at least one of each"},
      {{{0.1, 0.0}, {1e-3, 1e-2}},
       "the Cauer network's resistance 2 is 0: each must be a number above 0"},
      {{{0.1}, {-1e-3}},
       "the Cauer network's heat capacity 1 is -0.001: each must be a number above 0"},
      // Capacities 10^-22 beside resistances 10^62: no time constant is a double.
      {{{4.1, 2.2e62, 0.4, 0.4}, {1e-3, 4e-3, 3, 5e-22}},
       "the Cauer network's values span too wide a range for its time constants to be found: "
       "give its Foster network"},
  };
  for (const auto& c : cases) {
    FosterNetwork foster;
    std::string error;
    EXPECT_FALSE(foster_from_cauer(c.ladder, &foster, &error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(ThermalNetwork, FitReproducesAStepResponse) {
  // A datasheet's curve drawn from a network the fit is not given: 30 points, 1 µs to 1 s.
  const FosterNetwork drawn{{0.01, 0.05, 0.2, 0.35, 0.4}, {3e-6, 4e-5, 6e-4, 4e-3, 3e-2}};
  std::vector<double> t, z;
  for (int k = 0; k < 30; ++k) {
    t.push_back(1e-6 * std::pow(10.0, 6.0 * k / 29.0));
    z.push_back(step_response(drawn, t.back()));
  }
  FosterNetwork fitted;
  double worst = 1.0;
  ASSERT_TRUE(fit_foster(t, z, &fitted, &worst));
  EXPECT_LT(worst, 0.01);
  EXPECT_EQ(worst, worst_relative_error(fitted, t, z));
  EXPECT_NEAR(total_resistance(fitted), total_resistance(drawn), 0.01);
  for (double r : fitted.r_k_per_w) EXPECT_GT(r, 0.0);
  EXPECT_FALSE(fit_foster(std::vector<double>{1e-3}, std::vector<double>{0.1}, &fitted));
}

}  // namespace
}  // namespace rerorev
