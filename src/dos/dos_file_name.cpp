// The DOS 8.3 name rules, for names that come from the host's directories.
#include "dos/dos_file_name.h"

#include <cstring>

namespace {

bool AllowedCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its list, so without the first test a zero byte
  // inside the name would pass as allowed.
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsDeviceName(std::string_view stem) {
  static constexpr const char* Devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                            "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* d : Devices) {
    if (stem.size() != std::strlen(d)) continue;
    bool same = true;
    for (size_t i = 0; i < stem.size() && same; ++i) {
      char c = stem[i];
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      same = c == d[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

bool IsDosFileName(std::string_view name) {
  const size_t dot = name.find('.');
  // Without a dot, find gives npos and substr takes the whole name as the stem.
  const std::string_view stem = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
  // A trailing dot ("NAME.") is refused here; a second dot lands in the extension ("A.B.C" gives
  // "B.C") and fails the character test below.
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (const char c : stem)
    if (!AllowedCharacter(c)) return false;
  for (const char c : ext)
    if (!AllowedCharacter(c)) return false;
  // Only the stem counts, in either letter case: "nul.txt" is refused, "NULL.TXT" is not.
  return !IsDeviceName(stem);
}
