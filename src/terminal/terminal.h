// The terminal session and the screen backends: raw mode, alternate screen,
// restoring on every way out, resize handling, and the headless backend.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A backend shows video memory somewhere.
struct ScreenBackend {
  virtual ~ScreenBackend() = default;
  virtual void Present(const uint8_t* video, int curX, int curY, bool cursorVisible) = 0;
  // Reads whatever terminal bytes are ready (timeoutMs -1 blocks, 0 polls).
  // Returns false on timeout. Headless: no terminal input.
  virtual bool ReadInput(std::string& bytes, int timeoutMs) = 0;
  virtual void Suspend() {}
  virtual void Resume() {}
  virtual void Shutdown() {}
  virtual bool IsHeadless() const { return false; }
};

// The active backend (headless until StartTerminalSession succeeds).
ScreenBackend& Backend();
// Makes the headless backend active and empties its frame copy and present count.
void UseHeadlessBackend();

// Puts stdin/stdout into the program's terminal mode with the ncursesw backend.
// Returns false (and leaves the headless backend) when stdout is no terminal
// or the terminal cannot be set up; `error`, when given, then says why.
bool StartTerminalSession(std::string* error = nullptr);
// Restores the terminal as it was; safe to call more than once and from signal handlers' path.
void EndTerminalSession();

// The same on a given pair of terminal descriptors (benchmarks run it on a pty).
bool StartTerminalSessionOn(int inFd, int outFd, std::string* error = nullptr);
// True while a terminal session is running.
bool TerminalSessionActive();
// Bytes sent to the terminal since the session started (what curses wrote,
// plus the few mode switches of the session itself).
size_t TerminalBytesWritten();
// The next present clears the terminal and draws every cell (as after a resize).
void ForceFullRepaint();
// The terminal hung up (SIGHUP or end of input); the key wait ends the program quietly.
bool TerminalHangupPending();
