// Checked access: every array subscript of the program's own code is tested against the
// array's bounds before the access, and every use of a checked scalar against its
// defined flag. A failed check ends the run (message 408 or 194).
#ifndef RERO_DIAGNOSTICS_CHECKS_H_
#define RERO_DIAGNOSTICS_CHECKS_H_

#include <cstdint>

#include "diagnostics/source_pos.h"

namespace rerorev {

[[noreturn]] void fail_index_below(const char* array, int subscript, std::int64_t value,
                                   std::int64_t lower);
[[noreturn]] void fail_index_above(const char* array, int subscript, std::int64_t value,
                                   std::int64_t upper);
[[noreturn]] void fail_defined(const char* qualified_name, SourcePos where);

// `subscript` is the position of the subscript in the access, 1 for the first.
// The lower bound is tested first.
inline void check_index(const char* array, int subscript, std::int64_t value, std::int64_t lower,
                        std::int64_t upper) {
  if (value < lower) [[unlikely]]
    fail_index_below(array, subscript, value, lower);
  if (value > upper) [[unlikely]]
    fail_index_above(array, subscript, value, upper);
}

// For an array whose extent the routine does not know: only the lower bound is tested.
inline void check_index_lower(const char* array, int subscript, std::int64_t value,
                              std::int64_t lower) {
  if (value < lower) [[unlikely]]
    fail_index_below(array, subscript, value, lower);
}

inline void check_defined(bool defined, const char* qualified_name,
                          SourcePos where = SourcePos::current()) {
  if (!defined) [[unlikely]]
    fail_defined(qualified_name, where);
}

// A scalar with its defined flag. Assignment and `target()` (a read into it) set the
// flag; `use()` checks it at the position of the use.
template <class T>
class Checked {
 public:
  explicit constexpr Checked(const char* qualified_name) noexcept : name_(qualified_name) {}
  Checked(const Checked&) = delete;
  Checked& operator=(const Checked&) = delete;

  Checked& operator=(T value) noexcept {
    value_ = value;
    defined_ = true;
    return *this;
  }
  T use(SourcePos where = SourcePos::current()) const {
    check_defined(defined_, name_, where);
    return value_;
  }
  // The storage a read transfers into; the flag is set when the read begins.
  T& target() noexcept {
    defined_ = true;
    return value_;
  }
  bool defined() const noexcept { return defined_; }
  const char* name() const noexcept { return name_; }
  // Back to the state at the start of a run (for in-process harnesses).
  void reset() noexcept {
    value_ = T{};
    defined_ = false;
  }

 private:
  const char* name_;
  T value_{};
  bool defined_ = false;
};

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_CHECKS_H_
