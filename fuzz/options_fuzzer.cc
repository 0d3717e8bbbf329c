// The analysis mode's command line: arguments split at NUL bytes. Every input must end in
// one of the three outcomes, with a message for a usage error, and no other exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis_mode/options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {"rerorev"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  rerorev::Options options;
  std::string text;
  const rerorev::ParseOutcome outcome =
      rerorev::parse_options(static_cast<int>(argv.size()), argv.data(), &options, &text);
  if (outcome == rerorev::ParseOutcome::kUsageError) {
    fuzz::require(text.rfind("rerorev: ", 0) == 0, "a usage error without its message", text);
  }
  if (outcome == rerorev::ParseOutcome::kRun) {
    // Tables come from the command line, a control file or a sweep file.
    fuzz::require(!options.tables.empty() || !options.control.empty() || !options.sweep.empty(),
                  "a run with no table");
    for (const rerorev::ColumnChoice& c : options.analysis.columns) {
      fuzz::require(c.quantity >= 0 && c.quantity < rerorev::kAllQuantities,
                    "a quantity out of range");
      fuzz::require(c.number > 0 || c.number == rerorev::kNoColumn || !c.name.empty(),
                    "a column neither numbered, named nor left out");
    }
  }
  return 0;
}
