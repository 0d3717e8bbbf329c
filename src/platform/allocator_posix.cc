#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#include "platform/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rerorev {

void keep_table_sized_blocks() noexcept {
#if defined(__GLIBC__)
  constexpr int kBlockLimit = 32 << 20;  // a table of about 500 000 rows per column
  mallopt(M_MMAP_THRESHOLD, kBlockLimit);
  mallopt(M_TRIM_THRESHOLD, 2 * kBlockLimit);
#endif
}

}  // namespace rerorev
