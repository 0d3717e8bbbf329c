// A figure as a JSON value: JSON has no NaN or infinity, so they are written as null.
#ifndef RERO_ANALYSIS_MODE_JSON_NUMBER_H_
#define RERO_ANALYSIS_MODE_JSON_NUMBER_H_

#include <cmath>
#include <nlohmann/json.hpp>

namespace rerorev {

inline nlohmann::ordered_json json_number(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_JSON_NUMBER_H_
