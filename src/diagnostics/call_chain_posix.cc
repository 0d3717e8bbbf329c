// Call chain on POSIX systems: frames, routine names, source files and lines from the
// compiler's stack-trace library where the build has it, image names and offsets from
// the dynamic loader. Without the library the C library's frame walk gives the
// addresses and the loader the names; line and source are then "Unknown".
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>

#include "diagnostics/call_chain.h"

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
  constexpr std::string_view kPrefixes[] = {"collect_frames",   "append_call_chain", "raise_fatal",
                                            "raise_file_error", "raise_read_error",  "fail_",
                                            "check_",           "Checked<"};
  for (std::string_view prefix : kPrefixes) {
    if (routine.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

struct Row {
  std::string_view image;
  std::uint32_t pc;
  std::string_view routine;
  char* demangled;  // owns the text `routine` points into, when demangling succeeded
  int line;
  const char* file;
};

Row resolve(const RawFrame& frame) {
  Row row{"", 0, "", nullptr, frame.line, frame.file};
  Dl_info info{};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the loader takes the address as a pointer.
  bool loaded = dladdr(reinterpret_cast<void*>(frame.pc), &info) != 0;
  const char* function = frame.function;
  if (function == nullptr && loaded) function = info.dli_sname;
  if (function != nullptr) {
    int status = 0;
    row.demangled = abi::__cxa_demangle(function, nullptr, nullptr, &status);
    row.routine = short_routine_name(row.demangled != nullptr ? row.demangled : function);
  }
  if (loaded && info.dli_fname != nullptr) row.image = base_name(info.dli_fname);
  std::uintptr_t base = loaded ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0;
  row.pc = static_cast<std::uint32_t>(frame.pc - base);
  return row;
}

}  // namespace

void append_call_chain(TextBuffer& out) noexcept {
  append_call_chain_header(out);
  static FrameList list;
  static Row rows[kMaxFrames];
  list.count = 0;
  collect_frames(list);
  int count = 0;
  for (int i = 0; i < list.count; ++i) {
    const RawFrame& frame = list.frames[i];
    if (frame.pc == 0 || frame.pc == static_cast<std::uintptr_t>(-1)) continue;
    rows[count++] = resolve(frame);
  }
  // The rows start after the last frame of the diagnostic machinery that comes before the
  // first named frame of the caller (frames without a name may lie in between).
  int first = 0;
  for (int i = 0; i < count; ++i) {
    if (is_machinery(rows[i].routine, rows[i].file)) {
      first = i + 1;
    } else if (!rows[i].routine.empty()) {
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[i];
    if (i >= first) {
      append_call_chain_row(out, row.image, row.pc, row.routine, row.line,
                            row.file != nullptr ? row.file : "");
    }
    std::free(row.demangled);
  }
}

}  // namespace rerorev
