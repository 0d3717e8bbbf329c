// Running ngspice from a test: a work folder, a batch run, the measurements of its log.
#ifndef RERO_TESTS_SIMULATOR_NGSPICE_RUN_H_
#define RERO_TESTS_SIMULATOR_NGSPICE_RUN_H_

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace rerorev {

namespace fs = std::filesystem;

// A fresh folder for one netlist's runs, removed afterwards.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& name)
      : dir_(fs::temp_directory_path() /
             ("rerorev-ngspice-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~WorkFolder() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs ngspice in batch mode on `input` in `dir`; its log goes to `log`. The status of the
// shell: 0 when ngspice ran (it ends with 0 even when a measurement fails).
inline int run_ngspice(const fs::path& dir, const fs::path& input, const std::string& log) {
  const std::string command = "cd '" + dir.string() + "' && NGSPICE_MEAS_PRECISION=12 '" +
                              std::string(RERO_NGSPICE) + "' -b '" + input.string() + "' > '" +
                              log + "' 2>&1";
  return std::system(command.c_str());
}

// The measurements in a log: lines "name = value ...", the name at the line's start.
inline std::map<std::string, double> measurements(const std::string& log) {
  std::map<std::string, double> values;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, equals, value;
    if (!(words >> name >> equals >> value) || equals != "=") continue;
    if (line.empty() || line[0] == ' ') continue;
    double x = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), x);
    if (error == std::errc() && end == value.data() + value.size()) values[name] = x;
  }
  return values;
}

inline std::string seventeen(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

inline bool within(double value, double reference, double relative) {
  return std::fabs(value - reference) <= relative * std::fabs(reference);
}

}  // namespace rerorev

#endif  // RERO_TESTS_SIMULATOR_NGSPICE_RUN_H_
