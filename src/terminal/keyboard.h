// The keyboard as DOS delivered it: one byte at a time, extended keys as a
// 0 byte followed by the PC scan code. Also the key wait and the presenting
// of the screen that happens while the program waits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/mouse_event.h"

// True when a byte is ready; never blocks (polls the terminal without waiting).
bool KeyPressed();
// The next byte; blocks (presenting the screen first) when none is ready.
uint8_t ReadKey();
// The next key byte without taking it; false when none is ready (never
// blocks). Long operations look for an Esc this way and leave other typed
// keys, and the mouse events among them, queued.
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
// True when PresentThrottled would present now.
bool PresentDue();

// Pasted text (bracketed paste) held back for the line editor; key loops never see it.
// The text is CP437 bytes 32-255, lines separated by "\r". A paste keeps its
// place among the keys: KeyPressed is false while a paste is next, and a paste
// not taken before the next WaitForInput is dropped, so a paste made in a
// manager never reaches a later prompt.
bool TakePastedText(std::string& out);

// The mouse, for the screens that take it (menus, panes, lists, editors).
// Mouse events wait among the keys in the order they came. Every other
// reader (KeyPressed, ReadKey, WaitForInput and the waits built on them)
// drops those ahead of its next key and is not woken by them, so a click
// never answers a question or stands for a typed character.
//
// A screen that takes the mouse turns each event into the DOS bytes of the
// keys it stands for ("" for none), read next as if typed: a click acts
// through the key's own code, so it can do nothing a key could not.
using MouseKeys = std::function<std::string(const MouseEvent& event)>;
// As KeyPressed, after turning the mouse events ahead of the next key into keys.
bool KeyPressed(const MouseKeys& keysFor);
// As WaitForKey, turning mouse events into keys as they come.
void WaitForKey(const MouseKeys& keysFor);
// Puts DOS bytes in front of everything waiting, to be read next as if typed.
void TypeKeys(const std::string& dosBytes);

// The parts of the above, for a reader that takes the events themselves:
// True when a key or a mouse event is next (a paste is neither).
bool KeyOrMousePending();
// The next mouse event, when one comes before any key. False otherwise.
bool TakeMouse(MouseEvent& event);
// As WaitForInput, but mouse events and a paste ahead are kept, for the
// line editor, which takes both.
void WaitForInputOrMouse();

// Chooses the decoder's terminal family from TERM and the lone-Esc delay from
// ESCDELAY (milliseconds; 50 when unset). The terminal session calls it.
void ConfigureKeyboard(const char* term, const char* escDelay);

// Called after every key ReadKey returns: whatever the operator did before
// the key (files copied in from another window) must be seen after it, so
// start-up empties the drives' directory cache here. Stays set over ResetKeyboard.
void SetKeyReadHook(std::function<void()> hook);

// Empties every queue (pending bytes, paste, decoder state); tests call it between runs.
void ResetKeyboard();
