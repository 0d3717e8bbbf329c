#include "analysis_mode/run_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "analysis_mode/coss_option.h"
#include "analysis_mode/run_settings.h"
#include "platform/output_file.h"

namespace rerorev {

namespace {

PlanStop message(std::string text) {
  return {kExitFailure, PlanStop::Say::kMessage, std::move(text)};
}

PlanStop usage_error(std::string text) {
  return {kExitUsage, PlanStop::Say::kUsageError, std::move(text)};
}

// The work: the sweep file's lines, then the tables named on the command line (with
// --join one entry, named after them all, its pictures after the first).
std::optional<PlanStop> gather_work(RunPlan* plan) {
  const Options& options = plan->options;
  if (!options.sweep.empty()) {
    std::string error;
    if (!read_sweep_file(options.sweep, &plan->sweep, &error)) return message(error);
  }
  for (const std::string& table : options.tables) {
    SweepEntry entry;
    entry.table = table;
    plan->sweep.entries.push_back(std::move(entry));
    if (options.join) break;
  }
  for (const SweepEntry& entry : plan->sweep.entries) plan->tables.push_back(entry.table);
  return std::nullopt;
}

// A stepped run's values from the simulator's log beside it, read before the heading is
// written so that the heading names them.
void read_step_values(RunPlan* plan) {
  plan->parameter_names = plan->sweep.names;
  plan->step_values.resize(plan->tables.size());
  for (std::size_t i = 0; i < plan->tables.size(); ++i) {
    plan->step_values[i] = read_step_log(plan->tables[i]);
    for (const std::vector<Parameter>& step : plan->step_values[i]) {
      for (const Parameter& p : step) {
        std::vector<std::string>& names = plan->parameter_names;
        if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
      }
    }
  }
}

// Every file the run reads: each table (with --join the second to last too), the control
// file, the sweep file and the safe operating area.
std::vector<std::string> inputs(const RunPlan& plan) {
  std::vector<std::string> files = plan.tables;
  const std::vector<std::string>& named = plan.options.tables;
  if (plan.options.join && !named.empty())
    files.insert(files.end(), named.begin() + 1, named.end());
  const Options& o = plan.options;
  for (const std::string* other :
       {&o.control, &o.sweep, &o.soa, &o.zth, &o.device_low, &o.device_high})
    if (!other->empty()) files.push_back(*other);
  for (std::string& curve : coss_files(plan.options.coss)) files.push_back(std::move(curve));
  return files;
}

// --sweep-x names a figure or one of the sweep's parameters.
std::optional<PlanStop> check_sweep_axis(RunPlan* plan) {
  plan->sweep_axis = sweep_axis(plan->options.sweep_x);
  const SweepAxis& axis = plan->sweep_axis;
  const std::vector<std::string>& names = plan->parameter_names;
  if (axis.kind != SweepAxis::Kind::kParameter ||
      std::find(names.begin(), names.end(), axis.parameter) != names.end()) {
    return std::nullopt;
  }
  std::string known;
  for (const std::string& name : names) known += ", " + name;
  return usage_error("--sweep-x " + axis.parameter +
                     ": not a parameter of the sweep (load_power_w, input_power_w" + known + ")");
}

// Each table's pictures. The entries of one stepped run share its pictures' names (in
// `named`, one per table): each step's own name ("-step2") tells them apart.
std::vector<PicturePaths> entry_picture_paths(const RunPlan& plan,
                                              std::vector<PicturePaths>* named) {
  std::vector<std::string> names;
  std::vector<std::size_t> named_as(plan.tables.size());
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    std::size_t j = i;
    if (plan.sweep.entries[i].step > 0) {
      j = 0;
      while (j < i && !(plan.sweep.entries[j].step > 0 && plan.tables[j] == plan.tables[i])) ++j;
    }
    named_as[i] = j < i ? named_as[j] : names.size();
    if (j == i) names.push_back(plan.tables[i]);
  }
  *named = picture_paths(names, plan.options.pictures);
  std::vector<PicturePaths> paths;
  paths.reserve(plan.tables.size());
  for (std::size_t i = 0; i < plan.tables.size(); ++i) paths.push_back((*named)[named_as[i]]);
  return paths;
}

// A pipe or a FIFO named again: the later names are errors, whichever worker would have
// come to it first.
void mark_streams_named_again(RunPlan* plan) {
  plan->read_once.assign(plan->tables.size(), std::string());
  std::map<std::string, std::string> streams;  // identity -> its first name
  for (std::size_t i = 0; i < plan->tables.size(); ++i) {
    const std::string& table = plan->tables[i];
    std::error_code code;
    const auto type = std::filesystem::status(table, code).type();
    if (code || type == std::filesystem::file_type::regular ||
        type == std::filesystem::file_type::directory) {
      continue;
    }
    const auto [first, fresh] = streams.emplace(file_identity(table), table);
    if (!fresh) {
      plan->read_once[i] = table + ": the stream '" + first->second +
                           "' is named again: a pipe or a FIFO is read once";
    }
  }
}

// The pictures' paths, none of them an input's or another picture's.
std::optional<PlanStop> place_pictures(RunPlan* plan) {
  const Options& options = plan->options;
  std::vector<PicturePaths> named;
  plan->pictures = entry_picture_paths(*plan, &named);
  if (!options.pictures.wanted() && options.sweep_report.empty()) return std::nullopt;
  std::vector<PicturePaths> outputs = named;
  if (!options.sweep_report.empty()) outputs.push_back({std::string(), options.sweep_report});
  const std::string refused = check_picture_paths(inputs(*plan), outputs, &plan->taken);
  if (!refused.empty()) return usage_error(refused);
  return std::nullopt;
}

// The edges file, never over an input or a picture of this run.
std::optional<PlanStop> check_edges_file(const RunPlan& plan) {
  const Options& options = plan.options;
  if (options.edges.empty()) return std::nullopt;
  std::vector<std::string> others = inputs(plan);
  if (!options.sweep_report.empty()) others.push_back(options.sweep_report);
  for (const PicturePaths& p : plan.pictures) others.insert(others.end(), {p.plot, p.report});
  const std::string edges = file_identity(options.edges);
  for (const std::string& other : others) {
    if (!other.empty() && file_identity(other) == edges) {
      return usage_error("the edges file '" + options.edges + "' would replace '" + other + "'");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PlanStop> plan_run(int argc, const char* const* argv, RunPlan* plan) {
  std::string text;
  switch (parse_options(argc, argv, &plan->options, &text)) {
    case ParseOutcome::kDone:
      return PlanStop{kExitSuccess, PlanStop::Say::kOutput, std::move(text)};
    case ParseOutcome::kUsageError:
      return usage_error(std::move(text));
    case ParseOutcome::kRun:
      break;
  }
  if (plan->options.list_columns) return std::nullopt;
  std::string error;
  // A capacitance file that cannot be read is the command line's fault, as a missing
  // area is: status 2, the file's own message.
  if (plan->options.analysis.breakdown &&
      !load_coss(plan->options.coss, &plan->options.analysis.breakdown->low_coss,
                 &plan->options.analysis.breakdown->high_coss, &error))
    return PlanStop{kExitUsage, PlanStop::Say::kMessage, std::move(error)};
  // A device or network file that cannot be used is the command line's fault too.
  int status = kExitFailure;
  if (!run_settings(&plan->options, &plan->settings, &error, &status)) {
    return PlanStop{static_cast<ExitStatus>(status), PlanStop::Say::kMessage, std::move(error)};
  }
  if (auto stop = gather_work(plan)) return stop;
  read_step_values(plan);
  if (auto stop = check_sweep_axis(plan)) return stop;
  mark_streams_named_again(plan);
  if (auto stop = place_pictures(plan)) return stop;
  return check_edges_file(*plan);
}

}  // namespace rerorev
