/*
 * Turns the command line into Options, or into a text to print, with an outcome that says whether
 * to run, stop or report a usage error. parse_options lets CLI11 split the arguments, keeping most
 * values as plain strings, and then checks them itself, with parse_quantity for times. The first
 * bad value ends the parse, so Options may be partly filled unless the outcome is kRun. usage_text
 * is written by hand and must be kept in step with the options declared in parse_options.
 */
#include "analysis/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

namespace rerorev {

namespace {

#ifndef RERO_VERSION
#define RERO_VERSION "unknown"
#endif

struct Prefix {
  std::string_view text;
  int exponent;
};
// "meg" before "m"; "m" alone is milli, as simulators read it.
constexpr Prefix kPrefixes[] = {{"meg", 6},       {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6},
                                {"\xC2\xB5", -6}, {"m", -3},  {"k", 3},   {"g", 9}};

constexpr int kMostThreads = 256;

// Folds ASCII letters only; other bytes, such as those of a multi-byte UTF-8 character, pass
// unchanged whatever the locale.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix must already be in lower case, since only the text is folded.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Splits the text into number, prefix and unit, and converts only once all of it is accounted for;
// *value is untouched on failure. "0.1ms" gives number "0.1", prefix "m" and unit "s", so "0.1e-3"
// is converted.
bool parse_quantity(std::string_view text, double* value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." or a
  // lone sign does not.
  if (digits == 0) return false;
  bool exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exponent_digits;
    // An e without digits after it stays in rest, where it matches no prefix or unit, so "5e" is
    // refused.
    if (exponent_digits > 0) {
      i = j;
      exponent = true;
    }
  }
  std::string number(text.substr(0, i));
  std::string_view rest = text.substr(i);
  // An exponent and a prefix exclude each other: in "1e-3m" the m stays in rest and the text is
  // refused.
  if (!rest.empty() && !exponent) {
    for (const Prefix& prefix : kPrefixes) {
      if (starts_with_ignoring_case(rest, prefix.text)) {
        // Written as an exponent, so the conversion rounds once.
        number += "e" + std::to_string(prefix.exponent);
        rest.remove_prefix(prefix.text.size());
        break;
      }
    }
  }
  if (rest.size() == 1 &&
      (lower(rest[0]) == 's' || lower(rest[0]) == 'v' || lower(rest[0]) == 'a')) {
    rest.remove_prefix(1);
  }
  if (!rest.empty()) return false;
  const char* first = number.data();
  // std::from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;
  double result = 0;
  const auto [end, ec] = std::from_chars(first, number.data() + number.size(), result);
  // A number too large for a double, such as "1e999", also fails here.
  if (ec != std::errc() || end != number.data() + number.size()) return false;
  *value = result;
  return true;
}

std::string usage_text() {
  return R"(Usage: rerorev [OPTIONS] TABLE...
Computes the losses of the two switches of a half-bridge LLC converter from tables of
waveforms. Without arguments, runs the console calculator on input.txt.

  -c, --control FILE      window start and column numbers from a control file in
                          input.txt's format (its table name is used when no TABLE is given)
      --from T1           window start (default: the first row's time)
      --to T2             window end (default: the last row's time)
      --columns LIST      which column holds each quantity, e.g.
                          vm=2,vdhi=5,id1=3,id2=4,vload=6,iload=7 (time=1); a column is a
                          number or a heading's name: vm='V(sw)'; default 1 to 7 in the
                          order time, vm, vdhi, id1, id2, vload, iload
      --rule RULE         legacy: product of the step's mean current and mean voltage,
                          the console run's rule (default); trapezoid: mean of the step's
                          instantaneous powers
      --format FORMAT     text (default), csv or json
      --strict            treat warnings as errors
      --threads N         convert a large table on N threads (default: one per
                          processor; 1 reads it in sequence); the figures are the same
  -h, --help              show this help and exit
      --version           show the version and exit

Times take an SI prefix and a unit: 100u, 0.1ms, 1e-4s.
Exit status: 0 every table analysed, 1 an input or a table failed, 2 a usage error.
)";
}

ParseOutcome parse_options(int argc, const char* const* argv, Options* options, std::string* text) {
  CLI::App app{"rerorev"};
  // Called without a name, this removes CLI11's own help flag, so -h can be declared below and
  // answered with usage_text.
  app.set_help_flag();
  bool help = false;
  bool version = false;
  std::string from;
  std::string to;
  std::string columns;
  std::string rule = "legacy";
  std::string format = "text";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_option("-c,--control", options->control);
  app.add_option("--from", from);
  app.add_option("--to", to);
  app.add_option("--columns", columns);
  app.add_option("--rule", rule);
  app.add_option("--format", format);
  app.add_flag("--strict", options->strict);
  std::string threads;
  app.add_option("--threads", threads);
  app.add_option("TABLE", options->tables);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    *text = std::string("rerorev: ") + e.what();
    return ParseOutcome::kUsageError;
  }
  // Comes before the value checks, so help is shown even beside a wrong --rule or without a TABLE;
  // given together with --version, help wins.
  if (help) {
    *text = usage_text();
    return ParseOutcome::kDone;
  }
  if (version) {
    *text = std::string("rerorev ") + RERO_VERSION + "\n";
    return ParseOutcome::kDone;
  }
  auto usage_error = [text](std::string message) {
    *text = "rerorev: " + std::move(message);
    return ParseOutcome::kUsageError;
  };
  // The count catches an option given with empty text, which parse_quantity then refuses;
  // otherwise it would pass for an absent one.
  if (!from.empty() || app.count("--from") > 0) {
    double value = 0;
    if (!parse_quantity(from, &value) || !std::isfinite(value)) {
      return usage_error("--from: '" + from + "' is not a time");
    }
    options->from = value;
  }
  if (!to.empty() || app.count("--to") > 0) {
    double value = 0;
    if (!parse_quantity(to, &value) || !std::isfinite(value)) {
      return usage_error("--to: '" + to + "' is not a time");
    }
    options->to = value;
  }
  // Equal times are refused as well. With only one end given there is nothing to compare yet, as
  // the other comes from the table's rows.
  if (options->from && options->to && !(*options->from < *options->to)) {
    return usage_error("--from must be before --to");
  }
  if (app.count("--columns") > 0) {
    std::string error;
    if (!parse_column_list(columns, &options->columns, &error)) return usage_error(error);
  }
  if (rule == "legacy") {
    options->rule = Rule::kLegacy;
  } else if (rule == "trapezoid") {
    options->rule = Rule::kTrapezoid;
  } else {
    return usage_error("--rule: '" + rule + "' is not legacy or trapezoid");
  }
  if (format == "text") {
    options->format = OutputFormat::kText;
  } else if (format == "csv") {
    options->format = OutputFormat::kCsv;
  } else if (format == "json") {
    options->format = OutputFormat::kJson;
  } else {
    return usage_error("--format: '" + format + "' is not text, csv or json");
  }
  if (app.count("--threads") > 0) {
    int count = 0;
    // The whole text must be a plain number, so "4x" and "+4" are refused. So is 0, the value that
    // stands for one thread per processor in AnalysisSettings.
    const auto [end, ec] = std::from_chars(threads.data(), threads.data() + threads.size(), count);
    if (ec != std::errc() || end != threads.data() + threads.size() || count < 1 ||
        count > kMostThreads) {
      return usage_error("--threads: '" + threads + "' is not a count from 1 to " +
                         std::to_string(kMostThreads));
    }
    options->threads = count;
  }
  // A control file can name the table, so only the lack of both is an error.
  if (options->tables.empty() && options->control.empty()) {
    return usage_error("no TABLE given (and no --control file naming one)");
  }
  return ParseOutcome::kRun;
}

}  // namespace rerorev
