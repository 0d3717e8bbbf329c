/*
 * Computes how a junction heats under a power waveform, using a Foster network: a sum of
 * independent elements, each a thermal resistance with a time constant. Such a network comes from
 * a Cauer ladder through the eigenvalues of a symmetric matrix, or from points of an impedance
 * curve through a non-negative fit over a fixed grid of time constants. Each element is then
 * stepped row by row in closed form, and its periodic start is solved directly instead of
 * simulating many periods. The functions share no state; results leave through return values and
 * output pointers.
 */
#include "model/thermal_network.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "util/shortest.h"

namespace rerorev {

namespace {

using Matrix = std::vector<std::vector<double>>;  // by rows

// The eigenvalues and eigenvectors (the columns of `vectors`) of a symmetric matrix, by
// Jacobi's rotations: slow for large matrices, exact to rounding for a ladder's few nodes.
void symmetric_eigen(Matrix a, std::vector<double>* values, Matrix* vectors) {
  const std::size_t n = a.size();
  Matrix v(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  // A rotation zeroes one off-diagonal pair but can refill others, so the sweeps repeat until what
  // is left is negligible.
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      diagonal += a[i][i] * a[i][i];
      for (std::size_t j = i + 1; j < n; ++j) off += a[i][j] * a[i][j];
    }
    // Both sums are of squares, so 1e-32 means off-diagonals about 1e-16 of the diagonal. A 1 x 1
    // matrix has off = 0 and stops here at once.
    if (off <= 1e-32 * diagonal) break;
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        // The smaller root of t^2 + 2 theta t - 1 = 0, which keeps the rotation within 45 degrees.
        // copysign gives t = 1 at theta = 0: for {{2, 1}, {1, 2}} the diagonal becomes 1 and 3.
        // hypot avoids overflow when theta is huge.
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::hypot(theta, 1.0));
        const double c = 1.0 / std::hypot(t, 1.0);
        const double s = t * c;
        for (std::size_t k = 0; k < n; ++k) {  // a = a * J
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < n; ++k) {  // a = J^T * a
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // v gathers the product of the rotations, so its column i stays paired with a[i][i]. The
        // eigenvalues come out unsorted.
        for (std::size_t k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  values->resize(n);
  for (std::size_t i = 0; i < n; ++i) (*values)[i] = a[i][i];
  *vectors = std::move(v);
}

// The least-squares solution of columns * x = b (columns of equal length, independent),
// by Householder's reflections.
std::vector<double> least_squares(Matrix columns, std::vector<double> b) {
  // b needs at least as many entries as there are columns, because b[k] and columns[k][k] are read
  // for each column.
  const std::size_t n = columns.size();
  const std::size_t m = b.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double>& col = columns[k];
    double norm = 0.0;
    for (std::size_t i = k; i < m; ++i) norm = std::hypot(norm, col[i]);
    if (norm == 0.0) continue;
    // The sign opposite to col[k] makes u[k] a sum of magnitudes, so no digits cancel.
    const double alpha = col[k] > 0 ? -norm : norm;
    std::vector<double> u(m, 0.0);
    for (std::size_t i = k; i < m; ++i) u[i] = col[i];
    u[k] -= alpha;
    double uu = 0.0;
    for (std::size_t i = k; i < m; ++i) uu += u[i] * u[i];
    if (uu == 0.0) continue;
    // Mirrors x across the plane normal to u. Entries before k are untouched, which preserves the
    // rows already reduced. u is a copy, so reflecting column k itself does not disturb it.
    auto reflect = [&](std::vector<double>& x) {
      double d = 0.0;
      for (std::size_t i = k; i < m; ++i) d += u[i] * x[i];
      const double f = 2.0 * d / uu;
      for (std::size_t i = k; i < m; ++i) x[i] -= f * u[i];
    };
    for (std::size_t j = k; j < n; ++j) reflect(columns[j]);
    reflect(b);
  }
  std::vector<double> x(n, 0.0);
  // The columns now form an upper triangle, solved from the last unknown up. A zero pivot, as a
  // zero column leaves, gives that unknown the value 0.
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= columns[j][k] * x[j];
    x[k] = columns[k][k] != 0.0 ? s / columns[k][k] : 0.0;
  }
  return x;
}

// min |A x - b| subject to x >= 0 (Lawson and Hanson's active set), A by its columns.
std::vector<double> non_negative_least_squares(const Matrix& a, const std::vector<double>& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<double> x(n, 0.0);
  // Passive entries are free to move in the least-squares solve; the others are held at 0.
  std::vector<bool> passive(n, false);
  // The transpose of A times the residual: a positive entry means that raising that x lowers the
  // error.
  auto gradient = [&]() {
    std::vector<double> residual = b;
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < m; ++i) residual[i] -= a[j][i] * x[j];
    }
    std::vector<double> w(n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < m; ++i) w[j] += a[j][i] * residual[i];
    }
    return w;
  };
  for (std::size_t outer = 0; outer < 3 * n; ++outer) {
    const std::vector<double> w = gradient();
    std::size_t best = n;
    for (std::size_t j = 0; j < n; ++j) {
      // Frees the held entry with the steepest gain. When none exceeds the tolerance, no held
      // entry is worth raising and x is the answer.
      if (!passive[j] && w[j] > 1e-12 && (best == n || w[j] > w[best])) best = j;
    }
    if (best == n) break;
    passive[best] = true;
    for (std::size_t inner = 0; inner < 3 * n; ++inner) {
      std::vector<std::size_t> set;
      Matrix columns;
      for (std::size_t j = 0; j < n; ++j) {
        if (!passive[j]) continue;
        set.push_back(j);
        columns.push_back(a[j]);
      }
      const std::vector<double> s = least_squares(std::move(columns), b);
      bool feasible = true;
      for (double value : s) feasible = feasible && value > 0.0;
      if (feasible) {
        for (std::size_t k = 0; k < set.size(); ++k) x[set[k]] = s[k];
        break;
      }
      // The largest step from x towards s that keeps x at or above 0. With x = 2 and s = -2, alpha
      // is 2 / 4 = 0.5 and that entry lands on 0.
      double alpha = 1.0;
      for (std::size_t k = 0; k < set.size(); ++k) {
        const std::size_t j = set[k];
        if (s[k] <= 0.0) alpha = std::min(alpha, x[j] / (x[j] - s[k]));
      }
      for (std::size_t k = 0; k < set.size(); ++k) {
        const std::size_t j = set[k];
        x[j] += alpha * (s[k] - x[j]);
        // Rounding may leave the blocking entry just off 0. Snapping it to 0 and holding it again
        // shrinks the set before the next solve.
        if (x[j] <= 1e-15) {
          x[j] = 0.0;
          passive[j] = false;
        }
      }
    }
  }
  return x;
}

// 1 - (1 - exp(-x)) / x, the share of a step's change of power an element has not yet
// followed at the step's end, without the cancellation of the direct form for small x.
double lagging_share(double x) noexcept {
  if (x > 0.5) return 1.0 + std::expm1(-x) / x;
  // The series x/2 - x^2/6 + x^3/24 and so on; x = 0.1 gives about 0.04837. At x = 0 the loop does
  // not run and the result is 0, avoiding 0 / 0.
  double term = x / 2.0, sum = 0.0;
  for (int n = 2; n < 24 && term != 0.0; ++n) {
    sum += term;
    term *= -x / (n + 1);
  }
  return sum;
}

}  // namespace

// The steady rise per watt, which step_response approaches at long times when the two lists have
// equal length.
double total_resistance(const FosterNetwork& network) noexcept {
  return std::accumulate(network.r_k_per_w.begin(), network.r_k_per_w.end(), 0.0);
}

// Sums R (1 - exp(-t / tau)) over the elements: R = 2 and tau = 1 give about 1.264 at t = 1. A
// time that is NaN or not above 0 gives 0, and an element whose tau is not above 0 counts in full
// at once.
double step_response(const FosterNetwork& network, double t) noexcept {
  if (!(t > 0)) return 0.0;
  double z = 0.0;
  for (std::size_t k = 0; k < network.r_k_per_w.size() && k < network.tau_s.size(); ++k) {
    const double tau = network.tau_s[k];
    z += network.r_k_per_w[k] * (tau > 0 ? -std::expm1(-t / tau) : 1.0);
  }
  return z;
}

// Use *foster only after a true return: a failed input check leaves it as it was, but the range
// failure below comes after it was cleared and perhaps partly filled.
bool foster_from_cauer(const CauerNetwork& ladder, FosterNetwork* foster, std::string* error) {
  const std::size_t n = ladder.r_k_per_w.size();
  if (n == 0 || ladder.c_j_per_k.size() != n) {
    *error = "a Cauer network needs one heat capacity per resistance, and at least one of each";
    return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    for (auto [value, what] : {std::pair{ladder.r_k_per_w[k], "resistance"},
                               std::pair{ladder.c_j_per_k[k], "heat capacity"}}) {
      if (std::isfinite(value) && value > 0) continue;
      *error = "the Cauer network's " + std::string(what) + " " + std::to_string(k + 1) + " is " +
               message_number(value) + ": each must be a number above 0";
      return false;
    }
  }
  // C dT/dt = -G T + e_1 P, with G the ladder's conductances (the case held at 0), made
  // symmetric as M = C^-1/2 G C^-1/2. Each eigenpair (lambda, q) is one Foster element:
  // tau = 1 / lambda, R = q_1^2 / (C_1 lambda).
  Matrix m(n, std::vector<double>(n, 0.0));
  // Resistance k joins node k to node k + 1, and the last one joins the case, so it adds to the
  // diagonal alone. Resistances 1 and 2 give {{1, -1}, {-1, 1.5}}.
  for (std::size_t k = 0; k < n; ++k) {
    const double g = 1.0 / ladder.r_k_per_w[k];
    m[k][k] += g;
    if (k + 1 < n) {
      m[k + 1][k + 1] += g;
      m[k][k + 1] -= g;
      m[k + 1][k] -= g;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // Dividing by C alone would keep the eigenvalues but lose the symmetry that symmetric_eigen
      // needs.
      m[i][j] /= std::sqrt(ladder.c_j_per_k[i] * ladder.c_j_per_k[j]);
    }
  }
  std::vector<double> lambda;
  Matrix q;
  symmetric_eigen(std::move(m), &lambda, &q);
  // Sorting indices instead of values keeps each eigenvalue with its column of q.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return lambda[a] > lambda[b];  // the fastest element first
  });
  foster->r_k_per_w.clear();
  foster->tau_s.clear();
  for (std::size_t k : order) {
    const double tau = 1.0 / lambda[k];
    // Row 0 of q is the node where the power enters. One rung with R = 2 and C = 3 has lambda =
    // 1/6, giving tau = 6 and R = 2 back.
    const double r = q[0][k] * q[0][k] / (ladder.c_j_per_k[0] * lambda[k]);
    // Exact eigenvalues here are above 0, but rounding can push a very small one to 0 or below.
    if (!(lambda[k] > 0) || !std::isfinite(tau) || !std::isfinite(r)) {
      *error =
          "the Cauer network's values span too wide a range for its time constants to be "
          "found: give its Foster network";
      return false;
    }
    foster->tau_s.push_back(tau);
    foster->r_k_per_w.push_back(r);
  }
  return true;
}

// The z values are divisors. fmax skips a NaN error, so such a point does not count; a network
// without elements scores 1 at finite non-zero points.
double worst_relative_error(const FosterNetwork& network, std::span<const double> t,
                            std::span<const double> z) noexcept {
  double worst = 0.0;
  for (std::size_t k = 0; k < t.size() && k < z.size(); ++k) {
    worst = std::fmax(worst, std::fabs(step_response(network, t[k]) / z[k] - 1.0));
  }
  return worst;
}

// Fixing the time constants beforehand leaves a problem linear in the resistances. t[0] must be
// above 0 for its logarithm, t should ascend, and z must not be 0. With fewer than two points the
// outputs stay untouched.
bool fit_foster(std::span<const double> t, std::span<const double> z, FosterNetwork* network,
                double* worst_relative) {
  const std::size_t m = std::min(t.size(), z.size());
  if (m < 2) return false;
  // Six time constants a decade, from a tenth of the first time to the last.
  const double first = std::log10(t[0] / 10.0);
  const double last = std::log10(t[m - 1]);
  // Times from 1 to 100 s span the exponents -1 to 2, which makes 18 steps and 19 candidates.
  const auto count = static_cast<std::size_t>(std::ceil((last - first) * 6.0)) + 1;
  std::vector<double> taus;
  for (std::size_t k = 0; k < count; ++k) {
    const double f =
        static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(1, count - 1));
    taus.push_back(std::pow(10.0, first + (last - first) * f));
  }
  // The relative error's least squares, then reweighted towards its largest point
  // (Lawson's iteration for the smallest largest error); the best round is kept.
  std::vector<double> weight(m, 1.0);
  FosterNetwork best;
  double best_worst = std::numeric_limits<double>::infinity();
  for (int round = 0; round < 30; ++round) {
    Matrix a(taus.size(), std::vector<double>(m, 0.0));
    std::vector<double> b(m);
    for (std::size_t i = 0; i < m; ++i) b[i] = std::sqrt(weight[i]);
    for (std::size_t j = 0; j < taus.size(); ++j) {
      // Dividing by z and scaling by the root of the weight makes each squared residual the weight
      // times the squared relative error.
      for (std::size_t i = 0; i < m; ++i) a[j][i] = -std::expm1(-t[i] / taus[j]) / z[i] * b[i];
    }
    const std::vector<double> r = non_negative_least_squares(a, b);
    FosterNetwork fitted;
    for (std::size_t j = 0; j < taus.size(); ++j) {
      // Candidates that the solver left at 0 are dropped, so the network is usually shorter than
      // the grid.
      if (!(r[j] > 0)) continue;
      fitted.r_k_per_w.push_back(r[j]);
      fitted.tau_s.push_back(taus[j]);
    }
    const double worst = worst_relative_error(fitted, t.first(m), z.first(m));
    if (worst < best_worst) {
      best_worst = worst;
      best = fitted;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      // Points with a larger error weigh more in the next round. The small addend keeps a point
      // that fits exactly from losing its weight for good.
      weight[i] *= std::fabs(step_response(fitted, t[i]) / z[i] - 1.0) + 1e-9;
      sum += weight[i];
    }
    if (!(sum > 0)) break;
    // Restores a mean weight of 1, so the solver's absolute tolerance keeps its meaning from round
    // to round.
    for (double& w : weight) w *= static_cast<double>(m) / sum;
  }
  *network = std::move(best);
  if (worst_relative) *worst_relative = best_worst;
  return !network->r_k_per_w.empty();
}

// The exact rise after a step h in which power runs linearly from p0 to p1. With R = 2, tau = 1, h
// = 1 and no initial rise, a constant 5 W gives about 6.32 and a ramp from 0 to 5 W about 3.68. A
// step of h = 0 returns the rise unchanged.
double advance_element(double rise, double r_k_per_w, double tau_s, double p0, double p1,
                       double h) noexcept {
  if (!(tau_s > 0)) return r_k_per_w * p1;
  const double x = h / tau_s;
  const double followed = -std::expm1(-x);  // 1 - exp(-x)
  return std::exp(-x) * rise + r_k_per_w * (p0 * followed + (p1 - p0) * lagging_share(x));
}

JunctionTemperature periodic_junction_temperature(const FosterNetwork& network, double reference_c,
                                                  std::span<const double> time_s,
                                                  std::span<const double> power_w) {
  JunctionTemperature out;
  const std::size_t rows = std::min(time_s.size(), power_w.size());
  if (rows < 2) return out;
  const double period = time_s[rows - 1] - time_s[0];
  std::vector<double> rise(rows, 0.0);
  // The elements are independent, so each is solved alone and its rise added row by row.
  for (std::size_t e = 0; e < network.r_k_per_w.size() && e < network.tau_s.size(); ++e) {
    const double r = network.r_k_per_w[e];
    const double tau = network.tau_s[e];
    // From no rise, one period gives rise(end) = B; from the periodic start T_0 it gives
    // exp(-period / tau) T_0 + B = T_0.
    double from_zero = 0.0;
    for (std::size_t k = 1; k < rows; ++k) {
      from_zero =
          advance_element(from_zero, r, tau, power_w[k - 1], power_w[k], time_s[k] - time_s[k - 1]);
    }
    // With the period equal to tau the divisor is about 0.632, so the start is about 1.58 times
    // the rise from zero. expm1 keeps the divisor accurate when tau is far longer than the period.
    double value = tau > 0 && period > 0 ? from_zero / -std::expm1(-period / tau) : from_zero;
    // An element without lag has no history, so its start follows the first row's power.
    if (!(tau > 0)) value = r * power_w[0];
    rise[0] += value;
    for (std::size_t k = 1; k < rows; ++k) {
      value = advance_element(value, r, tau, power_w[k - 1], power_w[k], time_s[k] - time_s[k - 1]);
      rise[k] += value;
    }
  }
  out.trace_c.resize(rows);
  double energy = 0.0, heat = 0.0;
  out.peak_c = out.min_c = reference_c + rise[0];
  out.peak_time_s = time_s[0];
  for (std::size_t k = 0; k < rows; ++k) {
    const double tj = reference_c + rise[k];
    out.trace_c[k] = tj;
    // The strict comparison keeps the time of the first row that reaches the peak.
    if (tj > out.peak_c) {
      out.peak_c = tj;
      out.peak_time_s = time_s[k];
    }
    out.min_c = std::fmin(out.min_c, tj);
    if (k == 0) continue;
    const double h = time_s[k] - time_s[k - 1];
    // Trapezoids weight each row by its time step, so unevenly spaced rows do not bias the means.
    energy += (power_w[k - 1] + power_w[k]) * 0.5 * h;
    heat += (rise[k - 1] + rise[k]) * 0.5 * h;
  }
  out.ripple_k = out.peak_c - out.min_c;
  out.mean_power_w = period > 0 ? energy / period : power_w[0];
  out.mean_c = reference_c + (period > 0 ? heat / period : rise[0]);
  // Over a settled period the mean rise equals total resistance times mean power, so this differs
  // from mean_c mainly by the trapezoids' error on the curved rise.
  out.from_mean_loss_c = reference_c + total_resistance(network) * out.mean_power_w;
  return out;
}

}  // namespace rerorev
