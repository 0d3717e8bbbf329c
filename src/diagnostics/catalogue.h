// The diagnostic catalogue: every message the program can end a run with.
#ifndef RERO_DIAGNOSTICS_CATALOGUE_H_
#define RERO_DIAGNOSTICS_CATALOGUE_H_

namespace rerorev {

namespace msg {
inline constexpr int kIndex = 408;
inline constexpr int kUndefined = 194;
inline constexpr int kEndOfFile = 24;
inline constexpr int kSyntax = 59;
inline constexpr int kConversion = 64;
inline constexpr int kReadError = 39;
inline constexpr int kWriteError = 38;
inline constexpr int kNotFound = 29;
inline constexpr int kPermission = 9;
inline constexpr int kBadFileName = 43;
inline constexpr int kNoDevice = 42;
inline constexpr int kOpenFailure = 30;
inline constexpr int kNoMemory = 41;
inline constexpr int kBufferMemory = 98;
inline constexpr int kInterrupt = 200;
}  // namespace msg

enum class Severity { kError, kSevere };

struct CatalogueEntry {
  int number;
  Severity severity;
  // Fields: %s a text, %d / %i / %ld a signed decimal integer.
  const char* text;
};

// The entry for a message number, or nullptr for a number the catalogue does not hold.
const CatalogueEntry* find_message(int number) noexcept;

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_CATALOGUE_H_
