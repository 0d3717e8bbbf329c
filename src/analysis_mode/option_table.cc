/*
 * Holds the command line's options as one constant table and answers questions about it: the rows
 * themselves, the row of a long name, a group's printed name and the options' part of the help. A
 * row's names may lead with a short form; lookup and help both get the long one from long_name, so
 * they agree on it. The help walks the table from top to bottom and joins neighbouring rows that
 * share a description, so the order of the rows shows in the output. No state is kept between
 * calls, which may come in any order.
 */
#include "analysis_mode/option_table.h"

#include <string>

namespace rerorev {

namespace {

// --help's first column: two blanks, the short name or four blanks, the long names and
// their values; the descriptions start in this column.
constexpr std::size_t kHelpColumn = 26;

// An empty description means that the row shares the next one's: --on-level prints together with
// --off-level, --rds-on with --vce-sat. Such a row must stand directly before its partner, and the
// last row needs a description of its own, or its names would not be printed. A line break inside
// a description starts a new help line; one at its very end would add a line of blanks. The string
// before the description is not derived from the option's name: --from has start and --to has end.
constexpr OptionRow kRows[] = {
    {"-c,--control", "FILE", OptionKind::kValue, OptionGroup::kInput, "control",
     "window start and column numbers from a control file in\n"
     "input.txt's format (its table name is used when no TABLE is given)"},
    {"--from", "T1", OptionKind::kValue, OptionGroup::kWindow, "start",
     "window start (default: the first row's time)"},
    {"--to", "T2", OptionKind::kValue, OptionGroup::kWindow, "end",
     "window end (default: the last row's time)"},
    {"--columns", "LIST", OptionKind::kValue, OptionGroup::kInput, "columns",
     "which column holds each quantity, e.g.\n"
     "vm=2,vdhi=5,id1=3,id2=4,vload=6,iload=7 (time=1); a column is a\n"
     "number or a heading's name: vm='V(sw)'; default 1 to 7 in the\n"
     "order time, vm, vdhi, id1, id2, vload, iload; KEY=none: the\n"
     "capture does not hold it (vdhi, id1, id2, vload, iload), and the\n"
     "figures that need it are not measured; the gate-source\n"
     "voltages vgs1 (low side) and vgs2 (high side) only when given"},
    {"--bus", "VOLTS", OptionKind::kValue, OptionGroup::kInput, "bus",
     "a constant high-side drain voltage in place of a vdhi column"},
    {"--rule", "RULE", OptionKind::kValue, OptionGroup::kFigures, "rule",
     "trapezoid (default): mean of the step's instantaneous powers,\n"
     "as simulators and instruments average; legacy: product of the\n"
     "step's mean current and mean voltage, the console run's rule"},
    {"--format", "FORMAT", OptionKind::kValue, OptionGroup::kOutput, "",
     "text (default), csv, json, or jsonl: one JSON object per line\n"
     "without the enclosing array"},
    {"--no-header", "", OptionKind::kFlag, OptionGroup::kOutput, "",
     "CSV without its heading line (split runs' outputs concatenate)"},
    {"--strict", "", OptionKind::kFlag, OptionGroup::kFigures, "strict",
     "treat warnings as errors"},
    {"--input-format", "F", OptionKind::kValue, OptionGroup::kInput, "input_format",
     "auto (default: from the content), text (the console run's\n"
     "tables), delimited (CSV: comma, semicolon or tab), ngspice-raw,\n"
     "ltspice-raw, or an oscilloscope's capture: tek-wfm, tek-isf,\n"
     "lecroy-trc"},
    {"--raw-plot", "NAME", OptionKind::kValue, OptionGroup::kInput, "raw_plot",
     "the plot of a raw file to read, by name or number (default: the\n"
     "transient plot)"},
    {"--decimal-comma", "", OptionKind::kFlag, OptionGroup::kInput, "decimal_comma",
     "the input file writes its decimals with a comma (delimited\n"
     "text: 1,5E-3)"},
    {"--time-unit", "U", OptionKind::kValue, OptionGroup::kInput, "time_unit",
     "the time column's unit, s, ms, us or ns, whatever the table\n"
     "says (default: from the heading or a units row, else s)"},
    {"--list-columns", "", OptionKind::kFlag, OptionGroup::kInput, "",
     "print each TABLE's columns (or traces) with their numbers"},
    {"--join", "", OptionKind::kFlag, OptionGroup::kInput, "join",
     "the TABLEs make one table: each file's channels resampled onto\n"
     "the first file's time (a name in several files: FILE:NAME)"},
    {"--breakdown", "", OptionKind::kFlag, OptionGroup::kBreakdown, "breakdown",
     "each switch's loss per switching cycle: turn-on, conduction,\n"
     "reverse conduction, turn-off, off; zero-voltage switching of every\n"
     "turn-on, the current every turn-off cuts, the node transitions"},
    {"--edges", "FILE.csv", OptionKind::kValue, OptionGroup::kBreakdown, "edges",
     "with --breakdown: one line per turn-on and turn-off (time, voltage,\n"
     "current, energy, verdict), and in JSON each switch's edges"},
    {"--on-level", "L", OptionKind::kValue, OptionGroup::kBreakdown, "on_level", ""},
    {"--off-level", "L", OptionKind::kValue, OptionGroup::kBreakdown, "off_level",
     "the breakdown's reference levels, in % of the bus (10, 10%) or\n"
     "in volts (20V); default 10 % and 90 %"},
    {"--gate-level", "L", OptionKind::kValue, OptionGroup::kBreakdown, "gate_level",
     "with the gates' columns (--columns vgs1=N,vgs2=M): the level the\n"
     "gates switch at, in % of each gate's swing or in volts (4.5V);\n"
     "default 50 %"},
    {"--rds-on", "R", OptionKind::kValues, OptionGroup::kBreakdown, "rds_on", ""},
    {"--vce-sat", "V", OptionKind::kValues, OptionGroup::kBreakdown, "vce_sat",
     "conduction loss from the current: i^2*R or V*|i|, for both\n"
     "switches or one (low=0.08, high=0.08)"},
    {"--coss", "C", OptionKind::kValue, OptionGroup::kBreakdown, "coss",
     "with --breakdown: the switches' output capacitance, a value (150p)\n"
     "or a datasheet's curve (FILE.csv: voltage, capacitance; V,pF in a\n"
     "heading), for both or each (low=150p,high=c.csv); the phases are\n"
     "then the channel's own, the terminals' beside them"},
    {"--soa", "FILE.csv", OptionKind::kValue, OptionGroup::kFigures, "soa",
     "a safe operating area from the switches' datasheet: two columns,\n"
     "drain voltage (V) and the largest forward current (A) there,\n"
     "voltages rising; a warning for each switch with rows of the\n"
     "window outside it; with --breakdown and a plot or report, the\n"
     "limit is drawn on the switching trajectory"},
    {"--device", "FILE.json", OptionKind::kValue, OptionGroup::kFigures, "device",
     "the switches' datasheet (the open transistor database's JSON), or\n"
     "low=FILE,high=FILE: its safe operating area for the switching\n"
     "period serves --soa; with --breakdown its output capacitance serves\n"
     "--coss, its channel curve gives the conduction loss, its E_on and\n"
     "E_off stand beside the measured ones and, with --case-temp, its\n"
     "thermal network gives the junction temperature"},
    {"--zth", "FILE.csv", OptionKind::kValue, OptionGroup::kBreakdown, "zth",
     "the junction-to-case network: rows R_K_per_W,tau_s (Foster), or\n"
     "under the heading R_K_per_W,C_J_per_K a Cauer ladder"},
    {"--case-temp", "C", OptionKind::kValue, OptionGroup::kBreakdown, "case_temp",
     "with --breakdown: each switch's junction temperature (mean, peak,\n"
     "ripple) in the periodic steady state, the case at C °C"},
    {"--heatsink-temp", "C", OptionKind::kValue, OptionGroup::kBreakdown, "heatsink_temp", ""},
    {"--rth-cs", "R", OptionKind::kValue, OptionGroup::kBreakdown, "rth_cs",
     "the case at the heatsink's C °C plus the switch's loss through\n"
     "R K/W, in place of --case-temp"},
    {"--deskew", "T", OptionKind::kValue, OptionGroup::kInput, "deskew",
     "shift the current columns by T before anything else (5n)"},
    {"--invert", "KEY[,KEY]", OptionKind::kValues, OptionGroup::kInput, "invert",
     "a reversed probe: the column's sign turned (id1,id2)"},
    {"--scale", "KEY=FACTOR", OptionKind::kValues, OptionGroup::kInput, "scale",
     "a probe ratio: the column multiplied (vm=10,id1=0.1)"},
    {"--offset", "KEY=VALUE", OptionKind::kValues, OptionGroup::kInput, "offset",
     "the value added to the column after its factor (id2=-0.05)"},
    {"--plot", "FILE.svg", OptionKind::kValue, OptionGroup::kPictures, "",
     "draw the window: voltages, currents, switch powers (with the loss\n"
     "phases of --breakdown), load; above, the whole table"},
    {"--report", "FILE.html", OptionKind::kValue, OptionGroup::kPictures, "",
     "a one-page report: the plot, the figures, the breakdown, the\n"
     "settings; with several tables each picture is named after its\n"
     "table, in the folder of FILE"},
    {"--plot-dir", "DIR", OptionKind::kValue, OptionGroup::kPictures, "",
     "every table's plot (and report, with --report) in DIR, named\n"
     "after the table"},
    {"--plot-from", "T", OptionKind::kValue, OptionGroup::kPictures, "", ""},
    {"--plot-to", "T", OptionKind::kValue, OptionGroup::kPictures, "",
     "the span the plot's main panels show (default: the window's last\n"
     "two switching cycles)"},
    {"--sweep", "FILE.csv", OptionKind::kValue, OptionGroup::kSweep, "sweep",
     "the tables of a sweep and their parameters: a table column, an\n"
     "optional step column (one step of a stepped run) and any\n"
     "others, the parameters each result carries; TABLE may be left\n"
     "out"},
    {"--sweep-report", "FILE.html", OptionKind::kValue, OptionGroup::kSweep, "",
     "one page across the sweep: every result with its parameters,\n"
     "the figures' trends (efficiency, power budget, each switch's\n"
     "loss by phase, turn-on voltage, dead time), the failed tables;\n"
     "its folder is made when it does not exist"},
    {"--sweep-x", "NAME", OptionKind::kValue, OptionGroup::kSweep, "",
     "the sweep report's x axis: a parameter of the sweep, or\n"
     "load_power_w or input_power_w (default: load_power_w where the\n"
     "tables have a load, else the first numeric parameter)"},
    {"--threads", "N", OptionKind::kValue, OptionGroup::kSweep, "threads",
     "N threads in all (default: one per processor; 1 reads every\n"
     "table in sequence): several tables at once, and a large table\n"
     "on several; the output and the figures are the same"},
    {"-h,--help", "", OptionKind::kFlag, OptionGroup::kProgram, "", "show this help and exit"},
    {"--version", "", OptionKind::kFlag, OptionGroup::kProgram, "", "show the version and exit"},
};

}  // namespace

// A view of the constant table, not a copy: it stays valid for the whole run, as do pointers to
// its rows.
std::span<const OptionRow> option_rows() {
  return kRows;
}

// The part after the last comma, or the whole string when there is none: -c,--control gives
// --control, and --bus stays --bus. The result is a view into the row's own text, so nothing is
// allocated.
std::string_view long_name(const OptionRow& row) {
  const std::size_t comma = row.names.rfind(',');
  return comma == std::string_view::npos ? row.names : row.names.substr(comma + 1);
}

// A linear search for an exact match with a long name, dashes included: --control is found, while
// -c, control and --cont give nullptr. The row returned belongs to the table, so the caller must
// not free it.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kRows) {
    if (long_name(row) == name) return &row;
  }
  return nullptr;
}

const char* group_name(OptionGroup group) {
  // There is no default case, so a compiler that warns of unhandled enumerators can point out a
  // group added without a name.
  switch (group) {
    case OptionGroup::kInput:
      return "input";
    case OptionGroup::kWindow:
      return "window";
    case OptionGroup::kFigures:
      return "figures";
    case OptionGroup::kBreakdown:
      return "breakdown";
    case OptionGroup::kPictures:
      return "pictures";
    case OptionGroup::kSweep:
      return "sweep";
    case OptionGroup::kOutput:
      return "output";
    case OptionGroup::kProgram:
      return "program";
  }
  // Reached only by a value that is none of the groups above; the result is then an empty string,
  // not a null pointer.
  return "";
}

// Names collect until a row with a description arrives; then both are written and collecting
// starts afresh. For the reference levels the first row leaves "--on-level L" pending, and the
// second extends it to "--on-level L, --off-level L" and writes the description they share.
std::string options_help() {
  std::string text;
  std::string names;  // the rows that share the description at hand
  for (const OptionRow& row : kRows) {
    const std::string_view name = long_name(row);
    // Empty names mark the first row of a description, the one that sets the indent. A later row
    // is only joined with a comma, so a short form of its own would not be shown.
    if (names.empty()) {
      // Names longer than the long name hold a short form, taken as the first two characters, so
      // it must be a dash and one letter. Two blanks, -c, a comma and a blank make six characters,
      // the same as the six blanks of the other branch, which lines up the long names.
      names = row.names.size() > name.size() ? "  " + std::string(row.names.substr(0, 2)) + ", "
                                             : std::string(6, ' ');
    } else {
      names += ", ";
    }
    names += name;
    // A flag has no placeholder and gets no trailing blank, which would count towards the width
    // tested below.
    if (!row.value.empty()) names += " " + std::string(row.value);
    // The names stay pending and are carried over to the next row.
    if (row.help.empty()) continue;
    // The names and the description's first line on one line when two blanks fit
    // between them, else the description under the names.
    if (names.size() + 2 > kHelpColumn) {
      text += names + "\n" + std::string(kHelpColumn, ' ');
    } else {
      text += names + std::string(kHelpColumn - names.size(), ' ');
    }
    // Writes the description line by line: the first line follows the padding already written, and
    // each further one is indented to the same column. A description without a line break goes
    // through once.
    for (std::size_t at = 0;;) {
      const std::size_t end = row.help.find('\n', at);
      // On the last line `end` is npos; passed as the length, it makes substr take all that
      // remains.
      text += row.help.substr(at, end == std::string_view::npos ? end : end - at);
      text += "\n";
      if (end == std::string_view::npos) break;
      text += std::string(kHelpColumn, ' ');
      at = end + 1;
    }
    // Closes the shared description; without this, every later row would be joined to the names
    // already printed.
    names.clear();
  }
  return text;
}

}  // namespace rerorev
