// The file group numbers of every file area follow a moved group.
#include <algorithm>
#include <vector>

#include "bbsdata/closing_guard.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "platform/keyboard.h"
#include "screen/screen_ops.h"
#include "screen/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

constexpr uint32_t BlockRecords = 512;  // 64 KB of area records per read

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
  std::vector<FileAreaRecord> block(BlockRecords);
  for (uint64_t first = 0;; first += BlockRecords) {
    SeekRecord(files, first);
    const uint32_t got = BlockRead(files, block.data(), BlockRecords);
    for (uint32_t i = 0; i < got; ++i) {
      WriteAt(20, 5, "FIXING GROUP ENTRY in AREA #" + ZeroFillExact(int32_t(first + i + 1), 5));
      PresentThrottled();
      if (NamesGroup(block[i], oldGroup)) RenumberArea(files, first + i, block[i], oldGroup, newGroup);
    }
    if (got < BlockRecords) break;
  }
  CloseFile(files);
}
