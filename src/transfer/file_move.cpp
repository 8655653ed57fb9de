// A file list entry moved to the end of another (or the same) area's list.
// The file itself stays where it is on disk; only its listing moves.
#include "transfer/file_move.h"

#include <algorithm>
#include <array>

#include "bbsdata/entry_io.h"
#include "bbsdata/records.h"
#include "panes/pane.h"
#include "dos/dos_error.h"
#include "dos/text_helpers.h"

namespace {

constexpr uint32_t TextBlock = 2048;

// Writes the description text of `h` at byte `at` of the target text file,
// followed by one 0 byte. The text goes whole, in blocks, however long it
// is; what lies outside the source file (a damaged offset or length) is
// written as zero bytes, which end a description early, so the length kept
// in the header still holds.
void AppendDescription(DosFile& from, const FileHeaderRecord& h, DosFile& to, uint64_t at) {
  const uint64_t length = h.textLength();
  const int64_t offset = h.textOffset();
  // Taken before anything is appended: when both panes show one area this is
  // the same file, and the appended bytes are not part of the source.
  const uint64_t sourceSize = FileSizeBytes(from);
  const uint64_t available =
      offset < 0 || uint64_t(offset) >= sourceSize ? 0 : std::min(length, sourceSize - uint64_t(offset));
  std::array<uint8_t, TextBlock> block;
  for (uint64_t done = 0; done < length + 1; done += TextBlock) {
    const uint32_t n = uint32_t(std::min<uint64_t>(TextBlock, length + 1 - done));
    block.fill(0);
    if (done < available) {
      SeekRecord(from, uint64_t(offset) + done);
      BlockRead(from, block.data(), uint32_t(std::min<uint64_t>(n, available - done)));
    }
    SeekRecord(to, at + done);
    if (BlockWrite(to, block.data(), n) != n) ThrowRunTimeError(DosErr::WriteFault, "writing", to.dosName);
  }
}

}  // namespace

void MoveFileEntry(Pane& active, Pane& other, uint32_t s) {
  FileHeaderRecord h;
  // A list that has shrunk under us has no entry here to move.
  if (!ReadEntry(active.mainFile, s, h.data())) return;
  const uint64_t textEnd = FileSizeBytes(other.sideFile);
  AppendDescription(active.sideFile, h, other.sideFile, textEnd);

  FileHeaderRecord moved = h;
  moved.setTextOffset(int32_t(textEnd));
  const uint64_t newIndex = FileSizeRecords(other.mainFile);
  WriteEntry(other.mainFile, newIndex, moved.data());

  // The source is marked on the record as it is now: the BBS may have
  // written it while the copy was made, and only the deleted bit is VARDO's.
  FileHeaderRecord now;
  if (ReadEntry(active.mainFile, s, now.data())) {
    uint8_t flags = now.entryFlags();
    SetBit(5, true, flags);
    now.setEntryFlags(flags);
    WriteEntry(active.mainFile, s, now.data());
  }
  // The appended entry is the list's new last one.
  other.lastIndex = uint16_t(std::min<uint64_t>(newIndex, 0xFFFF));
}
