// The capture families, in the order detection tries them: each recognised by its own
// signature, never by the file's name.
#include "formats/scope_capture.h"

// Tektronix and Teledyne LeCroy.
#include "formats/lecroy_trc.h"
#include "formats/tek_isf.h"
#include "formats/tek_wfm.h"

// Keysight, Agilent and Rigol; Rohde & Schwarz; HDF5.
#include "formats/keysight_bin.h"
#include "formats/rs_bin.h"
#include "formats/scope_hdf5.h"

namespace rerorev {

const std::vector<CaptureFamily>& capture_families() {
  static const std::vector<CaptureFamily> families = {
      // Tektronix and Teledyne LeCroy.
      {InputFormat::kTekWfm, "tek-wfm", "Tektronix .wfm", tek_wfm_signature, open_tek_wfm},
      {InputFormat::kTekIsf, "tek-isf", "Tektronix .isf", tek_isf_signature, open_tek_isf},
      {InputFormat::kLecroyTrc, "lecroy-trc", "Teledyne LeCroy .trc", lecroy_trc_signature,
       open_lecroy_trc},

      // Keysight, Agilent and Rigol; Rohde & Schwarz; HDF5.
      {InputFormat::kKeysightBin, "keysight-bin", "Keysight/Rigol .bin", keysight_bin_signature,
       open_keysight_bin},
      {InputFormat::kRsBin, "rs-bin", "Rohde & Schwarz .bin", rs_bin_signature, open_rs_bin},
      {InputFormat::kScopeHdf5, "hdf5", "HDF5 capture", hdf5_signature, open_hdf5_capture},

  };
  return families;
}

const CaptureFamily* capture_family(InputFormat format) noexcept {
  for (const CaptureFamily& family : capture_families()) {
    if (family.format == format) return &family;
  }
  return nullptr;
}

const CaptureFamily* capture_family_of(std::string_view head) {
  for (const CaptureFamily& family : capture_families()) {
    if (family.signature(head)) return &family;
  }
  return nullptr;
}

}  // namespace rerorev
