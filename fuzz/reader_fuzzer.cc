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
// the file; a read must never stall on a record. Value lists are read twice: through the
// general item transfer, and with the reals through the row read's own transfer (the
// plain-number short cut first); every item, stored flag, end and diagnostic must agree.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/fatal.h"
#include "fuzz_support.h"
#include "textio/file_units.h"
#include "textio/list_reader.h"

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
// Each transfer appends its end, its stored flag and the item's bits to `trace`.
void read_lists(const Plan& plan, bool end_exit, std::size_t record_count, bool row_transfer,
                bool& in_field, std::vector<std::uint64_t>& trace) {
  double reals[kMaxItems] = {};
  std::int32_t integers[kMaxItems] = {};
  for (std::size_t round = 0;; ++round) {
    // Every read takes at least one fresh record.
    fuzz::require(round <= record_count, "a read that does not move on");
    in_field = false;
    rerorev::ListReader reader(kUnit, end_exit);
    if (reader.begin() == rerorev::ReadStatus::kEndOfFile) return;
    for (int i = 0; i < plan.items; ++i) {
      const bool integer = (plan.integer_items >> i) & 1;
      rerorev::ReadStatus status;
      if (integer) {
        status = reader.transfer(rerorev::ListItem(integers[i]));
      } else if (row_transfer) {
        status = reader.transfer(reals[i]);
      } else {
        status = reader.transfer(rerorev::ListItem(reals[i]));
      }
      std::uint64_t item = 0;
      if (integer) {
        item = static_cast<std::uint32_t>(integers[i]);
      } else {
        std::memcpy(&item, &reals[i], sizeof item);
      }
      trace.push_back(static_cast<std::uint64_t>(status) * 2 + (reader.stored() ? 1 : 0));
      trace.push_back(item);
      if (status == rerorev::ReadStatus::kEndOfFile) {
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

struct Run {
  int status = 0;
  bool in_field = false;
  std::string diagnostic;
  std::vector<std::uint64_t> trace;
};

// One pass over the file as the plan says.
Run run_plan(const Plan& plan, const std::string& path,
             const std::vector<std::string_view>& expected, bool row_transfer) {
  Run run;
  rerorev::capture_diagnostics(&run.diagnostic);
  rerorev::units().close_all();
  rerorev::open_or_create(kUnit, path.data(), path.size());
  try {
    rerorev::end_like_console([&] {
      switch (plan.mode) {
        case 0:
          check_records(expected);
          break;
        case 1:
          run.in_field = true;
          check_fields(expected);
          break;
        default:
          read_lists(plan, plan.mode == 2, expected.size(), row_transfer, run.in_field, run.trace);
          break;
      }
    });
  } catch (const rerorev::ProcessEnd& end) {
    run.status = end.status;
  }
  rerorev::close_unit(kUnit);
  rerorev::capture_diagnostics(nullptr);
  return run;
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
  const Run run = run_plan(plan, path, expected, false);
  if (plan.mode >= 2) {
    const Run row = run_plan(plan, path, expected, true);
    fuzz::require(row.trace == run.trace, "the row transfer read other items");
    fuzz::require(row.status == run.status && row.in_field == run.in_field,
                  "the row transfer ended otherwise", row.diagnostic);
    // The message line; the call chain after it names the transfer that was called.
    const std::string_view message =
        std::string_view(run.diagnostic).substr(0, run.diagnostic.find('\n'));
    fuzz::require(std::string_view(row.diagnostic).substr(0, row.diagnostic.find('\n')) == message,
                  "the row transfer's diagnostic differs", row.diagnostic);
  }
  const int status = run.status;
  const bool in_field = run.in_field;
  const std::string& diagnostic = run.diagnostic;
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
