// Closes a file left open when a run-time error passes through; the normal
// path closes explicitly, so a close error there still reaches the caller.
#pragma once
#include "dos/dos_file.h"

struct ClosingGuard {
  DosFile& f;
  ~ClosingGuard() {
    try {
      CloseFile(f);
    } catch (...) {
    }
  }
};
