/*
 * Builds each message as one escaped line behind the program's name and writes it to standard
 * error, first clearing the progress line if one is registered.
 */
#include "analysis_mode/messages.h"

#include <cstdio>

#include "analysis_mode/progress.h"
#include "formats/shown_text.h"

namespace rerorev {

namespace {

constexpr std::string_view kProgram = "rerorev: ";

// The progress line of the sweep at hand, if one is shown.
Progress* active_progress = nullptr;

void write_error(const std::string& text) {
  if (active_progress != nullptr) active_progress->clear();
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

std::string message_line(std::string_view message) {
  return std::string(kProgram) + shown_text(message, message.size()) + "\n";
}

void print_message(std::string_view message) {
  write_error(message_line(message));
}

void print_usage_error(std::string_view text) {
  // Without this, a text that already carries the program's name would show it twice.
  if (text.substr(0, kProgram.size()) == kProgram) text.remove_prefix(kProgram.size());
  write_error(message_line(text) + "Try 'rerorev --help' for more information.\n");
}

// The pointer is kept, not owned: pass nullptr before the progress object is destroyed.
void set_message_progress(Progress* progress) {
  active_progress = progress;
}

}  // namespace rerorev
