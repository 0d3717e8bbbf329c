#include "model/output_capacitance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace rerorev {
namespace {

// A GaN-like datasheet curve: 1 nF at 1 V falling steeply to 150 pF at 100 V and 60 pF at
// 400 V, with two pieces whose exponents are exactly -1 and -2 (where the closed forms of
// the charge and of the energy change shape).
const OutputCapacitance& gan_curve() {
  static const OutputCapacitance c = OutputCapacitance::curve(
      {1, 2, 4, 10, 100, 400, 600}, {1e-9, 0.5e-9, 0.125e-9, 0.1e-9, 0.15e-9, 60e-12, 55e-12});
  return c;
}

// The integrals by Simpson's rule on many sub-intervals of each piece (in log v, where a
// piece is smooth), as a second implementation of the closed forms.
double simpson_piece(const OutputCapacitance& c, double from, double to, int power) {
  const int n = 2000;
  const double a = std::log(from), b = std::log(to), h = (b - a) / n;
  auto f = [&](double s) {
    const double u = std::exp(s);
    return std::pow(u, power) * c.capacitance(u) * u;  // du = u ds
  };
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
  return sum * h / 3;
}

double simpson(const OutputCapacitance& c, double from, double to, int power) {
  double sum = 0;
  for (double v : c.voltage_v()) {
    if (v <= from || v >= to) continue;
    sum += simpson_piece(c, from, v, power);
    from = v;
  }
  return sum + simpson_piece(c, from, to, power);
}

TEST(OutputCapacitance, ConstantIsExact) {
  const OutputCapacitance c = OutputCapacitance::constant(150e-12);
  EXPECT_FALSE(c.none());
  for (double v : {-2.0, 0.0, 0.5, 1.0, 45.0, 400.0}) {
    EXPECT_EQ(c.capacitance(v), 150e-12) << v;
    EXPECT_EQ(c.charge(v), 150e-12 * v) << v;
    EXPECT_EQ(c.energy(v), 150e-12 * v * v / 2) << v;
  }
  // 150 pF at 400 V: 12 µJ stored, 60 nC held.
  EXPECT_NEAR(c.energy(400), 12e-6, 1e-18);
  EXPECT_NEAR(c.charge(400), 60e-9, 1e-21);
  const OutputCapacitance zero = OutputCapacitance::constant(0);
  EXPECT_TRUE(zero.none());
  EXPECT_EQ(zero.energy(400), 0.0);
  EXPECT_TRUE(OutputCapacitance().none());
  EXPECT_EQ(OutputCapacitance().charge(400), 0.0);
}

TEST(OutputCapacitance, CurveFollowsTheLogLogLines) {
  const OutputCapacitance& c = gan_curve();
  struct Case {
    double voltage, capacitance;
  };
  const Case cases[] = {
      {1, 1e-9},
      {100, 0.15e-9},
      {600, 55e-12},  // at the points
      {0.2, 1e-9},
      {0, 1e-9},
      {-3, 1e-9},                               // below the first: its value
      {1e4, 55e-12},                            // above the last: its value
      {std::sqrt(2.0), std::sqrt(0.5) * 1e-9},  // half-way in log v and log C
      {200, std::sqrt(0.15e-9 * 60e-12)},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(c.capacitance(k.voltage), k.capacitance, 1e-12 * k.capacitance) << k.voltage;
  }
  EXPECT_TRUE(std::isnan(c.capacitance(std::numeric_limits<double>::quiet_NaN())));
}

// The charge and the energy against quadrature over every piece, the ones of exponent -1
// and -2 among them, and over the constant ends; accurate to far better than 1e-6.
TEST(OutputCapacitance, ChargeAndEnergyAreTheIntegrals) {
  const OutputCapacitance& c = gan_curve();
  // Below the first point the capacitance is constant: both in closed form.
  EXPECT_DOUBLE_EQ(c.charge(0.5), 0.5e-9);
  EXPECT_DOUBLE_EQ(c.energy(0.5), 0.125e-9);
  EXPECT_DOUBLE_EQ(c.charge(-2), -2e-9);
  EXPECT_DOUBLE_EQ(c.energy(-2), 2e-9);
  const double q1 = c.charge(1), e1 = c.energy(1);
  for (double v : {1.5, 2.0, 3.0, 4.0, 7.0, 10.0, 45.0, 100.0, 181.0, 400.0, 500.0, 900.0}) {
    const double q = q1 + simpson(c, 1, v, 0);
    const double e = e1 + simpson(c, 1, v, 1);
    EXPECT_NEAR(c.charge(v), q, 1e-9 * q) << v;
    EXPECT_NEAR(c.energy(v), e, 1e-9 * e) << v;
  }
  // Continuous at the points: approached from both sides.
  for (double v : c.voltage_v()) {
    const double below = std::nextafter(v, 0), above = std::nextafter(v, 1e9);
    EXPECT_NEAR(c.charge(below), c.charge(above), 1e-12 * c.charge(v)) << v;
    EXPECT_NEAR(c.energy(below), c.energy(above), 1e-12 * c.energy(v)) << v;
  }
}

// A curve from a voltage so small that its square underflows: the charge and the energy
// stay the integrals (the piece's C1 v1^p / (exponent + p), its start negligible).
TEST(OutputCapacitance, PieceFromATinyVoltage) {
  for (double last_f : {150e-12, 100e-12}) {
    SCOPED_TRACE(last_f);
    const OutputCapacitance c = OutputCapacitance::curve({1e-300, 400}, {150e-12, last_f});
    const double b = std::log(last_f / 150e-12) / std::log(400 / 1e-300);
    EXPECT_NEAR(c.charge(400), last_f * 400 / (b + 1), 1e-12 * last_f * 400);
    EXPECT_NEAR(c.energy(400), last_f * 400 * 400 / (b + 2), 1e-12 * last_f * 400 * 400);
    EXPECT_NEAR(c.energy(100), c.capacitance(100) * 100 * 100 / (b + 2), 1e-12 * c.energy(100));
    EXPECT_NEAR(c.energy(500), c.energy(400) + last_f * (500 * 500 - 400 * 400) / 2,
                1e-12 * c.energy(500));
  }
}

TEST(OutputCapacitance, BadCurvesNameThePoint) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> v, c;
    std::string message;
  };
  const Case cases[] = {
      {{}, {}, "an output capacitance curve needs as many capacitances as voltages, at least one"},
      {{1, 2},
       {1e-9},
       "an output capacitance curve needs as many capacitances as voltages, at least one"},
      {{0, 2}, {1e-9, 1e-9}, "point 1: the voltage is not a finite value above 0"},
      {{1, inf}, {1e-9, 1e-9}, "point 2: the voltage is not a finite value above 0"},
      {{1, 2}, {1e-9, -1e-12}, "point 2: the capacitance is not a finite value above 0"},
      {{1, 2, 2}, {1e-9, 1e-9, 1e-9}, "point 3: the voltage is not above the one before"},
      {{1, 3, 2}, {1e-9, 1e-9, 1e-9}, "point 3: the voltage is not above the one before"},
  };
  for (const Case& k : cases) {
    try {
      (void)OutputCapacitance::curve(k.v, k.c);
      ADD_FAILURE() << k.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), k.message);
    }
  }
  EXPECT_THROW((void)OutputCapacitance::constant(-1e-12), std::invalid_argument);
  EXPECT_THROW((void)OutputCapacitance::constant(inf), std::invalid_argument);
}

}  // namespace
}  // namespace rerorev
