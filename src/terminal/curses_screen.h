// The screen on a terminal: ncursesw for setting it up, putting it back, its
// capabilities and the too-small notice; the frame writer for the frames.
// Used by the terminal session, which owns the terminal's modes, input and
// signals, and sends what both write.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Starts curses on `out` (output only: curses never reads input). False, and
// why, for a terminal type terminfo does not know or one without cursor addressing.
bool CursesStart(FILE* out, FILE* in, int rows, int cols, std::string& why);
// The bytes that show the frame (only cells that differ from the last one
// shown), for the session to send after whatever curses wrote to its stream;
// none while the notice stands in for the screen.
const std::string& CursesPresent(const uint8_t* video, int curX, int curY, bool cursorVisible);
// True (once) when curses wrote to its stream since the last call.
bool CursesTakeWrote();
// The terminal's new size; the next present redraws everything.
void CursesResize(int rows, int cols);
// The next present clears the terminal and draws every cell.
void CursesForceFull();
// True while the terminal is smaller than 80 x 25 and the notice stands in for the screen.
bool CursesTooSmall();
// Leaves curses mode for a while (suspend); the next present comes back.
void CursesLeave();
void CursesStop();
// The sequence that makes all `rows` rows the scroll region; "" when the
// terminal has none.
std::string CursesScrollRegionReset(int rows);
// A terminfo string capability with its padding removed; "" when absent.
std::string CursesCapability(const char* name);
