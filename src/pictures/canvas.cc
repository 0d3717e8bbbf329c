/*
 * Builds an SVG picture by appending markup to the one string an Svg holds. The Svg methods write
 * single elements, and the free functions combine them into value axes, curves and legend entries,
 * with the scales turning data values into coordinates. Svg::open writes the root's start tag, so
 * it has to come before any shape. Labels and text attributes go through append_escaped, while
 * style arguments are copied as they are and must already be well-formed attributes.
 */
#include "pictures/canvas.h"

#include <algorithm>
#include <cmath>

#include "pictures/escape.h"
#include "pictures/number_format.h"

namespace rerorev {

// kOff leaves the switch to share the grey with any value outside the enumeration. With no default
// label, a compiler that checks switches can point out a newly added phase.
const char* phase_colour(Phase phase) noexcept {
  switch (phase) {
    case Phase::kTurnOn:
      return "#ff9f1c";
    case Phase::kConduction:
      return "#2ec4b6";
    case Phase::kReverseConduction:
      return "#8e7dbe";
    case Phase::kTurnOff:
      return "#e71d36";
    case Phase::kOff:
      break;
  }
  return "#b0b0b0";
}

// The limit counts UTF-8 code points, not bytes, and the ellipsis comes on top of it: with a limit
// of 3, "abcd" becomes three letters and the ellipsis, while "abc" is returned whole.
std::string shortened(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character. Skipping them means the cut below falls on
    // a character's first byte and never splits one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
    if (count == limit) return std::string(text.substr(0, i)) + "\xE2\x80\xA6";
    ++count;
  }
  return std::string(text);
}

// Halving before subtracting keeps the width finite for ends near the largest double: -1.7e308 to
// 1.7e308 would overflow as hi - lo. The result is not clamped, so a value beyond an end gives
// less than 0 or more than 1. An empty, reversed or NaN width gives the middle, 0.5.
double fraction_of(double v, double lo, double hi) noexcept {
  const double width = hi / 2 - lo / 2;
  if (!(width > 0)) return 0.5;
  return (v / 2 - lo / 2) / width;
}

void Range::include(double v) noexcept {
  if (!valid()) {
    lo = hi = v;
  } else {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

// Pads the data by 8 % of its half-width on each side: 0 to 10 has centre 5 and half 5, which
// grows to 5.4, giving -0.4 to 10.4. Without valid data the axis is -1 to 1.
Range axis_range(Range data, bool include_zero) {
  if (!data.valid()) return {-1, 1};
  if (include_zero) data.include(0);
  const double centre = data.lo / 2 + data.hi / 2;
  double half = data.hi / 2 - data.lo / 2;
  // A range too narrow to draw (a constant, or rounding noise on one) gets a width of its
  // own size, or 1 at zero.
  if (!(half > std::fabs(centre) * 1e-12) || !(half > 1e-290)) {
    // A constant 4 gets half = 2, then 2.16 after padding, so its axis runs from 1.84 to 6.16.
    half = centre != 0 ? std::fabs(centre) / 2 : 1;
  }
  half *= 1.08;
  constexpr double kMax = 1.79e308;
  // The padding can push an end past the largest double; the limits keep both ends finite.
  return {std::max(centre - half, -kMax), std::min(centre + half, kMax)};
}

void Svg::number(double v) {
  append_coordinate(out_, v);
}

void Svg::attr(const char* name, double v) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  number(v);
  out_ += '"';
}

void Svg::attr(const char* name, std::string_view v) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_escaped(out_, v);
  out_ += '"';
}

// The viewBox repeats the width and height, so one coordinate unit is one unit of the picture's
// own size. The font and fill set here are inherited by elements that don't set their own.
void Svg::open(double width, double height) {
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  attr("width", width);
  attr("height", height);
  out_ += " viewBox=\"0 0 ";
  number(width);
  out_ += ' ';
  number(height);
  out_ += "\" font-family=\"";
  out_ += kFont;
  out_ += "\" font-size=\"";
  out_ += std::to_string(kSmallText);
  out_ += "\" fill=\"#222222\">\n";
}

void Svg::line(double x1, double y1, double x2, double y2, const char* style) {
  out_ += "<line";
  attr("x1", x1);
  attr("y1", y1);
  attr("x2", x2);
  attr("y2", y2);
  out_ += ' ';
  out_ += style;
  out_ += "/>\n";
}

void Svg::rect(double x, double y, double w, double h, std::string_view style) {
  out_ += "<rect";
  attr("x", x);
  attr("y", y);
  // SVG does not allow a negative width or height, so a reversed extent is drawn as zero.
  attr("width", std::max(w, 0.0));
  attr("height", std::max(h, 0.0));
  out_ += ' ';
  out_ += style;
  out_ += "/>\n";
}

void Svg::label(double x, double y, std::string_view content, std::string_view style) {
  out_ += "<text";
  attr("x", x);
  attr("y", y);
  if (!style.empty()) {
    out_ += ' ';
    out_ += style;
  }
  out_ += '>';
  append_escaped(out_, content);
  out_ += "</text>\n";
}

// Only the left axis draws grid lines across the frame, so a right axis with other tick positions
// adds no second grid. The line at zero is darker than the rest.
void draw_value_axis(Svg& svg, const ValueScale& scale, const AxisTicks& ticks, bool right,
                     const char* unit) {
  const Frame& f = scale.frame;
  for (const Tick& tick : ticks.ticks) {
    const double y = scale.y(tick.value);
    if (!right) {
      svg.line(f.x, y, f.right(), y,
               tick.value == 0 ? "stroke=\"#9a9a9a\" stroke-width=\"0.8\""
                               : "stroke=\"#e3e3e3\" stroke-width=\"0.8\"");
    }
    svg.line(right ? f.right() : f.x - 4, y, right ? f.right() + 4 : f.x, y, "stroke=\"#444444\"");
    // y is the text's baseline, so 5 units down brings the label level with its tick; left labels
    // are anchored at their end to grow away from the frame.
    svg.label(right ? f.right() + 7 : f.x - 7, y + 5, tick.label,
              right ? "" : "text-anchor=\"end\"");
  }
  // The unit stands level beside the middle of the axis: "V", "mA", "kW".
  const std::string unit_text = std::string(si_prefix(ticks.prefix_exponent)) + unit;
  svg.label(right ? f.right() + 60 : f.x - 64, f.y + f.height / 2 + 5, unit_text,
            "text-anchor=\"middle\" font-weight=\"bold\"");
}

// Draws the envelope as one path, with a new subpath at each point that starts a segment, so gaps
// in the data stay open. clip_id must name a clipPath in the same document.
void draw_envelope_line(Svg& svg, const Envelope& envelope, const HorizontalScale& time,
                        const ValueScale& scale, const char* colour, const std::string& clip_id,
                        const char* stroke_width) {
  if (envelope.points.empty()) return;
  std::string& out = svg.text();
  out += "<path fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  out += stroke_width;
  out += "\" stroke-linejoin=\"round\" clip-path=\"url(#";
  out += clip_id;
  out += ")\" d=\"";
  long long last_x = 0;
  long long last_y = 0;
  bool open = false;
  for (const EnvelopePoint& p : envelope.points) {
    const double x = time.x(p.time);
    const double y = scale.y(p.value);
    // Positions are compared in tenths of a unit. The clamp keeps the value within what llround
    // can return; the coordinates written below are the unclamped ones.
    const auto rx = std::llround(std::clamp(x, -1e6, 1e6) * 10);
    const auto ry = std::llround(std::clamp(y, -1e6, 1e6) * 10);
    // Drops a point that rounds to the same tenth as the last one written: x = 10.02 and 10.04
    // both give 100. The comparison is with the last written point, not the last seen, so a slow
    // drift still shows. A segment's first point is always kept.
    if (open && !p.starts_segment && rx == last_x && ry == last_y) continue;
    // After an M, further coordinate pairs are implicit line-to commands in SVG path data, so a
    // space is enough between them.
    out += (!open || p.starts_segment) ? 'M' : ' ';
    svg.number(x);
    out += ' ';
    svg.number(y);
    open = true;
    last_x = rx;
    last_y = ry;
  }
  out += "\"/>\n";
}

// 20 units for the mark, the text's estimated width and a gap of 16. size() counts bytes, so text
// with multi-byte characters is given more room than its letters need.
double legend_entry_width(std::string_view text) noexcept {
  return 20 + static_cast<double>(text.size()) * kCharWidth + 16;
}

// Returns the x at which the next entry can start, so a row of entries is laid out by passing each
// result on. Both marks end by x + 16, short of the text at x + 20.
double legend_entry(Svg& svg, double x, double y, std::string_view text, const char* colour,
                    bool swatch) {
  if (swatch) {
    std::string style = "fill=\"";
    style += colour;
    style += "\" fill-opacity=\"0.45\"";
    svg.rect(x, y - 10, 14, 11, style);
  } else {
    std::string style = "stroke=\"";
    style += colour;
    style += "\" stroke-width=\"2\"";
    svg.line(x, y - 5, x + 16, y - 5, style.c_str());
  }
  svg.label(x + 20, y, text);
  return x + legend_entry_width(text);
}

}  // namespace rerorev
