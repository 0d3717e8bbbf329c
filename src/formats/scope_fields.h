// The fields of a capture's binary header, read by name: a number of a given width and
// byte order at a byte offset, or a fixed-width text field, never past the end of the
// file. A field that is not there is the reader's error, "PATH: the file ends (at byte M)
// before FIELD (byte N)".
#ifndef RERO_FORMATS_SCOPE_FIELDS_H_
#define RERO_FORMATS_SCOPE_FIELDS_H_

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "formats/signal_unit.h"

namespace rerorev {

class ScopeFields {
 public:
  ScopeFields(std::string_view content, bool big_endian, const std::string& path,
              std::string* error)
      : content_(content), big_endian_(big_endian), path_(path), error_(error) {}

  std::string_view content() const noexcept { return content_; }
  const std::string& path() const noexcept { return path_; }
  bool big_endian() const noexcept { return big_endian_; }

  // The number of type T at byte `at`; false with the message when it is not in the file.
  template <typename T>
  bool get(std::uint64_t at, std::string_view field, T* out) const {
    if (!has(at, sizeof(T), field)) return false;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, content_.data() + at, sizeof(T));
    if (big_endian_ != (std::endian::native == std::endian::big)) {
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        const unsigned char b = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = b;
      }
    }
    std::memcpy(out, bytes, sizeof(T));
    return true;
  }

  // A text field of `width` bytes, up to its first NUL, with trailing blanks removed.
  bool text(std::uint64_t at, std::size_t width, std::string_view field, std::string* out) const {
    if (!has(at, width, field)) return false;
    std::string_view text = content_.substr(static_cast<std::size_t>(at), width);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    out->assign(text);
    return true;
  }

  // Whether `size` bytes from `at` are in the file; else false with the message.
  bool has(std::uint64_t at, std::uint64_t size, std::string_view field) const {
    if (at <= content_.size() && size <= content_.size() - at) return true;
    const std::string ends = path_ + ": the file ends (at byte " + std::to_string(content_.size());
    if (at < content_.size()) {
      *error_ = ends + ") within " + std::string(field) + " (" + std::to_string(size) +
                " bytes from byte " + std::to_string(at) + ")";
    } else {
      *error_ = ends + ") before " + std::string(field) + " (byte " + std::to_string(at) + ")";
    }
    return false;
  }

  // A message about a field's value: "PATH: FIELD WHAT".
  bool fail(std::string_view field, const std::string& what) const {
    *error_ = path_ + ": " + std::string(field) + " " + what;
    return false;
  }

 private:
  std::string_view content_;
  bool big_endian_;
  const std::string& path_;
  std::string* error_;
};

// A value as a message shows it: the shortest text that reads back as the same double.
inline std::string number_text(double value) {
  char text[32];
  const auto [end, failed] = std::to_chars(text, text + sizeof text, value);
  return failed == std::errc() ? std::string(text, end) : std::string("?");
}

// A header's time unit: "s", also written "S" by some instruments; nullopt for any unit
// that is not a time.
inline std::optional<SignalUnit> time_unit(const std::string& text) {
  std::optional<SignalUnit> unit = parse_unit(text == "S" ? std::string("s") : text);
  if (unit && unit->dimension != Dimension::kTime) unit.reset();
  return unit;
}

// The file's name without its folders and its last extension, for a channel the file
// does not name ("scope/ch1.wfm" gives "ch1").
inline std::string file_stem(const std::string& path) {
  std::string_view name = path;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name.empty() ? std::string_view("channel") : name);
}

}  // namespace rerorev

#endif  // RERO_FORMATS_SCOPE_FIELDS_H_
