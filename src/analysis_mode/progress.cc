#include "analysis_mode/progress.h"

#include "formats/shown_text.h"

namespace rerorev {

std::string progress_line(std::size_t done, std::size_t total, const std::string& name,
                          std::size_t width) {
  // A control character in the name is shown as a message shows it, never sent.
  const std::string table = shown_text(name, name.size());
  std::string line = "[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
  if (table.size() <= width) return line + table;
  // Cut on a UTF-8 character's first byte.
  std::size_t from = table.size() - width;
  while (from < table.size() && (static_cast<unsigned char>(table[from]) & 0xC0) == 0x80) ++from;
  return line + "..." + table.substr(from);
}

void Progress::show(std::size_t done, std::size_t total, const std::string& table) {
  if (!on_) return;
  // Back to the line's start, the line, then erase what a longer line left.
  const std::string line = "\r" + progress_line(done, total, table) + "\033[K";
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
  shown_ = true;
}

void Progress::clear() {
  if (!on_ || !shown_) return;
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  shown_ = false;
}

}  // namespace rerorev
