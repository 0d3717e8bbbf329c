// Windows console events: control-C, control-Break and the closing of the console window
// arrive on a thread of their own. The handler stops the main thread where it is, adds
// its address to the prepared text, writes it with WriteFile and ends the process with
// ExitProcess; it never returns to the main thread. It runs on a thread of its own, so
// it may use any system call; the text is prepared beforehand all the same.
#include <windows.h>

#include <cstring>

#include "diagnostics/call_chain.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "diagnostics/interrupt.h"

namespace rerorev {

namespace {

struct Event {
  DWORD type;
  const char* name;
  int status;
  char text[512];
  std::size_t length;
};

Event g_events[] = {
    {CTRL_C_EVENT, "control-C", kStatusControlC, {}, 0},
    {CTRL_BREAK_EVENT, "control-BREAK", kStatusControlBreak, {}, 0},
    {CTRL_CLOSE_EVENT, "window-CLOSE", kStatusWindowClose, {}, 0},
};

char g_image[MAX_PATH];
HANDLE g_main_thread = nullptr;

// The address where the main thread was stopped, 0 when it cannot be had.
std::uintptr_t interrupted_pc() {
  if (g_main_thread == nullptr || SuspendThread(g_main_thread) == static_cast<DWORD>(-1)) return 0;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(g_main_thread, &context)) return 0;
#if defined(_M_X64) || defined(__x86_64__)
  return static_cast<std::uintptr_t>(context.Rip);
#else
  return 0;
#endif
}

// The row of the interrupted address: the module that holds it (usually a system DLL,
// where the main thread waits for input) and the offset there.
void append_interrupted_row(TextBuffer& row) {
  std::uintptr_t pc = interrupted_pc();
  HMODULE module = nullptr;
  char path[MAX_PATH];
  if (pc != 0 && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCSTR>(pc), &module)) {
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    std::string_view image =
        length > 0 && length < sizeof path ? base_name(std::string_view(path, length)) : "";
    auto offset = static_cast<std::uint32_t>(pc - reinterpret_cast<std::uintptr_t>(module));
    append_call_chain_row(row, image, offset, "", 0, "");
  } else {
    append_call_chain_row(row, g_image, static_cast<std::uint32_t>(pc), "", 0, "");
  }
}

void write_all(const char* data, std::size_t length) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(error, data, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
      return;  // a lost diagnostic still ends the run with its status
    }
    data += written;
    length -= written;
  }
}

BOOL WINAPI on_console_event(DWORD type) {
  for (const Event& event : g_events) {
    if (event.type != type) continue;
    char block[1024];
    std::memcpy(block, event.text, event.length);
    TextBuffer row(block + event.length, sizeof block - event.length);
    append_interrupted_row(row);
    write_all(block, event.length + row.size());
    ExitProcess(static_cast<UINT>(event.status));
  }
  return FALSE;  // log-off and shut-down: the system's own handling
}

}  // namespace

void install_interrupt_handlers() noexcept {
  DWORD length = GetModuleFileNameA(nullptr, g_image, sizeof g_image);
  if (length > 0 && length < sizeof g_image) {
    std::string_view name = base_name(std::string_view(g_image, length));
    std::memmove(g_image, name.data(), name.size());
    g_image[name.size()] = '\0';
  } else {
    g_image[0] = '\0';
  }
  HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetCurrentThread(), process, &g_main_thread,
                       THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0)) {
    g_main_thread = nullptr;
  }
  for (Event& event : g_events) {
    TextBuffer out(event.text, sizeof event.text);
    compose_message(out, msg::kInterrupt, {event.name});
    append_call_chain_header(out);
    event.length = out.size();
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace rerorev
