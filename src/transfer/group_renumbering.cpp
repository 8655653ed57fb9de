// The file group numbers of every file area follow a moved group.
#include <algorithm>
#include <vector>

#include "bbsdata/closing_guard.h"
#include "bbsdata/entry_io.h"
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

// The BBS may have changed the record since the block was read: only the
// group bytes of a fresh copy are changed.
void RenumberArea(DosFile& files, uint64_t index, uint16_t oldGroup, uint16_t newGroup) {
  FileAreaRecord fresh;
  if (!ReadEntry(files, index, fresh.data()) || !NamesGroup(fresh, oldGroup)) return;
  for (int g = 0; g < 4; ++g)
    if (fresh.groupNumber(g) == oldGroup) fresh.setGroupNumber(g, uint8_t(newGroup));
  WriteEntry(files, index, fresh.data());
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
      if (NamesGroup(block[i], oldGroup)) RenumberArea(files, first + i, oldGroup, newGroup);
    }
    if (got < BlockRecords) break;
  }
  CloseFile(files);
}
