#include "platform/allocator.h"

namespace rerorev {

void keep_table_sized_blocks() noexcept {}

}  // namespace rerorev
