#include "platform/wait_check.h"

namespace rerorev {

// Windows opens no file without waiting: its reads wait as the system makes them.
bool wait_until_readable(FileHandle) noexcept {
  return true;
}

}  // namespace rerorev
