#include "analysis_mode/shell.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <tuple>

#include "analysis_mode/breakdown_format.h"
#include "analysis_mode/edges.h"
#include "analysis_mode/exit_status.h"
#include "analysis_mode/messages.h"
#include "analysis_mode/options.h"
#include "analysis_mode/ordered_pool.h"
#include "analysis_mode/printer.h"
#include "analysis_mode/progress.h"
#include "analysis_mode/result_format.h"
#include "analysis_mode/run_plan.h"
#include "analysis_mode/run_settings.h"
#include "analysis_mode/sweep_steps.h"
#include "analysis_mode/text_layout.h"
#include "formats/shown_text.h"
#include "formats/sweep_file.h"
#include "pictures/sweep_report.h"
#include "platform/allocator.h"
#include "platform/output_file.h"
#include "platform/processors.h"
#include "platform/terminal.h"
#include "table_analysis/analyse.h"
#include "table_analysis/joined.h"
#include "table_analysis/release.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
#define RERO_VERSION "unknown"
#endif

// The most tables analysed at once.
constexpr std::size_t kMostWorkers = 256;

bool write_out(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// A capture's version and time base: ", WFM#003: 50000 samples every 4e-10 s, 1 segment".
std::string capture_shape_text(const CaptureShape& shape) {
  std::string text = shape.version.empty() ? "" : ", " + shown_text(shape.version);
  text += std::string(shape.version.empty() ? ", " : ": ") + std::to_string(shape.samples) +
          " samples every " + shortest_text(shape.interval) + " s, " +
          std::to_string(shape.segments) +
          (shape.segments == 1 ? " segment" : " segments as steps");
  return text;
}

// --list-columns: each table's columns or traces with their numbers.
int print_columns(const Options& options) {
  bool failed = false;
  std::string out;
  for (const std::string& table : options.tables) {
    TableInput input;
    std::string error;
    // The header alone: no value is read, but a stepped run's time for its steps.
    if (!open_table(table, options.analysis.read, &input, &error, TableNeed::kHeader) ||
        !count_steps(&input, &error)) {
      print_message(error);
      failed = true;
      continue;
    }
    const ColumnList& list = input.list();
    out += shown_text(table, table.size()) + " (" + std::string(format_name(list.format));
    if (list.capture) {
      out += capture_shape_text(*list.capture);
    } else if (list.steps > 0) {
      out += ", " + std::to_string(list.steps) + " steps";
    }
    if (list.plots.size() > 1)
      out += ", plot " + std::to_string(list.plot + 1) + " of " +
             std::to_string(list.plots.size()) + ": " + shown_text(list.plots[list.plot]);
    out += ")\n";
    // Names and units as the file gives them, every control byte escaped.
    for (std::size_t k = 0; k < list.names.size(); ++k) {
      const std::string& name = list.names[k];
      out += "  " + std::to_string(k + 1) + "\t" + shown_text(name, name.size());
      if (k < list.units.size() && !list.units[k].text.empty()) {
        out += "\t" + shown_text(list.units[k].text);
      }
      out += "\n";
    }
  }
  if (!write_out(out) || std::fflush(stdout) != 0) {
    print_message("standard output: the list could not be written");
    return kExitFailure;
  }
  return failed ? kExitFailure : kExitSuccess;
}

// The settings a report shows.
std::vector<ReportSetting> report_settings(const TableResult& r, const Options& options) {
  std::vector<ReportSetting> settings;
  settings.push_back({"table", result_name(r)});
  settings.push_back({"rows", std::to_string(r.rows)});
  settings.push_back({"window", time_text(r.window.from) + " to " + time_text(r.window.to) + " (" +
                                    shortest_text(r.window.from) + " s to " +
                                    shortest_text(r.window.to) + " s)"});
  settings.push_back({"rule", rule_name(r.rule)});
  std::string columns;
  for (std::size_t q = 0; q < quantities_read(r.columns); ++q) {
    columns +=
        std::string(q > 0 ? ", " : "") + kQuantityKeys[q] + "=" + std::to_string(r.columns[q]);
    // The unit each was read in and where the file gives it.
    const SignalUnit& unit = r.column_units[q];
    std::string read_in;
    if (unit.dimension != Dimension::kUnknown && !unit.text.empty()) {
      read_in = "in " + unit.text + " from " + (unit.place.empty() ? "the heading" : unit.place);
    }
    if (!r.column_names[q].empty() || !read_in.empty()) {
      columns += " (" + r.column_names[q] +
                 (r.column_names[q].empty() || read_in.empty() ? "" : ", ") + read_in + ")";
    }
  }
  settings.push_back({"columns", columns});
  std::string corrections;
  for (std::size_t q = 1; q < options.analysis.corrections.size(); ++q) {
    const ProbeCorrection& c = options.analysis.corrections[q];
    if (c.factor == 1 && c.offset == 0) continue;
    corrections += std::string(corrections.empty() ? "" : ", ") + kQuantityKeys[q] + " times " +
                   shortest_text(c.factor) +
                   (c.offset != 0 ? " plus " + shortest_text(c.offset) : std::string());
  }
  if (!corrections.empty()) settings.push_back({"probe corrections", corrections});
  if (!options.control.empty()) settings.push_back({"control file", options.control});
  if (const SafeOperatingArea* soa = options.pictures.soa.get()) {
    settings.push_back(
        {"safe operating area", soa->name + ": " + std::to_string(soa->voltage_v.size()) +
                                    " points from " + shortest_text(soa->voltage_v.front()) +
                                    " V to " + shortest_text(soa->voltage_v.back()) + " V"});
  }
  if (options.analysis.breakdown && (!options.analysis.breakdown->low_coss.none() ||
                                     !options.analysis.breakdown->high_coss.none())) {
    // The value as written, or the curve's file and its span.
    const auto described = [](const OutputCapacitance& c) {
      if (c.voltage_v().size() < 2) return c.name();
      return c.name() + ": " + std::to_string(c.voltage_v().size()) + " points from " +
             shortest_text(c.voltage_v().front()) + " V to " + shortest_text(c.voltage_v().back()) +
             " V";
    };
    const BreakdownOptions& b = *options.analysis.breakdown;
    settings.push_back({"output capacitance", "low side " + described(b.low_coss) + ", high side " +
                                                  described(b.high_coss)});
  }
  if (r.breakdown && r.breakdown->ok) {
    for (ReportSetting& s : breakdown_report_settings(*r.breakdown))
      settings.push_back(std::move(s));
  }
  return settings;
}

// One table's results, or with `join` the tables' channels as one table's; memory that
// runs out in its analysis is its error, and the other tables are still analysed.
std::vector<TableResult> table_results(const std::vector<std::string>& tables, bool join,
                                       const AnalysisSettings& settings) {
  try {
    if (join) return {analyse_joined(tables, settings)};
    return analyse_table(tables.front(), settings);
  } catch (const std::bad_alloc&) {
    TableResult failed;
    for (const std::string& table : tables)
      failed.table += (failed.table.empty() ? "" : "+") + table;
    failed.error = failed.table + ": not enough memory to analyse the table";
    return {failed};
  }
}

// A result as a worker leaves it: the figures (its waveforms let go), the message of a
// picture that could not be written (the figures stand beside it), and the picture a page
// across the sweep links to.
struct Finished {
  TableResult result;
  std::string picture_error;
  std::string picture;  // the report, else the plot; empty: none
};

// Draws and writes the result's plot and report.
void draw_pictures(const PicturePaths& paths, const Options& options, Finished* finished) {
  const TableResult& result = finished->result;
  const std::vector<ReportTable> tables =
      result.breakdown ? breakdown_report_tables(*result.breakdown) : std::vector<ReportTable>();
  if (!write_pictures(result, paths, options.pictures, report_settings(result, options), tables,
                      &finished->result.warnings, &finished->picture_error)) {
    return;
  }
  finished->picture = !paths.report.empty() ? paths.report : paths.plot;
}

// A path as a relative address in a page: the bytes outside the unreserved ones and the
// slash percent-encoded.
std::string link_to(const std::string& target, const std::string& page) {
  namespace fs = std::filesystem;
  std::error_code code;
  const fs::path from = fs::absolute(fs::path(page), code).parent_path().lexically_normal();
  const fs::path to = fs::absolute(fs::path(target), code).lexically_normal();
  fs::path relative = to.lexically_relative(from);
  if (relative.empty()) relative = to;
  const std::string text = relative.generic_string();
  std::string out;
  const char* const hex = "0123456789ABCDEF";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

// The breakdown's figures on the sweep's page: the hard and partial turn-ons, each switch's
// turn-on voltage in % of the bus and shortest ZVS margin, its phases, the transitions
// and dead times.
void add_breakdown(const Breakdown& b, SweepPoint* point) {
  point->hard_turn_ons = b.low_side.hard_turn_ons + b.high_side.hard_turn_ons;
  point->partial_turn_ons = b.low_side.partial_turn_ons + b.high_side.partial_turn_ons;
  point->low_turn_on_percent = b.low_side.turn_on_voltage_percent.mean;
  point->high_turn_on_percent = b.high_side.turn_on_voltage_percent.mean;
  point->low_zvs_margin_s = b.low_side.zvs_margin_s.min;
  point->high_zvs_margin_s = b.high_side.zvs_margin_s.min;
  for (auto [s, phases] : {std::pair{&b.low_side, &point->low_side_phase_w},
                           std::pair{&b.high_side, &point->high_side_phase_w}}) {
    if (!s->measured || s->cycles == 0) continue;
    for (std::size_t p = 0; p < kPhaseCount; ++p) (*phases)[p] = s->phases[p].power_w;
  }
  point->falling_transition_s = b.low_on_after_high_off.seconds.mean;
  point->rising_transition_s = b.high_on_after_low_off.seconds.mean;
  if (b.gates) {
    point->high_off_to_low_on_s = b.high_off_to_low_on.seconds.mean;
    point->low_off_to_high_on_s = b.low_off_to_high_on.seconds.mean;
  }
}

// The sweep's page, its folder made first where it is missing, as --plot-dir makes its.
bool write_sweep_page(const std::string& path, const std::string& page, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code failure;
  if (!folder.empty()) std::filesystem::create_directories(folder, failure);
  if (failure) {
    *error = folder.string() + ": the folder cannot be made: " + failure.message();
    return false;
  }
  return replace_file(path, page, error);
}

// One row of the sweep's page.
SweepPoint sweep_point(const TableResult& r, const std::vector<std::string>& names,
                       const std::string& picture, const std::string& page) {
  SweepPoint point;
  point.name = result_name(r);
  for (const std::string& name : names) {
    const auto p = std::find_if(r.parameters.begin(), r.parameters.end(),
                                [&](const Parameter& q) { return q.name == name; });
    point.values.push_back(p == r.parameters.end() ? std::string() : p->text);
    point.numbers.push_back(
        p != r.parameters.end() && p->is_number ? std::optional<double>(p->number) : std::nullopt);
  }
  point.ok = r.ok;
  point.error = r.error;
  point.warnings = r.warnings.size();
  if (!r.ok) return point;
  point.low_side_loss_w = r.figures.low_side_loss_w;
  point.high_side_loss_w = r.figures.high_side_loss_w;
  point.load_power_w = r.figures.load_power_w;
  point.switching_loss_percent = r.figures.switching_loss_percent;
  point.input_power_w = r.budget.input_power_w;
  point.efficiency_percent = r.budget.efficiency_percent;
  point.switch_conduction_w = r.budget.switch_conduction.power_w;
  point.switching_w = r.budget.switching.power_w;
  point.rest_w = r.budget.rest.power_w;
  if (r.breakdown && r.breakdown->ok) add_breakdown(*r.breakdown, &point);
  if (!picture.empty()) point.link = link_to(picture, page);
  return point;
}

// The planned run: each table on a worker (read, analysed, its pictures drawn, its
// waveforms let go), the results written by the caller's thread in the order given, then
// the sweep's page and the edges file.
class PlannedRun {
 public:
  explicit PlannedRun(const RunPlan& plan)
      : plan_(plan),
        options_(plan.options),
        done_(plan.tables.size()),
        taken_(plan.taken),
        progress_(plan.tables.size() > 1 && standard_error_is_terminal(), stderr),
        printer_(make_printer(options_.output, plan.settings.breakdown.has_value(),
                              plan.parameter_names, plan.settings.device != nullptr)) {
    report_.title = options_.sweep;
    report_.parameter_names = plan.parameter_names;
    report_.axis = plan.sweep_axis;
  }

  ExitStatus run() {
    const int total_threads =
        plan_.settings.threads > 0 ? plan_.settings.threads : available_processors();
    const std::size_t tables = plan_.tables.size();
    const int workers = static_cast<int>(
        std::min<std::size_t>({static_cast<std::size_t>(total_threads), tables, kMostWorkers}));
    // A table's blocks serve the next one's, on one thread as on many.
    if (tables > 1) keep_table_sized_blocks();
    set_message_progress(&progress_);
    written_ = write_out(printer_->begin());
    // The edges file takes each table's edges as its result comes, so that the run holds
    // no more of them than the tables in flight do; it replaces the old file at the end.
    if (!options_.edges.empty() && edges_.open(options_.edges, &edges_error_)) {
      edges_.write(edges_csv_heading());
    }
    // Finished results hold their figures only, so the workers may run well ahead of a
    // slow table before they wait for it.
    run_in_order(
        tables, workers, total_threads, 4 * static_cast<std::size_t>(workers),
        [this](std::size_t i, int threads) { analyse(i, threads); },
        [this](std::size_t i) { emit(i); },
        [this](const PoolProgress& now) {
          progress_.show(now.done, now.total, plan_.tables[now.current]);
        });
    progress_.clear();
    set_message_progress(nullptr);
    write_sweep_report();
    written_ = written_ && write_out(printer_->end());
    write_edges();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !written_) {
      print_message("standard output: the figures could not be written");
      return kExitFailure;
    }
    return status_;
  }

 private:
  // On a worker: one entry's results with their parameters and pictures.
  void analyse(std::size_t i, int threads) {
    const SweepEntry& entry = plan_.sweep.entries[i];
    AnalysisSettings mine = plan_.settings;
    mine.threads = threads;
    std::vector<TableResult> results(1);
    if (!plan_.read_once[i].empty()) {  // a stream that an earlier entry reads
      results[0].table = entry.table;
      results[0].error = plan_.read_once[i];
    } else {
      results = options_.join ? table_results(options_.tables, true, mine)
                              : table_results(std::vector<std::string>{entry.table}, false, mine);
    }
    int run_steps = 0;  // the run's steps, whichever one the sweep asks for
    for (const TableResult& r : results) run_steps = std::max(run_steps, r.step);
    if (entry.step > 0) results = pick_step(std::move(results), entry);
    warn_extra_steps(plan_.step_values[i], run_steps, &results);
    std::vector<Finished> finished(results.size());
    for (std::size_t k = 0; k < results.size(); ++k) {
      Finished& f = finished[k];
      f.result = std::move(results[k]);
      f.result.parameters = entry.parameters;
      add_step_values(plan_.step_values[i], &f.result);
      if (f.result.ok && options_.pictures.wanted()) draw(i, &f);
      release_waveforms(&f.result.waveforms, threads);
    }
    done_[i] = std::move(finished);
  }

  void draw(std::size_t i, Finished* f) {
    try {
      PicturePaths paths = plan_.pictures[i];
      if (f->result.step > 0) {
        // One picture per step: the step's number in the file's name.
        const std::lock_guard<std::mutex> lock(taken_mutex_);
        paths = step_picture_paths(plan_.pictures[i], f->result.step, &taken_);
      }
      draw_pictures(paths, options_, f);
    } catch (const std::bad_alloc&) {
      f->picture_error = result_name(f->result) + ": not enough memory for its pictures";
    }
  }

  // On the caller's thread, in order: one entry's messages and records.
  void emit(std::size_t i) {
    for (Finished& finished : done_[i]) {
      // Memory that runs out for the table's record is its error too: the message stands
      // for the record (a printer changes nothing until its record is made), and the
      // other tables are still reported.
      try {
        emit_result(&finished);
      } catch (const std::bad_alloc&) {
        status_ = kExitFailure;
        print_message(result_name(finished.result) + ": not enough memory for its figures' output");
      }
      if (!options_.sweep_report.empty())
        report_.points.push_back(sweep_point(finished.result, plan_.parameter_names,
                                             finished.picture, options_.sweep_report));
    }
    // Released, not only emptied: a result's record is kilobytes, and a sweep of a million
    // tables must not keep a million of them.
    done_[i] = std::vector<Finished>();
  }

  void emit_result(Finished* finished) {
    TableResult& result = finished->result;
    for (const std::string& warning : result.warnings) print_message("warning: " + warning);
    if (result.ok && options_.strict && !result.warnings.empty()) {
      result.ok = false;
      result.error = result_name(result) + ": " + std::to_string(result.warnings.size()) +
                     (result.warnings.size() == 1 ? " warning" : " warnings") + " with --strict";
    }
    if (!finished->picture_error.empty()) {
      // The figures stand, with the message beside them; the run fails.
      status_ = kExitFailure;
      print_message(finished->picture_error);
      if (result.ok) result.error = finished->picture_error;
    }
    if (!result.ok) {
      status_ = kExitFailure;
      print_message(result.error);
    }
    if (!options_.edges.empty() && edges_error_.empty()) edges_.write(edges_csv_lines(result));
    written_ = written_ && write_out(printer_->result(result));
  }

  void write_sweep_report() {
    if (options_.sweep_report.empty()) return;
    report_.program = std::string("rerorev ") + RERO_VERSION;
    std::string error;
    if (!write_sweep_page(options_.sweep_report, render_sweep_report(report_), &error)) {
      print_message(error);
      status_ = kExitFailure;
    }
  }

  void write_edges() {
    if (options_.edges.empty()) return;
    if (edges_error_.empty()) edges_.commit(&edges_error_);
    if (!edges_error_.empty()) {
      print_message(edges_error_);
      status_ = kExitFailure;
    }
  }

  const RunPlan& plan_;
  const Options& options_;
  std::vector<std::vector<Finished>> done_;
  std::set<std::string> taken_;  // the step pictures' names are made unique against it
  std::mutex taken_mutex_;
  Progress progress_;
  std::unique_ptr<ResultPrinter> printer_;
  SweepReportInput report_;
  FileReplacement edges_;
  std::string edges_error_;  // the edges file's message, once it cannot be written
  bool written_ = true;
  ExitStatus status_ = kExitSuccess;
};

// A plan that stops before the run: its text said, its status.
int stop_with(const PlanStop& stop) {
  switch (stop.say) {
    case PlanStop::Say::kOutput:
      if (!write_out(stop.text) || std::fflush(stdout) != 0) {
        print_message("standard output: the text could not be written");
        return kExitFailure;
      }
      break;
    case PlanStop::Say::kMessage:
      print_message(stop.text);
      break;
    case PlanStop::Say::kUsageError:
      print_usage_error(stop.text);
      break;
  }
  return stop.status;
}

// The analysis mode from the command line to the status.
int run_analysis(int argc, char** argv) {
  set_call_chain_wanted(false);
#ifdef SIGXFSZ
  // A picture past the file-size limit is a failed write with its message, not the end
  // of the run. SIGPIPE keeps its default: a reader that goes away ends the run, as it
  // ends any filter.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  RunPlan plan;
  if (const std::optional<PlanStop> stop = plan_run(argc, argv, &plan)) return stop_with(*stop);
  if (plan.options.list_columns) return print_columns(plan.options);
  return PlannedRun(plan).run();
}

}  // namespace

int run_analysis_mode(int argc, char** argv) {
  // The one place the analysis mode ends: whatever escapes a table ends the run here, with
  // a message and status 1.
  try {
    return run_analysis(argc, argv);
  } catch (const std::bad_alloc&) {
    print_message("not enough memory");
  } catch (const RunFailure& failure) {
    std::string_view line = last_diagnostic();
    line = line.substr(0, line.find('\n'));
    print_message(failure.file.empty() ? std::string(line)
                                       : failure.file + ": " + std::string(line));
  } catch (const QuietStop&) {
  }
  std::fflush(stdout);
  return kExitFailure;
}

}  // namespace rerorev
