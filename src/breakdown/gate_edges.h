// The switching instants as the drivers give them, from a switch's gate-source voltage:
// the gate turns the switch on where it rises through its level and off where it falls
// through it, each instant placed between rows by linear interpolation.
//
// The level: in volts, or in % of the gate's swing over the window, from the level it
// rests at off to the level it rests at on: the medians of its samples below and above the
// middle of the range its rows span once the lowest and highest few are set aside, which
// neither ringing spikes nor an over-range reading move. A sample more than a whole swing
// beyond the rest levels is left out, and so is one that is not a number. A crossing counts
// once the gate has gone a tenth of its swing past the level on the other side, so that
// noise or ringing about the level gives one instant, not many; the instant is the last
// crossing of the level itself before that.
#ifndef RERO_BREAKDOWN_GATE_EDGES_H_
#define RERO_BREAKDOWN_GATE_EDGES_H_

#include <cstddef>
#include <span>
#include <vector>

#include "model/waveforms.h"

namespace rerorev {

struct GateEdges {
  double level_v = 0.0;  // the level used
  double low_v = 0.0;    // the gate's rest levels, off and on, over the window (equal for a
  double high_v = 0.0;   // gate that does not swing)
  std::vector<std::size_t> not_finite;   // the rows of the window that hold NaN or an infinity
  std::vector<std::size_t> far_outside;  // and those far outside the swing (0-based)
  std::vector<double> rising;            // turn-on instants, in order
  std::vector<double> falling;           // turn-off instants, in order
};

// The gate's instants over the window; `level` in volts, or in % of the swing when
// `percent`. No instants for a window that cannot be placed or a gate without a swing.
GateEdges find_gate_edges(std::span<const double> time, std::span<const double> gate, Window window,
                          double level, bool percent);

// The column's value at `t` on the straight line through the rows around it (the first
// or last row's value outside the table's time).
double value_at(std::span<const double> time, std::span<const double> column, double t) noexcept;

}  // namespace rerorev

#endif  // RERO_BREAKDOWN_GATE_EDGES_H_
