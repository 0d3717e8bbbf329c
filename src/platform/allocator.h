// The memory allocator's setting for many tables analysed in one run.
#ifndef RERO_PLATFORM_ALLOCATOR_H_
#define RERO_PLATFORM_ALLOCATOR_H_

namespace rerorev {

// Column blocks of a few megabytes come from the allocator's pools rather than from the
// system one by one, so that a table's blocks serve the next table's: each block the
// system gives anew is faulted in page by page (on one thread about 60 faults a table of
// 4 000 rows), and on some systems each block given back stops every thread of the
// process for a moment (the page tables are shared), which with tables read on every core
// cost more than the reading. Blocks larger than the limit (a large table's columns)
// still go to and from the system. Nothing where there is no such setting.
void keep_table_sized_blocks() noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_ALLOCATOR_H_
