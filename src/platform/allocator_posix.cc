#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

void give_back_pages(void* data, std::size_t bytes) noexcept {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t end = (begin + bytes) & ~(page - 1);
  if (end <= first) return;
  // Advice only: where it is refused the pages go back when the block is freed.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace rerorev
