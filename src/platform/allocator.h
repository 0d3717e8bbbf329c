// The memory allocator's setting for many tables analysed in one run.
#ifndef RERO_PLATFORM_ALLOCATOR_H_
#define RERO_PLATFORM_ALLOCATOR_H_

#include <cstddef>

namespace rerorev {

// Column blocks of a few megabytes come from the allocator's pools rather than from the
// system one by one, so that a table's blocks serve the next table's: each block the
// system gives anew is faulted in page by page (on one thread about 60 faults a table of
// 4 000 rows), and on some systems each block given back stops every thread of the
// process for a moment (the page tables are shared), which with tables read on every core
// cost more than the reading. Blocks larger than the limit (a large table's columns)
// still go to and from the system. Nothing where there is no such setting.
void keep_table_sized_blocks() noexcept;

// Gives the whole pages inside [data, data + bytes) back to the system while the block
// stays the caller's (it reads as zeros afterwards, until it is freed). Several threads
// may give back parts of blocks at once: the system clears their pages side by side,
// where freeing a large block clears all its pages on the thread that frees it. Nothing
// where the system has no such call.
void give_back_pages(void* data, std::size_t bytes) noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_ALLOCATOR_H_
