// The analysis mode's one path to standard error. Every message is one line that begins
// with "rerorev: "; a control character in it (a file's NUL, CR or escape sequence, put
// there by a table's name, a heading or a value) is shown escaped as a quoted value shows
// it, so that it never reaches the terminal or cuts the message short.
#ifndef RERO_ANALYSIS_MODE_MESSAGES_H_
#define RERO_ANALYSIS_MODE_MESSAGES_H_

#include <string>
#include <string_view>

namespace rerorev {

class Progress;

// The line a message is written as: "rerorev: MESSAGE\n", escaped.
std::string message_line(std::string_view message);

// A message (an error or "warning: ...") on standard error, after the progress line is
// cleared.
void print_message(std::string_view message);

// A usage error, "rerorev: MESSAGE" (`text` with or without the program's name) and the
// pointer to --help.
void print_usage_error(std::string_view text);

// The progress line a message clears first while a sweep runs; nullptr for none.
void set_message_progress(Progress* progress);

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_MESSAGES_H_
