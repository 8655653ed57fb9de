// The file group numbers of every file area follow a moved group.
#include <algorithm>
#include <vector>

#include "bbsdata/closing_guard.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

bool NamesGroup(const FileAreaRecord& area, uint16_t group) {
  for (int g = 0; g < 4; ++g)
    if (area.groupNumber(g) == group) return true;
  return false;
}

// Only the four group bytes are written, and only while they still hold
// what the block showed: the BBS may have changed the record since, and
// keeps every byte it wrote.
void RenumberArea(DosFile& files, uint64_t index, const FileAreaRecord& seen, uint16_t oldGroup, uint16_t newGroup) {
  FileAreaRecord changed = seen;
  for (int g = 0; g < 4; ++g)
    if (changed.groupNumber(g) == oldGroup) changed.setGroupNumber(g, uint8_t(newGroup));
  constexpr size_t at = FileAreaRecord::GroupNumbersAt;
  ReviseBytes(files, index * FileAreaRecord::size + at, seen.data() + at, changed.data() + at, 4);
}

}  // namespace

void RenumberGroupReferences(uint16_t oldGroup, uint16_t newGroup) {
  DosFile files;
  OpenFileOrDie(files, SystemPath + "FILES.EZY", OpenMode::ReadWriteDenyNone, FileAreaRecord::size);
  ClosingGuard close{files};
  RecordBlocks<FileAreaRecord> blocks(files);
  while (blocks.Next()) {
    for (uint32_t i = 0; i < blocks.Count(); ++i) {
      WriteAt(20, 5, "FIXING GROUP ENTRY in AREA #" + ZeroFillExact(int32_t(blocks.Index(i) + 1), 5));
      PresentThrottled();
      if (NamesGroup(blocks[i], oldGroup)) RenumberArea(files, blocks.Index(i), blocks[i], oldGroup, newGroup);
    }
  }
  CloseFile(files);
}
