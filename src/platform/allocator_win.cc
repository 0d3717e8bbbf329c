#include "platform/allocator.h"

namespace rerorev {

void keep_table_sized_blocks() noexcept {}

// The pages go back when the block is freed.
void give_back_pages(void*, std::size_t) noexcept {}

}  // namespace rerorev
