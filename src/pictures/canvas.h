// The drawing kit the plot and its charts share: an SVG document written as text, frames
// and linear scales from values to pixels, value axes, legend entries, the phases'
// colours and the text sizes.
//
// Text sizes: every picture is drawn on a canvas kCanvasWidth pixels wide, and the report
// prints it across an A4 page's width less its margins (186 mm). At kSmallText pixels
// the smallest text then prints at 14 * 186 / 1000 mm, about 7.4 pt; no text is smaller.
#ifndef RERO_PICTURES_CANVAS_H_
#define RERO_PICTURES_CANVAS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "model/switch_phase.h"
#include "pictures/envelope.h"
#include "pictures/ticks.h"

namespace rerorev {

inline constexpr int kCanvasWidth = 1000;
inline constexpr int kSmallText = 14;      // tick labels, legends, notes
inline constexpr int kHeadText = 15;       // panel and chart titles
inline constexpr int kTitleText = 19;      // the table's name
inline constexpr double kCharWidth = 7.8;  // a rough width of one character at kSmallText
inline constexpr const char* kFont = "DejaVu Sans, Arial, Helvetica, sans-serif";
inline constexpr const char* kLowColour = "#1f77b4";
inline constexpr const char* kHighColour = "#d62728";

// The colour of a phase wherever it is drawn: shading, bars, lines.
const char* phase_colour(Phase phase) noexcept;

// The first `limit` characters of a UTF-8 text (never cutting a sequence), with an
// ellipsis when it was longer.
std::string shortened(std::string_view text, std::size_t limit);

struct Frame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double right() const noexcept { return x + width; }
  double bottom() const noexcept { return y + height; }
};

// Where v lies between lo and hi, 0 to 1 inside; 0.5 for a range without width. Halves
// keep the arithmetic finite for ranges as wide as the doubles go.
double fraction_of(double v, double lo, double hi) noexcept;

// Values along the frame's width (a time axis, a voltage axis).
struct HorizontalScale {
  double lo = 0;
  double hi = 1;
  Frame frame;
  double x(double v) const noexcept { return frame.x + frame.width * fraction_of(v, lo, hi); }
};

// Values up the frame's height.
struct ValueScale {
  double lo = -1;
  double hi = 1;
  Frame frame;
  double y(double v) const noexcept {
    return frame.bottom() - frame.height * fraction_of(v, lo, hi);
  }
};

// A value range for an axis: the data's, padded, widened when it has no width.
struct Range {
  double lo = 0;
  double hi = -1;
  bool valid() const noexcept { return lo <= hi; }
  void include(double v) noexcept;
};

// The data's range padded by 8 % on each side, with zero in it when asked; a range too
// narrow to draw gets a width of its own size (1 at zero); no data gives [-1, 1].
Range axis_range(Range data, bool include_zero);

// The document being written.
class Svg {
 public:
  std::string& text() noexcept { return out_; }

  void raw(std::string_view s) { out_ += s; }
  void number(double v);
  void attr(const char* name, double v);
  void attr(const char* name, std::string_view v);

  // The root element: its size, the view box of that size, the font and its size.
  void open(double width, double height);
  void close() { out_ += "</svg>\n"; }

  void line(double x1, double y1, double x2, double y2, const char* style);
  void rect(double x, double y, double w, double h, std::string_view style);
  // Text at (x, y); `style` holds further attributes written as they are.
  void label(double x, double y, std::string_view content, std::string_view style = {});

 private:
  std::string out_;
};

// A value axis at the frame's left (or right) edge: ticks, their labels, grid lines across
// the frame (left axis only) and the unit with the ticks' prefix ("mA") beside its middle.
void draw_value_axis(Svg& svg, const ValueScale& scale, const AxisTicks& ticks, bool right,
                     const char* unit);

// The line of an envelope (values against time) as one path, broken where the envelope
// is, clipped to the clip path `clip_id`; points that fall on the last one's tenth of a
// pixel are left out.
void draw_envelope_line(Svg& svg, const Envelope& envelope, const HorizontalScale& time,
                        const ValueScale& scale, const char* colour, const std::string& clip_id,
                        const char* stroke_width);

// A legend entry: a short line (or a swatch), then the text; returns the next entry's x.
double legend_entry(Svg& svg, double x, double y, std::string_view text, const char* colour,
                    bool swatch);

// The width a legend entry takes, as legend_entry advances.
double legend_entry_width(std::string_view text) noexcept;

}  // namespace rerorev

#endif  // RERO_PICTURES_CANVAS_H_
