// The result list of the tools that look at the whole file base: one line
// per result over the whole pane area (rows 12 to 21, columns 2 to 79)
// inside one titled frame, a cursor bar moved as in the panes, Enter to show
// the result's entry in the FILE-MANAGER (and back to the list afterwards),
// Esc back to the tools menu. What the lines say and the keys of a tool's
// own are the source's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dos/short_string.h"

// A file list entry a result names.
struct ResultEntry {
  uint16_t area = 0;
  uint64_t record = 0;
};

class ResultListSource {
 public:
  virtual ~ResultListSource() = default;
  virtual size_t Count() const = 0;
  // The frame's title.
  virtual ShortString Title() const = 0;
  // Line i as shown (cut to 78 columns).
  virtual ShortString Line(size_t i) const = 0;
  // The entry line i names, if it names one.
  virtual std::optional<ResultEntry> EntryOf(size_t /*i*/) const { return std::nullopt; }
  // The status area's text while the list waits (rows 4 to 7).
  virtual void ShowStatus() const {}
  // A character key the list does not act on itself (upper-cased; extended
  // keys never come here), with the cursor's line; true when the results
  // changed and the list is to be drawn again.
  virtual bool Key(uint8_t /*key*/, size_t /*cursor*/) { return false; }
};

// Shows the list until Esc; the screen is as before when it returns.
void ShowResultList(ResultListSource& source);

// The width of a line inside the frame.
constexpr uint8_t ResultLineWidth = 78;
// The most lines a tool keeps for the list; a command prints all of its results.
constexpr size_t MaxResultLines = 10000;
