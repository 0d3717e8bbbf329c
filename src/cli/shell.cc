#include "cli/shell.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "analysis/analyse.h"
#include "cli/breakdown_format.h"
#include "cli/options.h"
#include "cli/printer.h"
#include "cli/result_format.h"
#include "cli/run_settings.h"

namespace rerorev {

namespace {

// One message, one line: a control character a file put into it (a NUL, a CR, an escape
// sequence) is shown escaped, never sent to the terminal or cut the message short.
void print_error(const std::string& message) {
  std::string line = "rerorev: ";
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte != 0x7f) || c == '\t') {
      line += c;
    } else if (c == '\0' || c == '\r' || c == '\n') {
      line += c == '\0' ? "\\0" : c == '\r' ? "\\r" : "\\n";
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0xf];
    }
  }
  line += '\n';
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
    out += table + " (" + std::string(format_name(list.format));
    if (list.steps > 0) out += ", " + std::to_string(list.steps) + " steps";
    if (list.plots.size() > 1)
      out += ", plot " + std::to_string(list.plot + 1) + " of " +
             std::to_string(list.plots.size()) + ": " + list.plots[list.plot];
    out += ")\n";
    for (std::size_t k = 0; k < list.names.size(); ++k) {
      out += "  " + std::to_string(k + 1) + "\t" + list.names[k] + "\n";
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
      {"window", exact_number(r.window.from) + " s to " + exact_number(r.window.to) + " s"});
  settings.push_back({"rule", rule_name(r.rule)});
  std::string columns;
  const char* const keys[] = {"time", "vm", "vdhi", "id1", "id2", "vload", "iload"};
  for (std::size_t q = 0; q < r.columns.size(); ++q) {
    columns += std::string(q > 0 ? ", " : "") + keys[q] + "=" + std::to_string(r.columns[q]);
    if (!r.column_names[q].empty()) columns += " (" + r.column_names[q] + ")";
  }
  settings.push_back({"columns", columns});
  if (!options.control.empty()) settings.push_back({"control file", options.control});
  return settings;
}

// One table's results; memory that runs out in its analysis is its error, and the other
// tables are still analysed.
std::vector<TableResult> table_results(const std::string& table, const AnalysisSettings& settings) {
  try {
    return analyse_table(table, settings);
  } catch (const std::bad_alloc&) {
    TableResult failed;
    failed.table = table;
    failed.error = table + ": not enough memory to analyse the table";
    return {failed};
  }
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

  const std::vector<PicturePaths> pictures = picture_paths(options.tables, options.pictures);
  std::set<std::string> taken;  // the inputs and every picture, by what they name
  if (options.pictures.wanted()) {
    std::vector<std::string> inputs = options.tables;
    if (!options.control.empty()) inputs.push_back(options.control);
    const std::string refused = check_picture_paths(inputs, pictures, &taken);
    if (!refused.empty()) {
      std::fprintf(stderr, "rerorev: %s\nTry 'rerorev --help' for more information.\n",
                   refused.c_str());
      return 2;
    }
  }
  bool failed = false;
  const std::unique_ptr<ResultPrinter> printer =
      make_printer(options.output, settings.breakdown.has_value());
  bool written = write_out(printer->begin());
  for (std::size_t i = 0; i < options.tables.size(); ++i) {
    for (TableResult& result : table_results(options.tables[i], settings)) {
      std::string picture_error;
      try {
        if (result.ok && options.pictures.wanted()) {
          // One picture per step: the step's number in the file's name.
          const PicturePaths paths =
              result.step > 0 ? step_picture_paths(pictures[i], result.step, &taken) : pictures[i];
          std::string error;
          const std::vector<ReportTable> tables = result.breakdown
                                                      ? breakdown_report_tables(*result.breakdown)
                                                      : std::vector<ReportTable>();
          if (!write_pictures(result, paths, options.pictures, report_settings(result, options),
                              tables, &result.warnings, &error)) {
            picture_error = error;
          }
        }
      } catch (const std::bad_alloc&) {
        picture_error = result_name(result) + ": not enough memory for its pictures";
      }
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
        written = written && write_out(printer->result(result));
      } catch (const std::bad_alloc&) {
        failed = true;
        print_error(result_name(result) + ": not enough memory for its figures' output");
      }
    }
  }
  written = written && write_out(printer->end());
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !written) {
    print_error("standard output: the figures could not be written");
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace rerorev
