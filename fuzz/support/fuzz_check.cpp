// Reporting of broken promises in the fuzz targets.
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "\n==== fuzz check failed at %s:%d\n==== expected: %s\n==== %s\n", file, line, condition,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Escaped(std::string_view bytes) {
  std::string r;
  for (unsigned char c : bytes) {
    // A backslash is escaped too, so every backslash in the result starts an escape: the byte 0x1B
    // comes out as \x1b, a literal backslash followed by x1b as \x5cx1b.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      r += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    }
  }
  return r;
}
