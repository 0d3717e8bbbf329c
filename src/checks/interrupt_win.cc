// Windows console events: control-C, control-Break and the closing of the console window
// arrive on a thread of their own. The handler stops the main thread where it is, adds
// its address to the prepared text, writes it with WriteFile and ends the process with
// ExitProcess; it never returns to the main thread.
#include <windows.h>

#include <cstring>

#include "checks/call_chain.h"
#include "checks/catalogue.h"
#include "checks/fatal.h"
#include "checks/interrupt.h"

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
std::uintptr_t g_image_base = 0;
HANDLE g_main_thread = nullptr;

// The address where the main thread was stopped, as an offset into the program.
std::uint32_t interrupted_pc() {
  if (g_main_thread == nullptr || SuspendThread(g_main_thread) == static_cast<DWORD>(-1)) return 0;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(g_main_thread, &context)) return 0;
#if defined(_M_X64) || defined(__x86_64__)
  std::uintptr_t pc = context.Rip;
#else
  std::uintptr_t pc = 0;
#endif
  return static_cast<std::uint32_t>(pc - (pc >= g_image_base ? g_image_base : 0));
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
    append_call_chain_row(row, g_image, interrupted_pc(), "", 0, "");
    write_all(block, event.length + row.size());
    ExitProcess(static_cast<UINT>(event.status));
  }
  return FALSE;  // log-off and shut-down: the system's own handling
}

}  // namespace

void install_interrupt_handlers() noexcept {
  HMODULE program = GetModuleHandleA(nullptr);
  g_image_base = reinterpret_cast<std::uintptr_t>(program);
  DWORD length = GetModuleFileNameA(program, g_image, sizeof g_image);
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
