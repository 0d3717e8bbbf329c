#include "platform/output_file.h"

namespace rerorev {

bool replace_file(const std::string& path, std::string_view bytes, std::string* error) {
  FileReplacement file;
  if (!file.open(path, error)) return false;
  file.write(bytes);
  return file.commit(error);
}

FileReplacement::~FileReplacement() {
  abandon();
}

}  // namespace rerorev
