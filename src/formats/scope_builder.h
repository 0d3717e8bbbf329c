// Test and benchmark support: the byte writer the capture files of the tests are built
// with, from the vendors' published layouts (each family's builder, FAMILY_builder.h, lays
// out its header with it). Values go in either byte order; a field can be written at a
// fixed offset, and patched later (a length known only at the end).
#ifndef RERO_FORMATS_SCOPE_BUILDER_H_
#define RERO_FORMATS_SCOPE_BUILDER_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace rerorev::scope_builder {

class Bytes {
 public:
  explicit Bytes(bool big_endian = false) : big_endian_(big_endian) {}

  bool big_endian() const noexcept { return big_endian_; }
  std::size_t size() const noexcept { return out_.size(); }
  const std::string& str() const noexcept { return out_; }

  // A number of the type's width in the writer's byte order, appended or at `offset`
  // (the bytes grow to hold it).
  template <typename T>
  void put(T value) {
    put_at(out_.size(), value);
  }
  template <typename T>
  void put_at(std::size_t offset, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (big_endian_ != (std::endian::native == std::endian::big)) {
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    if (out_.size() < offset + sizeof(T)) out_.resize(offset + sizeof(T), '\0');
    std::memcpy(out_.data() + offset, bytes, sizeof(T));
  }

  // Text as it is, or in a field of `width` bytes (cut, or padded with NULs).
  void text(std::string_view text) { out_.append(text); }
  void text_at(std::size_t offset, std::string_view text, std::size_t width) {
    if (out_.size() < offset + width) out_.resize(offset + width, '\0');
    for (std::size_t i = 0; i < width; ++i) out_[offset + i] = i < text.size() ? text[i] : '\0';
  }
  void zeros(std::size_t count) { out_.append(count, '\0'); }
  // Pads with NULs up to `size` bytes (nothing when it is longer).
  void pad_to(std::size_t size) {
    if (out_.size() < size) out_.resize(size, '\0');
  }

 private:
  bool big_endian_;
  std::string out_;
};

}  // namespace rerorev::scope_builder

#endif  // RERO_FORMATS_SCOPE_BUILDER_H_
