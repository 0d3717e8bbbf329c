// The control file: record 1 is the table's name as a 68-character field; then seven
// reads of one value each. Blank records are passed over by the value reader, so they
// shift every later item down one line.
#include "RERorev/phases.h"
#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "textio/list_reader.h"
#include "textio/units.h"

namespace rerorev {

namespace {

// One read of one value. A record whose value list ends before it gives a value (a
// slash, a null value) leaves nothing the item could take: the run ends at that read.
template <class T>
void read_value(int unit, T& target) {
  ListReader reader(unit, false);
  reader.begin();
  reader.transfer(target);
  if (!reader.stored()) raise_file_error(msg::kConversion, unit, unit_file_name(unit));
  reader.finish();
}

}  // namespace

void read_control_file(RunState& s) {
  s.IUI = kControlUnit;
  open_or_create(s.IUI.use(), "input.txt", 9);
  read_text_field(s.IUI.use(), s.TBLNAME, kNameWidth);
  read_value(s.IUI.use(), s.T1.target());
  read_value(s.IUI.use(), s.IC_VM.target());
  read_value(s.IUI.use(), s.IC_VDHI.target());
  read_value(s.IUI.use(), s.IC_ID1.target());
  read_value(s.IUI.use(), s.IC_ID2.target());
  read_value(s.IUI.use(), s.IC_VLOAD.target());
  read_value(s.IUI.use(), s.IC_ILOAD.target());
  close_unit(s.IUI.use());
}

}  // namespace rerorev
