// The file list header file of an area moved together with its path: every
// file is set to the path of the new number.
#include "bbsdata/closing_guard.h"
#include "bbsdata/file_names.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "bbsdata/whole_file.h"
#include "dos/text_helpers.h"

void CopyFileHeaders(uint16_t source, uint16_t target) {
  // Creating the target first would empty the source.
  if (source == target) return;
  DosFile out;
  CreateFileOrDie(out, FileListFileName(target, 1), FileHeaderRecord::size);
  ClosingGuard closeOut{out};
  const ShortString from = FileListFileName(source, 1);
  if (CopySourceExists(from)) {
    DosFile in;
    OpenFileOrDie(in, from, OpenMode::ReadWriteDenyNone, FileHeaderRecord::size);
    ClosingGuard closeIn{in};
    RecordBlocks<FileHeaderRecord> blocks(in);
    while (blocks.Next()) {
      for (uint32_t i = 0; i < blocks.Count(); ++i) {
        blocks[i].setPathNumber(target);
        WriteRecord(out, blocks[i].data());  // appended: each write moves the position on
      }
    }
    CloseFile(in);
  }
  CloseFile(out);
}
