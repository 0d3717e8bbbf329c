// Source position of a use of a checked variable, taken at the call site.
#ifndef RERO_DIAGNOSTICS_SOURCE_POS_H_
#define RERO_DIAGNOSTICS_SOURCE_POS_H_

#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace rerorev {

struct SourcePos {
  const char* file;
  unsigned line;
  unsigned column;

  // Used as a default argument, this captures the position of the caller's expression.
#if defined(__cpp_lib_source_location)
  static constexpr SourcePos current(
      std::source_location where = std::source_location::current()) noexcept {
    return {where.file_name(), where.line(), where.column()};
  }
#else
  static constexpr SourcePos current(const char* file = __builtin_FILE(),
                                     unsigned line = __builtin_LINE(),
                                     unsigned column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#endif
};

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_SOURCE_POS_H_
