// Whether the files an interrupted operation left stand between two of its
// consecutive steps: the states an interruption may leave, and no other.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "file_base_snapshot.h"

namespace interruption {

// A file stands between its states before and after one step: either of
// them, a prefix of the later one that keeps all of the earlier one (a copy
// or an append cut short), or, at equal length, each byte from one of them
// (records rewritten one at a time).
inline bool FileBetween(const std::string* earlier, const std::string* later, const std::string* actual) {
  if (!actual) return !earlier || !later;
  if ((earlier && *actual == *earlier) || (later && *actual == *later)) return true;
  if (!later) return false;
  const bool prefix = later->compare(0, actual->size(), *actual) == 0 && actual->size() <= later->size();
  if (prefix) {
    if (!earlier || later->compare(0, earlier->size(), *earlier) != 0) return true;  // written anew
    return actual->size() >= earlier->size();                                        // appended to
  }
  if (!earlier || earlier->size() != later->size() || actual->size() != later->size()) return false;
  for (size_t i = 0; i < actual->size(); ++i)
    if ((*actual)[i] != (*earlier)[i] && (*actual)[i] != (*later)[i]) return false;
  return true;
}

inline const std::string* Find(const FileSnapshot& s, const std::string& name) {
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

inline bool SnapshotBetween(const FileSnapshot& earlier, const FileSnapshot& later, const FileSnapshot& actual) {
  std::vector<std::string> names;
  for (const FileSnapshot* s : {&earlier, &later, &actual})
    for (const auto& [name, bytes] : *s) names.push_back(name);
  for (const std::string& name : names)
    if (!FileBetween(Find(earlier, name), Find(later, name), Find(actual, name))) return false;
  return true;
}

// The step after which the files stand, or -1 when they fit no step.
inline int StateOf(const std::vector<FileSnapshot>& states, const FileSnapshot& actual) {
  for (size_t k = 0; k + 1 < states.size(); ++k)
    if (SnapshotBetween(states[k], states[k + 1], actual)) return int(k);
  return -1;
}

// The state the files are exactly in, or -1: for operations whose every
// step is one whole write, truncation or deletion, nothing lies between.
inline int ExactStateOf(const std::vector<FileSnapshot>& states, const FileSnapshot& actual) {
  for (size_t k = 0; k < states.size(); ++k)
    if (states[k] == actual) return int(k);
  return -1;
}

// For repairs that rewrite records in place one at a time: 0 when every
// file has its length before or after and each of its records of `size`
// bytes is as before or as after, else -1.
inline int RecordsOfEither(const FileSnapshot& before, const FileSnapshot& after, const FileSnapshot& actual,
                           size_t size) {
  std::vector<std::string> names;
  for (const FileSnapshot* s : {&before, &after, &actual})
    for (const auto& [name, bytes] : *s) names.push_back(name);
  for (const std::string& name : names) {
    const std::string *b = Find(before, name), *a = Find(after, name), *x = Find(actual, name);
    if (!x) {
      if (b && a) return -1;
      continue;
    }
    if ((b && *x == *b) || (a && *x == *a)) continue;
    if (!b || !a || b->size() != a->size() || x->size() != a->size()) return -1;
    for (size_t at = 0; at < x->size(); at += size) {
      const size_t n = std::min(size, x->size() - at);
      if (x->compare(at, n, *b, at, n) != 0 && x->compare(at, n, *a, at, n) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace interruption
