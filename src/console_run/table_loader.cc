// The waveform table: a heading record, then rows of seven values read into VAR and
// copied into the seven columns. VAR is never cleared, so a row that ends its list early
// keeps the previous row's values in the positions it does not reach.
#include <string_view>

#include "console_run/run_steps.h"
#include "textio/file_units.h"
#include "textio/list_reader.h"

namespace rerorev {

namespace {

// The seven values of a line of plain numbers, as the transfers would read them from
// its start; false at the first value the short cut leaves alone.
bool read_plain_line(std::string_view record, double* values) noexcept {
  const char* p = record.data();
  const char* const end = p + record.size();
  bool value_before = false;
  for (int k = 0; k < kRowBufferSize; ++k) {
    p = scan_plain_real(p, end, value_before, values[k]);
    if (p == nullptr) return false;
  }
  return true;
}

// One row into VAR(1)..VAR(7); false when the file ends before the seventh value. A line
// of plain numbers is converted whole, then stored by the same loop the transfers run in.
bool read_row(RunState& s) {
  ListReader reader(kTableUnit, true);
  if (reader.begin() == ReadStatus::kEndOfFile) return false;
  double values[kRowBufferSize];
  if (read_plain_line(reader.current_record(), values)) {
    for (s.I = 1; s.I.use() <= 7; s.I = s.I.use() + 1) {
      s.VAR(s.I.use()) = values[s.I.use() - 1];
    }
  } else {
    for (s.I = 1; s.I.use() <= 7; s.I = s.I.use() + 1) {
      if (reader.transfer(s.VAR(s.I.use())) == ReadStatus::kEndOfFile) return false;
    }
  }
  reader.finish();
  return true;
}

}  // namespace

void load_table(RunState& s) {
  s.N = 0;
  open_or_create(kTableUnit, s.TBLNAME, kNameWidth);
  skip_record(kTableUnit);
  while (read_row(s)) {
    s.N = s.N.use() + 1;
    // The right-hand side is evaluated first, so each column's index test follows the
    // test of its position in VAR.
    s.TIM(s.N.use()) = s.VAR(1);
    s.VM(s.N.use()) = s.VAR(s.IC_VM.use());
    s.VDHI(s.N.use()) = s.VAR(s.IC_VDHI.use());
    s.AID1(s.N.use()) = s.VAR(s.IC_ID1.use());
    s.AID2(s.N.use()) = s.VAR(s.IC_ID2.use());
    s.VLOAD(s.N.use()) = s.VAR(s.IC_VLOAD.use());
    s.AILOAD(s.N.use()) = s.VAR(s.IC_ILOAD.use());
  }
  close_unit(kTableUnit);
}

}  // namespace rerorev
