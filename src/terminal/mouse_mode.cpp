// The mouse switch and where it comes from.
#include "terminal/mouse_mode.h"

#include <cstdlib>
#include <cstring>

bool MouseMode = true;

bool MouseRequested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-mouse") == 0) return false;
  const char* env = std::getenv("VARDO_MOUSE");
  return !(env && std::strcmp(env, "0") == 0);
}
