// Call chain on POSIX systems: frames, routine names, source files and lines from the
// compiler's stack-trace library where the build has it, image names and offsets from
// the dynamic loader. Without the library the C library's frame walk gives the
// addresses and the loader the names; line and source are then "Unknown".
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>

#include "checks/call_chain.h"

#if defined(RERO_BACKTRACE_HEADER)
#include RERO_BACKTRACE_HEADER
#endif

namespace rerorev {

namespace {

constexpr int kMaxFrames = 64;

struct RawFrame {
  std::uintptr_t pc;
  const char* function;  // mangled or plain, may be null
  const char* file;      // may be null
  int line;              // 0 when unknown
};

struct FrameList {
  RawFrame frames[kMaxFrames];
  int count = 0;
};

#if defined(RERO_BACKTRACE_HEADER)
void on_backtrace_error(void*, const char*, int) {}

int on_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
  auto* list = static_cast<FrameList*>(data);
  if (list->count >= kMaxFrames) return 1;
  list->frames[list->count++] = {pc, function, file, line};
  return 0;
}

void collect_frames(FrameList& list) {
  static backtrace_state* state = backtrace_create_state(nullptr, 0, on_backtrace_error, nullptr);
  if (state != nullptr) backtrace_full(state, 0, on_frame, on_backtrace_error, &list);
}
#else
void collect_frames(FrameList& list) {
  void* addresses[kMaxFrames];
  int count = backtrace(addresses, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    list.frames[list.count++] = {reinterpret_cast<std::uintptr_t>(addresses[i]), nullptr, nullptr,
                                 0};
  }
}
#endif

// Leading frames that belong to the checks and the diagnostic writer, not to the caller:
// known by their source file where the build records it, else by their names.
bool is_machinery(std::string_view routine, const char* file) {
  if (file != nullptr) {
    constexpr std::string_view kFiles[] = {"call_chain_posix.cc", "call_chain.cc", "fatal.cc",
                                           "checks.cc", "checks.h"};
    std::string_view name = base_name(file);
    for (std::string_view machinery : kFiles) {
      if (name == machinery) return true;
    }
    return false;
  }
  constexpr std::string_view kPrefixes[] = {
      "collect_frames", "append_call_chain", "raise_fatal", "raise_file_error", "fail_",
      "check_",         "Checked<"};
  for (std::string_view prefix : kPrefixes) {
    if (routine.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace

void append_call_chain(TextBuffer& out) noexcept {
  append_call_chain_header(out);
  static FrameList list;
  list.count = 0;
  collect_frames(list);
  bool leading = true;
  for (int i = 0; i < list.count; ++i) {
    const RawFrame& frame = list.frames[i];
    if (frame.pc == 0 || frame.pc == static_cast<std::uintptr_t>(-1)) continue;
    Dl_info info{};
    bool loaded =
        dladdr(reinterpret_cast<void*>(frame.pc), &info) != 0;  // NOLINT(performance-no-int-to-ptr)
    const char* function = frame.function;
    if (function == nullptr && loaded) function = info.dli_sname;
    char* demangled = nullptr;
    std::string_view routine;
    if (function != nullptr) {
      int status = 0;
      demangled = abi::__cxa_demangle(function, nullptr, nullptr, &status);
      routine = short_routine_name(demangled != nullptr ? demangled : function);
    }
    if (leading && is_machinery(routine, frame.file)) {
      std::free(demangled);
      continue;
    }
    leading = false;
    std::string_view image = loaded && info.dli_fname != nullptr ? base_name(info.dli_fname) : "";
    std::uintptr_t base = loaded ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0;
    append_call_chain_row(out, image, static_cast<std::uint32_t>(frame.pc - base), routine,
                          frame.line, frame.file != nullptr ? frame.file : "");
    std::free(demangled);
  }
}

}  // namespace rerorev
