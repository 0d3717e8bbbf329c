/*
 * Turns figures into short text and lines tables up by shown characters, not bytes. The figure
 * functions lean on the number formatter, and the grid's cells are padded only at rendering, once
 * the widest cells are known.
 */
#include "analysis_mode/text_layout.h"

#include <algorithm>

#include "pictures/number_format.h"

namespace rerorev {

std::string figure_text(double value, std::string_view unit) {
  return format_si(value, 4, unit);
}

std::string time_text(double seconds) {
  std::string text = format_si(seconds, 4, "s");
  const std::size_t blank = text.find(' ');
  const std::size_t point = text.find('.');
  // "NaN s" has no point, so there are no trailing zeros to drop.
  if (point == std::string::npos || point > blank) return text;
  std::size_t last = blank;
  while (last > point + 1 && text[last - 1] == '0') --last;
  // "280.0 µs" loses its zero, then its point, and gives "280 µs"; "30.05 µs" stays whole.
  if (last == point + 1) --last;  // the point itself
  return text.substr(0, last) + text.substr(blank);
}

std::string percent_text(double percent) {
  return format_significant(percent, 4);
}

std::size_t shown_width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes read 10xxxxxx, so only the byte that starts a character counts.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string TextGrid::render(std::size_t indent) const {
  std::vector<std::size_t> widths = min_widths_;
  for (const std::vector<std::string>& row : rows_) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], shown_width(row[c]));
  }
  // Widths must be final here, because the first line written already depends on the last row.
  std::string out;
  for (const std::vector<std::string>& row : rows_) {
    std::string line(indent, ' ');
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - shown_width(row[c]), ' ');
      if (c == 0) {
        line += row[c] + pad;
      } else {
        line += "  " + pad + row[c];
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace rerorev
