// The read-only switch and where it comes from.
#include "dos/read_only_mode.h"

#include <cstdlib>
#include <cstring>

bool ReadOnlyMode = false;

bool ReadOnlyRequested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--read-only") == 0) return true;
  const char* env = std::getenv("VARDO_READ_ONLY");
  return env && std::strcmp(env, "1") == 0;
}
