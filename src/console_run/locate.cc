#include "console_run/locate.h"

#include <string>

#include "diagnostics/checks.h"
#include "diagnostics/fatal.h"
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
    // The lines go with the stop to the console shell, which writes them.
    std::string lines;
    ListWriter writer(&lines);
    writer.write({"Internal error Array dimenension le than 1"});
    writer.write({"function=locate"});
    writer.write({"call src=", ISRC});
    stop_with_lines(std::move(lines));
  }
  J = bracket([XX](std::int32_t k) { return element(XX, k); }, NX, X);
}

}  // namespace rerorev
