// The run-wide state: the waveform columns, the row buffer, the control values and the
// values of the analysis. It exists, in fixed storage, from the start of the run to its
// end; every phase reads and writes it in place.
#ifndef RERO_CONSOLE_RUN_RUN_STATE_H_
#define RERO_CONSOLE_RUN_RUN_STATE_H_

#include <array>
#include <cstdint>

#include "diagnostics/checks.h"
#include "textio/control_values.h"

namespace rerorev {

inline constexpr std::int32_t kMaxRows = 89999;
// A row read takes seven values: a column index names one of them, and every look-up of a
// column in the row buffer is tested against these bounds.
inline constexpr std::int32_t kRowBufferSize = 7;

// A one-dimensional array indexed from 1; every element access tests its subscript.
template <std::int32_t Size>
class CheckedArray {
 public:
  explicit constexpr CheckedArray(const char* name) noexcept : name_(name) {}

  double& operator()(std::int32_t index) {
    check_index(name_, 1, index, 1, Size);
    return values_[static_cast<std::size_t>(index - 1)];
  }
  // The first element, for a routine that takes the array as a whole.
  const double* data() const noexcept { return values_.data(); }
  void clear() noexcept { values_.fill(0.0); }

 private:
  const char* name_;
  std::array<double, Size> values_{};
};

using Column = CheckedArray<kMaxRows>;

struct RunState {
  Column TIM{"TIM"};
  Column VM{"VM"};
  Column VDHI{"VDHI"};
  Column AID1{"AID1"};
  Column AID2{"AID2"};
  Column VLOAD{"VLOAD"};
  Column AILOAD{"AILOAD"};
  CheckedArray<kRowBufferSize> VAR{"VAR"};

  char TBLNAME[kNameWidth] = {};
  char REPLY[kNameWidth] = {};

  Checked<std::int32_t> IUI{"RERorev::IUI"};
  Checked<double> T1{"RERorev::T1"};
  Checked<std::int32_t> IC_VM{"RERorev::IC_VM"};
  Checked<std::int32_t> IC_VDHI{"RERorev::IC_VDHI"};
  Checked<std::int32_t> IC_ID1{"RERorev::IC_ID1"};
  Checked<std::int32_t> IC_ID2{"RERorev::IC_ID2"};
  Checked<std::int32_t> IC_VLOAD{"RERorev::IC_VLOAD"};
  Checked<std::int32_t> IC_ILOAD{"RERorev::IC_ILOAD"};

  Checked<std::int32_t> N{"RERorev::N"};
  Checked<std::int32_t> I{"RERorev::I"};
  Checked<std::int32_t> NPT{"RERorev::NPT"};
  Checked<std::int32_t> NP1{"RERorev::NP1"};
  Checked<std::int32_t> IP{"RERorev::IP"};

  Checked<double> VHI{"RERorev::VHI"};
  Checked<double> TFR{"RERorev::TFR"};
  Checked<double> VL1{"RERorev::VL1"};
  Checked<double> VS1{"RERorev::VS1"};
  Checked<double> AIS1{"RERorev::AIS1"};
  Checked<double> AIS2{"RERorev::AIS2"};
  Checked<double> AIL{"RERorev::AIL"};
  Checked<double> DDT{"RERorev::DDT"};
  Checked<double> FSUM1{"RERorev::FSUM1"};
  Checked<double> FSUM2{"RERorev::FSUM2"};
  Checked<double> FSUML{"RERorev::FSUML"};
  Checked<double> FSUMT{"RERorev::FSUMT"};
};

// The state of this run, in static storage (about 5 MB of columns: never on the stack).
RunState& run_state();

// Back to the state at the start of a run, for harnesses that run the program in process.
void reset_run_state();

}  // namespace rerorev

#endif  // RERO_CONSOLE_RUN_RUN_STATE_H_
