// The report lines of a bulk tool's changes, each listed only once its
// change is made and only when it was: a revision waits in the journal's
// batch, and a record a node changed meanwhile is left alone, not listed.
#pragma once
#include <cstdint>
#include <deque>

#include "dos/host_io.h"
#include "dos/short_string.h"
#include "tools/output_window.h"

class MadeRevisionLines {
 public:
  explicit MadeRevisionLines(OutputReport& report) : report_(report) {}
  // The slot for the outcome of the revision about to be asked for (give it
  // to ReviseField), and the line that lists it once it is made.
  Revision* Expect(const ShortString& text, const ShortString& more = ShortString());
  // Lists, in their order, the lines of the revisions decided so far.
  void ListDecided();
  // Makes every waiting revision, then lists what is left.
  void Finish();

 private:
  struct Line {
    ShortString text, more;
    Revision made;
  };
  std::deque<Line> lines_;
  OutputReport& report_;
};
