// POSIX console events: SIGINT is control-C, SIGQUIT control-Break, SIGHUP a closed
// terminal. The handler only copies the prepared text, adds the interrupted address,
// writes with write(2) and ends with _exit: nothing in it allocates or uses stdio. A
// signal the run started with ignored is left ignored; SIGPIPE and SIGXFSZ are ignored.
// Only the console run installs these: the analysis mode keeps the default SIGPIPE and
// ends, as a filter does, when the reader of its output goes away.
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

#include "diagnostics/call_chain.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"
#include "diagnostics/interrupt.h"

namespace rerorev {

namespace {

struct Event {
  int signal;
  const char* name;
  int status;
  char text[512];
  std::size_t length;
};

Event g_events[] = {
    {SIGINT, "control-C", kStatusControlC, {}, 0},
    {SIGQUIT, "control-BREAK", kStatusControlBreak, {}, 0},
    {SIGHUP, "window-CLOSE", kStatusWindowClose, {}, 0},
};

char g_image[256];

std::uintptr_t interrupted_pc(void* context) {
  if (context == nullptr) return 0;
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

void write_all(const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, data, length);
    if (written <= 0) return;  // a lost diagnostic still ends the run with its status
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

void on_interrupt(int signal, siginfo_t*, void* context) {
  for (const Event& event : g_events) {
    if (event.signal != signal) continue;
    char block[1024];
    std::memcpy(block, event.text, event.length);
    TextBuffer row(block + event.length, sizeof block - event.length);
    append_call_chain_row(row, g_image, static_cast<std::uint32_t>(interrupted_pc(context)), "", 0,
                          "");
    write_all(block, event.length + row.size());
    _exit(event.status);
  }
  _exit(1);
}

}  // namespace

void install_interrupt_handlers() noexcept {
  ssize_t length = readlink("/proc/self/exe", g_image, sizeof g_image - 1);
  if (length > 0) {
    g_image[length] = '\0';
    std::string_view name = base_name(g_image);
    std::memmove(g_image, name.data(), name.size());
    g_image[name.size()] = '\0';
  } else {
    g_image[0] = '\0';
  }
  // Output that cannot be delivered (a pipe without a reader, a file at its size limit) is
  // a failed write, which the run reports, not a signal that ends it unannounced.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (Event& event : g_events) {
    TextBuffer out(event.text, sizeof event.text);
    compose_message(out, msg::kInterrupt, {event.name});
    append_call_chain_header(out);
    event.length = out.size();

    // An event that was ignored when the run started (a background job, a run under
    // nohup) stays ignored.
    struct sigaction previous {};
    if (sigaction(event.signal, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_sigaction = on_interrupt;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    sigaction(event.signal, &action, nullptr);
  }
}

}  // namespace rerorev
