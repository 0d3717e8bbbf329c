// Writes the seed corpora of the capture readers' fuzz targets (fuzz/corpus/tek_wfm,
// tek_isf, lecroy_trc, keysight_bin, rs_bin, scope_hdf5, scope_hdf5_bytes) with the tests'
// builders: each
// family's versions, byte orders, sample types and segments. A seed of a file begins with
// the options byte of formats_fuzz.h (two traces wanted); the R&S and HDF5 targets take
// inputs of their own (their fuzz targets say how). Run from the source tree:
// `scope_seeds fuzz/corpus`.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/keysight_bin_builder.h"
#include "formats/lecroy_builder.h"
#include "formats/rs_bin_builder.h"
#include "formats/scope_hdf5_builder.h"
#include "formats/tek_builder.h"

namespace {

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
           bool options = true) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  if (options) out << '\x08';
  out << bytes;
}

// The R&S target's input (without the options byte): the metadata's length in two bytes,
// the metadata, the samples.
std::string rs_input(const std::string& xml, const std::string& samples) {
  std::string bytes;
  bytes += static_cast<char>(xml.size() & 0xff);
  bytes += static_cast<char>((xml.size() >> 8) & 0xff);
  return bytes + xml + samples;
}

void write_containers(const std::filesystem::path& corpus) {
  using namespace rerorev;
  keysight_bin_builder::File agilent;
  for (const char* label : {"1", "2"}) {
    keysight_bin_builder::Waveform w;
    w.label = label;
    w.buffers = {keysight_bin_builder::floats({0.5f, -1.0f, 2.0f})};
    agilent.waveforms.push_back(w);
  }
  write(corpus / "keysight_bin", "agilent_two_channels", keysight_bin_builder::build(agilent));
  keysight_bin_builder::File dho = agilent;
  dho.cookie = "RG";
  dho.version = "03";
  dho.wide = true;
  write(corpus / "keysight_bin", "dho_wide", keysight_bin_builder::build(dho));
  keysight_bin_builder::File segments;
  for (int s = 0; s < 2; ++s) {
    keysight_bin_builder::Waveform peak;
    peak.type = 2;
    peak.segment = static_cast<std::uint32_t>(s + 1);
    peak.buffers = {keysight_bin_builder::floats({1, 2}, 2),
                    keysight_bin_builder::floats({0, 1}, 3)};
    keysight_bin_builder::Waveform digital;
    digital.label = "D0";
    digital.segment = peak.segment;
    digital.buffers = {keysight_bin_builder::Buffer{6, 1, {}, {0, 1}, -1}};
    segments.waveforms.push_back(peak);
    segments.waveforms.push_back(digital);
  }
  write(corpus / "keysight_bin", "segments_peak_digital", keysight_bin_builder::build(segments));

  const auto props = rs_bin_builder::float_props(5, 3, 1);
  write(corpus / "rs_bin", "float",
        rs_input(rs_bin_builder::metadata(props), rs_bin_builder::samples<float>({9, 1, 2, 3, 9})),
        false);
  auto raw = rs_bin_builder::float_props(3, 3, 0);
  raw["SignalFormat"] = "eRS_SIGNAL_FORMAT_INT16BIT";
  write(corpus / "rs_bin", "int16_msb",
        rs_input(rs_bin_builder::metadata(raw),
                 rs_bin_builder::samples<std::int16_t>({-61, 0, 61}, true)),
        false);
  raw["SignalFormat"] = "eRS_SIGNAL_FORMAT_INT8BIT";
  write(corpus / "rs_bin", "int8",
        rs_input(rs_bin_builder::metadata(raw), rs_bin_builder::samples<std::int8_t>({13, -1, 0})),
        false);

  // The HDF5 target's input chooses what its builder writes (scope_hdf5_fuzzer.cc): the
  // options byte, the number of waveforms, then each one's shape, samples and attributes.
  write(corpus / "scope_hdf5", "one_channel_floats",
        std::string("\x08\x01\x00\x03\x90\xa0\xb0\xff\xff\xff\xff\x00\x01", 13), false);
  write(corpus / "scope_hdf5", "levels_and_units",
        std::string("\x08\x02\x02\x04\x01\x02\x03\x04\x05\x06\x07\x08\xff\xff\xff\xff"
                    "\x00\x02\x12\x02\x41\x42\x02\x00\x10\x7f\xff\xff\xff\xff\x01\x03",
                    32),
        false);

#if RERO_HAVE_HDF5
  // Whole files for the target that mutates their bytes: float volts beside integer
  // levels in amperes, and fixed beside variable-length unit texts.
  hdf5_builder::Waveform volts;
  volts.volts = {0.5f, -1.25f, 3.0f, 2.0f};
  hdf5_builder::Waveform amps;
  amps.name = "Channel 2";
  amps.levels = {-2, 0, 7, 1};
  amps.y_increment = 0.125;
  amps.y_units = "Ampere";
  amps.variable_strings = true;
  write(corpus / "scope_hdf5_bytes", "volts_and_amps", hdf5_builder::build({volts, amps}));
  write(corpus / "scope_hdf5_bytes", "one_channel", hdf5_builder::build({volts}));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scope_seeds CORPUS_FOLDER\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  using namespace rerorev;
  for (int version = 1; version <= 3; ++version) {
    for (const bool big : {false, true}) {
      tek_builder::Wfm w;
      w.version = version;
      w.big_endian = big;
      w.frames = {{1, -2, 3}};
      write(corpus / "tek_wfm", "v" + std::to_string(version) + (big ? "_big" : "_little"),
            tek_builder::wfm(w));
    }
  }
  tek_builder::Wfm frames;
  frames.format = 7;
  frames.frames = {{1, 2}, {3, 4}, {5, 6}};
  frames.trigger_offsets = {0.1, 0.2, 0.3};
  write(corpus / "tek_wfm", "fastframe", tek_builder::wfm(frames));
  frames.frame_records = tek_builder::Wfm::FrameRecords::kZero;
  write(corpus / "tek_wfm", "fastframe_zero_records", tek_builder::wfm(frames));

  tek_builder::Isf isf;
  write(corpus / "tek_isf", "abbreviated_msb", tek_builder::isf(isf));
  isf.abbreviated = false;
  isf.big_endian = false;
  isf.bytes = 1;
  write(corpus / "tek_isf", "full_lsb_8bit", tek_builder::isf(isf));
  isf.bytes = 4;
  isf.binary_format = "FP";
  write(corpus / "tek_isf", "float", tek_builder::isf(isf));
  tek_builder::Isf frames_isf;
  frames_isf.codes = {1, 2, 3, 4, 5, 6};
  frames_isf.declared_points = 2;
  frames_isf.extra = "NR_FR 3;";
  write(corpus / "tek_isf", "fastframe", tek_builder::isf(frames_isf));

  lecroy_builder::Trc trc;
  write(corpus / "lecroy_trc", "word_little", lecroy_builder::trc(trc));
  trc.big_endian = true;
  trc.sixteen_bits = false;
  trc.block_prefix = false;
  write(corpus / "lecroy_trc", "byte_big", lecroy_builder::trc(trc));
  lecroy_builder::Trc sequence;
  sequence.segments = {{1, 2}, {3, 4}};
  sequence.trigger_offsets = {-1e-9, -2e-9};
  sequence.user_text = "bench 3";
  write(corpus / "lecroy_trc", "sequence", lecroy_builder::trc(sequence));
  write_containers(corpus);
  return 0;
}
