// How the text output writes what an engineer reads: figures to four significant digits
// with an SI prefix ("109.2 mW"), times in one style ("280 µs to 300 µs"), shares as plain
// numbers ("1.392"), and tables whose columns are aligned and never run together. The
// exact digits are CSV's and JSON's.
#ifndef RERO_ANALYSIS_MODE_TEXT_LAYOUT_H_
#define RERO_ANALYSIS_MODE_TEXT_LAYOUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

// A measured figure: four significant digits and the SI prefix ("2.354 W", "-6.791 nJ",
// "384.0 W"); "NaN W" for a value that is not a number.
std::string figure_text(double value, std::string_view unit);

// A time or a duration: four significant digits with the SI prefix, the trailing zeros of
// the digits dropped ("0 s", "40 µs", "30.05 µs", "400.2 ns").
std::string time_text(double seconds);

// A share or another percentage, without its sign: four significant digits ("1.392",
// "100.0", "-0.02885").
std::string percent_text(double percent);

// The characters `text` shows (UTF-8: the micro sign is two bytes and one character).
std::size_t shown_width(std::string_view text);

// A table of text: a header row and rows of cells; the first column left-aligned, the
// others right-aligned, every column as wide as its widest cell and two blanks between
// columns, each line indented by `indent` blanks. A row may hold fewer cells than the
// header.
class TextGrid {
 public:
  explicit TextGrid(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // The least width of each column, so that tables of one kind line up with each other.
  void set_min_widths(std::vector<std::size_t> widths) { min_widths_ = std::move(widths); }
  std::string render(std::size_t indent) const;

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::size_t> min_widths_;
};

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_TEXT_LAYOUT_H_
