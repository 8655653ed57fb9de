// Byte-exact record storage with endian-explicit field accessors. A record
// that mirrors a file is exactly the file's bytes; a length byte read from a
// file is never trusted beyond its field's capacity.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "dos/short_string.h"

template <size_t Size>
struct RecordBytes {
  static constexpr size_t size = Size;
  std::array<uint8_t, Size> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  void Clear() { bytes.fill(0); }

  uint8_t Byte(size_t off) const { return bytes[off]; }
  void SetByte(size_t off, uint8_t v) { bytes[off] = v; }
  uint16_t Word(size_t off) const { return uint16_t(bytes[off] | (bytes[off + 1] << 8)); }
  void SetWord(size_t off, uint16_t v) {
    bytes[off] = uint8_t(v);
    bytes[off + 1] = uint8_t(v >> 8);
  }
  int32_t Long(size_t off) const {
    return int32_t(uint32_t(bytes[off]) | (uint32_t(bytes[off + 1]) << 8) | (uint32_t(bytes[off + 2]) << 16) |
                   (uint32_t(bytes[off + 3]) << 24));
  }
  void SetLong(size_t off, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) bytes[off + i] = uint8_t(u >> (8 * i));
  }
  // String[cap] at off: a length byte, then up to cap characters.
  ShortString Str(size_t off, size_t cap) const {
    size_t n = bytes[off];
    if (n > cap) n = cap;
    if (off + 1 + n > Size) n = Size - off - 1;
    return ShortString(reinterpret_cast<const char*>(&bytes[off + 1]), n);
  }
  // Stores length and characters; bytes behind the new length keep their content.
  void SetStr(size_t off, size_t cap, const ShortString& s) {
    size_t n = s.size() > cap ? cap : s.size();
    bytes[off] = uint8_t(n);
    std::memcpy(&bytes[off + 1], s.data(), n);
  }
  // Zero-terminated text of at most `cap` bytes at off (never past the record).
  ShortString ZStr(size_t off, size_t cap) const {
    size_t limit = cap;
    if (off + limit > Size) limit = Size - off;
    size_t n = 0;
    while (n < limit && bytes[off + n] != 0) ++n;
    return ShortString(reinterpret_cast<const char*>(&bytes[off]), n);
  }
  // Writes s and a terminating zero within cap bytes (s cut to cap - 1).
  void SetZStr(size_t off, size_t cap, const ShortString& s) {
    size_t n = s.size() > cap - 1 ? cap - 1 : s.size();
    std::memcpy(&bytes[off], s.data(), n);
    bytes[off + n] = 0;
  }
};
