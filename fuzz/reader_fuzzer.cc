// Arbitrary bytes as the content of a file, read through the unit table. The first two
// bytes choose how the rest is read:
//   byte 0, bits 0-1: 0 the record cutter, checked record by record against the plain
//                     splitting of the bytes; 1 fixed-width text fields until end of file;
//                     2 value lists with the end-of-file exit; 3 value lists without it;
//           bits 2-4: 1 to 8 items per list;
//           bits 5-7: all set: the content is repeated past the first read-ahead block, so
//                     the buffer is refilled and grown;
//   byte 1, bits 0-6: item i is a 32-bit integer when bit i is set, else a 64-bit real;
//           bit 7:    a text-field read follows each list.
// A diagnostic must be one the read can give, with the catalogue text naming the unit and
// the file; a read must never stall on a record.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "checks/fatal.h"
#include "fuzz_support.h"
#include "textio/list_reader.h"
#include "textio/units.h"

namespace {

constexpr int kUnit = 50;
constexpr std::size_t kWidth = 68;
constexpr std::size_t kLargeContent = 140 * 1024;  // past the first 128 KiB block
constexpr int kMaxItems = 8;

struct Plan {
  int mode = 0;
  int items = 1;
  unsigned integer_items = 0;
  bool large = false;
  bool field_after_list = false;
};

Plan read_plan(const std::uint8_t* data, std::size_t size) {
  Plan plan;
  if (size > 0) {
    plan.mode = data[0] & 3;
    plan.items = 1 + ((data[0] >> 2) & 7);
    plan.large = (data[0] >> 5) == 7;
  }
  if (size > 1) {
    plan.integer_items = data[1] & 0x7f;
    plan.field_after_list = (data[1] & 0x80) != 0;
  }
  return plan;
}

std::string file_message(int number, const std::string& path) {
  const char* text = number == 24   ? "end-of-file during read"
                     : number == 59 ? "list-directed I/O syntax error"
                     : number == 64 ? "input conversion error"
                                    : "?";
  return "forrtl: severe (" + std::to_string(number) + "): " + text + ", unit " +
         std::to_string(kUnit) + ", file " + path + "\n";
}

void check_records(const std::vector<std::string_view>& expected) {
  std::size_t i = 0;
  while (std::optional<std::string_view> record = rerorev::next_record(kUnit)) {
    fuzz::require(i < expected.size(), "a record after the last line");
    fuzz::require(*record == expected[i], "record differs", std::to_string(i));
    ++i;
  }
  fuzz::require(i == expected.size(), "end of file before the last line");
  fuzz::require(!rerorev::next_record(kUnit), "a record after end of file");
}

// Reads every record as a text field; the read after the last one ends the run with 24.
void check_fields(const std::vector<std::string_view>& expected) {
  char field[kWidth];
  for (std::string_view record : expected) {
    std::memset(field, 0, sizeof field);
    rerorev::read_text_field(kUnit, field, kWidth);
    std::string want(record.substr(0, kWidth));
    want.resize(kWidth, ' ');
    fuzz::require(std::string_view(field, kWidth) == want, "text field differs");
  }
  rerorev::read_text_field(kUnit, field, kWidth);
  fuzz::fail("a text field after end of file");
}

// Value lists until end of file; returns whether the last step was a text-field read.
void read_lists(const Plan& plan, bool end_exit, std::size_t record_count, bool& in_field) {
  double reals[kMaxItems] = {};
  std::int32_t integers[kMaxItems] = {};
  for (std::size_t round = 0;; ++round) {
    // Every read takes at least one fresh record.
    fuzz::require(round <= record_count, "a read that does not move on");
    in_field = false;
    rerorev::ListReader reader(kUnit, end_exit);
    if (reader.begin() == rerorev::ReadStatus::kEndOfFile) return;
    for (int i = 0; i < plan.items; ++i) {
      rerorev::ListItem item = (plan.integer_items >> i) & 1 ? rerorev::ListItem(integers[i])
                                                             : rerorev::ListItem(reals[i]);
      if (reader.transfer(item) == rerorev::ReadStatus::kEndOfFile) {
        fuzz::require(end_exit, "end of file returned without the exit");
        return;
      }
    }
    reader.finish();
    if (plan.field_after_list) {
      in_field = true;
      char field[kWidth];
      rerorev::read_text_field(kUnit, field, kWidth);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Plan plan = read_plan(data, size);
  const std::size_t skip = size < 2 ? size : 2;
  std::string content(reinterpret_cast<const char*>(data) + skip, size - skip);
  if (plan.large && !content.empty()) {
    const std::string once = content;
    while (content.size() < kLargeContent) content += once;
  }
  const std::vector<std::string_view> expected = fuzz::reference_records(content);

  static const std::string path = (fuzz::scratch_root() / "data.txt").string();
  fuzz::write_file(path, content);
  std::string diagnostic;
  rerorev::capture_diagnostics(&diagnostic);
  rerorev::units().close_all();
  rerorev::open_or_create(kUnit, path.data(), path.size());

  int status = 0;
  bool in_field = false;
  try {
    try {
      switch (plan.mode) {
        case 0:
          check_records(expected);
          break;
        case 1:
          in_field = true;
          check_fields(expected);
          break;
        default:
          read_lists(plan, plan.mode == 2, expected.size(), in_field);
          break;
      }
    } catch (const rerorev::RunFailure& failure) {
      rerorev::end_with_diagnostic(failure);
    }
  } catch (const rerorev::ProcessEnd& end) {
    status = end.status;
  }
  rerorev::close_unit(kUnit);
  rerorev::capture_diagnostics(nullptr);

  if (status == 0) {
    fuzz::require(diagnostic.empty(), "a diagnostic without an end", diagnostic);
    return 0;
  }
  if (in_field) {
    fuzz::require(status == 24, "a text field read ended otherwise than at end of file");
  } else if (plan.mode == 2) {
    fuzz::require(status == 59 || status == 64, "unexpected end of a read with the exit",
                  diagnostic);
  } else {
    fuzz::require(status == 24 || status == 59 || status == 64, "unexpected end of a read",
                  diagnostic);
  }
  const std::string message = file_message(status, path);
  fuzz::require(diagnostic.compare(0, message.size(), message) == 0, "diagnostic text", diagnostic);
  return 0;
}
