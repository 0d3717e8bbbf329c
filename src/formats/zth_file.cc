/*
 * Turns the two-column text of a thermal network into a Foster network. A Foster table's rows go
 * straight into the caller's network, while a Cauer ladder's are gathered in a local one and
 * converted after the last row. The file reader only puts a size-limited load in front of the same
 * parser.
 */
#include "formats/zth_file.h"

#include <vector>

#include "formats/number_fields.h"
#include "formats/whole_file.h"

namespace rerorev {

namespace {

// A heading whose second column names a heat capacity marks a Cauer ladder.
bool names_capacity(const NumberLine& heading) {
  if (heading.fields.size() < 2 || heading.fields[1].empty()) return false;
  const char c = heading.fields[1].front();
  return c == 'C' || c == 'c';
}

}  // namespace

bool parse_zth(std::string_view text, const std::string& path, FosterNetwork* network,
               std::string* error, bool* cauer) {
  *network = FosterNetwork();
  CauerNetwork ladder;
  bool is_cauer = false;
  // Where the second column is stored. A capacity heading moves it, together with names[1], to the
  // ladder, so one loop checks and stores both kinds.
  std::vector<double>* second = &network->tau_s;
  const char* names[2] = {"resistance", "time constant"};
  for (const NumberLine& l : number_lines(text)) {
    const std::string where = path + ":" + std::to_string(l.number) + ": ";
    // Headings count only until the first element is stored; a later one goes on to the checks
    // below as a row.
    if (l.heading && network->r_k_per_w.empty() && ladder.r_k_per_w.empty()) {
      if (names_capacity(l)) {
        is_cauer = true;
        second = &ladder.c_j_per_k;
        names[1] = "heat capacity";
      }
      continue;
    }
    const std::string expected = is_cauer ? ": each line holds two numbers, R_K_per_W,C_J_per_K"
                                          : ": each line holds two numbers, R_K_per_W,tau_s";
    if (l.fields.size() != 2) {
      *error = where;
      *error += std::to_string(l.fields.size());
      *error += l.fields.size() == 1 ? " value" : " values";
      *error += expected;
      return false;
    }
    double values[2] = {};
    for (int k = 0; k < 2; ++k) {
      std::string reason;
      if (!field_number(l.fields[k], &values[k], &reason)) {
        *error = where;
        *error += reason;
        *error += expected;
        return false;
      }
      // A ladder needs both values above 0, while a Foster row may hold 0: "0.5 0" passes, but
      // "0.1,0" under a capacity heading does not.
      const bool bad = is_cauer ? !(values[k] > 0) : values[k] < 0;
      if (bad) {
        *error = where + "the " + names[k] + " " + quoted_field(l.fields[k]) +
                 (is_cauer ? " is not above 0" : " is negative");
        return false;
      }
    }
    (is_cauer ? ladder.r_k_per_w : network->r_k_per_w).push_back(values[0]);
    second->push_back(values[1]);
  }
  // Set before the check for an empty table, so a file with only a heading still tells its kind; a
  // bad row returns earlier and leaves `cauer` as it was.
  if (cauer) *cauer = is_cauer;
  if (network->r_k_per_w.empty() && ladder.r_k_per_w.empty()) {
    *error = path +
             ": the file holds no element: a line R_K_per_W,tau_s per element of the "
             "network (or R_K_per_W,C_J_per_K under that heading for a Cauer ladder)";
    return false;
  }
  if (!is_cauer) return true;
  std::string reason;
  if (!foster_from_cauer(ladder, network, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return true;
}

bool read_zth_file(const std::string& path, FosterNetwork* network, std::string* error,
                   bool* cauer) {
  std::string content;
  if (!read_whole_file(path, kMostZthBytes, &content, error)) return false;
  return parse_zth(content, path, network, error, cauer);
}

}  // namespace rerorev
