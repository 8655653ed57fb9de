// The file list header file of an area moved together with its path: every
// file is set to the path of the new number.
#include <vector>

#include "bbsdata/closing_guard.h"
#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "bbsdata/whole_file.h"
#include "screen/text_helpers.h"

namespace {

constexpr uint32_t BlockRecords = 512;

}  // namespace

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
    std::vector<FileHeaderRecord> block(BlockRecords);
    for (;;) {
      const uint32_t got = BlockRead(in, block.data(), BlockRecords);
      for (uint32_t i = 0; i < got; ++i) {
        block[i].setPathNumber(target);
        WriteRecord(out, block[i].data());  // appended: each write moves the position on
      }
      if (got < BlockRecords) break;
    }
    CloseFile(in);
  }
  CloseFile(out);
}
