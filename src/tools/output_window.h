// The scrolling report of the bulk tools over the right pane's list area.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/short_string.h"

// Writes text as the newest line at the bottom of the right pane's list
// area, which scrolls up (a text wider than the area continues on the next
// row), then makes the whole screen the text window again.
void ShowOutputLine(const ShortString& text);
// Writes a progress line at (20, row) of the status area.
void ShowProgress(uint8_t row, const ShortString& text);
// True (and the Esc taken) when the next typed key is Esc, for a long run
// that Esc stops; keys typed ahead of it stay for what follows the run.
bool EscapeTyped();

// The report of one bulk run: lines and progress as ShowOutputLine and
// ShowProgress write them, except that the lines are drawn only when the
// screen is presented (at most every 50 ms) or the report ends, also by an
// exception. A line that later lines scroll out of the window before then is
// never drawn at all, so every frame shows what line-by-line drawing would
// have shown, and a run of 100,000 lines draws a few hundred.
class OutputReport {
 public:
  OutputReport() = default;
  ~OutputReport();
  OutputReport(const OutputReport&) = delete;
  OutputReport& operator=(const OutputReport&) = delete;
  // The line `text` + `more` (two parts, so that no text is put together for it).
  void Line(const ShortString& text, const ShortString& more = ShortString());
  void Progress(uint8_t row, const ShortString& text);
  // Draws the waiting lines now.
  void Draw();

 private:
  struct Pending {
    std::string text;
    uint8_t attr = 0;
  };
  void PresentIfDue();
  // A ring: no more lines can wait than the window has rows, plus the newest.
  static constexpr size_t Ring = 16;
  Pending pending_[Ring];  // their strings keep their room
  size_t first_ = 0;       // the oldest waiting line
  size_t count_ = 0;
  size_t scrolls_ = 0;  // the window scrolls the waiting lines cause
};
