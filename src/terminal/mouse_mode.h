// Mouse mode: the terminal reports clicks and the wheel to the program. Off,
// the mouse stays the terminal's own, for selecting and copying text.
#pragma once

// Read by the terminal session when it starts; on unless the operator said no.
extern bool MouseMode;

// False for --no-mouse on the command line or VARDO_MOUSE set to 0.
bool MouseRequested(int argc, const char* const* argv);
