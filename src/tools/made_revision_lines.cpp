// Lines that wait for their revisions, listed in their order once made.
#include "tools/made_revision_lines.h"

#include "dos/dos_file.h"

namespace {
// Not decided yet: a made revision never ends as Failed (a failed write refuses the operation).
constexpr Revision Waiting = Revision::Failed;
}  // namespace

Revision* MadeRevisionLines::Expect(const ShortString& text, const ShortString& more) {
  lines_.push_back({text, more, Waiting});
  return &lines_.back().made;
}

void MadeRevisionLines::ListDecided() {
  while (!lines_.empty() && lines_.front().made != Waiting) {
    if (lines_.front().made == Revision::Written) report_.Line(lines_.front().text, lines_.front().more);
    lines_.pop_front();
  }
}

void MadeRevisionLines::Finish() {
  MakeWaitingRevisions();
  ListDecided();
  // A revision never asked for (its record no longer qualified) is no change.
  lines_.clear();
}
