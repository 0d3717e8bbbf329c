#include "textio/control_values.h"

#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "textio/file_units.h"
#include "textio/list_reader.h"

namespace rerorev {

namespace {

// One read of one value. A record whose value list ends before it gives a value (a
// slash, a null value) leaves nothing the item could take: the read fails there.
template <class T>
void read_value(int unit, T& target) {
  ListReader reader(unit, false);
  reader.begin();
  reader.transfer(target);
  if (!reader.stored()) {
    UnitConnection* connection = units().find(unit);
    raise_read_error(msg::kConversion, unit, unit_file_name(unit),
                     connection != nullptr ? connection->records() : 0, "");
  }
  reader.finish();
}

}  // namespace

void read_control_values(int unit, const ControlTargets& targets) {
  read_text_field(unit, targets.table_name, targets.name_width);
  read_value(unit, *targets.window_start);
  for (std::int32_t* column : targets.columns) read_value(unit, *column);
}

}  // namespace rerorev
