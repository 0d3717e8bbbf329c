// One table through the analysis mode: loaded, its columns resolved, its window placed and
// integrated, with the warnings that make a plausible figure suspect.
#ifndef RERO_TABLE_ANALYSIS_ANALYSE_H_
#define RERO_TABLE_ANALYSIS_ANALYSE_H_

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "formats/formats.h"
#include "formats/sweep_file.h"
#include "formats/table_input.h"
#include "model/loss_rules.h"
#include "model/power_budget.h"
#include "model/ripple.h"
#include "model/safe_operating_area.h"
#include "model/switching_frequency.h"
#include "model/waveforms.h"
#include "table_analysis/columns.h"
#include "table_analysis/device_analysis.h"

namespace rerorev {

// A probe's correction, applied to its column before anything else: value * factor +
// offset (--invert makes the factor negative, --scale sets its size, --offset the offset).
struct ProbeCorrection {
  double factor = 1;
  double offset = 0;
};

struct AnalysisSettings {
  std::optional<double> from;  // default: the first row's time
  std::optional<double> to;    // default: the last row's time
  ColumnIndices defaults = kDefaultColumns;
  std::vector<ColumnChoice> columns;
  Rule rule = Rule::kTrapezoid;
  ReadOptions read;   // --input-format, --raw-plot, --decimal-comma
  double deskew = 0;  // --deskew: the current columns shifted by this, before anything else
  // --invert, --scale, --offset: by quantity, in the order of kQuantityKeys (the time's is
  // never set).
  std::array<ProbeCorrection, kAllQuantities> corrections{};
  // --bus: a constant high-side drain voltage in place of a vdhi column.
  std::optional<double> bus;
  // --time-unit: the time column's unit, whatever the table gives (10^exponent seconds).
  std::optional<int> time_exponent;
  std::optional<BreakdownOptions> breakdown;  // --breakdown and its levels and models
  // --soa: each measured switch's rows in the window are checked against it (one area,
  // read once, shared by every table of the run).
  std::shared_ptr<const SafeOperatingArea> soa;
  // --device, --zth, --case-temp: the switches' datasheets (read once, shared).
  std::shared_ptr<const DeviceSettings> device;
  int threads = 0;  // the threads that convert a large table; 0: one per processor
};

struct TableResult {
  std::string table;  // the name as given
  int step = 0;       // a stepped simulator run: the 1-based step; else 0
  bool ok = false;
  std::string error;  // when not ok: one line, naming the file and place
  std::vector<std::string> warnings;
  std::size_t rows = 0;
  ColumnIndices columns{};
  Window window;
  Rule rule = Rule::kLegacy;
  LossFigures figures;
  // The input power, the efficiency and where the loss goes: measured with a bus current.
  PowerBudget budget;
  // The load voltage's and current's ripple over the window (NaN where the load is not
  // measured), and the switching frequency the switch node shows.
  Ripple load_voltage_ripple;
  Ripple load_current_ripple;
  SwitchingFrequency frequency;
  Waveforms waveforms;  // kept for what comes after the figures (breakdown, plots)
  // The table's names of the mapped columns (a heading's words, a raw file's traces); empty
  // where none is known.
  std::array<std::string, kAllQuantities> column_names;
  // The unit each mapped column was read in (its values are now in s, V and A).
  std::array<SignalUnit, kAllQuantities> column_units;
  std::optional<Breakdown> breakdown;
  // A sweep's values for this result: its sweep file line's, then the simulator log's for
  // its step; empty outside a sweep.
  std::vector<Parameter> parameters;
  // What the table holds (`--columns KEY=none` leaves a quantity out): a switch's figures
  // need its current and its voltage, the load's its voltage and current. A figure not
  // measured is NaN; the switching loss needs all three.
  bool drain_measured = true;  // a vdhi column, or --bus
  bool low_side_measured = true;
  bool high_side_measured = true;
  bool load_measured = true;
};

// Loads `path` and computes its figures: one result, or one per step of a stepped run.
std::vector<TableResult> analyse_table(const std::string& path, const AnalysisSettings& settings);
// The same on a table open_table opened with settings.read (its values are read here).
std::vector<TableResult> analyse_table(TableInput* input, const AnalysisSettings& settings);

// The result's name in messages and reports: the table, and its step when it has one.
std::string result_name(const TableResult& r);

// The figures of waveforms already loaded (`result.table` and `waveforms` set).
void analyse_waveforms(const AnalysisSettings& settings, TableResult* result);

// The figures of columns held by the caller (`result.table` set), read in place: nothing is
// copied but, with a deskew, the three current columns (into `result.waveforms`). Columns
// of different lengths are the result's error. `result.waveforms` holds no table, so the
// view is what a plot of the result would take.
void analyse_view(const AnalysisSettings& settings, const WaveformView& view, TableResult* result);

// The figures of columns just read (`table`, `columns`, `column_names`, `column_units` and
// `waveforms` set; a column 0 is a quantity left out): the quantities left out filled in,
// the values brought to s, V and A by their units (unless `in_base_units`: then the units
// are only checked against their quantities), then analysed.
void analyse_read_columns(const AnalysisSettings& settings, bool in_base_units,
                          TableResult* result);

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_ANALYSE_H_
