/*
 * Runs plan_run on whole command lines against small files in a temporary folder, and checks
 * either the stop it returns or the plan it fills. Folder writes the files and puts its real path
 * in place of "{dir}", both in the arguments and in the expected texts; plan() turns the arguments
 * into an argv for the call. An empty result means that the run was planned, so the tests of a
 * good plan assert that no stop came back before they look at the fields.
 */
#include "analysis_mode/run_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace rerorev {
namespace {

// A fresh folder with given files (name to bytes), removed at the end.
class Folder {
 public:
  explicit Folder(const std::map<std::string, std::string>& files) {
    static int counter = 0;
    // The process id keeps test processes running at the same time apart, and the counter keeps
    // the folders of one process apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("rerorev-plan-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    // Each temporary stream closes at the end of its statement, so the bytes are on file before
    // plan_run opens it. Binary mode keeps line ends as given.
    for (const auto& [name, bytes] : files) std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  ~Folder() { std::filesystem::remove_all(dir_); }
  // `text` with each "{dir}" replaced by the folder's path.
  std::string operator()(std::string text) const {
    // The search restarts at the beginning after each replacement, so it ends only if the folder's
    // path holds no "{dir}" itself.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
      text.replace(at, 5, dir_.string());
    return text;
  }

 private:
  std::filesystem::path dir_;
};

std::optional<PlanStop> plan(const Folder& folder, const std::vector<std::string>& args,
                             RunPlan* planned) {
  std::vector<std::string> words = {"rerorev"};
  for (const std::string& a : args) words.push_back(folder(a));
  // The pointers are taken once `words` is complete: a later push_back could move the strings and
  // leave them dangling. No null pointer closes the array, so parsing has to go by the count.
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return plan_run(static_cast<int>(argv.size()), argv.data(), planned);
}

const char* const kTable =
    "time vm vdhi id1 id2 vload iload\n0 0 400 0 0 48 8\n1e-6 0 400 0 0 48 8\n";

// What stops a command line before any table is read: its status, how it is said, what.
TEST(RunPlan, StopsBeforeTheRun) {
  using Say = PlanStop::Say;
  struct Case {
    std::vector<std::string> args;
    ExitStatus status;
    Say say;
    std::string text;  // "{dir}": the folder; a text ending in "..." is a beginning
  };
  // A control or sweep file that cannot be read is a failure; a clash of paths is a usage error.
  // The clashes cover inputs reached by different ways: a table named directly, one listed in the
  // sweep file, and a capacitance curve given alone or for one switch. The file p.svg is never
  // created, so that clash is found from the paths alone.
  const Case cases[] = {
      {{"--help"}, kExitSuccess, Say::kOutput, "Usage: rerorev [OPTIONS] TABLE...\n..."},
      {{"--from", "x", "t.txt"},
       kExitUsage,
       Say::kUsageError,
       "rerorev: --from: 'x' is not a time"},
      {{"-c", "{dir}/none.txt"}, kExitFailure, Say::kMessage, "{dir}/none.txt: ..."},
      {{"--sweep", "{dir}/none.csv"}, kExitFailure, Say::kMessage, "{dir}/none.csv: ..."},
      {{"--sweep", "{dir}/s.csv", "--sweep-report", "{dir}/p.html", "--sweep-x", "vin"},
       kExitUsage,
       Say::kUsageError,
       "--sweep-x vin: not a parameter of the sweep (load_power_w, input_power_w)"},
      {{"--plot", "{dir}/t.txt.svg", "{dir}/t.txt.svg"},
       kExitUsage,
       Say::kUsageError,
       "the picture '{dir}/t.txt.svg' would replace the input '{dir}/t.txt.svg'"},
      {{"--plot", "{dir}/a.svg", "--report", "{dir}/a.svg", "{dir}/t.txt"},
       kExitUsage,
       Say::kUsageError,
       "rerorev: --report: '{dir}/a.svg' does not end in .html or .htm..."},
      {{"--breakdown", "--edges", "{dir}/p.svg", "--plot", "{dir}/p.svg", "{dir}/t.txt"},
       kExitUsage,
       Say::kUsageError,
       "the edges file '{dir}/p.svg' would replace '{dir}/p.svg'"},
      {{"--breakdown", "--edges", "{dir}/t.txt", "--sweep", "{dir}/s.csv"},
       kExitUsage,
       Say::kUsageError,
       "the edges file '{dir}/t.txt' would replace '{dir}/t.txt'"},
      {{"--breakdown", "--coss", "{dir}/c.csv", "--edges", "{dir}/c.csv", "{dir}/t.txt"},
       kExitUsage,
       Say::kUsageError,
       "the edges file '{dir}/c.csv' would replace '{dir}/c.csv'"},
      {{"--breakdown", "--coss", "low=150p,high={dir}/c.svg", "--plot", "{dir}/c.svg",
        "{dir}/t.txt"},
       kExitUsage,
       Say::kUsageError,
       "the picture '{dir}/c.svg' would replace the input '{dir}/c.svg'"},
  };
  // Both curve files must be readable, since plan_run loads them before it checks any output path;
  // otherwise those cases would stop with the file's message instead.
  const char* const curve = "V,pF\n1,150\n400,60\n";
  const Folder folder(
      {{"t.txt", kTable}, {"s.csv", "table\nt.txt\n"}, {"c.csv", curve}, {"c.svg", curve}});
  for (const Case& c : cases) {
    RunPlan planned;
    const std::optional<PlanStop> stop = plan(folder, c.args, &planned);
    ASSERT_TRUE(stop.has_value()) << c.args[0];
    EXPECT_EQ(stop->status, c.status) << c.args[0];
    EXPECT_EQ(stop->say, c.say) << c.args[0];
    const std::string text = folder(c.text);
    // Only the part before the final "..." is compared, which leaves the system's own reason for a
    // missing file open. The dots inside the usage line's "TABLE..." are still matched literally.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(stop->text.substr(0, text.size() - 3), text.substr(0, text.size() - 3));
    } else {
      EXPECT_EQ(stop->text, text);
    }
  }
}

// The work: the sweep file's lines, then the tables named; the parameters' names are the
// sweep file's, then those a stepped run's log adds; --join makes the tables one entry.
TEST(RunPlan, GathersTheWorkInOrder) {
  // The log's `corner` is already a sweep column, so only `vin` is added to the names. The sweep's
  // tables resolve to the folder, while a.txt and b.txt stay as typed; run.raw, a.txt and b.txt
  // need not exist to be planned.
  const Folder folder({{"t.txt", kTable},
                       {"s.csv", "table,corner\nt.txt,hot\nrun.raw,cold\n"},
                       {"run.log", ".step vin=10 corner=x\n.step vin=20 corner=y\n"}});
  RunPlan planned;
  ASSERT_FALSE(plan(folder, {"--sweep", "{dir}/s.csv", "a.txt", "b.txt"}, &planned));
  EXPECT_EQ(planned.tables, (std::vector<std::string>{folder("{dir}/t.txt"),
                                                      folder("{dir}/run.raw"), "a.txt", "b.txt"}));
  EXPECT_EQ(planned.parameter_names, (std::vector<std::string>{"corner", "vin"}));
  // Stops here on a wrong size, since the next lines index into the vector.
  ASSERT_EQ(planned.step_values.size(), 4u);
  EXPECT_EQ(planned.step_values[1].size(), 2u);
  EXPECT_TRUE(planned.step_values[0].empty());

  RunPlan joined;
  // The plan has one entry, named after the first table, but the options keep both names for the
  // join.
  ASSERT_FALSE(plan(folder, {"--join", "a.txt", "b.txt"}, &joined));
  EXPECT_EQ(joined.tables, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(joined.options.tables, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// --list-columns lists the tables as named: nothing more is planned.
TEST(RunPlan, ListingPlansNoWork) {
  const Folder folder({});
  RunPlan planned;
  // plan_run returns right after parsing here, so even a table that does not exist causes no stop.
  ASSERT_FALSE(plan(folder, {"--list-columns", "{dir}/none.txt"}, &planned));
  EXPECT_TRUE(planned.options.list_columns);
  EXPECT_TRUE(planned.tables.empty());
}

}  // namespace
}  // namespace rerorev
