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
// The next byte without taking it; false when none is ready (never blocks).
// Long operations look for an Esc this way and leave other typed keys queued.
bool PeekKey(uint8_t& byte);
// Blocks until input, a resize or a timeout arrives; presents the screen first.
// An idle program uses no CPU.
void WaitForInput();
// Blocks until a key byte is ready (presenting the screen first); the one
// key wait of every screen that waits for the operator.
void WaitForKey();
// Waits `ms` milliseconds (the DOS Delay of the program's own waits). Keys
// typed meanwhile are kept; a hang-up of the terminal ends the program
// quietly at once, as at the key wait.
void WaitMs(unsigned ms);
// Presents video memory now if the last present was more than 50 ms ago
// (long operations call it after progress lines).
void PresentThrottled();
// Presents video memory now.
void PresentNow();

// Pasted text (bracketed paste) held back for the line editor; key loops never see it.
// The text is CP437 bytes 32-255, lines separated by "\r". A paste keeps its
// place among the keys: KeyPressed is false while a paste is next, and a paste
// not taken before the next WaitForInput is dropped, so a paste made in a
// manager never reaches a later prompt.
bool TakePastedText(std::string& out);

// Chooses the decoder's terminal family from TERM and the lone-Esc delay from
// ESCDELAY (milliseconds; 50 when unset). The terminal session calls it.
void ConfigureKeyboard(const char* term, const char* escDelay);

// Empties every queue (pending bytes, paste, decoder state); tests call it between runs.
void ResetKeyboard();
