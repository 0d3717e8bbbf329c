// HDF5 captures as arbitrary bytes: the file's own structure mutated (superblock, object
// headers, links, heaps, the data sets' layouts), read by the HDF5 reader, which has the
// library open and walk it in a child process. The library faults on some damaged files
// (Debian's 1.10 within seconds); each such file must be its error, "the HDF5 library
// failed on this file (signal 11)", and this process go on. The outcome is checked as
// formats_fuzz.h describes.
//
// What happens inside the library is not seen by the fuzzer (its coverage is counted in
// the child's copy of the counters): the mutation is guided by this reader's code alone,
// from seeds that are well-formed files (fuzz/corpus/scope_hdf5_bytes/, written by
// scope_seeds.cc). The library's handling of well-formed files of every shape is
// scope_hdf5_fuzzer.cc's.
//
// A fault of the library's that the sanitizer sees in the child (a read past a buffer of
// its own, an allocation of terabytes) ends the child as any fault would, its report
// going to the child's /dev/null: the child forgets the fuzzer's death callback, so
// that a fault this process survives leaves no crash file either. Faults of this
// reader's own code in the child are scope_hdf5_fuzzer.cc's to find (there, on
// well-formed files, a child that dies fails).
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>

#include "formats_fuzz.h"

namespace {

void quiet_child() {
  __sanitizer_set_death_callback(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = pthread_atfork(nullptr, nullptr, quiet_child) == 0;
  (void)ready;
  fuzz::check_reader(data, size, rerorev::InputFormat::kScopeHdf5);
  return 0;
}
