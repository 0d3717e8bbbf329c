#include "cli/shell.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "analysis/analyse.h"
#include "analysis/joined.h"
#include "cli/breakdown_format.h"
#include "cli/edges.h"
#include "cli/options.h"
#include "cli/ordered_pool.h"
#include "cli/printer.h"
#include "cli/progress.h"
#include "cli/result_format.h"
#include "cli/run_settings.h"
#include "cli/step_values.h"
#include "formats/shown_text.h"
#include "formats/sweep_file.h"
#include "platform/allocator.h"
#include "platform/output_file.h"
#include "platform/processors.h"
#include "platform/terminal.h"
#include "plot/sweep_report.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

#ifndef RERO_VERSION
#define RERO_VERSION "unknown"
#endif

// The most tables analysed at once.
constexpr std::size_t kMostWorkers = 256;

// The progress line of the sweep at hand, if one is shown: a message clears it first.
Progress* active_progress = nullptr;

// One message, one line: a control character a file put into it (a NUL, a CR, an escape
// sequence) is shown escaped as a quoted value shows it, never sent to the terminal or
// cutting the message short.
void print_error(const std::string& message) {
  if (active_progress != nullptr) active_progress->clear();
  const std::string line = "rerorev: " + shown_text(message, message.size()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool write_out(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// --list-columns: each table's columns or traces with their numbers.
int list_columns(const Options& options) {
  bool failed = false;
  std::string out;
  for (const std::string& table : options.tables) {
    TableInput input;
    std::string error;
    // The header alone: no value is read, but a stepped run's time for its steps.
    if (!open_table(table, options.analysis.read, &input, &error, TableNeed::kHeader) ||
        !count_steps(&input, &error)) {
      print_error(error);
      failed = true;
      continue;
    }
    const TraceList& list = input.list();
    out += shown_text(table, table.size()) + " (" + std::string(format_name(list.format));
    if (list.steps > 0) out += ", " + std::to_string(list.steps) + " steps";
    if (list.plots.size() > 1)
      out += ", plot " + std::to_string(list.plot + 1) + " of " +
             std::to_string(list.plots.size()) + ": " + list.plots[list.plot];
    out += ")\n";
    // A name shows its control characters escaped: a heading's escape sequence never
    // reaches the terminal.
    for (std::size_t k = 0; k < list.names.size(); ++k) {
      out += "  " + std::to_string(k + 1) + "\t" + shown_text(list.names[k], list.names[k].size());
      if (k < list.units.size() && !list.units[k].text.empty()) {
        out += "\t" + shown_text(list.units[k].text, list.units[k].text.size());
      }
      out += "\n";
    }
  }
  if (!write_out(out) || std::fflush(stdout) != 0) {
    print_error("standard output: the list could not be written");
    return 1;
  }
  return failed ? 1 : 0;
}

// The settings a report shows.
std::vector<ReportSetting> report_settings(const TableResult& r, const Options& options) {
  std::vector<ReportSetting> settings;
  settings.push_back({"table", result_name(r)});
  settings.push_back({"rows", std::to_string(r.rows)});
  settings.push_back(
      {"window", shortest_text(r.window.from) + " s to " + shortest_text(r.window.to) + " s"});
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

// The result of the step a sweep line asks for, or a failed result that says why there is
// none.
std::vector<TableResult> pick_step(std::vector<TableResult> results, const SweepEntry& entry) {
  if (results.size() == 1 && !results[0].ok && results[0].step == 0) return results;
  for (TableResult& r : results) {
    if (r.step == entry.step) return {std::move(r)};
  }
  TableResult failed;
  failed.table = entry.table;
  failed.step = entry.step;
  const bool stepped = !results.empty() && results[0].step > 0;
  failed.error = entry.table + ": step " + std::to_string(entry.step) +
                 (stepped ? " is not in the run (it has " + std::to_string(results.size()) +
                                (results.size() == 1 ? " step)" : " steps)")
                          : " asked for, but the file is not a stepped run");
  return {failed};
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
  if (r.breakdown && r.breakdown->ok)
    point.hard_turn_ons =
        r.breakdown->low_side.hard_turn_ons + r.breakdown->high_side.hard_turn_ons;
  if (!picture.empty()) point.link = link_to(picture, page);
  return point;
}

}  // namespace

// The analysis mode from the command line to the status.
int run_analysis(int argc, char** argv);

int run_analysis_mode(int argc, char** argv) {
  // The one place the analysis mode ends: whatever escapes a table ends the run here, with
  // a message and status 1.
  try {
    return run_analysis(argc, argv);
  } catch (const std::bad_alloc&) {
    print_error("not enough memory");
  } catch (const RunFailure& failure) {
    std::string_view line = last_diagnostic();
    line = line.substr(0, line.find('\n'));
    print_error(failure.file.empty() ? std::string(line) : failure.file + ": " + std::string(line));
  } catch (const QuietStop&) {
  }
  std::fflush(stdout);
  return 1;
}

int run_analysis(int argc, char** argv) {
  set_call_chain_wanted(false);
#ifdef SIGXFSZ
  // A picture past the file-size limit is a failed write with its message, not the end
  // of the run. SIGPIPE keeps its default: a reader that goes away ends the run, as it
  // ends any filter.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  Options options;
  std::string text;
  switch (parse_options(argc, argv, &options, &text)) {
    case ParseOutcome::kDone:
      if (!write_out(text) || std::fflush(stdout) != 0) {
        print_error("standard output: the text could not be written");
        return 1;
      }
      return 0;
    case ParseOutcome::kUsageError:
      std::fprintf(stderr, "%s\nTry 'rerorev --help' for more information.\n", text.c_str());
      return 2;
    case ParseOutcome::kRun:
      break;
  }

  if (options.list_columns) return list_columns(options);

  AnalysisSettings settings;
  std::string error;
  if (!run_settings(&options, &settings, &error)) {
    print_error(error);
    return 1;
  }

  if (!options.sweep_report.empty()) {
    // Found out now, not after the sweep.
    const std::filesystem::path folder = std::filesystem::path(options.sweep_report).parent_path();
    std::error_code code;
    if (!folder.empty() && !std::filesystem::is_directory(folder, code)) {
      print_error(options.sweep_report + ": the folder " + folder.string() + " does not exist");
      return 1;
    }
  }
  // The work: the sweep file's lines, then the tables named on the command line.
  Sweep sweep;
  if (!options.sweep.empty()) {
    if (!read_sweep_file(options.sweep, &sweep, &error)) {
      print_error(error);
      return 1;
    }
  }
  for (const std::string& table : options.tables) {
    SweepEntry entry;
    entry.table = table;
    sweep.entries.push_back(std::move(entry));
    // --join: the tables are one, named after them all, its pictures after the first.
    if (options.join) break;
  }
  std::vector<std::string> tables;
  tables.reserve(sweep.entries.size());
  for (const SweepEntry& entry : sweep.entries) tables.push_back(entry.table);
  // A stepped run's values from the simulator's log beside it, read before the heading
  // so that the heading names them.
  std::vector<std::vector<std::vector<Parameter>>> step_values(tables.size());
  std::vector<std::string> parameter_names = sweep.names;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    step_values[i] = read_step_log(tables[i]);
    for (const std::vector<Parameter>& step : step_values[i]) {
      for (const Parameter& p : step) {
        if (std::find(parameter_names.begin(), parameter_names.end(), p.name) ==
            parameter_names.end())
          parameter_names.push_back(p.name);
      }
    }
  }

  const std::vector<PicturePaths> pictures = picture_paths(tables, options.pictures);
  // Every file the run reads: each table (the second to last joined ones too), the control
  // file, the sweep file and the safe operating area.
  std::vector<std::string> inputs = tables;
  if (options.join && !options.tables.empty())
    inputs.insert(inputs.end(), options.tables.begin() + 1, options.tables.end());
  for (const std::string* other : {&options.control, &options.sweep, &options.soa}) {
    if (!other->empty()) inputs.push_back(*other);
  }
  std::set<std::string> taken;  // the inputs and every picture, by what they name
  if (options.pictures.wanted() || !options.sweep_report.empty()) {
    std::vector<PicturePaths> outputs = pictures;
    if (!options.sweep_report.empty()) outputs.push_back({std::string(), options.sweep_report});
    const std::string refused = check_picture_paths(inputs, outputs, &taken);
    if (!refused.empty()) {
      std::fprintf(stderr, "rerorev: %s\nTry 'rerorev --help' for more information.\n",
                   refused.c_str());
      return 2;
    }
  }
  if (!options.edges.empty()) {
    // Never over an input or a picture of this run.
    std::vector<std::string> others = inputs;
    if (!options.sweep_report.empty()) others.push_back(options.sweep_report);
    for (const PicturePaths& p : pictures) others.insert(others.end(), {p.plot, p.report});
    const std::string edges = file_identity(options.edges);
    for (const std::string& other : others) {
      if (other.empty() || file_identity(other) != edges) continue;
      std::fprintf(stderr,
                   "rerorev: the edges file '%s' would replace '%s'\nTry 'rerorev --help' for "
                   "more information.\n",
                   options.edges.c_str(), other.c_str());
      return 2;
    }
  }

  // A pipe or a FIFO is read once: named again, its later tables are errors, whichever
  // worker would have come to it first.
  std::vector<std::string> read_once(tables.size());
  {
    std::map<std::string, std::string> streams;  // identity -> its first name
    for (std::size_t i = 0; i < tables.size(); ++i) {
      std::error_code code;
      const auto type = std::filesystem::status(tables[i], code).type();
      if (code || type == std::filesystem::file_type::regular ||
          type == std::filesystem::file_type::directory) {
        continue;
      }
      const auto [first, fresh] = streams.emplace(file_identity(tables[i]), tables[i]);
      if (!fresh) {
        read_once[i] = tables[i] + ": the stream '" + first->second +
                       "' is named again: a pipe or a FIFO is read once";
      }
    }
  }

  // Each table on a worker: read, analysed, its pictures drawn, its waveforms let go; the
  // caller's thread then writes the results in the order given.
  std::vector<std::vector<Finished>> done(tables.size());
  std::mutex taken_mutex;  // the step pictures' names are made unique against `taken`
  auto analyse = [&](std::size_t i, int threads) {
    const SweepEntry& entry = sweep.entries[i];
    AnalysisSettings mine = settings;
    mine.threads = threads;
    std::vector<TableResult> results(1);
    if (!read_once[i].empty()) {
      results[0].table = entry.table;
      results[0].error = read_once[i];
    } else {
      results = options.join ? table_results(options.tables, true, mine)
                             : table_results(std::vector<std::string>{entry.table}, false, mine);
    }
    int run_steps = 0;  // the run's steps, whichever one the sweep asks for
    for (const TableResult& r : results) run_steps = std::max(run_steps, r.step);
    if (entry.step > 0) results = pick_step(std::move(results), entry);
    warn_extra_steps(step_values[i], run_steps, &results);
    std::vector<Finished> finished(results.size());
    for (std::size_t k = 0; k < results.size(); ++k) {
      Finished& f = finished[k];
      f.result = std::move(results[k]);
      f.result.parameters = entry.parameters;
      add_step_values(step_values[i], &f.result);
      if (f.result.ok && options.pictures.wanted()) {
        try {
          PicturePaths paths = pictures[i];
          if (f.result.step > 0) {
            // One picture per step: the step's number in the file's name.
            const std::lock_guard<std::mutex> lock(taken_mutex);
            paths = step_picture_paths(pictures[i], f.result.step, &taken);
          }
          draw_pictures(paths, options, &f);
        } catch (const std::bad_alloc&) {
          f.picture_error = result_name(f.result) + ": not enough memory for its pictures";
        }
      }
      f.result.waveforms = Waveforms();
    }
    done[i] = std::move(finished);
  };

  const int total_threads = settings.threads > 0 ? settings.threads : available_processors();
  Progress progress(tables.size() > 1 && standard_error_is_terminal(), stderr);
  active_progress = &progress;
  SweepReportInput report;
  report.title = options.sweep;
  report.parameter_names = parameter_names;
  bool failed = false;
  const std::unique_ptr<ResultPrinter> printer =
      make_printer(options.output, settings.breakdown.has_value(), parameter_names);
  bool written = write_out(printer->begin());
  // The edges file takes each table's edges as its result comes, so that the run holds no
  // more of them than the tables in flight do; it replaces the old file at the end.
  FileReplacement edges;
  std::string edges_error;
  if (!options.edges.empty() && edges.open(options.edges, &edges_error)) {
    edges.write(edges_csv_heading());
  }
  auto emit = [&](std::size_t i) {
    for (Finished& finished : done[i]) {
      TableResult& result = finished.result;
      const std::string& picture_error = finished.picture_error;
      // Memory that runs out for the table's record is its error too: the message stands
      // for the record (a printer changes nothing until its record is made), and the other
      // tables are still reported.
      try {
        for (const std::string& warning : result.warnings) print_error("warning: " + warning);
        if (result.ok && options.strict && !result.warnings.empty()) {
          result.ok = false;
          result.error = result_name(result) + ": " + std::to_string(result.warnings.size()) +
                         (result.warnings.size() == 1 ? " warning" : " warnings") +
                         " with --strict";
        }
        if (!picture_error.empty()) {
          // The figures stand, with the message beside them; the run fails.
          failed = true;
          print_error(picture_error);
          if (result.ok) result.error = picture_error;
        }
        if (!result.ok) {
          failed = true;
          print_error(result.error);
        }
        if (!options.edges.empty() && edges_error.empty()) edges.write(edges_csv_lines(result));
        written = written && write_out(printer->result(result));
      } catch (const std::bad_alloc&) {
        failed = true;
        print_error(result_name(result) + ": not enough memory for its figures' output");
      }
      if (!options.sweep_report.empty())
        report.points.push_back(
            sweep_point(result, parameter_names, finished.picture, options.sweep_report));
    }
    done[i].clear();
  };
  auto show = [&](const PoolProgress& now) {
    progress.show(now.done, now.total, tables[now.current]);
  };
  const int workers = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(total_threads), tables.size(), kMostWorkers}));
  if (workers > 1) keep_table_sized_blocks();
  // Finished results hold their figures only, so the workers may run well ahead of a slow
  // table before they wait for it.
  run_in_order(tables.size(), workers, total_threads, 4 * static_cast<std::size_t>(workers),
               analyse, emit, show);
  progress.clear();
  active_progress = nullptr;
  if (!options.sweep_report.empty()) {
    report.program = std::string("rerorev ") + RERO_VERSION;
    if (!replace_file(options.sweep_report, render_sweep_report(report), &error)) {
      print_error(error);
      failed = true;
    }
  }
  written = written && write_out(printer->end());
  if (!options.edges.empty()) {
    if (edges_error.empty()) edges.commit(&edges_error);
    if (!edges_error.empty()) {
      print_error(edges_error);
      failed = true;
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !written) {
    print_error("standard output: the figures could not be written");
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace rerorev
