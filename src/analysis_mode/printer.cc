#include "analysis_mode/printer.h"

#include "analysis_mode/result_format.h"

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
  CsvPrinter(bool breakdown, bool header, std::vector<std::string> parameters, bool device)
      : breakdown_(breakdown),
        header_(header),
        parameters_(std::move(parameters)),
        device_(device) {}
  std::string begin() override {
    return header_ ? csv_heading(breakdown_, parameters_, device_) : std::string();
  }
  std::string result(const TableResult& r) override {
    return csv_line(r, breakdown_, parameters_, device_);
  }
  std::string end() override { return {}; }

 private:
  bool breakdown_;
  bool header_;
  std::vector<std::string> parameters_;
  bool device_;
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

// One object per table on a line of its own, nothing around them.
class JsonLinesPrinter final : public ResultPrinter {
 public:
  std::string begin() override { return {}; }
  std::string result(const TableResult& r) override { return json_object(r, -1) + "\n"; }
  std::string end() override { return {}; }
};

}  // namespace

std::unique_ptr<ResultPrinter> make_printer(const OutputOptions& options, bool breakdown,
                                            const std::vector<std::string>& parameters,
                                            bool device) {
  switch (options.format) {
    case OutputFormat::kCsv:
      return std::make_unique<CsvPrinter>(breakdown, options.header, parameters, device);
    case OutputFormat::kJson:
      return std::make_unique<JsonPrinter>();
    case OutputFormat::kJsonLines:
      return std::make_unique<JsonLinesPrinter>();
    case OutputFormat::kText:
      break;
  }
  return std::make_unique<TextPrinter>();
}

}  // namespace rerorev
