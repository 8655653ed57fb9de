// Drawing video memory with ncursesw: cells through the CP437 glyph table,
// DOS attributes as curses colours, only changed cells touched. Used by the
// terminal session, which owns the terminal's modes, input and signals.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Starts curses on `out` (output only: curses never reads input). False, and
// why, for a terminal type terminfo does not know or one without cursor addressing.
bool CursesStart(FILE* out, FILE* in, int rows, int cols, std::string& why);
// Shows the frame; only cells that differ from the last one shown are drawn.
void CursesPresent(const uint8_t* video, int curX, int curY, bool cursorVisible);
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
