// The quantities a table gives the analysis, one row each: the key that names it on the
// command line (--columns, --invert), in the JSON "columns" object and to Python, what it
// is, its dimension, the line of a control file in input.txt's format that gives its
// column, the column it stands in by default, and where its samples live. The readers, the
// analysis, the printers, the Python module and the generators read the list from here.
//
// A new quantity is a row here (after the seven, which keep their places), a member of
// Waveforms and of WaveformView (model/waveforms.h) and its use.
#ifndef RERO_MODEL_QUANTITIES_H_
#define RERO_MODEL_QUANTITIES_H_

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "model/waveforms.h"

namespace rerorev {

// What a column's values measure; its unit brings them to seconds, volts, amperes or watts.
enum class Dimension { kUnknown, kTime, kVoltage, kCurrent, kPower, kIndex };

struct Quantity {
  const char* key;
  const char* description;
  Dimension dimension;
  // The line of a control file (input.txt's format) that gives its column, 3 to 8; 0 when
  // a control file gives none.
  int control_line;
  // Its column when nothing says otherwise, counted from 1; 0: read only when given.
  int default_column;
  std::vector<double> Waveforms::*samples;
  std::span<const double> WaveformView::*view;
};

// In Waveforms' order. The first seven are those of the console run, each with its column
// by default; the rest are read only when given, the gates only both together.
inline constexpr Quantity kQuantityTable[] = {
    {"time", "time", Dimension::kTime, 0, 1, &Waveforms::time, &WaveformView::time},
    {"vm", "the switch node's voltage: the low-side switch's drain-source voltage",
     Dimension::kVoltage, 3, 2, &Waveforms::vm, &WaveformView::vm},
    {"vdhi", "the high-side switch's drain voltage: the bus", Dimension::kVoltage, 4, 3,
     &Waveforms::vdhi, &WaveformView::vdhi},
    {"id1", "the low-side switch's drain current", Dimension::kCurrent, 5, 4, &Waveforms::id1,
     &WaveformView::id1},
    {"id2", "the high-side switch's drain current", Dimension::kCurrent, 6, 5, &Waveforms::id2,
     &WaveformView::id2},
    {"vload", "the load's voltage", Dimension::kVoltage, 7, 6, &Waveforms::vload,
     &WaveformView::vload},
    {"iload", "the load's current", Dimension::kCurrent, 8, 7, &Waveforms::iload,
     &WaveformView::iload},
    {"vgs1", "the low-side switch's gate-source voltage", Dimension::kVoltage, 0, 0,
     &Waveforms::vgs1, &WaveformView::vgs1},
    {"vgs2", "the high-side switch's gate-source voltage", Dimension::kVoltage, 0, 0,
     &Waveforms::vgs2, &WaveformView::vgs2},
    {"ibus", "the bus supply's current, from the supply into the half bridge", Dimension::kCurrent,
     0, 0, &Waveforms::ibus, &WaveformView::ibus},
    {"vbus", "the bus voltage the supply gives (default: the high-side drain voltage)",
     Dimension::kVoltage, 0, 0, &Waveforms::vbus, &WaveformView::vbus},
};

// Every quantity; the first kQuantities have a column by default.
inline constexpr int kAllQuantities = static_cast<int>(std::size(kQuantityTable));
inline constexpr int kQuantities = [] {
  int n = 0;
  while (n < kAllQuantities && kQuantityTable[n].default_column > 0) ++n;
  return n;
}();
static_assert(kQuantities == 7, "the console run's seven quantities come first");

// The optional quantities by their places: the two gates, read together, then the bus's.
inline constexpr int kLowGate = 7;
inline constexpr int kHighGate = 8;
inline constexpr int kBusCurrent = 9;
inline constexpr int kBusVoltage = 10;
static_assert(kAllQuantities == 11, "the places above follow the table's rows");
inline constexpr bool is_gate(int q) noexcept {
  return q == kLowGate || q == kHighGate;
}

// The keys, by quantity.
inline constexpr std::array<const char*, kAllQuantities> kQuantityKeys = [] {
  std::array<const char*, kAllQuantities> keys{};
  for (int q = 0; q < kAllQuantities; ++q)
    keys[static_cast<std::size_t>(q)] = kQuantityTable[q].key;
  return keys;
}();

// The columns by default, by quantity (0: not read).
inline constexpr std::array<int, kAllQuantities> kDefaultColumns = [] {
  std::array<int, kAllQuantities> columns{};
  for (int q = 0; q < kAllQuantities; ++q)
    columns[static_cast<std::size_t>(q)] = kQuantityTable[q].default_column;
  return columns;
}();

// A quantity's samples in `w`.
inline std::vector<double>& samples_of(Waveforms& w, std::size_t q) noexcept {
  return w.*kQuantityTable[q].samples;
}
inline std::span<const double>& samples_of(WaveformView& v, std::size_t q) noexcept {
  return v.*kQuantityTable[q].view;
}

}  // namespace rerorev

#endif  // RERO_MODEL_QUANTITIES_H_
