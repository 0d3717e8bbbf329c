// POSIX: mmap(2) for regular files, read(2) into memory for the rest.
//
// A mapped page past the end of a file that another program has shortened raises SIGBUS
// when it is touched. The guard below answers it for the mappings it knows: it maps
// zeros over the faulting page and the rest of the mapping, notes that the file changed
// and returns, so the read goes on (over zeros) to the reader's end, where changed() turns
// it into the table's error. Mapping over the pages is all the handler does; it needs no
// lock, and a fault outside the known mappings is left to the handler that was there
// before.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/mapped_file.h"
#include "platform/wait_check.h"

namespace rerorev {

namespace {

bool fail(const std::string& path, int number, std::string* error) {
  *error = path + ": " + std::strerror(number);
  return false;
}

struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the slot holds no mapping
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> hit{false};
};

constexpr int kGuardSlots = 64;
GuardSlot g_guard[kGuardSlots];
std::uintptr_t g_page = 4096;
struct sigaction g_previous_bus_handler {};

void on_bus_error(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : g_guard) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= slot.end.load(std::memory_order_acquire)) continue;
    // The file ends before this page now: every page from here to the mapping's end is
    // zeros at once, so that the read meets one fault, not one per page.
    const std::uintptr_t into_page = at % g_page;
    char* const first = static_cast<char*>(info->si_addr) - into_page;
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    const std::size_t length = (end - (at - into_page) + g_page - 1) / g_page * g_page;
    if (mmap(first, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      slot.hit.store(true, std::memory_order_release);
      return;
    }
  }
  // Not a page of a known mapping: the fault repeats under the handler from before.
  sigaction(SIGBUS, &g_previous_bus_handler, nullptr);
}

// Installed before each mapping, unless it is the handler already: a host may have put its
// own in since (an interpreter's fault handler), which then serves every fault that is not
// a shortened mapping's.
void install_bus_guard() {
  static std::mutex installing;
  const std::lock_guard<std::mutex> lock(installing);
  const long page = sysconf(_SC_PAGESIZE);
  if (page > 0) g_page = static_cast<std::uintptr_t>(page);
  struct sigaction current {};
  if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
      current.sa_sigaction == on_bus_error) {
    return;
  }
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previous_bus_handler);
}

// A slot for [data, data + size), or -1 when every slot is taken (the mapping is then
// not made: the file is read instead).
int guard_mapping(const void* data, std::size_t size) {
  install_bus_guard();
  for (int k = 0; k < kGuardSlots; ++k) {
    bool expected = false;
    if (!g_guard[k].used.compare_exchange_strong(expected, true)) continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    g_guard[k].hit.store(false);
    g_guard[k].end.store(begin + size, std::memory_order_release);
    g_guard[k].begin.store(begin, std::memory_order_release);
    return k;
  }
  return -1;
}

void unguard(int slot) noexcept {
  g_guard[slot].begin.store(0, std::memory_order_release);
  g_guard[slot].end.store(0, std::memory_order_release);
  g_guard[slot].used.store(false, std::memory_order_release);
}

std::int64_t change_time(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

MappedFile::~MappedFile() {
  release();
}

void MappedFile::release() noexcept {
  if (mapping_ != nullptr) munmap(mapping_, size_);
  if (guard_ >= 0) unguard(guard_);
  if (handle_ != kNoFile) close(static_cast<int>(handle_));
  guard_ = -1;
  handle_ = kNoFile;
  mapping_ = nullptr;
  data_ = nullptr;
  size_ = 0;
  size_seen_ = -1;
  cut_ = false;
  buffer_.clear();
}

bool MappedFile::open(const std::string& path, std::string* error) {
  release();
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return adopt(file, path, {}, error);
}

bool MappedFile::adopt(const InputFile& file, const std::string& path, std::string_view head,
                       std::string* error, std::size_t most) {
  release();
  const int fd = static_cast<int>(file.handle);
  handle_ = file.handle;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int number = errno;
    release();
    return fail(path, number, error);
  }
  if (S_ISREG(info.st_mode)) {
    size_seen_ = static_cast<std::int64_t>(info.st_size);
    changed_seen_ = change_time(info);
    if (info.st_size == 0) return true;
    if (static_cast<unsigned long long>(info.st_size) > static_cast<std::size_t>(-1)) {
      release();
      return fail(path, EFBIG, error);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      guard_ = guard_mapping(mapping, size);
      if (guard_ >= 0) {
        mapping_ = mapping;
        data_ = static_cast<const char*>(mapping);
        size_ = size;
        return true;
      }
      munmap(mapping, size);
    }
    // Some file systems cannot map, and a limit on the address space may refuse a large
    // file: read the file instead.
  }
  if (!S_ISREG(info.st_mode)) most = static_cast<std::size_t>(-1);  // a stream is read once
  try {
    buffer_.assign(head.substr(0, std::min(head.size(), most)));
    char block[64 * 1024];
    while (buffer_.size() < most) {
      if (!wait_until_readable(fd)) {
        release();
        *error = path + ": " + kWaitAbandoned;
        return false;
      }
      const ssize_t count = read(fd, block, std::min(sizeof block, most - buffer_.size()));
      if (count < 0) {
        if (errno == EINTR || (errno == EAGAIN && wait_check() != nullptr)) continue;
        const int number = errno;
        release();
        return fail(path, number, error);
      }
      if (count == 0) break;
      buffer_.append(block, static_cast<std::size_t>(count));
    }
  } catch (...) {
    release();
    throw;
  }
  cut_ = buffer_.size() == most && static_cast<std::int64_t>(most) < size_seen_;
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

bool MappedFile::changed() const noexcept {
  if (guard_ >= 0 && g_guard[guard_].hit.load(std::memory_order_acquire)) return true;
  if (size_seen_ < 0 || handle_ == kNoFile) return false;  // a stream: read as it came
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) return false;
  return static_cast<std::int64_t>(info.st_size) != size_seen_ ||
         change_time(info) != changed_seen_ ||
         (mapping_ == nullptr && !cut_ && buffer_.size() != static_cast<std::size_t>(size_seen_));
}

void MappedFile::will_read_all() const noexcept {
  if (mapping_ != nullptr) {
    madvise(mapping_, size_, MADV_SEQUENTIAL);
    madvise(mapping_, size_, MADV_WILLNEED);
  }
}

void prefer_huge_pages(const void* data, std::size_t size) noexcept {
#if defined(MADV_HUGEPAGE)
  // The whole pages inside the range.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  char* const first = static_cast<char*>(const_cast<void*>(data));
  const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(first) % page) % page;
  if (size <= skip) return;
  const std::size_t length = (size - skip) / page * page;
  if (length > 0) madvise(first + skip, length, MADV_HUGEPAGE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

}  // namespace rerorev
