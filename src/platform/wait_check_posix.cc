#include <errno.h>
#include <fcntl.h>
#include <poll.h>

#include "platform/wait_check.h"

namespace rerorev {

bool wait_until_readable(FileHandle file) noexcept {
  const WaitCheck check = wait_check();
  const int fd = static_cast<int>(file);
  if (check == nullptr || (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0) return true;
  for (;;) {
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, kWaitSliceMilliseconds);
    if (ready > 0) return true;  // bytes, the writers gone, or an error the read will give
    if (ready < 0 && errno != EINTR) return true;
    if (check()) return false;
  }
}

}  // namespace rerorev
