// The keyboard as DOS delivered it: one byte at a time, extended keys as a
// 0 byte followed by the PC scan code. Also the key wait and the presenting
// of the screen that happens while the program waits.
#pragma once
#include <cstdint>
#include <string>

// True when a byte is ready; never blocks (polls the terminal without waiting).
bool KeyPressed();
// The next byte; blocks (presenting the screen first) when none is ready.
uint8_t ReadKey();
// Blocks until input, a resize or a timeout arrives; presents the screen first.
// An idle program uses no CPU.
void WaitForInput();
// Presents video memory now if the last present was more than 50 ms ago
// (long operations call it after progress lines).
void PresentThrottled();
// Presents video memory now.
void PresentNow();

// Pasted text (bracketed paste) held back for the line editor; key loops never see it.
bool TakePastedText(std::string& out);

// Headless input for tests: bytes appended here are what ReadKey delivers.
void PushKeys(const std::string& dosBytes);
// When the headless script runs dry, ReadKey/WaitForInput throw this, so a
// test never hangs on a missing key.
struct KeyScriptExhausted {};

// Empties every queue (pending bytes, paste, decoder state); tests call it between runs.
void ResetKeyboard();
