// Turns the bytes a terminal sends for keys into the byte stream the DOS
// keyboard delivered: characters, or 0 followed by the PC scan code. Pure:
// bytes and the time go in, DOS bytes, pasted text and mouse events come out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "terminal/mouse_event.h"

// The few codes on which terminals disagree: ESC[23~ is F11 to xterm and
// Shift-F1 to rxvt; the Linux console numbers shifted F-keys from ESC[25~.
enum class TerminalFamily { Generic, Rxvt, LinuxConsole };

// The family for a TERM value ("rxvt-unicode-256color" is Rxvt, "linux" LinuxConsole).
TerminalFamily FamilyForTerm(const char* term);

// PC scan codes of the extended keys.
namespace Scan {
constexpr uint8_t ShiftTab = 15;
constexpr uint8_t F1 = 59;       // F1..F10 = 59..68
constexpr uint8_t ShiftF1 = 84;  // ..93
constexpr uint8_t CtrlF1 = 94;   // ..103
constexpr uint8_t AltF1 = 104;   // ..113
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82,
                  Del = 83;
constexpr uint8_t F11 = 133, F12 = 134;
}  // namespace Scan

class KeyDecoder {
 public:
  explicit KeyDecoder(TerminalFamily family = TerminalFamily::Generic, int escDelayMs = 50)
      : family_(family), escDelayMs_(escDelayMs) {}

  // Decodes the bytes read at time nowMs, appending DOS bytes to `out`. A
  // sequence cut off at the end waits for the next Feed (or its deadline).
  void Feed(std::string_view bytes, int64_t nowMs, std::string& out);
  // Resolves what is still waiting once its deadline has passed: a lone Esc
  // becomes 27, an unfinished sequence is dropped.
  void Tick(int64_t nowMs, std::string& out);
  // Milliseconds until Tick has something to resolve; -1 when nothing waits.
  int MsUntilDeadline(int64_t nowMs) const;

  // A finished bracketed paste: its text as CP437 bytes 32-255 with "\r"
  // between lines, and where it came among the keys: before out[at] of the
  // `out` the Feed and Tick calls appended to since the last TakePaste.
  struct Paste {
    std::string text;
    size_t at = 0;
  };
  // The oldest finished paste not yet taken. Returns false when there is none.
  bool TakePaste(Paste& paste);
  // The same, without its place among the keys.
  bool TakePaste(std::string& text);
  bool InPaste() const { return paste_ != PasteState::None; }

  // A mouse report (SGR form, ESC [ < b ; x ; y M or m) and where it came
  // among the keys, as for a paste. Reports cut off, malformed or for a cell
  // off the screen are dropped whole, as is the older X10 form (ESC [ M and
  // three bytes), which the program never asks for.
  struct Mouse {
    MouseEvent event;
    size_t at = 0;
  };
  // The oldest mouse event not yet taken. Returns false when there is none.
  bool TakeMouse(Mouse& mouse);

  void Reset();
  void SetFamily(TerminalFamily f) { family_ = f; }
  void SetEscDelay(int ms) { escDelayMs_ = ms; }

 private:
  size_t DecodeEscape(std::string_view s, bool flush, std::string& out);
  size_t DecodeCsi(std::string_view s, size_t start, bool alt, bool flush, std::string& out);
  size_t DecodeSs3(std::string_view s, size_t start, bool alt, bool flush, std::string& out);
  size_t DecodeX10Mouse(std::string_view s, size_t start, bool flush);
  void DecodeSgrMouse(std::string_view params, uint8_t final, const std::string& out);
  size_t SwallowLateMouseTail(std::string_view bytes, int64_t nowMs);
  void Process(bool flush, std::string& out);
  void AddPasteBytes(std::string_view raw, std::string& out);
  void FinishPaste(std::string& out);

  // Collecting: the bytes are the paste. Discarding: the paste was cut off at
  // its size limit and the rest, up to its end marker, goes nowhere.
  enum class PasteState { None, Collecting, Discarding };

  TerminalFamily family_;
  int escDelayMs_;
  std::string pending_;  // bytes not yet decoded: an unfinished sequence or character
  int64_t lastFeedMs_ = 0;
  bool crEndedRead_ = false;  // the last byte decoded was a CR at the end of the pending bytes
  bool inRunaway_ = false;    // inside a sequence too long to be a key, swallowing its rest
  PasteState paste_ = PasteState::None;
  std::string pasteRaw_;         // UTF-8 of the paste in progress
  std::deque<Paste> pasteDone_;  // finished pastes, oldest first
  std::deque<Mouse> mouseDone_;  // mouse events not yet taken, oldest first
  // The start of a mouse report that its deadline cut off (or a lone Esc
  // resolved as a key): the rest, when it comes late, is no typed key.
  std::string mouseCut_;
  // The last left press, for telling a double-click.
  bool lastPressValid_ = false;
  uint8_t lastPressX_ = 0, lastPressY_ = 0;
  int64_t lastPressMs_ = 0;
};
