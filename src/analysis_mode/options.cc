/*
 * Turns the command line into an Options value, or into a text to print: a usage error, the help
 * or the version. parse_options registers the rows of the option table with the CLI11 parser
 * through GivenOptions, which keeps the raw strings under the rows' long names. The functions in
 * kSteps then run in order, converting and cross-checking those strings, and the first error ends
 * the run. Later steps read what earlier ones wrote into Options, so their order matters. Numbers
 * with SI prefixes and units go through parse_quantity, on which parse_level and most of the steps
 * build.
 */
#include "analysis_mode/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <tuple>

#include "analysis_mode/option_table.h"
#include "util/ascii.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
// The version --version prints when the build defines none.
#define RERO_VERSION "unknown"
#endif

// An SI prefix and the power of ten it stands for. parse_quantity takes the first entry that
// matches, ignoring case, so a longer prefix must stand before a shorter one it begins with.
struct Prefix {
  std::string_view text;
  int exponent;
};
// "meg" before "m"; "m" alone is milli, as simulators read it.
constexpr Prefix kPrefixes[] = {{"meg", 6},       {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6},
                                {"\xC2\xB5", -6}, {"m", -3},  {"k", 3},   {"g", 9}};

// The upper bound read_input accepts for --threads; the error message prints it too.
constexpr int kMostThreads = 256;

}  // namespace

// Reads a whole text as sign, digits, then an exponent or an SI prefix, then at most one unit
// letter (s, v or a, in either case). "100us" becomes "100e-6" with the "s" dropped; "3k5" fails
// because "5" is left over. On failure *value is left as it was. out_of_range may be null; it is
// set to true only when the text has the right form but a double cannot hold the number.
bool parse_quantity(std::string_view text, double* value, bool* out_of_range) {
  if (out_of_range != nullptr) *out_of_range = false;
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" both pass while "."
  // and "-" do not.
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  bool exponent = false;
  // The exponent is taken only when digits follow it. In "1e" or "1e+" the index stays before the
  // "e", which then matches neither a prefix nor a unit, and the text is refused.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exponent_digits;
    if (exponent_digits > 0) {
      i = j;
      exponent = true;
    }
  }
  // Everything before the index is the plain number; what is left may hold only a prefix and a
  // unit.
  std::string number(text.substr(0, i));
  std::string_view rest = text.substr(i);
  // A written exponent rules out a prefix: "1e3k" keeps "k" as rest and is refused, while "1e-4s"
  // still passes since "s" is a unit.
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
  // A single letter is dropped without telling the caller which one it was, so a caller that cares
  // about the unit, as parse_level does, must look at the text itself.
  if (rest.size() == 1 &&
      (ascii_lower(rest[0]) == 's' || ascii_lower(rest[0]) == 'v' || ascii_lower(rest[0]) == 'a')) {
    rest.remove_prefix(1);
  }
  if (!rest.empty()) return false;
  // std::from_chars accepts a leading minus but no plus, so the plus is skipped here.
  const char* first = number.data();
  if (*first == '+') ++first;
  double result = 0;
  const auto [end, ec] = std::from_chars(first, number.data() + number.size(), result);
  // A number too large or too small for a double still counts as a failure; the flag just lets
  // time_error word it differently.
  if (ec == std::errc::result_out_of_range && out_of_range != nullptr) *out_of_range = true;
  if (ec != std::errc() || end != number.data() + number.size()) return false;
  *value = result;
  return true;
}

// Reads a level as a percentage ("10", "10%") or a voltage ("20V"). The "%" is cut off here, while
// the "V" stays on the text for parse_quantity to drop. *level is written only on success.
bool parse_level(std::string_view text, Level* level) {
  bool percent = true;
  if (!text.empty() && text.back() == '%') {
    text.remove_suffix(1);
  } else if (!text.empty() && (text.back() == 'V' || text.back() == 'v')) {
    percent = false;
  }
  // A percentage has no unit letter: not "5A", "5s" or "5V%".
  if (percent && !text.empty() &&
      std::string_view("sSaAvV").find(text.back()) != std::string_view::npos)
    return false;
  double value = 0;
  if (!parse_quantity(text, &value) || !std::isfinite(value)) return false;
  level->value = value;
  level->percent = percent;
  return true;
}

namespace {

// --rds-on / --vce-sat: VALUE for both switches, or low=VALUE / high=VALUE for one.
bool parse_conduction(const std::vector<std::string>& given, ConductionModel::Kind kind,
                      const char* option, BreakdownOptions* b, std::string* error) {
  // These two remember, across all the arguments of one option, which switch already has a value.
  bool named_low = false;
  bool named_high = false;
  for (const std::string& text : given) {
    // A plain VALUE leaves both low and high true; a "low=" or "high=" prefix clears the other
    // one.
    std::string_view value = text;
    bool low = true;
    bool high = true;
    if (value.rfind("low=", 0) == 0) {
      high = false;
      value.remove_prefix(4);
    } else if (value.rfind("high=", 0) == 0) {
      low = false;
      value.remove_prefix(5);
    }
    // low=VALUE,high=VALUE gives both in one argument.
    std::string_view second;
    // For "low=10m,high=12m" the prefix is gone already, so the comma is at 3: second becomes
    // "12m" and value "10m". The pair works in this order alone: after "high=" a ",low=" stays in
    // the value, and parse_quantity refuses it.
    if (low && !high) {
      const std::size_t comma = value.find(",high=");
      if (comma != std::string_view::npos) {
        second = value.substr(comma + 6);
        value = value.substr(0, comma);
      }
    }
    double number = 0;
    double second_number = 0;
    // Zero is allowed and a negative value is not.
    if (!parse_quantity(value, &number) || !std::isfinite(number) || number < 0 ||
        (!second.empty() && (!parse_quantity(second, &second_number) ||
                             !std::isfinite(second_number) || second_number < 0))) {
      *error = std::string(option) + ": '" + text +
               "' is not a value (VALUE, low=VALUE, high=VALUE or low=VALUE,high=VALUE)";
      return false;
    }
    // A plain VALUE counts for both sides, so "10m" followed by "low=12m" is refused as a second
    // value for the low side.
    if ((low && named_low) || ((high || !second.empty()) && named_high)) {
      *error = std::string(option) + ": the " + (low && named_low ? "low" : "high") +
               " side's value is given twice";
      return false;
    }
    named_low = named_low || low;
    named_high = named_high || high || !second.empty();
    if (!second.empty()) {
      // The caller runs this function for --rds-on and then for --vce-sat on the same
      // BreakdownOptions. A side that is neither kMeasured nor of this kind was therefore set by
      // the other option. One option for the low switch and the other for the high one is fine.
      if (b->high_side.kind != ConductionModel::Kind::kMeasured && b->high_side.kind != kind) {
        *error = "--rds-on and --vce-sat name the same switch";
        return false;
      }
      b->high_side.kind = kind;
      b->high_side.value = second_number;
    }
    // Sets the side or sides that `number` is meant for; with a second value, high is false here
    // and the high side was filled just above.
    for (auto [wanted, model] : {std::pair{low, &b->low_side}, std::pair{high, &b->high_side}}) {
      if (!wanted) continue;
      if (model->kind != ConductionModel::Kind::kMeasured && model->kind != kind) {
        *error = "--rds-on and --vce-sat name the same switch";
        return false;
      }
      model->kind = kind;
      model->value = number;
    }
  }
  return true;
}

// The edit distance of two names: insertions, deletions, substitutions and swaps of two
// neighbours each count one.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b. The extra
  // row and column stand for the empty prefix, which costs as many edits as the other prefix has
  // characters.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // The last two characters are the same pair in reverse order, so one swap on top of the
      // prefixes before them will do: "--form" and "--from" are 1 apart instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The message for the first argument that looks like an option but is none, with the
// nearest option when one is near; empty when every such argument is an option.
std::string unknown_option(const CLI::App& app, int argc, const char* const* argv) {
  // CLI11 keeps names without their dashes, so these are put back to compare with the arguments as
  // typed.
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (const std::string& name : option->get_snames()) known.push_back("-" + name);
  }
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // After "--" the arguments are positional, whatever they look like.
    if (arg == "--") break;
    // A lone "-" and negative numbers such as "-5" or "-.5" are values, not misspelt options.
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.') {
      continue;
    }
    // Cuts "--name=value" down to the name; without "=" the whole argument is the name.
    const std::string_view name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    std::string nearest;
    std::size_t best = 3;  // farther than two edits is no suggestion
    for (const std::string& candidate : known) {
      const std::size_t distance = edit_distance(name, candidate);
      // The edits must stay below a third of the candidate's length, dashes included: one edit is
      // enough for "--from" (3 < 6), but two need a candidate of at least 7 characters.
      // Two-character names such as "-c" are not suggested, since nearly any short typo is close
      // to them. On a tie the earlier candidate stays.
      if (candidate.size() > 2 && distance < best && distance * 3 < candidate.size()) {
        best = distance;
        nearest = candidate;
      }
    }
    return "unknown option " + std::string(name) +
           (nearest.empty() ? std::string() : ": did you mean " + nearest + "?");
  }
  return {};
}

// The length test comes first because the subtraction after it would wrap around for a text
// shorter than the suffix.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// The signal a probe correction names (vm, vdhi, id1, id2, vload, iload, vgs1, vgs2): its
// index in kQuantityKeys, or 0 when it names none.
std::size_t signal_key(std::string_view key) {
  // Starts at 1: index 0 takes no correction, which frees 0 to mean "no such signal".
  for (std::size_t q = 1; q < kAllQuantities; ++q) {
    if (equals_ignoring_case(key, kQuantityKeys[q])) return q;
  }
  return 0;
}

// Splits at each comma and keeps empty parts: "a,,b" gives three parts and an empty list gives one
// empty part, so a stray comma reaches the caller's check instead of vanishing. The parts are
// views into `list` and must not outlive it.
std::vector<std::string_view> split_commas(std::string_view list) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    parts.push_back(list.substr(at, comma == std::string_view::npos ? comma : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return parts;
}

// --invert KEY[,KEY...], --scale KEY=FACTOR[,...], --offset KEY=VALUE[,...].
bool parse_corrections(const std::vector<std::string>& inverted,
                       const std::vector<std::string>& scaled,
                       const std::vector<std::string>& offsets,
                       std::array<ProbeCorrection, kAllQuantities>* corrections,
                       std::string* error) {
  const std::string keys = "vm, vdhi, id1, id2, vload, iload, vgs1 or vgs2";
  // The three arrays span all arguments of an option, so a signal named in two separate arguments
  // is caught just like one named twice in a list.
  std::array<bool, kAllQuantities> seen_scale{};
  std::array<bool, kAllQuantities> seen_offset{};
  std::array<bool, kAllQuantities> seen_invert{};
  for (const std::string& given : inverted) {
    for (std::string_view key : split_commas(given)) {
      const std::size_t q = signal_key(key);
      if (q == 0) {
        *error = "--invert: '" + std::string(key) + "' is not " + keys;
        return false;
      }
      if (seen_invert[q]) {
        *error = "--invert: " + std::string(kQuantityKeys[q]) + " is named twice";
        return false;
      }
      // Inversion is only noted here and applied at the end, once the factors are known.
      seen_invert[q] = true;
    }
  }
  // --scale and --offset share one loop; `scale` picks the field to write and adds the rule that a
  // factor is not 0.
  for (auto [option, given_list, seen, scale] :
       {std::tuple{"--scale", &scaled, &seen_scale, true},
        std::tuple{"--offset", &offsets, &seen_offset, false}}) {
    for (const std::string& given : *given_list) {
      for (std::string_view pair : split_commas(given)) {
        const std::size_t equals = pair.find('=');
        const std::size_t q = signal_key(pair.substr(0, equals));
        double value = 0;
        // The test for a missing "=" must come first: npos + 1 wraps to 0, and the whole pair
        // would be parsed as the value.
        if (equals == std::string_view::npos || q == 0 ||
            !parse_quantity(pair.substr(equals + 1), &value) || !std::isfinite(value) ||
            (scale && value == 0)) {
          *error = std::string(option) + ": '" + std::string(pair) +
                   "' is not KEY=" + (scale ? "FACTOR (a factor other than 0)" : "VALUE") +
                   " with KEY " + keys;
          return false;
        }
        if ((*seen)[q]) {
          *error = std::string(option) + ": " + kQuantityKeys[q] + " is named twice";
          return false;
        }
        (*seen)[q] = true;
        if (scale) {
          (*corrections)[q].factor = value;
        } else {
          (*corrections)[q].offset = value;
        }
      }
    }
  }
  // Flipping the sign last makes the result independent of the order on the command line: --invert
  // id1 with --scale id1=10 gives a factor of -10 either way. The offset keeps its sign.
  for (std::size_t q = 1; q < kAllQuantities; ++q) {
    if (seen_invert[q]) (*corrections)[q].factor = -(*corrections)[q].factor;
  }
  return true;
}

// What the command line gave: each row's values, or whether its flag was given, under
// the row's long name. Every row is registered with the parser here.
class GivenOptions {
 public:
  // The parser keeps references to the elements of values_ and flags_, so both get their full size
  // before the first registration and must not be resized, nor this object copied for use with the
  // same parser.
  GivenOptions(CLI::App* app, std::vector<std::string>* tables)
      : app_(app), values_(option_rows().size()), flags_(option_rows().size()) {
    const std::span<const OptionRow> rows = option_rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::string names(rows[k].names);
      if (rows[k].kind == OptionKind::kFlag) {
        app->add_flag(names, flags_[k]);
        continue;
      }
      // One value each time, never the argument after it (a table).
      app->add_option(names, values_[k])
          ->expected(1)
          ->allow_extra_args(false)
          ->multi_option_policy(rows[k].kind == OptionKind::kValues
                                    ? CLI::MultiOptionPolicy::TakeAll
                                    : CLI::MultiOptionPolicy::Throw);
    }
    // A name without dashes is a positional argument in CLI11; it collects what belongs to no
    // option into the caller's list.
    app->add_option("TABLE", *tables);
  }

  // Given at least once.
  bool has(std::string_view name) const { return app_->count(std::string(name)) > 0; }
  // Meant for rows of kind kFlag; other rows leave their bool untouched, so ask has() about those.
  bool flag(std::string_view name) const { return flags_[index(name)]; }
  // The value of an option given once; empty when it is not given.
  const std::string& value(std::string_view name) const {
    // Static, so that the returned reference stays valid when the option was not given.
    static const std::string none;
    const std::vector<std::string>& all = values_[index(name)];
    return all.empty() ? none : all.front();
  }
  // Every value of an option that may be given again.
  const std::vector<std::string>& values(std::string_view name) const {
    return values_[index(name)];
  }

 private:
  // The row's position in the table is also its position in values_ and flags_. This relies on
  // find_option returning a pointer into the same array that option_rows() spans. An unknown name
  // is a mistake in the calling code, not in the user's input, and therefore throws.
  static std::size_t index(std::string_view name) {
    const OptionRow* row = find_option(name);
    if (row == nullptr) throw std::logic_error("no option " + std::string(name));
    return static_cast<std::size_t>(row - option_rows().data());
  }

  // Not owned; it must outlive this object, because has() asks it for counts.
  CLI::App* app_;
  // One list per row in table order; a flag's list stays empty.
  std::vector<std::vector<std::string>> values_;
  std::deque<bool> flags_;  // stable places for the parser's bools
};

// The steps from what was given to the options, each reading the options of one idea; the
// first that finds a usage error says it (without the program's name).
using Step = bool (*)(const GivenOptions& given, Options* options, std::string* error);

// A time refused: not a time at all, or one beyond the range of a 64-bit real.
std::string time_error(std::string_view option, const std::string& given) {
  // Parses the refused text once more just to learn the reason: "1e999" is out of range, "abc" is
  // no time at all.
  double ignored = 0;
  bool out_of_range = false;
  parse_quantity(given, &ignored, &out_of_range);
  return std::string(option) + ": '" + given +
         (out_of_range ? "' is out of range for a time" : "' is not a time");
}

// A time option's value into `target`.
bool read_time(const GivenOptions& given, std::string_view name, std::optional<double>* target,
               std::string* error) {
  // An absent option is no error: the target stays as it is, so later checks can tell "not given"
  // from a time of 0.
  if (!given.has(name)) return true;
  double value = 0;
  if (!parse_quantity(given.value(name), &value) || !std::isfinite(value)) {
    *error = time_error(name, given.value(name));
    return false;
  }
  *target = value;
  return true;
}

// The options taken as they are given: files, names and switches.
bool copy_given(const GivenOptions& given, Options* options, std::string*) {
  // Values not given arrive as empty strings, and later steps use emptiness as "not given". Where
  // an empty name was typed on purpose, they ask has() as well. This step cannot fail and must run
  // first: read_window, read_breakdown, read_input, read_device and check_files read fields set
  // here.
  options->control = given.value("--control");
  options->analysis.read.raw_plot = given.value("--raw-plot");
  options->analysis.read.force_decimal_comma = given.flag("--decimal-comma");
  options->strict = given.flag("--strict");
  options->list_columns = given.flag("--list-columns");
  options->join = given.flag("--join");
  options->edges = given.value("--edges");
  options->pictures.plot = given.value("--plot");
  options->pictures.report = given.value("--report");
  options->pictures.directory = given.value("--plot-dir");
  options->soa = given.value("--soa");
  options->sweep = given.value("--sweep");
  options->sweep_report = given.value("--sweep-report");
  options->sweep_x = given.value("--sweep-x");
  return true;
}

// --from, --to, --plot-from, --plot-to and the pictures' names.
bool read_window(const GivenOptions& given, Options* options, std::string* error) {
  if (!read_time(given, "--from", &options->analysis.from, error) ||
      !read_time(given, "--to", &options->analysis.to, error) ||
      !read_time(given, "--plot-from", &options->pictures.from, error) ||
      !read_time(given, "--plot-to", &options->pictures.to, error)) {
    return false;
  }
  for (const std::string_view name : {"--plot", "--report", "--plot-dir"}) {
    if (given.has(name) && given.value(name).empty()) {
      *error = std::string(name) + ": no file name given";
      return false;
    }
  }
  // Asks the picture names that copy_given has stored already.
  if ((given.has("--plot-from") || given.has("--plot-to")) && !options->pictures.wanted()) {
    *error = "--plot-from and --plot-to need --plot, --report or --plot-dir";
    return false;
  }
  // Compared only when both ends are given; equal times are refused as well, since the span would
  // be empty.
  if (options->analysis.from && options->analysis.to &&
      !(*options->analysis.from < *options->analysis.to)) {
    *error = "--from must be before --to";
    return false;
  }
  return true;
}

// --columns and --rule.
bool read_columns_and_rule(const GivenOptions& given, Options* options, std::string* error) {
  if (given.has("--columns") &&
      !parse_column_list(given.value("--columns"), &options->analysis.columns, error)) {
    return false;
  }
  // Without --rule the figures use the trapezoid rule.
  const std::string rule = given.has("--rule") ? given.value("--rule") : "trapezoid";
  if (rule == "legacy") {
    options->analysis.rule = Rule::kLegacy;
  } else if (rule == "trapezoid") {
    options->analysis.rule = Rule::kTrapezoid;
  } else {
    *error = "--rule: '" + rule + "' is not legacy or trapezoid";
    return false;
  }
  return true;
}

// --format and --no-header.
bool read_output(const GivenOptions& given, Options* options, std::string* error) {
  const std::string format = given.has("--format") ? given.value("--format") : "text";
  if (format == "text") {
    options->output.format = OutputFormat::kText;
  } else if (format == "csv") {
    options->output.format = OutputFormat::kCsv;
  } else if (format == "json") {
    options->output.format = OutputFormat::kJson;
  } else if (format == "jsonl") {
    options->output.format = OutputFormat::kJsonLines;
  } else {
    *error = "--format: '" + format + "' is not text, csv or json (or jsonl: an object per line)";
    return false;
  }
  const bool no_header = given.flag("--no-header");
  // An error rather than a silent no-op, so --no-header with text, json or jsonl is reported to
  // the user.
  if (no_header && options->output.format != OutputFormat::kCsv) {
    *error = "--no-header: only --format csv has a heading line";
    return false;
  }
  options->output.header = !no_header;
  return true;
}

// --deskew and the probe corrections.
bool read_corrections(const GivenOptions& given, Options* options, std::string* error) {
  // Unlike the times of read_window, the deskew is a plain number that keeps its default when the
  // option is absent.
  if (given.has("--deskew")) {
    const std::string& deskew = given.value("--deskew");
    if (!parse_quantity(deskew, &options->analysis.deskew) ||
        !std::isfinite(options->analysis.deskew)) {
      *error = time_error("--deskew", deskew);
      return false;
    }
  }
  return parse_corrections(given.values("--invert"), given.values("--scale"),
                           given.values("--offset"), &options->analysis.corrections, error);
}

// --breakdown and the options that shape it.
bool read_breakdown(const GivenOptions& given, Options* options, std::string* error) {
  const bool breakdown = given.flag("--breakdown");
  // The options that merely shape the breakdown are refused without it, because they would
  // otherwise have no effect.
  const bool shaped = given.has("--on-level") || given.has("--off-level") ||
                      given.has("--rds-on") || given.has("--vce-sat");
  if (shaped && !breakdown) {
    *error = "--on-level, --off-level, --rds-on and --vce-sat need --breakdown";
    return false;
  }
  if (given.has("--edges") && !breakdown) {
    *error = "--edges needs --breakdown";
    return false;
  }
  if (given.has("--coss")) {
    if (!breakdown) {
      *error = "--coss needs --breakdown";
      return false;
    }
    // parse_coss_choice fills in the error text itself.
    if (!parse_coss_choice(given.value("--coss"), &options->coss, error)) return false;
  }
  // The gates serve the breakdown alone: given without it, or corrected without them, they
  // would change nothing.
  const bool gates = std::any_of(
      options->analysis.columns.begin(), options->analysis.columns.end(),
      [](const ColumnChoice& c) { return is_gate(c.quantity) && c.number != kNoColumn; });
  // Needs the columns from read_columns_and_rule; a gate column set to kNoColumn does not count as
  // given.
  if (given.has("--gate-level")) {
    if (!breakdown || !gates) {
      *error = "--gate-level needs --breakdown and the gates' columns (--columns vgs1=N,vgs2=M)";
      return false;
    }
  }
  if (gates && !breakdown) {
    *error = "--columns: the gates (vgs1, vgs2) are read for --breakdown alone";
    return false;
  }
  // A factor of 1 and an offset of 0 mean no correction, so "--scale vgs1=1" passes even without
  // gate columns. The values come from read_corrections, which must have run before.
  for (const int q : {kLowGate, kHighGate}) {
    const ProbeCorrection& c = options->analysis.corrections[q];
    if (!gates && (c.factor != 1 || c.offset != 0)) {
      *error = std::string("--invert, --scale and --offset: ") + kQuantityKeys[q] +
               " needs the gates' columns (--columns vgs1=N,vgs2=M)";
      return false;
    }
  }
  if (given.has("--edges") && options->edges.empty()) {
    *error = "--edges: no file name given";
    return false;
  }
  // Leaves analysis.breakdown unset, which read_device later takes as "no breakdown wanted".
  if (!breakdown) return true;
  // Built in a local and stored at the end, so Options never holds a half-read breakdown.
  BreakdownOptions b;
  const std::string& on_level = given.value("--on-level");
  const std::string& off_level = given.value("--off-level");
  const std::string& gate_level = given.value("--gate-level");
  if (given.has("--on-level") && !parse_level(on_level, &b.on_level)) {
    *error = "--on-level: '" + on_level + "' is not a level (10, 10% or 20V)";
    return false;
  }
  if (given.has("--off-level") && !parse_level(off_level, &b.off_level)) {
    *error = "--off-level: '" + off_level + "' is not a level (90, 90% or 380V)";
    return false;
  }
  // A percentage and a voltage cannot be ordered here, as in 10% with 380V, so the check runs only
  // when both have the same unit. That includes a level not given, which takes part with its
  // default. Equal levels are refused.
  if (b.on_level.percent == b.off_level.percent && !(b.on_level.value < b.off_level.value)) {
    *error = "--on-level must be below --off-level";
    return false;
  }
  // A percentage must lie strictly between 0 and 100, since the gate's swing does not cross its
  // own end points; a voltage has no such bounds.
  if (given.has("--gate-level") &&
      (!parse_level(gate_level, &b.gate_level) ||
       (b.gate_level.percent && !(b.gate_level.value > 0.0 && b.gate_level.value < 100.0)))) {
    *error =
        "--gate-level: '" + gate_level + "' is not a level (50, 50% of each gate's swing, or 4.5V)";
    return false;
  }
  // Both calls work on the same b: the second one finds the kinds the first one set, and so
  // notices a switch named by both options.
  if (!parse_conduction(given.values("--rds-on"), ConductionModel::Kind::kRdsOn, "--rds-on", &b,
                        error) ||
      !parse_conduction(given.values("--vce-sat"), ConductionModel::Kind::kVceSat, "--vce-sat", &b,
                        error)) {
    return false;
  }
  b.list_edges = given.has("--edges");
  options->analysis.breakdown = b;
  return true;
}

// --bus, --time-unit, --input-format and --threads.
bool read_input(const GivenOptions& given, Options* options, std::string* error) {
  if (given.has("--bus")) {
    const std::string& bus = given.value("--bus");
    double value = 0;
    if (!parse_quantity(bus, &value) || !std::isfinite(value)) {
      *error = "--bus: '" + bus + "' is not a voltage";
      return false;
    }
    // Quantity 2 is vdhi, as the message says. A column set to kNoColumn does not clash with
    // --bus, so the column can be switched off and replaced by a fixed voltage.
    for (const ColumnChoice& choice : options->analysis.columns) {
      if (choice.quantity == 2 && choice.number != kNoColumn) {
        *error = "--bus and --columns vdhi= both give the drain voltage";
        return false;
      }
    }
    options->analysis.bus = value;
  }
  if (given.has("--time-unit")) {
    const std::string& time_unit = given.value("--time-unit");
    const std::optional<SignalUnit> unit = parse_time_unit(time_unit);
    if (!unit) {
      *error = "--time-unit: '" + time_unit + "' is not s, ms, us or ns";
      return false;
    }
    options->analysis.time_exponent = unit->exponent;
  }
  // "auto" goes through the same name lookup as a typed format.
  const std::string input_format =
      given.has("--input-format") ? given.value("--input-format") : "auto";
  const std::optional<InputFormat> read_format = format_from_name(input_format);
  if (!read_format) {
    *error = "--input-format: '" + input_format + "' is not " + format_names_text();
    return false;
  }
  options->analysis.read.format = *read_format;
  // Both fields are ready by now: the tables come from the parser and list_columns from
  // copy_given.
  if (options->list_columns && options->tables.empty()) {
    *error = "--list-columns: no TABLE given";
    return false;
  }
  if (given.has("--threads")) {
    const std::string& threads = given.value("--threads");
    int count = 0;
    // Read as a plain integer, not by parse_quantity, so "8k" or "2.5" is refused: from_chars
    // stops before the end of the text. A number too large for an int sets ec.
    const auto [end, ec] = std::from_chars(threads.data(), threads.data() + threads.size(), count);
    if (ec != std::errc() || end != threads.data() + threads.size() || count < 1 ||
        count > kMostThreads) {
      *error =
          "--threads: '" + threads + "' is not a count from 1 to " + std::to_string(kMostThreads);
      return false;
    }
    options->analysis.threads = count;
  }
  return true;
}

// --device, --zth and the temperatures the junction's is found from.
bool read_device(const GivenOptions& given, Options* options, std::string* error) {
  const std::string& device = given.value("--device");
  if (given.has("--device") && device.empty()) {
    *error = "--device: no file named";
    return false;
  }
  // Either prefix at the start switches to the list form; any other text is one file name, commas
  // included.
  if (device.rfind("low=", 0) == 0 || device.rfind("high=", 0) == 0) {
    std::string_view rest = device;
    while (!rest.empty()) {
      // For "low=a.txt,high=b.txt" the first round stores a.txt as the low device and leaves
      // "high=b.txt" for the second. In this form a comma always ends an item, so a file name
      // containing one is split and its tail refused.
      const std::size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      std::string* target = item.rfind("low=", 0) == 0    ? &options->device_low
                            : item.rfind("high=", 0) == 0 ? &options->device_high
                                                          : nullptr;
      if (target == nullptr || item.substr(item.find('=') + 1).empty()) {
        *error = "--device: '" + std::string(item) +
                 "' is not low=FILE or high=FILE (or one FILE for both switches)";
        return false;
      }
      *target = std::string(item.substr(item.find('=') + 1));
    }
  } else {
    // One file serves both switches; without --device both names become empty.
    options->device_low = options->device_high = device;
  }
  options->zth = given.value("--zth");
  if (given.has("--zth") && options->zth.empty()) {
    *error = "--zth: no file named";
    return false;
  }
  // The three numbers are optional fields, so the checks below can tell a temperature of 0 from
  // none given.
  for (auto [name, target] : {std::pair{"--case-temp", &options->case_temp},
                              std::pair{"--heatsink-temp", &options->heatsink_temp},
                              std::pair{"--rth-cs", &options->rth_cs}}) {
    if (!given.has(name)) continue;
    double value = 0;
    if (!parse_quantity(given.value(name), &value) || !std::isfinite(value)) {
      *error = std::string(name) + ": '" + given.value(name) + "' is not a number";
      return false;
    }
    *target = value;
  }
  if (options->rth_cs && *options->rth_cs < 0) {
    *error = "--rth-cs: '" + given.value("--rth-cs") + "' is a negative thermal resistance";
    return false;
  }
  if (options->case_temp && options->heatsink_temp) {
    *error = "--case-temp and --heatsink-temp both set the case: give one";
    return false;
  }
  // Comparing the two has_value() results refuses exactly the cases where one is given without the
  // other.
  if (options->heatsink_temp.has_value() != options->rth_cs.has_value()) {
    *error =
        "--heatsink-temp and --rth-cs go together (the case is the heatsink plus the "
        "switch's loss through --rth-cs)";
    return false;
  }
  // Since --rth-cs has been shown to come with --heatsink-temp, these two temperatures are enough
  // to tell whether a junction temperature is wanted.
  const bool thermal = options->case_temp || options->heatsink_temp;
  if (thermal && options->device_low.empty() && options->device_high.empty() &&
      options->zth.empty()) {
    *error = "--case-temp and --heatsink-temp need a thermal network: --device or --zth";
    return false;
  }
  // --zth without a temperature is an error, whereas --device without one is accepted.
  if (!thermal && !options->zth.empty()) {
    *error = "--zth needs --case-temp (or --heatsink-temp with --rth-cs)";
    return false;
  }
  // Holds a value only after read_breakdown has stored one, so this step must come later.
  if (thermal && !options->analysis.breakdown) {
    *error =
        "--case-temp and --heatsink-temp need --breakdown (the junction temperature follows "
        "each switch's complete cycles)";
    return false;
  }
  // True when either option was given, even for one switch alone.
  options->conduction_given = given.has("--rds-on") || given.has("--vce-sat");
  return true;
}

// The pictures' kinds, the files named, and what the tables come from.
bool check_files(const GivenOptions& given, Options* options, std::string* error) {
  const PictureOptions& pictures = options->pictures;
  if (!pictures.plot.empty() && !ends_with_ignoring_case(pictures.plot, ".svg")) {
    *error = "--plot: '" + pictures.plot + "' does not end in .svg (the plot is an SVG picture)";
    return false;
  }
  if (!pictures.report.empty() && !ends_with_ignoring_case(pictures.report, ".html") &&
      !ends_with_ignoring_case(pictures.report, ".htm")) {
    *error = "--report: '" + pictures.report +
             "' does not end in .html or .htm (the report is an HTML page)";
    return false;
  }
  for (const std::string_view name : {"--soa", "--sweep", "--sweep-report"}) {
    if (given.has(name) && given.value(name).empty()) {
      *error = std::string(name) + ": no file named";
      return false;
    }
  }
  // Tests the stored strings, so an empty --sweep-x gets its own message before the missing report
  // is mentioned.
  if (given.has("--sweep-x") && (options->sweep_x.empty() || options->sweep_report.empty())) {
    *error =
        options->sweep_x.empty() ? "--sweep-x: no name given" : "--sweep-x needs --sweep-report";
    return false;
  }
  if (!options->sweep.empty() && options->join) {
    *error = "--join takes TABLE arguments, not --sweep";
    return false;
  }
  if (!options->sweep.empty() && options->list_columns) {
    *error = "--list-columns takes TABLE arguments, not --sweep";
    return false;
  }
  // A control file or a sweep file may name the tables instead, so a missing TABLE is an error
  // only without both.
  if (options->tables.empty() && options->control.empty() && options->sweep.empty()) {
    *error = "no TABLE given (and no --control or --sweep file naming one)";
    return false;
  }
  return true;
}

// The order is part of the logic. copy_given comes first, the columns and corrections come before
// read_breakdown, and read_device follows it because it tests analysis.breakdown. The order also
// decides which error is reported when there are several.
constexpr Step kSteps[] = {copy_given,  read_window,      read_columns_and_rule,
                           read_output, read_corrections, read_breakdown,
                           read_input,  read_device,      check_files};

// The parser's own words ("At Most 1 required but received 2") said as a user would.
std::string parse_error(const CLI::ParseError& failure, const CLI::App& app, int argc,
                        const char* const* argv) {
  // CLI11 raises ArgumentMismatch for a wrong number of values, with a message that starts with
  // the option's name and a colon. A message ending in " missing" (8 characters) means too few
  // values; otherwise the option was repeated, which the Throw policy set in GivenOptions reports.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure) != nullptr) {
    const std::string what = failure.what();
    const std::string name = what.substr(0, what.find(':'));
    const bool missing = what.size() >= 8 && what.compare(what.size() - 8, 8, " missing") == 0;
    return name + (missing ? ": a value is missing" : " is given more than once");
  }
  // Searches the arguments themselves for an unknown option; if there is none, the parser's own
  // message is used.
  const std::string unknown = unknown_option(app, argc, argv);
  return unknown.empty() ? std::string(failure.what()) : unknown;
}

}  // namespace

// The option lines come from the table's rows, so a new row shows up here without a change to this
// text.
std::string usage_text() {
  return "Usage: rerorev [OPTIONS] TABLE...\n"
         "Computes the losses of the two switches of a half-bridge LLC converter from tables "
         "of\n"
         "waveforms. Without arguments, runs the console calculator on input.txt.\n\n" +
         options_help() +
         "\nTimes take an SI prefix and a unit: 100u, 0.1ms, 1e-4s.\n"
         "Exit status: 0 every table analysed, 1 an input or a table failed, 2 a usage "
         "error\n"
         "or a --device or --zth file that cannot be used.\n";
}

// Returns kRun with *text untouched when the options are ready, kDone with a text to print for
// --help and --version, and kUsageError with a message without a newline at its end. After an
// error *options may be partly filled and should not be used.
ParseOutcome parse_options(int argc, const char* const* argv, Options* options, std::string* text) {
  CLI::App app{"rerorev"};
  // Called without a name, this removes the help flag CLI11 adds by itself, which would clash with
  // the --help row of the table.
  app.set_help_flag();
  // Must stand after app and before the parse: the constructor registers the options, and both
  // objects are needed until the steps are done.
  const GivenOptions given(&app, &options->tables);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& failure) {
    *text = "rerorev: " + parse_error(failure, app, argc, argv);
    return ParseOutcome::kUsageError;
  }
  // Help and version are answered before the steps, so they work without a TABLE and with values a
  // step would refuse. An error of the parser itself still comes first.
  if (given.flag("--help")) {
    *text = usage_text();
    return ParseOutcome::kDone;
  }
  if (given.flag("--version")) {
    *text = std::string("rerorev ") + RERO_VERSION + "\n";
    return ParseOutcome::kDone;
  }
  for (const Step step : kSteps) {
    // A fresh error per step; the program's name is put in front here, which is why the steps
    // leave it out.
    std::string error;
    if (!step(given, options, &error)) {
      *text = "rerorev: " + error;
      return ParseOutcome::kUsageError;
    }
  }
  return ParseOutcome::kRun;
}

}  // namespace rerorev
