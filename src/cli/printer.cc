#include "cli/printer.h"

#include "cli/result_format.h"

namespace rerorev {

namespace {

// A block per analysed table, a blank line between blocks; a failed table prints nothing
// here (its error goes to standard error).
class TextPrinter final : public ResultPrinter {
 public:
  std::string begin() override { return {}; }
  std::string result(const TableResult& r) override {
    if (!r.ok) return {};
    std::string out = (first_ ? "" : "\n") + text_block(r);
    first_ = false;
    return out;
  }
  std::string end() override { return {}; }

 private:
  bool first_ = true;
};

// The heading, then a line per table (per switch with a breakdown).
class CsvPrinter final : public ResultPrinter {
 public:
  explicit CsvPrinter(bool breakdown) : breakdown_(breakdown) {}
  std::string begin() override { return csv_heading(breakdown_); }
  std::string result(const TableResult& r) override { return csv_line(r, breakdown_); }
  std::string end() override { return {}; }

 private:
  bool breakdown_;
};

// An array of objects, one per table, each on lines of its own.
class JsonPrinter final : public ResultPrinter {
 public:
  std::string begin() override { return "["; }
  std::string result(const TableResult& r) override {
    std::string out = (first_ ? "\n" : ",\n") + json_object(r);
    first_ = false;
    return out;
  }
  std::string end() override { return "\n]\n"; }

 private:
  bool first_ = true;
};

}  // namespace

std::unique_ptr<ResultPrinter> make_printer(const OutputOptions& options, bool breakdown) {
  switch (options.format) {
    case OutputFormat::kCsv:
      return std::make_unique<CsvPrinter>(breakdown);
    case OutputFormat::kJson:
      return std::make_unique<JsonPrinter>();
    case OutputFormat::kText:
      break;
  }
  return std::make_unique<TextPrinter>();
}

}  // namespace rerorev
