// The find tool's name pattern, matched without a copy of the name: a
// million names are tried on one search.
#include "tools/name_pattern.h"

namespace {

inline uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

bool Contains(const uint8_t* name, size_t length, const std::string& part) {
  const size_t n = part.size();
  if (n == 0) return true;
  if (n > length) return false;
  const uint8_t first = uint8_t(part[0]);
  for (size_t at = 0; at + n <= length; ++at) {
    if (Upper(name[at]) != first) continue;
    size_t i = 1;
    while (i < n && Upper(name[at + i]) == uint8_t(part[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

// The usual walk with one remembered star: on a mismatch the last star takes
// one more character. Linear in practice, never worse than pattern x name.
bool WildMatch(const uint8_t* name, size_t length, const std::string& pat) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < length) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && (pat[p] == '?' || uint8_t(pat[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
  for (char c : pattern) {
    if (c == '*' && !upper_.empty() && upper_.back() == '*') continue;
    if (c == '*' || c == '?') wild_ = true;
    upper_.push_back(char(Upper(uint8_t(c))));
  }
}

bool NamePattern::Matches(const uint8_t* name, size_t length) const {
  return wild_ ? WildMatch(name, length, upper_) : Contains(name, length, upper_);
}
