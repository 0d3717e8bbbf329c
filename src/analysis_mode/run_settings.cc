#include "analysis_mode/run_settings.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "formats/device_file.h"
#include "formats/shown_text.h"
#include "formats/soa_file.h"
#include "formats/zth_file.h"
#include "platform/input_file.h"
#include "textio/control_values.h"
#include "textio/file_units.h"

namespace rerorev {

namespace {

// The console run takes the table's name from a fixed field of kNameWidth characters;
// here the field is as wide as a path may be, and a name that fills it is refused, never
// cut.
constexpr std::size_t kPathWidth = 4096;

// The control file's window start and columns, and the table it names (relative to the
// control file's folder).
bool read_control(const std::string& path, AnalysisSettings* settings, std::string* table,
                  std::string* error) {
  // The control file is read through the run-wide unit table: one reader at a time.
  static std::mutex unit_table;
  const std::lock_guard<std::mutex> hold(unit_table);
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  UnitConnection& connection = units().connect(kControlUnit);
  connection.connect(kControlUnit, path, file.handle, true);
  std::string name(kPathWidth + 1, ' ');
  double start = 0;
  std::int32_t columns[6] = {};
  try {
    read_control_values(kControlUnit, {name.data(),
                                       name.size(),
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
  // Lines 3 to 8 give the columns of the quantities whose line they are.
  for (std::size_t q = 0; q < kQuantities; ++q) {
    const int line = kQuantityTable[q].control_line;
    if (line == 0) continue;
    const int column = columns[line - 3];
    if (column < 1) {
      *error = path + ": the column number " + std::to_string(column) + " for " + kQuantityKeys[q] +
               " is not a column (they count from 1)";
      return false;
    }
    settings->defaults[q] = column;
  }
  if (!settings->from) settings->from = start;
  std::string_view trimmed = trim_file_name(name);
  if (name.back() != ' ' && name.back() != '\0') {
    *error =
        path + ":1: the table's name is longer than " + std::to_string(kPathWidth) + " characters";
    return false;
  }
  // A byte-order mark an editor put before the name is not part of it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (trimmed.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    trimmed = trim_file_name(trimmed.substr(kByteOrderMark.size()));
  }
  // Relative to the control file's folder as the file system goes there: "lnk/../t.txt"
  // is left for the system to resolve, since lnk may be a link to another folder.
  std::filesystem::path named{std::string(trimmed)};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!trimmed.empty() && named.is_relative() && !folder.empty()) named = folder / named;
  *table = trimmed.empty() ? std::string() : named.string();
  return true;
}

// A part the analysis asks for: its fault is an error, its absence a note.
template <typename T>
bool check_part(const Device& d, const DevicePart<T>& part, const char* what, const char* field,
                std::vector<std::string>* notes, std::string* error) {
  if (!part.error.empty()) {
    *error = part.error;
    return false;
  }
  if (!part.present) {
    notes->push_back(d.path + ": the device file gives no " + what + " (" + field + ")");
  }
  return true;
}

bool device_settings(const Options* options, AnalysisSettings* settings, std::string* error) {
  if (options->device_low.empty() && options->device_high.empty() && options->zth.empty()) {
    return true;
  }
  auto s = std::make_shared<DeviceSettings>();
  s->case_c = options->case_temp;
  s->heatsink_c = options->heatsink_temp;
  s->rth_cs_k_per_w = options->rth_cs.value_or(0.0);
  s->channel = options->analysis.breakdown.has_value() && !options->conduction_given;
  s->soa = options->soa.empty();
  if (!options->zth.empty()) {
    FosterNetwork network;
    bool cauer = false;
    if (!read_zth_file(options->zth, &network, error, &cauer)) return false;
    s->zth = std::move(network);
    s->zth_name = options->zth + " (" + std::to_string(s->zth->r_k_per_w.size()) +
                  (cauer ? " elements of its Cauer ladder)" : " elements)");
  }
  std::shared_ptr<const Device> read[2];
  const std::string* paths[2] = {&options->device_low, &options->device_high};
  for (int k = 0; k < 2; ++k) {
    if (paths[k]->empty()) continue;
    if (k == 1 && *paths[1] == *paths[0]) {  // one file for both: read once
      read[1] = read[0];
      continue;
    }
    auto d = std::make_shared<Device>();
    if (!read_device_file(*paths[k], d.get(), error)) return false;
    std::vector<std::string>& notes = s->notes;
    if (s->thermal() && !s->zth &&
        !check_part(*d, d->thermal, "thermal network", "switch.thermal_foster", &notes, error)) {
      return false;
    }
    if (s->channel &&
        !check_part(*d, d->channel, "channel curve", "switch.channel", &notes, error)) {
      return false;
    }
    if (options->analysis.breakdown &&
        (!check_part(*d, d->e_on, "turn-on energy", "switch.e_on", &notes, error) ||
         !check_part(*d, d->e_off, "turn-off energy", "switch.e_off", &notes, error))) {
      return false;
    }
    if (s->soa && !check_part(*d, d->soa, "safe operating area", "switch.soa", &notes, error)) {
      return false;
    }
    read[k] = std::move(d);
  }
  // The device's output capacitance serves --coss: the breakdown's channel energies.
  if (settings->breakdown && !options->coss.given) {
    OutputCapacitance* targets[2] = {&settings->breakdown->low_coss,
                                     &settings->breakdown->high_coss};
    for (int k = 0; k < 2; ++k) {
      if (!read[k]) continue;
      const bool again = k == 1 && read[1] == read[0];  // one file for both: said once
      if (!again &&
          !check_part(*read[k], read[k]->c_oss, "output capacitance", "c_oss", &s->notes, error)) {
        return false;
      }
      if (!read[k]->c_oss.usable()) continue;
      *targets[k] = read[k]->c_oss.value;
      targets[k]->set_name(read[k]->path + " c_oss[0]");
    }
  }
  if (options->coss.given && settings->breakdown) {
    s->overrides.push_back("--coss in place of its output capacitance");
  }
  if (!s->soa)
    s->overrides.push_back("--soa " + options->soa + " in place of its safe operating area");
  if (s->zth && s->thermal()) {
    s->overrides.push_back("--zth " + options->zth + " in place of its thermal network");
  }
  if (options->conduction_given && options->analysis.breakdown) {
    const bool rds = options->analysis.breakdown->low_side.kind == ConductionModel::Kind::kRdsOn ||
                     options->analysis.breakdown->high_side.kind == ConductionModel::Kind::kRdsOn;
    s->overrides.push_back(std::string(rds ? "--rds-on" : "--vce-sat") +
                           " in place of its channel curve");
  }
  s->low_side = read[0];
  s->high_side = read[1];
  settings->device = std::move(s);
  return true;
}

}  // namespace

bool run_settings(Options* options, AnalysisSettings* settings, std::string* error, int* status) {
  if (status) *status = 1;
  *settings = options->analysis;
  if (!options->control.empty()) {
    std::string table;
    if (!read_control(options->control, settings, &table, error)) return false;
    if (options->tables.empty() && options->sweep.empty()) {
      if (table.empty()) {
        *error = options->control + ": the control file names no table";
        return false;
      }
      options->tables.push_back(table);
    }
  }
  if (!device_settings(options, settings, error)) {
    if (status) *status = 2;
    return false;
  }
  if (!options->soa.empty()) {
    auto soa = std::make_shared<SafeOperatingArea>();
    if (!read_soa_file(options->soa, soa.get(), error)) return false;
    settings->soa = soa;
    options->pictures.soa = std::move(soa);
  }
  return true;
}

}  // namespace rerorev
