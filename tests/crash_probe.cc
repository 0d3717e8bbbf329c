// A program that ends normally ("exit") or by an access violation ("crash"). The test
// suite runs both through the runner of a cross build: the first must pass and the
// second must be reported as failed.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "crash") == 0) {
    std::fputs("crash_probe: crashing\n", stderr);
    std::fflush(stderr);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  std::puts("crash_probe: normal end");
  return 0;
}
