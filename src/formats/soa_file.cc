#include "formats/soa_file.h"

#include <cmath>
#include <vector>

#include "formats/number_fields.h"
#include "formats/whole_file.h"

namespace rerorev {

namespace {

constexpr std::string_view kTwoColumns = ": each line holds two, a voltage and a current";

}  // namespace

bool parse_soa(std::string_view text, const std::string& path, SafeOperatingArea* soa,
               std::string* error) {
  *soa = SafeOperatingArea();
  soa->name = path;
  std::size_t previous_line = 0;
  std::string_view previous_voltage;
  for (const NumberLine& l : number_lines(text)) {
    const std::vector<std::string_view>& fields = l.fields;
    const std::string where = path + ":" + std::to_string(l.number) + ": ";
    if (l.heading && soa->voltage_v.empty()) continue;  // a heading: names, units
    if (fields.size() > 2) {
      *error =
          where + "a third column (" + quoted_field(fields[2]) + ")" + std::string(kTwoColumns);
      return false;
    }
    if (fields.size() < 2) {
      *error = where +
               (fields.empty() ? "no value" : "one value (" + quoted_field(fields[0]) + ")") +
               std::string(kTwoColumns);
      return false;
    }
    double values[2] = {};
    const char* const names[2] = {"voltage", "current"};
    for (int k = 0; k < 2; ++k) {
      std::string reason;
      if (fields[k].empty()) {
        *error = where + "the " + names[k] + " is missing" + std::string(kTwoColumns);
        return false;
      }
      if (!field_number(fields[k], &values[k], &reason)) {
        *error = where + reason;
        return false;
      }
      if (!(values[k] > 0)) {
        *error = where + "the " + names[k] + " " + quoted_field(fields[k]) +
                 " is not above 0 (the limit is read on log-log axes)";
        return false;
      }
    }
    if (!soa->voltage_v.empty() && !(values[0] > soa->voltage_v.back())) {
      *error = where + "the voltage " + quoted_field(fields[0]) + " is not above " +
               quoted_field(previous_voltage) + " on line " + std::to_string(previous_line) +
               ": the points go from the lowest voltage up";
      return false;
    }
    soa->voltage_v.push_back(values[0]);
    soa->current_a.push_back(values[1]);
    previous_voltage = fields[0];
    previous_line = l.number;
  }
  if (soa->voltage_v.size() < 2) {
    *error =
        path +
        (soa->voltage_v.empty() ? ": the file holds no points" : ": the file holds one point") +
        ": a safe operating area needs at least two lines of a voltage and a current";
    return false;
  }
  return true;
}

bool read_soa_file(const std::string& path, SafeOperatingArea* soa, std::string* error) {
  std::string content;
  if (!read_whole_file(path, kMostSoaBytes, &content, error)) return false;
  return parse_soa(content, path, soa, error);
}

}  // namespace rerorev
