// Raises a console control event in every running process of a given image name, the way
// the system does: a new thread in that process runs the system's control routine with
// the event, which calls the handlers the process registered. Used by the end-to-end
// tests of a Windows build run through wine, where only control-C has a signal of its own.
//   raise_console_event (control-C | control-BREAK | window-CLOSE) IMAGE.exe
// Exit status 0 when the event was raised in at least one process.
// clang-format off
#include <windows.h>  // first: the process snapshot header needs its types
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <cstring>

namespace {

bool event_of(const char* name, DWORD& event) {
  const struct {
    const char* name;
    DWORD event;
  } kEvents[] = {{"control-C", CTRL_C_EVENT},
                 {"control-BREAK", CTRL_BREAK_EVENT},
                 {"window-CLOSE", CTRL_CLOSE_EVENT}};
  for (const auto& known : kEvents) {
    if (std::strcmp(known.name, name) == 0) {
      event = known.event;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD event = 0;
  if (argc != 3 || !event_of(argv[1], event)) {
    std::fputs("usage: raise_console_event control-C|control-BREAK|window-CLOSE IMAGE.exe\n",
               stderr);
    return 2;
  }
  HMODULE system = GetModuleHandleA("kernelbase.dll");
  FARPROC routine = system != nullptr ? GetProcAddress(system, "CtrlRoutine") : nullptr;
  if (routine == nullptr) {
    std::fputs("raise_console_event: no control routine\n", stderr);
    return 1;
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  int raised = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, argv[2]) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                     PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    HANDLE thread = CreateRemoteThread(
        process, nullptr, 0,
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine)),
        reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
    if (thread != nullptr) {
      ++raised;
      CloseHandle(thread);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return raised > 0 ? 0 : 1;
}
