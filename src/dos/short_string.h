// ShortString: the program's length-prefixed text of at most 255 bytes, held
// as a std::string whose length never passes the capacity it was declared with.
#pragma once
#include <cstddef>
#include <string>

using ShortString = std::string;

constexpr size_t ShortStringMax = 255;

// Keeps the first `capacity` characters, as assigning to a String[N] does.
inline ShortString Capped(const std::string& s, size_t capacity = ShortStringMax) {
  return s.size() > capacity ? s.substr(0, capacity) : s;
}
