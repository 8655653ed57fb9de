// #06: a text replaced by another in the directory of every file path, for a
// file base that moved to another drive or directory. Only the path text
// changes; the FILES.BBS names can be rebuilt with #05 afterwards.
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "journal/undo_journal.h"
#include "panes/pane.h"
#include "dos/dos_file.h"
#include "screen/line_edit.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "tools/made_revision_lines.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"
#include "panes/cursor_bar.h"

namespace {
// Asks for two texts, then walks the path file block by block and rewrites the paths that contain
// the first one. ReplacedPath works out the new text and runs twice for a match: on the record in
// the block, to pick the candidates, and again on the record ReviseField hands over for the write.
// Changed paths go to the report, which is drawn at the end.
constexpr size_t PathCapacity = 60;
}

std::optional<ShortString> ReplacedPath(const ShortString& pathText, const ShortString& search,
                                        const ShortString& replacement) {
  // An empty search text occurs nowhere.
  if (pathText.empty() || search.empty()) return std::nullopt;
  // Only the first occurrence is replaced: with "OLD" to "NEW", "C:\OLD\OLD" becomes "C:\NEW\OLD".
  const size_t at = pathText.find(search);
  if (at == ShortString::npos) return std::nullopt;
  // A longer replacement can push the path past its field, hence the cap of 60 characters.
  return Capped(pathText.substr(0, at) + replacement + pathText.substr(at + search.size()), PathCapacity);
}

void ReplaceInPaths() {
  WriteAt(20, 5, "STRING......:");
  ShortString search = LineEdit("", 35);
  WriteAt(20, 6, "REPLACE WITH:");
  const ShortString replacement = LineEdit("", 35);
  search = UpperCase(search);
  DetailOperationTitle(search + " to " + replacement);

  DosFile paths;
  OpenFileOrDie(paths, SystemPath + "filepath.ezy", OpenMode::ReadWriteDenyNone, FilePathRecord::size);
  OutputReport report;
  MadeRevisionLines lines(report);
  RecordBlocks<FilePathRecord> blocks(paths);
  while (blocks.Next()) {
    for (uint32_t i = 0; i < blocks.Count(); ++i) {
      const uint64_t index = blocks.Index(i);
      const FilePathRecord& seen = blocks[i];
      report.Progress(7, "SEARCHING IN PATH-ENTRY #" + ZeroFillExact(int32_t(index + 1), 5));
      // The text it becomes follows from the path text as seen, which the revision must still find.
      const auto replaced = ReplacedPath(seen.pathText(), search, replacement);
      if (!replaced) continue;
      Revision* made = lines.Expect("changed ", UpperCase(*replaced));
      ReviseField(
          paths, index, seen, FilePathRecord::PathTextAt, PathCapacity + 1,
          [&](FilePathRecord& r) {
            r.setPathText(*replaced);
            return true;
          },
          made);
    }
    lines.ListDecided();
  }
  CloseFile(paths);
  lines.Finish();
  report.Draw();
  DrawPaneLines(Panes[1]);
}
