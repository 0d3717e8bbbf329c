#include "analysis_mode/printer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rerorev {
namespace {

TableResult analysed(const std::string& name, double low_w) {
  TableResult r;
  r.table = name;
  r.ok = true;
  r.rows = 3;
  r.columns = {1, 2, 3, 4, 5, 6, 7};
  r.window = {0.0, 2e-6};
  r.rule = Rule::kTrapezoid;
  r.figures.duration = 2e-6;
  r.figures.low_side_loss_w = low_w;
  r.figures.high_side_loss_w = 0.5;
  r.figures.load_power_w = 380.0;
  r.figures.switching_loss_percent = 0.25;
  return r;
}

TableResult failed(const std::string& name) {
  TableResult r;
  r.table = name;
  r.error = name + ": No such file or directory";
  return r;
}

// What one printer writes for `results` in order.
std::string printed(const OutputOptions& options, const std::vector<TableResult>& results) {
  const std::unique_ptr<ResultPrinter> printer = make_printer(options, false);
  std::string out = printer->begin();
  for (const TableResult& r : results) out += printer->result(r);
  return out + printer->end();
}

// How the records of a run are joined: text blocks one blank line apart with nothing for a
// failed table, wherever it stands; JSON one array that parses, a failed table's object
// with its error, also for no table at all.
TEST(Printer, JoinsTheRecordsOfARun) {
  const std::vector<TableResult> results = {failed("x.txt"), analysed("a.txt", 0.25),
                                            failed("y.txt"), analysed("b.txt", 0.75)};
  const std::string text = printed({OutputFormat::kText, true}, results);
  EXPECT_EQ(text.rfind("a.txt\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\nb.txt\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("x.txt"), std::string::npos);

  const nlohmann::json json = nlohmann::json::parse(printed({OutputFormat::kJson, true}, results));
  ASSERT_EQ(json.size(), 4u);
  EXPECT_EQ(json[0]["error"], "x.txt: No such file or directory");
  EXPECT_EQ(json[3]["low_side_loss_w"], 0.75);
  EXPECT_EQ(printed({OutputFormat::kJson, true}, {}), "[\n]\n");
  EXPECT_TRUE(nlohmann::json::parse(printed({OutputFormat::kJson, true}, {})).empty());
}

// A run split into parts concatenates into the bytes of one run over every table: CSV when
// every part but the first leaves out the heading, JSON lines as they are.
TEST(Printer, SplitRunsConcatenate) {
  const std::vector<TableResult> first = {analysed("a.txt", 0.25), failed("x.txt")};
  const std::vector<TableResult> second = {analysed("b.txt", 0.75)};
  std::vector<TableResult> all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(
      printed({OutputFormat::kCsv, true}, first) + printed({OutputFormat::kCsv, false}, second),
      printed({OutputFormat::kCsv, true}, all));
  EXPECT_EQ(printed({OutputFormat::kCsv, false}, {}), "");
  const std::string lines = printed({OutputFormat::kJsonLines, true}, all);
  EXPECT_EQ(printed({OutputFormat::kJsonLines, true}, first) +
                printed({OutputFormat::kJsonLines, true}, second),
            lines);
  std::size_t count = 0;
  for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
    EXPECT_TRUE(nlohmann::json::accept(lines.substr(at, lines.find('\n', at) - at)));
    ++count;
  }
  EXPECT_EQ(count, 3u);
}

}  // namespace
}  // namespace rerorev
