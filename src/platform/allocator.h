// The memory allocator's setting for many tables analysed at once.
#ifndef RERO_PLATFORM_ALLOCATOR_H_
#define RERO_PLATFORM_ALLOCATOR_H_

namespace rerorev {

// Column blocks of a few megabytes come from the allocator's pools rather than from the
// system one by one: on some systems each block given back to the system stops every
// thread of the process for a moment (the page tables are shared), which with tables
// read on every core cost more than the reading. Blocks larger than the limit (a large
// table's columns) still go to and from the system. Nothing where there is no such
// setting.
void keep_table_sized_blocks() noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_ALLOCATOR_H_
