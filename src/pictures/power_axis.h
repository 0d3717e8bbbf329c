// The value axis of a switch's power panel. While a switch conducts, its power is its
// on-state drop times its current, a few watts or less; at its edges the power spikes,
// often a hundred times higher (a drain capacitance charged or discharged through the
// channel, a hard turn-on). Drawn to the spikes' scale, the conduction is a flat line on
// zero. When the spikes dwarf the conduction level, the axis is clipped so that level can
// be read, and the pixel columns where the power goes beyond the axis are marked.
#ifndef RERO_PICTURES_POWER_AXIS_H_
#define RERO_PICTURES_POWER_AXIS_H_

#include <string>
#include <vector>

#include "model/switch_phase.h"
#include "pictures/canvas.h"
#include "pictures/envelope.h"

namespace rerorev {

// The level |power| stays at or under for the conduction of a switch over [from, to],
// time-weighted (a simulator's rows crowd around the edges, where the power spikes):
//  - with the breakdown's phases, when its conduction and reverse-conduction stretches
//    cover a tenth of the span or more: the 98th percentile over those stretches (not
//    their maximum: the first rows after a hard turn-on still carry the edge's tail);
//  - else the 90th percentile over the whole span (a switch is off about half the time,
//    and its edges take a few percent of it).
// `top` is the largest |power| of the span (the envelope's); the percentile is read to
// within 1 % of itself, down to a millionth of `top`, from every step between rows, or
// from every n-th of a span of more than 2^18. NaN when the time is not ordered or no
// finite power lies in the span.
double conduction_level(const TimeAxis& axis, const RowQuantity& power, double from, double to,
                        const std::vector<PhaseInterval>* phases, double top);

struct PowerAxis {
  Range range;  // the axis to draw: the data's, or clipped, padded, with zero in it
  // When clipped: the limit, limit_tenths / 10 * 10^limit_exponent watts (limit_tenths 10,
  // 15, 20, 30, 50 or 75), and which sides of the data go beyond +limit and -limit.
  bool clipped = false;
  double limit = 0;
  int limit_tenths = 0;
  int limit_exponent = 0;
  bool clipped_high = false;
  bool clipped_low = false;
};

// The axis of a power that spans `data` over the panel, with the conduction level
// `level`. The limit is 1.4 times the level rounded up to 1, 1.5, 2, 3, 5 or 7.5 times a
// power of ten (a moderate excursion stays on the axis); the axis is clipped at it when
// the data reach beyond three times the limit on either side. Not clipped when the level
// is NaN, zero, or under 1e-4 of the data's extreme (no conduction to read).
PowerAxis power_axis(Range data, double level);

// The note in the panel's header: "axis clipped at ±300 mW; spikes reach 50.0 W and
// -49.9 W (marked ▲▼)", naming only the sides clipped; empty when not clipped.
std::string clip_note(const PowerAxis& axis, Range data);

}  // namespace rerorev

#endif  // RERO_PICTURES_POWER_AXIS_H_
