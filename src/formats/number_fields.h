// The lines of a small file of numbers in columns, as a datasheet's curve or table is
// copied out: fields separated by a semicolon, a comma, a tab or blanks (the first of these
// a line holds), heading lines of words before the first numbers, plain decimal numbers.
// Shared by the datasheet curves' files (formats/curve_file.h) and the thermal network's.
#ifndef RERO_FORMATS_NUMBER_FIELDS_H_
#define RERO_FORMATS_NUMBER_FIELDS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rerorev {

// One line that is not blank: its number from 1, and its fields, each trimmed, empty ones
// at the end left out. `heading`: no field begins as a number does.
struct NumberLine {
  std::size_t number = 0;
  std::vector<std::string_view> fields;
  bool heading = false;
};

// The text's lines that are not blank (ended by LF, CR LF or a CR alone), a byte-order mark
// at its start skipped.
std::vector<NumberLine> number_lines(std::string_view text);

// A field in quotes for a message: 'abc'.
std::string quoted_field(std::string_view field);

// A field as a finite number by the delimited reader's rule (formats/real_field.h, a
// decimal point); false with the reason ("'x' is not a number", "'1e999' is not a finite
// number").
bool field_number(std::string_view field, double* value, std::string* reason);

}  // namespace rerorev

#endif  // RERO_FORMATS_NUMBER_FIELDS_H_
