// Writes the seed corpora of the capture readers' fuzz targets (fuzz/corpus/tek_wfm,
// tek_isf, lecroy_trc) with the tests' builders: each family's versions, byte orders,
// sample types and segments. Each seed begins with the options byte of formats_fuzz.h
// (two traces wanted). Run from the source tree: `scope_seeds fuzz/corpus`.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/lecroy_builder.h"
#include "formats/tek_builder.h"

namespace {

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << '\x08' << bytes;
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
  return 0;
}
