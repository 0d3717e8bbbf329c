/*
 * Turns the command line into a filled Options, or into a text to print and an outcome.
 * parse_options declares the options with CLI11, bound either straight to Options or to local
 * strings. After the parse it converts the strings and checks combinations one after another, and
 * the first refusal ends the work with a usage error. parse_quantity reads the numbers with units,
 * also on behalf of parse_level, parse_conduction and parse_corrections. The order of the checks
 * matters, since some of them read what an earlier step stored.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "util/ascii.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
// Used when the build does not define a version, so that --version still has something to print.
#define RERO_VERSION "unknown"
#endif

// An SI prefix as typed and the power of ten it stands for. parse_quantity takes the first entry
// that matches, so a longer prefix has to stand before a shorter one that begins it: with "m"
// ahead of "meg", "2meg" would leave "eg" behind and be refused.
struct Prefix {
  std::string_view text;
  int exponent;
};
// "meg" before "m"; "m" alone is milli, as simulators read it.
constexpr Prefix kPrefixes[] = {{"meg", 6},       {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6},
                                {"\xC2\xB5", -6}, {"m", -3},  {"k", 3},   {"g", 9}};

// The upper limit for --threads, quoted in the message that refuses a larger count.
constexpr int kMostThreads = 256;

}  // namespace

// Reads a number, then at most one prefix, then at most one unit letter, and refuses the text if
// anything remains. "100u" is converted as 100e-6, and "0.1ms" as 0.1e-3 with the s dropped. The
// unit letter is not reported, so "5V" passes where a time is wanted. On failure *value is left
// alone; out_of_range may be null.
bool parse_quantity(std::string_view text, double* value, bool* out_of_range) {
  if (out_of_range != nullptr) *out_of_range = false;
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." or a sign
  // alone is not.
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  bool exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead with a second index and moves on only if digits follow the e. In "1e" the letter
    // therefore stays in the rest, which no prefix or unit matches, and the text is refused.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exponent_digits;
    if (exponent_digits > 0) {
      i = j;
      exponent = true;
    }
  }
  std::string number(text.substr(0, i));
  std::string_view rest = text.substr(i);
  // A number with an exponent of its own takes no prefix: "1e-4s" is a time, but "1e-4m" leaves
  // the m over and fails. Prefixes match in either case, so "1M" is a thousandth, like "1m".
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
  // Runs after the prefix is removed, so in "5ms" the m is the prefix and the s the unit. Just one
  // letter may be left here.
  if (rest.size() == 1 &&
      (ascii_lower(rest[0]) == 's' || ascii_lower(rest[0]) == 'v' || ascii_lower(rest[0]) == 'a')) {
    rest.remove_prefix(1);
  }
  if (!rest.empty()) return false;
  const char* first = number.data();
  // std::from_chars does not accept a leading plus sign, though it does accept a minus.
  if (*first == '+') ++first;
  double result = 0;
  const auto [end, ec] = std::from_chars(first, number.data() + number.size(), result);
  // The range error also covers numbers too small for a double: 1e-400 is reported here just as
  // 1e999 is. The flag lets a caller tell such a number from text that is no number.
  if (ec == std::errc::result_out_of_range && out_of_range != nullptr) *out_of_range = true;
  if (ec != std::errc() || end != number.data() + number.size()) return false;
  *value = result;
  return true;
}

// Reads a reference level: "10" and "10%" are percentages, "20V" is a voltage. *level is written
// only on success, so a default already in it survives a refusal.
bool parse_level(std::string_view text, Level* level) {
  bool percent = true;
  if (!text.empty() && text.back() == '%') {
    text.remove_suffix(1);
  } else if (!text.empty() && (text.back() == 'V' || text.back() == 'v')) {
    // The V stays in the text, because parse_quantity takes it off as the unit. The percent sign
    // had to be removed above, since parse_quantity would refuse it.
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
  // These flags span all the arguments of one option, so "low=0.08" followed by "0.1" is refused
  // because the low side would get two values. A clash between the two options is found further
  // down, through the kind already stored in the model.
  bool named_low = false;
  bool named_high = false;
  for (const std::string& text : given) {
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
    if (low && !high) {
      // Only an argument that began with low= is searched for a second value. From
      // "low=0.08,high=0.1" the prefix is gone by now, the comma is at index 4, and skipping the 6
      // characters of ",high=" leaves 0.1 as the second value and 0.08 as the first.
      const std::size_t comma = value.find(",high=");
      if (comma != std::string_view::npos) {
        second = value.substr(comma + 6);
        value = value.substr(0, comma);
      }
    }
    double number = 0;
    double second_number = 0;
    if (!parse_quantity(value, &number) || !std::isfinite(number) || number < 0 ||
        (!second.empty() && (!parse_quantity(second, &second_number) ||
                             !std::isfinite(second_number) || second_number < 0))) {
      *error = std::string(option) + ": '" + text +
               "' is not a value (VALUE, low=VALUE, high=VALUE or low=VALUE,high=VALUE)";
      return false;
    }
    if ((low && named_low) || ((high || !second.empty()) && named_high)) {
      *error = std::string(option) + ": the " + (low && named_low ? "low" : "high") +
               " side's value is given twice";
      return false;
    }
    named_low = named_low || low;
    named_high = named_high || high || !second.empty();
    if (!second.empty()) {
      // A switch has one conduction model. It may be set while it is still kMeasured or already of
      // this kind; the other kind means that both options named this switch. Giving --rds-on for
      // one side and --vce-sat for the other is allowed.
      if (b->high_side.kind != ConductionModel::Kind::kMeasured && b->high_side.kind != kind) {
        *error = "--rds-on and --vce-sat name the same switch";
        return false;
      }
      b->high_side.kind = kind;
      b->high_side.value = second_number;
    }
    // Applies the first value to the sides it was meant for: both for a plain VALUE, one when a
    // side was named. The model is reached through a pointer, so the assignments change *b and not
    // a copy.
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
  // d[i][j] is the distance between the first i characters of a and the first j of b. Row 0 and
  // column 0 compare with the empty text, where the distance is the length of the other.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours in exchanged order cost one edit on top of what came before both. For
      // "--form" and "--from", d[5][5] becomes d[3][3] + 1 = 1, where substitutions alone would
      // give 2.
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
  // Collects the names from the parser itself, so an option added to parse_options is known here
  // without a second list. CLI11 returns the names without their dashes, which are put back for
  // the comparison.
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (const std::string& name : option->get_snames()) known.push_back("-" + name);
  }
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // After "--" the arguments are positional, whatever they begin with.
    if (arg == "--") break;
    // Passes over what cannot be a mistyped name: plain arguments, a lone dash, and negative
    // numbers such as -5n or -.5.
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.') {
      continue;
    }
    // Drops a value attached with an equals sign, so "--form=csv" is compared as "--form". Without
    // an equals sign, find gives npos and the whole argument is kept.
    const std::string_view name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    std::string nearest;
    std::size_t best = 3;  // farther than two edits is no suggestion
    for (const std::string& candidate : known) {
      const std::size_t distance = edit_distance(name, candidate);
      // Names of two characters, such as -c, are never suggested. Others must differ by less than
      // a third of their length: "--form" against "--from" has distance 1, and 3 is below 6. The
      // strict comparison with best keeps the earliest of equally near names.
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

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  // The length test has to come first; with a shorter text the subtraction would wrap around.
  return text.size() >= suffix.size() &&
         equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// The signal a probe correction names (vm, vdhi, id1, id2, vload, iload, vgs1, vgs2): its
// index in kQuantityKeys, or 0 when it names none.
std::size_t signal_key(std::string_view key) {
  // Starts at 1 because index 0 is the time column, which takes no probe correction. That leaves 0
  // free to mean that no signal matched.
  for (std::size_t q = 1; q < kAllQuantities; ++q) {
    if (equals_ignoring_case(key, kQuantityKeys[q])) return q;
  }
  return 0;
}

std::vector<std::string_view> split_commas(std::string_view list) {
  // The parts are views into the list, so the string behind it must outlive them. Empty parts are
  // kept: "id1,,id2" gives three, and an empty list gives one empty part. signal_key knows no
  // empty name, so parse_corrections refuses them instead of passing over a stray comma.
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
  // One set of flags per option: a signal may be scaled, shifted and inverted together, but each
  // option may name it only once, also across repeated uses of that option.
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
      seen_invert[q] = true;
    }
  }
  for (auto [option, given_list, seen, scale] :
       {std::tuple{"--scale", &scaled, &seen_scale, true},
        std::tuple{"--offset", &offsets, &seen_offset, false}}) {
    for (const std::string& given : *given_list) {
      for (std::string_view pair : split_commas(given)) {
        const std::size_t equals = pair.find('=');
        // Without an equals sign the whole pair is taken as the key. The first condition of the
        // test below then refuses it before the value is read.
        const std::size_t q = signal_key(pair.substr(0, equals));
        double value = 0;
        // Values go through parse_quantity, so "vm=10m" scales by 0.01. A factor of 0 would wipe
        // out the signal and is refused; an offset of 0 is accepted.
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
  // The sign is turned last, once every factor is in place, so --invert and --scale combine in
  // either order on the command line: id1 scaled by 0.1 and inverted ends with -0.1. The offset
  // keeps its sign.
  for (std::size_t q = 1; q < kAllQuantities; ++q) {
    if (seen_invert[q]) (*corrections)[q].factor = -(*corrections)[q].factor;
  }
  return true;
}

}  // namespace

// The text that --help prints. It is written by hand and not derived from the parser, so a new
// option or a changed default in parse_options has to be entered here too.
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
                          order time, vm, vdhi, id1, id2, vload, iload; KEY=none: the
                          capture does not hold it (vdhi, id1, id2, vload, iload), and the
                          figures that need it are not measured; the gate-source
                          voltages vgs1 (low side) and vgs2 (high side) only when given
      --bus VOLTS         a constant high-side drain voltage in place of a vdhi column
      --rule RULE         trapezoid (default): mean of the step's instantaneous powers,
                          as simulators and instruments average; legacy: product of the
                          step's mean current and mean voltage, the console run's rule
      --format FORMAT     text (default), csv, json, or jsonl: one JSON object per line
                          without the enclosing array
      --no-header         CSV without its heading line (split runs' outputs concatenate)
      --strict            treat warnings as errors
      --input-format F    auto (default: from the content), text (the console run's
                          tables), delimited (CSV: comma, semicolon or tab), ngspice-raw,
                          ltspice-raw
      --raw-plot NAME     the plot of a raw file to read, by name or number (default: the
                          transient plot)
      --decimal-comma     the input file writes its decimals with a comma (delimited
                          text: 1,5E-3)
      --time-unit U       the time column's unit, s, ms, us or ns, whatever the table
                          says (default: from the heading or a units row, else s)
      --list-columns      print each TABLE's columns (or traces) with their numbers
      --join              the TABLEs make one table: each file's channels resampled onto
                          the first file's time (a name in several files: FILE:NAME)
      --breakdown         each switch's loss per switching cycle: turn-on, conduction,
                          reverse conduction, turn-off, off; zero-voltage switching of every
                          turn-on, the current every turn-off cuts, the node transitions
      --edges FILE.csv    with --breakdown: one line per turn-on and turn-off (time, voltage,
                          current, energy, verdict), and in JSON each switch's edges
      --on-level L, --off-level L
                          the breakdown's reference levels, in % of the bus (10, 10%) or
                          in volts (20V); default 10 % and 90 %
      --gate-level L      with the gates' columns (--columns vgs1=N,vgs2=M): the level the
                          gates switch at, in % of each gate's swing or in volts (4.5V);
                          default 50 %
      --rds-on R, --vce-sat V
                          conduction loss from the current: i^2*R or V*|i|, for both
                          switches or one (low=0.08, high=0.08)
      --soa FILE.csv      a safe operating area from the switches' datasheet: two columns,
                          drain voltage (V) and the largest forward current (A) there,
                          voltages rising; a warning for each switch with rows of the
                          window outside it; with --breakdown and a plot or report, the
                          limit is drawn on the switching trajectory
      --deskew T          shift the current columns by T before anything else (5n)
      --invert KEY[,KEY]  a reversed probe: the column's sign turned (id1,id2)
      --scale KEY=FACTOR  a probe ratio: the column multiplied (vm=10,id1=0.1)
      --offset KEY=VALUE  the value added to the column after its factor (id2=-0.05)
      --plot FILE.svg     draw the window: voltages, currents, switch powers (with the loss
                          phases of --breakdown), load; above, the whole table
      --report FILE.html  a one-page report: the plot, the figures, the breakdown, the
                          settings; with several tables each picture is named after its
                          table, in the folder of FILE
      --plot-dir DIR      every table's plot (and report, with --report) in DIR, named
                          after the table
      --plot-from T, --plot-to T
                          the span the plot's main panels show (default: the window's last
                          two switching cycles)
      --sweep FILE.csv    the tables of a sweep and their parameters: a table column, an
                          optional step column (one step of a stepped run) and any
                          others, the parameters each result carries; TABLE may be left
                          out
      --sweep-report FILE.html
                          one page across the sweep: every result with its parameters,
                          charts of the figures against the first numeric parameter, the
                          failed tables
      --threads N         N threads in all (default: one per processor; 1 reads every
                          table in sequence): several tables at once, and a large table
                          on several; the output and the figures are the same
  -h, --help              show this help and exit
      --version           show the version and exit

Times take an SI prefix and a unit: 100u, 0.1ms, 1e-4s.
Exit status: 0 every table analysed, 1 an input or a table failed, 2 a usage error.
)";
}

// Returns kRun with *options filled and *text untouched, kDone with the help or version in *text,
// or kUsageError with a message there. After a usage error *options may be partly filled, because
// accepted values are stored as the checks go along.
ParseOutcome parse_options(int argc, const char* const* argv, Options* options, std::string* text) {
  CLI::App app{"rerorev"};
  // Called without a name, this removes CLI11's built-in help, so that the flag added below can
  // print usage_text instead.
  app.set_help_flag();
  bool help = false;
  bool version = false;
  std::string from;
  std::string to;
  std::string columns;
  // An option that is absent leaves its variable unchanged, so the initial strings here are the
  // defaults. They pass through the same checks as typed values.
  std::string rule = "trapezoid";
  std::string format = "text";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Options that need no conversion are bound straight to their place in Options; the others go
  // through local strings, so that refusals can quote what was typed.
  app.add_option("-c,--control", options->control);
  app.add_option("--from", from);
  app.add_option("--to", to);
  app.add_option("--columns", columns);
  app.add_option("--rule", rule);
  app.add_option("--format", format);
  bool no_header = false;
  app.add_flag("--no-header", no_header);
  app.add_flag("--strict", options->strict);
  std::string input_format = "auto";
  app.add_option("--input-format", input_format);
  app.add_option("--raw-plot", options->analysis.read.raw_plot);
  app.add_flag("--decimal-comma", options->analysis.read.force_decimal_comma);
  app.add_flag("--list-columns", options->list_columns);
  app.add_flag("--join", options->join);
  std::string time_unit;
  app.add_option("--time-unit", time_unit);
  std::string bus;
  app.add_option("--bus", bus);
  bool breakdown = false;
  std::string on_level;
  std::string off_level;
  std::string gate_level;
  std::vector<std::string> rds_on;
  std::vector<std::string> vce_sat;
  std::string deskew;
  app.add_flag("--breakdown", breakdown);
  app.add_option("--edges", options->edges);
  app.add_option("--on-level", on_level);
  app.add_option("--off-level", off_level);
  app.add_option("--gate-level", gate_level);
  // One value each time, never the table after it.
  for (auto [name, target] : {std::pair{"--rds-on", &rds_on}, std::pair{"--vce-sat", &vce_sat}}) {
    // Lets the option be repeated, with one value for each use: "--rds-on low=0.08 --rds-on
    // high=0.1 t.csv" gives two strings for parse_conduction and leaves t.csv to TABLE.
    app.add_option(name, *target)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  app.add_option("--deskew", deskew);
  std::vector<std::string> inverted;
  std::vector<std::string> scaled;
  std::vector<std::string> offsets;
  app.add_option("--invert", inverted)->expected(1)->take_all();
  app.add_option("--scale", scaled)->expected(1)->take_all();
  app.add_option("--offset", offsets)->expected(1)->take_all();
  std::string plot_from;
  std::string plot_to;
  app.add_option("--plot", options->pictures.plot);
  app.add_option("--report", options->pictures.report);
  app.add_option("--plot-dir", options->pictures.directory);
  app.add_option("--plot-from", plot_from);
  app.add_option("--plot-to", plot_to);
  std::string threads;
  app.add_option("--threads", threads);
  app.add_option("--soa", options->soa);
  app.add_option("--sweep", options->sweep);
  app.add_option("--sweep-report", options->sweep_report);
  app.add_option("TABLE", options->tables);
  try {
    // ArgumentMismatch derives from ParseError, so its handler must stand first; otherwise the
    // general one would take it and print the parser's own words.
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    // The parser's own words ("At Most 1 required but received 2") said as a user would.
    const std::string what = e.what();
    const std::string name = what.substr(0, what.find(':'));
    // Tells the two kinds of mismatch apart by the end of the parser's message, so this depends on
    // CLI11's wording. The size test keeps the start position from wrapping on a short message.
    const bool missing = what.size() >= 8 && what.compare(what.size() - 8, 8, " missing") == 0;
    *text = "rerorev: " + name + (missing ? ": a value is missing" : " is given more than once");
    return ParseOutcome::kUsageError;
  } catch (const CLI::ParseError& e) {
    // An unknown option gets a message with a suggestion. When each argument that looks like an
    // option is known, the fault lies elsewhere and the parser's text is passed on.
    const std::string unknown = unknown_option(app, argc, argv);
    *text = "rerorev: " + (unknown.empty() ? std::string(e.what()) : unknown);
    return ParseOutcome::kUsageError;
  }
  // Help and version are answered before values are checked, so "--help --rule x" prints the help.
  // The command line still has to get through the parser first.
  if (help) {
    *text = usage_text();
    return ParseOutcome::kDone;
  }
  if (version) {
    *text = std::string("rerorev ") + RERO_VERSION + "\n";
    return ParseOutcome::kDone;
  }
  // Stores the message and returns the outcome, so that a check can refuse and leave the function
  // in one statement.
  auto usage_error = [text](std::string message) {
    *text = "rerorev: " + std::move(message);
    return ParseOutcome::kUsageError;
  };
  // A time refused: not a time at all, or one beyond the range of a 64-bit real.
  auto time_error = [&usage_error](const std::string& option, const std::string& given) {
    // Parses the refused text a second time just for the range flag, which the first attempt did
    // not ask for. Thus "1e999" is called out of range and "abc" not a time.
    double ignored = 0;
    bool out_of_range = false;
    parse_quantity(given, &ignored, &out_of_range);
    return usage_error(option + ": '" + given +
                       (out_of_range ? "' is out of range for a time" : "' is not a time"));
  };
  // The count catches an option given with an empty value, which is then refused as no time
  // instead of passing for absent.
  if (!from.empty() || app.count("--from") > 0) {
    double value = 0;
    if (!parse_quantity(from, &value) || !std::isfinite(value)) {
      return time_error("--from", from);
    }
    options->analysis.from = value;
  }
  if (!to.empty() || app.count("--to") > 0) {
    double value = 0;
    if (!parse_quantity(to, &value) || !std::isfinite(value)) {
      return time_error("--to", to);
    }
    options->analysis.to = value;
  }
  for (auto [name, given, target] : {std::tuple{"--plot-from", &plot_from, &options->pictures.from},
                                     std::tuple{"--plot-to", &plot_to, &options->pictures.to}}) {
    // An absent option leaves its target unset, which keeps it distinct from a given time of 0.
    if (app.count(name) == 0) continue;
    double value = 0;
    if (!parse_quantity(*given, &value) || !std::isfinite(value)) {
      return time_error(name, *given);
    }
    *target = value;
  }
  for (auto [name, given] : {std::pair{"--plot", &options->pictures.plot},
                             std::pair{"--report", &options->pictures.report},
                             std::pair{"--plot-dir", &options->pictures.directory}}) {
    // An empty name has to be refused here, because later checks read an empty string as the
    // option not being given.
    if (app.count(name) > 0 && given->empty()) {
      return usage_error(std::string(name) + ": no file name given");
    }
  }
  if ((app.count("--plot-from") > 0 || app.count("--plot-to") > 0) && !options->pictures.wanted()) {
    return usage_error("--plot-from and --plot-to need --plot, --report or --plot-dir");
  }
  // Compared only when both ends were given. Equal times are refused too, as the window between
  // them would be empty.
  if (options->analysis.from && options->analysis.to &&
      !(*options->analysis.from < *options->analysis.to)) {
    return usage_error("--from must be before --to");
  }
  if (app.count("--columns") > 0) {
    std::string error;
    if (!parse_column_list(columns, &options->analysis.columns, &error)) return usage_error(error);
  }
  if (rule == "legacy") {
    options->analysis.rule = Rule::kLegacy;
  } else if (rule == "trapezoid") {
    options->analysis.rule = Rule::kTrapezoid;
  } else {
    return usage_error("--rule: '" + rule + "' is not legacy or trapezoid");
  }
  if (format == "text") {
    options->output.format = OutputFormat::kText;
  } else if (format == "csv") {
    options->output.format = OutputFormat::kCsv;
  } else if (format == "json") {
    options->output.format = OutputFormat::kJson;
  } else if (format == "jsonl") {
    options->output.format = OutputFormat::kJsonLines;
  } else {
    return usage_error("--format: '" + format +
                       "' is not text, csv or json (or jsonl: an object per line)");
  }
  // Must follow the choice of format above, since it tests the format already stored.
  if (no_header && options->output.format != OutputFormat::kCsv) {
    return usage_error("--no-header: only --format csv has a heading line");
  }
  options->output.header = !no_header;
  if (app.count("--deskew") > 0) {
    // A sign is accepted, so the shift can go either way: "5n" is 5e-9 and "-5n" is -5e-9.
    if (!parse_quantity(deskew, &options->analysis.deskew) ||
        !std::isfinite(options->analysis.deskew)) {
      return time_error("--deskew", deskew);
    }
  }
  {
    std::string error;
    if (!parse_corrections(inverted, scaled, offsets, &options->analysis.corrections, &error)) {
      return usage_error(error);
    }
  }
  // Adds up how often the four options occur; one occurrence of any of them is enough to require
  // --breakdown.
  const bool breakdown_options = app.count("--on-level") + app.count("--off-level") +
                                     app.count("--rds-on") + app.count("--vce-sat") >
                                 0;
  if (breakdown_options && !breakdown) {
    return usage_error("--on-level, --off-level, --rds-on and --vce-sat need --breakdown");
  }
  if (app.count("--edges") > 0 && !breakdown) return usage_error("--edges needs --breakdown");
  // The gates serve the breakdown alone: given without it, or corrected without them, they
  // would change nothing.
  const bool gates = std::any_of(
      options->analysis.columns.begin(), options->analysis.columns.end(),
      [](const ColumnChoice& c) { return c.quantity >= kQuantities && c.number != kNoColumn; });
  if (app.count("--gate-level") > 0) {
    if (!breakdown || !gates) {
      return usage_error(
          "--gate-level needs --breakdown and the gates' columns (--columns "
          "vgs1=N,vgs2=M)");
    }
  }
  if (gates && !breakdown) {
    return usage_error("--columns: the gates (vgs1, vgs2) are read for --breakdown alone");
  }
  // Runs over the gate signals alone. A factor of 1 and an offset of 0 mean no correction, so the
  // test looks at the stored result and not at which option was typed.
  for (std::size_t q = kQuantities; q < kAllQuantities; ++q) {
    const ProbeCorrection& c = options->analysis.corrections[q];
    if (!gates && (c.factor != 1 || c.offset != 0)) {
      return usage_error(std::string("--invert, --scale and --offset: ") + kQuantityKeys[q] +
                         " needs the gates' columns (--columns vgs1=N,vgs2=M)");
    }
  }

  if (app.count("--edges") > 0 && options->edges.empty()) {
    return usage_error("--edges: no file name given");
  }
  if (breakdown) {
    // Built up in a local copy and handed to options only once every check below has passed. Its
    // initial values stand for the options that were not given.
    BreakdownOptions b;
    if (app.count("--on-level") > 0 && !parse_level(on_level, &b.on_level)) {
      return usage_error("--on-level: '" + on_level + "' is not a level (10, 10% or 20V)");
    }
    if (app.count("--off-level") > 0 && !parse_level(off_level, &b.off_level)) {
      return usage_error("--off-level: '" + off_level + "' is not a level (90, 90% or 380V)");
    }
    // Only levels in the same unit can be compared here; 10% against 20V passes, as the bus
    // voltage is needed to order them. With one option given, the other side of the comparison is
    // the default in b.
    if (b.on_level.percent == b.off_level.percent && !(b.on_level.value < b.off_level.value)) {
      return usage_error("--on-level must be below --off-level");
    }
    // A percentage has to lie strictly between 0 and 100, so 0% and 100% are refused. A level in
    // volts has no such limits.
    if (app.count("--gate-level") > 0 &&
        (!parse_level(gate_level, &b.gate_level) ||
         (b.gate_level.percent && !(b.gate_level.value > 0.0 && b.gate_level.value < 100.0)))) {
      return usage_error("--gate-level: '" + gate_level +
                         "' is not a level (50, 50% of each gate's swing, or 4.5V)");
    }
    std::string error;
    // Both calls work on the same b, and the second sees the kinds the first has set; that is how
    // one switch named by both options is noticed.
    if (!parse_conduction(rds_on, ConductionModel::Kind::kRdsOn, "--rds-on", &b, &error) ||
        !parse_conduction(vce_sat, ConductionModel::Kind::kVceSat, "--vce-sat", &b, &error)) {
      return usage_error(error);
    }
    b.list_edges = app.count("--edges") > 0;
    options->analysis.breakdown = b;
  }
  if (app.count("--bus") > 0) {
    double value = 0;
    if (!parse_quantity(bus, &value) || !std::isfinite(value)) {
      return usage_error("--bus: '" + bus + "' is not a voltage");
    }
    // Quantity 2 is vdhi. The constant voltage conflicts only with a real column, so "--columns
    // vdhi=none" may be combined with --bus. The column list must have been parsed by now.
    for (const ColumnChoice& choice : options->analysis.columns) {
      if (choice.quantity == 2 && choice.number != kNoColumn) {
        return usage_error("--bus and --columns vdhi= both give the drain voltage");
      }
    }
    options->analysis.bus = value;
  }
  if (app.count("--time-unit") > 0) {
    const std::optional<SignalUnit> unit = parse_time_unit(time_unit);
    if (!unit) return usage_error("--time-unit: '" + time_unit + "' is not s, ms, us or ns");
    options->analysis.time_exponent = unit->exponent;
  }
  const std::optional<InputFormat> read_format = format_from_name(input_format);
  // Kept as text until here and converted whole: "4x" fails on the leftover letter, "+4" on the
  // sign, and a number too large for an int on the error code.
  if (!read_format) {
    return usage_error("--input-format: '" + input_format +
                       "' is not auto, text, delimited, ngspice-raw or ltspice-raw");
  }
  options->analysis.read.format = *read_format;
  if (options->list_columns && options->tables.empty()) {
    return usage_error("--list-columns: no TABLE given");
  }
  if (app.count("--threads") > 0) {
    int count = 0;
    const auto [end, ec] = std::from_chars(threads.data(), threads.data() + threads.size(), count);
    if (ec != std::errc() || end != threads.data() + threads.size() || count < 1 ||
        count > kMostThreads) {
      return usage_error("--threads: '" + threads + "' is not a count from 1 to " +
                         std::to_string(kMostThreads));
    }
    options->analysis.threads = count;
  }
  // An empty string now means that --plot was not given, since an empty name was refused above.
  // The suffix may be in either case, so "a.SVG" passes.
  if (!options->pictures.plot.empty() && !ends_with_ignoring_case(options->pictures.plot, ".svg")) {
    return usage_error("--plot: '" + options->pictures.plot +
                       "' does not end in .svg (the plot is an SVG picture)");
  }
  if (!options->pictures.report.empty() &&
      !ends_with_ignoring_case(options->pictures.report, ".html") &&
      !ends_with_ignoring_case(options->pictures.report, ".htm")) {
    return usage_error("--report: '" + options->pictures.report +
                       "' does not end in .html or .htm (the report is an HTML page)");
  }
  if (app.count("--soa") > 0 && options->soa.empty()) {
    return usage_error("--soa: no file named");
  }
  if (app.count("--sweep") > 0 && options->sweep.empty()) {
    return usage_error("--sweep: no file named");
  }
  if (app.count("--sweep-report") > 0 && options->sweep_report.empty()) {
    return usage_error("--sweep-report: no file named");
  }
  if (!options->sweep.empty() && options->join) {
    return usage_error("--join takes TABLE arguments, not --sweep");
  }
  if (!options->sweep.empty() && options->list_columns) {
    return usage_error("--list-columns takes TABLE arguments, not --sweep");
  }
  // A control file or a sweep file can name the tables in place of TABLE. Coming last, this check
  // lets a mistake in another option be reported first.
  if (options->tables.empty() && options->control.empty() && options->sweep.empty()) {
    return usage_error("no TABLE given (and no --control or --sweep file naming one)");
  }
  return ParseOutcome::kRun;
}

}  // namespace rerorev
