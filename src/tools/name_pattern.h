// The file name pattern of the find tool: DOS wildcards over the whole name,
// the dot an ordinary character, a plain text found anywhere in the name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "*" stands for any run of characters and "?" for exactly one; every other
// character stands for itself, the dot included, so "PKZ*" finds
// "PKZ204G.EXE" and "*.*" only names with a dot. A pattern with neither
// matches every name that contains it, and the empty pattern every name.
// Letters match in either case (ASCII letters only, as DOS upper-cases).
// The pattern may be of any length.
class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);
  bool Matches(const uint8_t* name, size_t length) const;
  bool Matches(std::string_view name) const {
    return Matches(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  }
  bool Empty() const { return upper_.empty(); }

 private:
  std::string upper_;  // upper-cased, runs of "*" made one
  bool wild_ = false;
};
