// #10: the add-on's saved download batch, listed four entries at a time in
// the status area. The file alone decides whether there is anything to list.
#include "bbsdata/record_bytes.h"
#include "dos/dos_file.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "tools/tools.h"

namespace {

struct SavedBatchRecord : RecordBytes<192> {
  ShortString text() const { return Str(0, 37); }
  ShortString fileName() const { return Str(38, 12); }
};

}  // namespace

void SavedBatchList() {
  const ShortString name = SystemPath + "dlbatch.pv";
  if (!FileExists(name)) return;
  DosFile batch;
  OpenFileOrDie(batch, name, OpenMode::ReadDenyNone, SavedBatchRecord::size);
  // Record 0 belongs to the file itself. Only whole records are listed: a
  // file cut short, or too short to hold an entry, lists what it holds.
  SavedBatchRecord record;
  if (BlockRead(batch, record.data(), 1) == 1) {
    uint8_t row = 4;
    while (BlockRead(batch, record.data(), 1) == 1) {
      if (row > 7) {
        row = 4;
        ReadKey();
      }
      WriteAt(20, row, PadRight(record.fileName(), 12) + " " + PadRight(record.text(), 20));
      ++row;
    }
  }
  CloseFile(batch);
  ReadKey();
}
