/*
 * Keeps one process-wide check in an atomic pointer, so one thread may set it while others read.
 */
#include "platform/wait_check.h"

#include <atomic>

namespace rerorev {

namespace {

std::atomic<WaitCheck> g_check{nullptr};

}  // namespace

void set_wait_check(WaitCheck check) noexcept {
  g_check.store(check, std::memory_order_release);
}

WaitCheck wait_check() noexcept {
  return g_check.load(std::memory_order_acquire);
}

}  // namespace rerorev
