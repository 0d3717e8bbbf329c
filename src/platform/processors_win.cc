/*
 * Counts the processors in the process's affinity mask, and falls back to the system's total when
 * the mask cannot be read or is empty.
 */
#include <windows.h>

#include "platform/processors.h"

namespace rerorev {

int available_processors() noexcept {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0) {
    int count = 0;
    // Each round clears the lowest set bit, so 1011 in binary takes three.
    for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
    if (count > 0) return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace rerorev
