#include "cli/shell.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/analyse.h"
#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "cli/breakdown_format.h"
#include "cli/options.h"
#include "cli/result_format.h"
#include "formats/shown_text.h"
#include "platform/input_file.h"
#include "textio/control_values.h"
#include "textio/units.h"
#include "util/shortest.h"

namespace rerorev {

namespace {

void print_error(const std::string& message) {
  std::fprintf(stderr, "rerorev: %s\n", message.c_str());
}

bool write_out(const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// The control file's window start and columns, and the table it names (relative to the
// control file's folder).
bool read_control(const std::string& path, AnalysisSettings* settings, std::string* table,
                  std::string* error) {
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  UnitConnection& connection = units().connect(kControlUnit);
  connection.connect(kControlUnit, path, file.handle, true);
  char name[kNameWidth];
  double start = 0;
  std::int32_t columns[6] = {};
  try {
    read_control_values(kControlUnit, {name,
                                       kNameWidth,
                                       &start,
                                       {&columns[0], &columns[1], &columns[2], &columns[3],
                                        &columns[4], &columns[5]}});
  } catch (const RunFailure& failure) {
    close_unit(kControlUnit);
    if (failure.number == msg::kEndOfFile) {
      *error = path +
               ": the control file ends before its eight records (the table's name, "
               "the window start and six column numbers) are read";
    } else if (failure.value.empty()) {
      *error = path + ":" + std::to_string(failure.record) + ": the record gives no value";
    } else {
      // A whole number the column numbers cannot hold is out of range, not malformed.
      std::string_view digits = failure.value;
      if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
      const bool whole =
          !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
      *error =
          path + ":" + std::to_string(failure.record) + ": '" + shown_text(failure.value, 200) +
          (failure.number == msg::kConversion && whole ? "' is out of range for a column number"
                                                       : "' is not a number");
    }
    return false;
  }
  close_unit(kControlUnit);
  const char* const keys[] = {"vm", "vdhi", "id1", "id2", "vload", "iload"};
  for (int q = 0; q < 6; ++q) {
    if (columns[q] < 1) {
      *error = path + ": the column number " + std::to_string(columns[q]) + " for " + keys[q] +
               " is not a column (they count from 1)";
      return false;
    }
    settings->defaults[static_cast<std::size_t>(q) + 1] = columns[q];
  }
  if (!settings->from) settings->from = start;
  std::string_view trimmed = trim_file_name(std::string_view(name, kNameWidth));
  std::filesystem::path named{std::string(trimmed)};
  if (!trimmed.empty() && named.is_relative()) {
    named = std::filesystem::path(path).parent_path() / named;
  }
  *table = trimmed.empty() ? std::string() : named.lexically_normal().string();
  return true;
}

// --list-columns: each table's columns or traces with their numbers.
int list_columns(const Options& options) {
  bool failed = false;
  std::string out;
  for (const std::string& table : options.tables) {
    TraceList list;
    std::string error;
    if (!list_traces(table, options.read, &list, &error)) {
      print_error(error);
      failed = true;
      continue;
    }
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
      {"window", shortest_text(r.window.from) + " s to " + shortest_text(r.window.to) + " s"});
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

}  // namespace

int run_analysis_mode(int argc, char** argv) {
  set_call_chain_wanted(false);
  Options options;
  std::string text;
  switch (parse_options(argc, argv, &options, &text)) {
    case ParseOutcome::kDone:
      return write_out(text) && std::fflush(stdout) == 0 ? 0 : 1;
    case ParseOutcome::kUsageError:
      std::fprintf(stderr, "%s\nTry 'rerorev --help' for more information.\n", text.c_str());
      return 2;
    case ParseOutcome::kRun:
      break;
  }

  if (options.list_columns) return list_columns(options);

  AnalysisSettings settings;
  settings.read = options.read;
  settings.deskew = options.deskew;
  settings.breakdown = options.breakdown;
  settings.from = options.from;
  settings.to = options.to;
  settings.columns = options.columns;
  settings.rule = options.rule;
  settings.threads = options.threads;
  if (!options.control.empty()) {
    std::string table;
    std::string error;
    if (!read_control(options.control, &settings, &table, &error)) {
      print_error(error);
      return 1;
    }
    if (options.tables.empty()) {
      if (table.empty()) {
        print_error(options.control + ": the control file names no table");
        return 1;
      }
      options.tables.push_back(table);
    }
  }

  const std::vector<PicturePaths> pictures = picture_paths(options.tables, options.pictures);
  if (!options.pictures.directory.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(options.pictures.directory, ignored);
  }
  bool failed = false;
  bool written = true;
  if (options.format == OutputFormat::kCsv)
    written = write_out(csv_heading(options.breakdown.has_value()));
  if (options.format == OutputFormat::kJson) written = write_out("[");
  bool first = true;
  for (std::size_t i = 0; i < options.tables.size(); ++i) {
    for (TableResult& result : analyse_table(options.tables[i], settings)) {
      if (result.ok && options.pictures.wanted()) {
        PicturePaths paths = pictures[i];
        if (result.step > 0) {
          // One picture per step: the step's number before the extension.
          for (std::string* path : {&paths.plot, &paths.report}) {
            if (path->empty()) continue;
            const std::size_t dot = path->rfind('.');
            const std::string step = "-step" + std::to_string(result.step);
            path->insert(dot == std::string::npos ? path->size() : dot, step);
          }
        }
        std::string error;
        const std::vector<ReportTable> tables = result.breakdown
                                                    ? breakdown_report_tables(*result.breakdown)
                                                    : std::vector<ReportTable>();
        if (!write_pictures(result, paths, options.pictures, report_settings(result, options),
                            tables, &result.warnings, &error)) {
          result.ok = false;
          result.error = error;
        }
      }
      for (const std::string& warning : result.warnings) print_error("warning: " + warning);
      if (result.ok && options.strict && !result.warnings.empty()) {
        result.ok = false;
        result.error = result_name(result) + ": " + std::to_string(result.warnings.size()) +
                       (result.warnings.size() == 1 ? " warning" : " warnings") + " with --strict";
      }
      if (!result.ok) {
        failed = true;
        print_error(result.error);
      }
      switch (options.format) {
        case OutputFormat::kText:
          written = written && write_out((!first && result.ok ? "\n" : "") + text_block(result));
          break;
        case OutputFormat::kCsv:
          written = written && write_out(csv_line(result, options.breakdown.has_value()));
          break;
        case OutputFormat::kJson:
          written = written && write_out((!first ? ",\n" : "\n") + json_object(result));
          break;
      }
      if (result.ok) first = false;
      if (options.format == OutputFormat::kJson) first = false;
    }
  }
  if (options.format == OutputFormat::kJson) written = written && write_out("\n]\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || !written) {
    print_error("standard output: the figures could not be written");
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace rerorev
