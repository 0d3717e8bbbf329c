// Children that answer, die, stop short or hang: the parent gets the answer or a failure
// text, and goes on.
#include "formats/isolated_call.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace rerorev {
namespace {

#if !defined(_WIN32)

TEST(IsolatedCall, TheChildsAnswerOrHowItFailed) {
  struct Case {
    const char* what;
    void (*work)(int fd);
    std::string failure;  // empty: the whole answer, and a clean end
  };
  const Case cases[] = {
      {"answers", [](int fd) { IsolatedCall::send(fd, "12345678"); }, ""},
      {"faults",
       [](int) {
         std::signal(SIGSEGV, SIG_DFL);  // past any handler of a sanitiser's
         std::raise(SIGSEGV);
       },
       "failed on this file (signal 11)"},
      {"faults after half its answer",
       [](int fd) {
         IsolatedCall::send(fd, "1234");
         std::signal(SIGSEGV, SIG_DFL);
         std::raise(SIGSEGV);
       },
       "failed on this file (signal 11)"},
      {"ends with a status", [](int) { _exit(7); }, "failed on this file (exit status 7)"},
      {"throws", [](int) { throw std::runtime_error("x"); }, "failed on this file (exit status 3)"},
      {"ends short", [](int fd) { IsolatedCall::send(fd, "1234"); },
       "ended before its whole answer on this file"},
      {"hangs", [](int) { pause(); }, "gave no answer for 300 ms on this file (stopped)"},
      {"grows past its budget",
       [](int fd) {
         std::vector<char> huge(std::size_t{1} << 30, 'x');  // 1 GiB
         IsolatedCall::send(fd, std::string_view(huge.data(), 8));
       },
       "failed on this file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IsolatedCall call(std::chrono::milliseconds(300), std::size_t{256} << 20);
    std::string failure;
    ASSERT_TRUE(call.start(c.work, &failure)) << failure;
    char answer[8] = {};
    const bool received = call.receive(answer, sizeof answer, &failure) && call.finish(&failure);
    EXPECT_EQ(received, c.failure.empty());
    // (how a child fails to allocate depends on its allocator: a status, or a sanitiser's)
    EXPECT_EQ(received ? std::string() : failure.substr(0, c.failure.size()), c.failure);
    if (received) {
      EXPECT_EQ(std::string(answer, sizeof answer), "12345678");
    }
  }
}

#endif

}  // namespace
}  // namespace rerorev
