// Read-only mode: the installation is looked at, never written. Every BBS
// file is opened for reading only and every operation is refused.
#pragma once

extern bool ReadOnlyMode;

// --read-only on the command line or VARDO_READ_ONLY set to 1.
bool ReadOnlyRequested(int argc, const char* const* argv);
