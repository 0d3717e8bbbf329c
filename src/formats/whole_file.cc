/*
 * Reads a file to its end in 64 KiB pieces through the platform layer, appending each piece to the
 * caller's string. Once the file is open, every outcome leaves the loop by a break, so the one
 * close after it releases the handle.
 */
#include "formats/whole_file.h"

#include "platform/input_file.h"

namespace rerorev {

bool read_whole_file(const std::string& path, std::size_t most, std::string* content,
                     std::string* error) {
  InputFile file;
  std::string reason;
  if (!open_input_file(path, &file, &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  content->clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const std::ptrdiff_t got = platform_read(file.handle, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      *error = path + ": the file could not be read";
      ok = false;
      break;
    }
    content->append(buffer, static_cast<std::size_t>(got));
    // Tested after the append: exactly `most` bytes pass, and a failure leaves what was read in
    // `content`.
    if (content->size() > most) {
      *error = path + ": the file is larger than " + std::to_string(most >> 20) + " MiB";
      ok = false;
      break;
    }
  }
  platform_close(file.handle);
  return ok;
}

}  // namespace rerorev
