// Holds a file open the way an editing program holds its open document: for reading,
// writing and deleting (a save replaces the file), letting other programs read it but not
// write or delete it. Used by the end-to-end tests of a Windows build run through wine.
//   hold_file PATH
// Writes "held" on standard output once the file is open and keeps it open until its
// standard input ends. Exit status 0, or 1 when the file cannot be opened.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hold_file PATH\n", stderr);
    return 2;
  }
  HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot open %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char byte;
  DWORD count = 0;
  while (ReadFile(input, &byte, 1, &count, nullptr) && count > 0) {
  }
  CloseHandle(held);
  return 0;
}
