// The find tool's name pattern, matched without a copy of the name: a
// million names are tried on one search.
#include "tools/name_pattern.h"

#include <string_view>

#include "dos/wildcard.h"

namespace {

inline uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// Only the name's side is upper-cased here, so part must arrive upper-cased already, as upper_
// does; a lower-case letter in it would never match.
bool Contains(const uint8_t* name, size_t length, const std::string& part) {
  const size_t n = part.size();
  if (n == 0) return true;
  if (n > length) return false;
  const uint8_t first = uint8_t(part[0]);
  for (size_t at = 0; at + n <= length; ++at) {
    if (Upper(name[at]) != first) continue;
    // Character 0 has matched already, and the loop's bound keeps at + i inside the name: with
    // length 12 and n 3, at ends at 9 and the last read is 11.
    size_t i = 1;
    while (i < n && Upper(name[at + i]) == uint8_t(part[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
  for (char c : pattern) {
    // The star kept before it has set wild_ already, so "A**B" is stored as "A*B" and matches the
    // same names.
    if (c == '*' && !upper_.empty() && upper_.back() == '*') continue;
    if (c == '*' || c == '?') wild_ = true;
    upper_.push_back(char(Upper(uint8_t(c))));
  }
}

bool NamePattern::Matches(const uint8_t* name, size_t length) const {
  return wild_ ? WildcardMatch(upper_, std::string_view(reinterpret_cast<const char*>(name), length))
               : Contains(name, length, upper_);
}
