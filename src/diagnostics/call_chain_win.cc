// Call chain on Windows: the return addresses from the system's stack capture, each with
// the module that holds it and its offset there. The build carries no symbols the system
// can read, so routine, line and source are "Unknown".
#include <windows.h>

#include "diagnostics/call_chain.h"

namespace rerorev {

namespace {

constexpr int kMaxFrames = 62;  // the stack capture's own limit on older systems

// Whether `pc` lies inside the loaded image of `module`; the capture may run on past the
// thread's first frame into addresses that belong to no code.
bool in_image(HMODULE module, std::uintptr_t pc) {
  auto base = reinterpret_cast<std::uintptr_t>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  return pc >= base && pc - base < nt->OptionalHeader.SizeOfImage;
}

}  // namespace

void append_call_chain(TextBuffer& out) noexcept {
  append_call_chain_header(out);
  void* frames[kMaxFrames];
  // Leaves out this routine's own frame.
  USHORT count = RtlCaptureStackBackTrace(1, kMaxFrames, frames, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    auto pc = reinterpret_cast<std::uintptr_t>(frames[i]);
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(frames[i]), &module) ||
        !in_image(module, pc)) {
      break;
    }
    char path[MAX_PATH];
    std::string_view image;
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length > 0 && length < sizeof path) image = base_name(std::string_view(path, length));
    auto offset = static_cast<std::uint32_t>(pc - reinterpret_cast<std::uintptr_t>(module));
    append_call_chain_row(out, image, offset, "", 0, "");
  }
}

}  // namespace rerorev
