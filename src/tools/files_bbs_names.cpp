// #05: every file path that is not on a CD-ROM gets its FILES.BBS list name
// set to its own directory followed by "FILES.BBS". Only FILEPATH.EZY is
// written; no FILES.BBS file is looked at.
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "panes/pane.h"
#include "dos/dos_file.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "tools/made_revision_lines.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"
#include "panes/cursor_bar.h"

namespace {
constexpr size_t PathCapacity = 60;
}

ShortString FilesBbsNameFor(const ShortString& pathText) {
  if (pathText.empty()) return "";
  return Capped(WithBackslash(pathText) + "FILES.BBS", PathCapacity);
}

void SetFilesBbsNames() {
  DosFile paths;
  OpenFileOrDie(paths, SystemPath + "FILEPATH.EZY", OpenMode::ReadWriteDenyNone, FilePathRecord::size);
  OutputReport report;
  MadeRevisionLines lines(report);
  RecordBlocks<FilePathRecord> blocks(paths);
  while (blocks.Next()) {
    for (uint32_t i = 0; i < blocks.Count(); ++i) {
      const uint64_t index = blocks.Index(i);
      const FilePathRecord& seen = blocks[i];
      report.Progress(5, "FIXING FILES.BBS ENTRY IN PATH #" + ZeroFillExact(int32_t(index + 1), 5));
      if (seen.onCdRom()) continue;
      // The new entry follows from the path text and the CD-ROM bit, so the
      // bytes from the path text to the flags are what must still hold.
      const ShortString name = FilesBbsNameFor(seen.pathText());
      ReviseField(
          paths, index, seen, 0, FilePathRecord::PathFlagsAt + 1,
          [&](FilePathRecord& r) {
            r.setFilesBbsName(name);
            return true;
          },
          name.empty() ? nullptr : lines.Expect(UpperCase(name)));
    }
    lines.ListDecided();
  }
  CloseFile(paths);
  lines.Finish();
  report.Draw();
  DrawPaneLines(Panes[1]);
}
