#include "platform/console_wait.h"

#include <gtest/gtest.h>

namespace rerorev {
namespace {

TEST(ConsoleWait, OwnedOnlyWhenAloneOnItAndReadingIt) {
  struct Case {
    ConsoleView view;
    bool owned;
    const char* how_started;
  };
  const Case cases[] = {
      {{1, true}, true, "double-click, or a table dropped on the program"},
      {{2, true}, false, "from a command prompt: the shell shares the console"},
      {{3, true}, false, "from a batch file run in a prompt"},
      {{1, false}, false, "own console but input redirected: started by a program"},
      {{2, false}, false, "from a script with input from a file or a pipe"},
      {{0, false}, false, "no console at all (a detached or service process)"},
      {{0, true}, false, "the process list failed: assume a shared console"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(owns_console_window(c.view), c.owned) << c.how_started;
  }
}

// The tests run from a script with input that is not a keyboard: no wait may hold them.
TEST(ConsoleWait, ARunFromAScriptDoesNotOwnIt) {
  EXPECT_FALSE(owns_console_window(current_console()));
}

}  // namespace
}  // namespace rerorev
