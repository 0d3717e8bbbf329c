#include "analysis_mode/coss_option.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "analysis_mode/options.h"
#include "formats/coss_file.h"

namespace rerorev {

namespace {

constexpr std::string_view kForms = " (VALUE, FILE.csv or low=…,high=…)";

// A capacitance written as a value: 150p, 150pF, 1.5e-10; false for what is not one (a
// time's, a voltage's or a current's unit among them), with `out_of_range` set for a
// number beyond the range of a real.
bool capacitance_value(std::string_view text, double* farads, bool* out_of_range = nullptr) {
  if (text.size() > 1 && text.back() == 'F') {
    text.remove_suffix(1);
  } else if (!text.empty() &&
             std::string_view("sSvVaA").find(text.back()) != std::string_view::npos) {
    return false;
  }
  return parse_quantity(text, farads, out_of_range);
}

// Whether a value is written without a prefix or a unit: 150, 1.5e-10.
bool unitless(std::string_view text) {
  return !text.empty() && ((text.back() >= '0' && text.back() <= '9') || text.back() == '.');
}

// Whether a text begins as a number does (a digit, after a sign and a point if any), or is
// a real that is not finite (inf, nan: a value meant, not a file).
bool begins_as_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string rest(text.substr(i));
  for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Where the next switch is named: the comma before "low=" or "high=" (blanks between
// allowed, as in "low=150p, high=c.csv"); npos when none is.
std::size_t next_switch(std::string_view text) {
  for (std::size_t comma = text.find(','); comma != std::string_view::npos;
       comma = text.find(',', comma + 1)) {
    const std::size_t at = text.find_first_not_of(' ', comma + 1);
    if (at == std::string_view::npos) break;
    const std::string_view next = text.substr(at);
    if (next.rfind("low=", 0) == 0 || next.rfind("high=", 0) == 0) return comma;
  }
  return std::string_view::npos;
}

bool load_one(const std::string& text, const char* side, OutputCapacitance* coss,
              std::string* error) {
  const std::string named = std::string("--coss: the ") + side + "capacitance '" + text + "'";
  double farads = 0;
  bool out_of_range = false;
  if (capacitance_value(text, &farads, &out_of_range)) {
    if (!std::isfinite(farads) || farads < 0) {
      *error = named + " is not a value of 0 F or more";
      return false;
    }
    if (unitless(text) && farads >= kMostUnitlessCossF) {
      *error = named + " reads as farads: write its unit (150p or 150pF)";
      return false;
    }
    *coss = OutputCapacitance::constant(farads);
    coss->set_name(text);
    return true;
  }
  if (out_of_range) {
    *error = named + " is out of range";
    return false;
  }
  std::error_code ignored;
  if (begins_as_number(text) && !std::filesystem::exists(text, ignored)) {
    *error = std::string("--coss: '") + text + "' is neither a " + side +
             "capacitance (150p, 150pF, 1.5e-10) nor a file";
    return false;
  }
  return read_coss_file(text, coss, error);
}

}  // namespace

bool parse_coss_choice(std::string_view text, CossChoice* choice, std::string* error) {
  if (choice->given) {
    *error = "--coss is given twice: name both switches in one (low=…,high=…)";
    return false;
  }
  if (text.empty()) {
    *error = std::string("--coss: no capacitance named") + std::string(kForms);
    return false;
  }
  choice->given = true;
  if (text.rfind("low=", 0) != 0 && text.rfind("high=", 0) != 0) {
    choice->low = choice->high = std::string(text);
    return true;
  }
  bool low = false, high = false;
  while (!text.empty()) {
    const std::size_t comma = next_switch(text);
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    const bool is_low = part.rfind("low=", 0) == 0;
    if (!is_low && part.rfind("high=", 0) != 0) {
      *error = "--coss: '" + std::string(part) + "' names no switch" + std::string(kForms);
      return false;
    }
    bool& named = is_low ? low : high;
    if (named) {
      *error = std::string("--coss: the ") + (is_low ? "low" : "high") + " side is named twice";
      return false;
    }
    named = true;
    const std::string_view value = part.substr(is_low ? 4 : 5);
    if (value.empty()) {
      *error = std::string("--coss: no capacitance for the ") + (is_low ? "low" : "high") +
               " side" + std::string(kForms);
      return false;
    }
    (is_low ? choice->low : choice->high) = std::string(value);
  }
  if (!low || !high) {
    *error = std::string("--coss: the ") + (low ? "high" : "low") +
             " side has no capacitance: name both switches (low=…,high=…)";
    return false;
  }
  return true;
}

bool load_coss(const CossChoice& choice, OutputCapacitance* low, OutputCapacitance* high,
               std::string* error) {
  if (!choice.given) return true;
  if (choice.high == choice.low) {
    if (!load_one(choice.low, "", low, error)) return false;
    *high = *low;
    return true;
  }
  return load_one(choice.low, "low side's ", low, error) &&
         load_one(choice.high, "high side's ", high, error);
}

std::vector<std::string> coss_files(const CossChoice& choice) {
  std::vector<std::string> files;
  if (!choice.given) return files;
  double farads = 0;
  for (const std::string* text : {&choice.low, &choice.high}) {
    if (capacitance_value(*text, &farads)) continue;
    if (std::find(files.begin(), files.end(), *text) == files.end()) files.push_back(*text);
  }
  return files;
}

}  // namespace rerorev
