#include "util/locate.h"

#include "checks/checks.h"
#include "checks/fatal.h"
#include "textio/output.h"

namespace rerorev {

namespace {

// The search does not know the extent of its table: only the lower bound is tested.
double element(const double* XX, std::int32_t k) {
  check_index_lower("XX", 1, k, 1);
  return XX[k - 1];
}

}  // namespace

void LOCATE(const double* XX, std::int32_t NX, double X, std::int32_t& J, std::int32_t ISRC) {
  if (NX <= 1) {
    write_list({"Internal error Array dimenension le than 1"});
    write_list({"function=locate"});
    write_list({"call src=", ISRC});
    stop_without_text();
  }
  // The end tests come first and do not depend on the direction of the table.
  if (X <= element(XX, 1)) {
    J = 1;
    return;
  }
  if (X >= element(XX, NX)) {
    J = NX - 1;
    return;
  }
  Checked<std::int32_t> JL("LOCATE::JL");
  Checked<std::int32_t> JU("LOCATE::JU");
  Checked<std::int32_t> JM("LOCATE::JM");
  JL = 0;
  JU = NX + 1;
  while (JU.use() - JL.use() > 1) {
    JM = (JU.use() + JL.use()) / 2;
    const bool ascending = element(XX, NX) > element(XX, 1);
    const bool above = X > element(XX, JM.use());
    if (ascending == above) {
      JL = JM.use();
    } else {
      JU = JM.use();
    }
  }
  J = JL.use();
}

}  // namespace rerorev
