// What a switch's datasheet adds to the breakdown (--device, --zth, --case-temp): each
// switch's junction temperature over its complete cycles in the periodic steady state,
// driven by its own power trace (v * i, the conduction phases by the conduction model);
// with the datasheet's channel curve as the conduction model, the loss, the temperature
// and the on-state voltage found together (at most 10 steps, each the curve at the last
// step's mean junction temperature); and the datasheet's switching energies at the
// measured currents beside the measured ones.
#ifndef RERO_TABLE_ANALYSIS_DEVICE_ANALYSIS_H_
#define RERO_TABLE_ANALYSIS_DEVICE_ANALYSIS_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "breakdown/breakdown.h"
#include "model/device.h"
#include "model/waveforms.h"

namespace rerorev {

inline constexpr int kMostTemperatureSteps = 10;
inline constexpr double kTemperatureSettled = 0.01;  // K between two steps

struct DeviceSettings {
  std::shared_ptr<const Device> low_side, high_side;  // either may be null
  std::optional<FosterNetwork> zth;                   // --zth, in place of the device's
  std::string zth_name;
  std::optional<double> case_c;      // --case-temp
  std::optional<double> heatsink_c;  // --heatsink-temp, with...
  double rth_cs_k_per_w = 0.0;       // --rth-cs: each switch's case to the heatsink
  bool channel = true;               // the device's channel curve is the conduction model
  bool soa = true;                   // the device's safe operating area is checked
  // Sentences for every result's warnings: a part asked for that the file lacks.
  std::vector<std::string> notes;
  // The options given beside a device that take a part's place ("--soa soa.csv in place of
  // its safe operating area"), said with each switch's device figures.
  std::vector<std::string> overrides;

  bool thermal() const noexcept { return case_c.has_value() || heatsink_c.has_value(); }
};

// The breakdown `b` (computed with `options`) completed with each measured switch's
// datasheet figures; with the channel curve, `b` is computed again at each step. Sentences
// for the warnings (without the table's name) go to `messages`.
void apply_device(const WaveformView& w, Window window, BreakdownOptions options,
                  const DeviceSettings& settings, Breakdown* b, std::vector<std::string>* messages);

// Whether apply_device computes the breakdown again (a channel curve is the conduction
// model of a switch): the breakdown handed to it then need not be computed at all.
bool computes_breakdown(const DeviceSettings& settings) noexcept;

// The channel curve of a device as the conduction model at a junction temperature, at the
// switching energies' gate voltage (else the highest the curves give); none (kind
// kMeasured) without a usable channel part.
ConductionModel channel_model(const Device& device, double t_j_c, std::string* description);

}  // namespace rerorev

#endif  // RERO_TABLE_ANALYSIS_DEVICE_ANALYSIS_H_
