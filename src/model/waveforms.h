// The waveforms of one table in memory: the seven quantities of the analysis, one value per
// row each, in the table's own units (seconds, volts and amperes give watts). The readers
// fill it; the loss rules, the breakdown and the plots take it.
#ifndef RERO_MODEL_WAVEFORMS_H_
#define RERO_MODEL_WAVEFORMS_H_

#include <cstddef>
#include <span>
#include <vector>

namespace rerorev {

struct Waveforms {
  std::vector<double> time;   // time of each row
  std::vector<double> vm;     // switch-node (mid-point) voltage: the low-side switch's voltage
  std::vector<double> vdhi;   // high-side drain voltage (the supply)
  std::vector<double> id1;    // current of the low-side switch
  std::vector<double> id2;    // current of the high-side switch
  std::vector<double> vload;  // load voltage
  std::vector<double> iload;  // load current
  // Optional: the low-side and the high-side switch's gate-source voltages, each empty
  // or one value per row.
  std::vector<double> vgs1;
  std::vector<double> vgs2;
  // Optional: the bus supply's current into the half bridge and its voltage, each empty
  // or one value per row.
  std::vector<double> ibus;
  std::vector<double> vbus;

  std::size_t rows() const noexcept { return time.size(); }
};

// The same columns held elsewhere (a loaded table, or arrays a caller owns): what the
// loss rules and the breakdown read. Every column holds the same number of rows, but for
// the gates, which are both empty or both hold one value per row, and the bus's current
// and voltage, each empty or one value per row.
struct WaveformView {
  std::span<const double> time;
  std::span<const double> vm;
  std::span<const double> vdhi;
  std::span<const double> id1;
  std::span<const double> id2;
  std::span<const double> vload;
  std::span<const double> iload;
  std::span<const double> vgs1;
  std::span<const double> vgs2;
  std::span<const double> ibus;
  std::span<const double> vbus;

  WaveformView() = default;
  // Implicit: every reader of a view also takes the table it views.
  WaveformView(const Waveforms& w) noexcept
      : time(w.time),
        vm(w.vm),
        vdhi(w.vdhi),
        id1(w.id1),
        id2(w.id2),
        vload(w.vload),
        iload(w.iload),
        vgs1(w.vgs1),
        vgs2(w.vgs2),
        ibus(w.ibus),
        vbus(w.vbus) {}

  std::size_t rows() const noexcept { return time.size(); }
  bool has_gates() const noexcept {
    return !vgs1.empty() && vgs1.size() == rows() && vgs2.size() == rows();
  }
};

// The analysis window in the table's time: from `from` to `to`, from <= to. Each end is
// resampled by a straight line through the two rows that bracket it.
struct Window {
  double from = 0.0;
  double to = 0.0;
};

}  // namespace rerorev

#endif  // RERO_MODEL_WAVEFORMS_H_
