// The find over the scan: names first, the area's text file read whole the
// first time an entry of the area needs its description.
#include "tools/file_find.h"

#include <vector>

#include "bbsdata/file_names.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"

namespace {

// One visitor serves the whole scan. Its text and both flags outlive a call of Entries, so an
// area's entries may come in several spans without a second read or a second count of the area.
class FindVisitor : public ScanVisitor {
 public:
  FindVisitor(const FindQuery& q, const std::function<void(const FoundFile&)>& f, const ScanProgress& p, FindOutcome& o)
      : query(q), found(f), progress(p), outcome(o) {}

  bool Progress(ScanPhase phase, uint32_t area, uint32_t count) override {
    // An empty progress function lets the scan run on.
    return !progress || progress(phase, area, count);
  }

  void AreaStart(const FileBaseScan&, const ScanArea&) override {
    // The old area's bytes stay in the buffer; clearing this flag is what keeps them from being
    // matched against the new area's entries.
    textRead = false;
    foundHere = false;
  }

  void Entries(const FileBaseScan&, const ScanArea& area, std::span<const ScanEntry> entries) override {
    for (const ScanEntry& e : entries) {
      const FileHeaderRecord& r = *e.record;
      if (!query.NameMatches(r)) continue;
      if (query.NeedsText()) {
        if (!textRead) ReadText(area.number);
        if (!query.TextMatches(r, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()))) continue;
      }
      found(FoundFile::Of(r, area.number, uint32_t(e.index)));
      ++outcome.files;
      // Three hits in one area add 3 to files but 1 to areas.
      if (!foundHere) ++outcome.areas;
      foundHere = true;
    }
  }

 private:
  // The area's text file whole, as it is now; missing or unreadable: no text.
  void ReadText(uint16_t area) {
    // Set before the open, so a file that fails is tried once per area, not again for each entry.
    textRead = true;
    text.clear();
    DosFile f;
    if (OpenFile(f, FileListFileName(area, 2), OpenMode::ReadDenyNone, 1) != 0) return;
    try {
      text.resize(size_t(FileSizeBytes(f)));
      size_t got = 0;
      while (got < text.size()) {
        // Capping a read at 1 GB keeps the count within 32 bits.
        const uint32_t n = BlockRead(f, text.data() + got, uint32_t(std::min<size_t>(text.size() - got, 1u << 30)));
        if (n == 0) break;
        got += n;
      }
      // If the file shrank after it was measured, say 100 bytes expected and 60 read, the unread
      // tail is cut off.
      text.resize(got);
    } catch (const RunTimeError&) {
      // A read error drops the part already read, and the search goes on.
      text.clear();
    }
    CloseFile(f);
  }

  const FindQuery& query;
  const std::function<void(const FoundFile&)>& found;
  const ScanProgress& progress;
  FindOutcome& outcome;
  std::vector<uint8_t> text;
  bool textRead = false, foundHere = false;
};

}  // namespace

FindOutcome RunFind(FileBaseScan& scan, const FindQuery& query, const std::function<void(const FoundFile&)>& found,
                    const ScanProgress& progress) {
  // The visitor counts files and areas in here while the scan runs; the other three fields are
  // copied afterwards.
  FindOutcome outcome;
  FindVisitor visitor(query, found, progress, outcome);
  const ScanOutcome s = scan.Run(visitor);
  outcome.areaCount = s.areaCount;
  outcome.areasDone = s.areasDone;
  outcome.complete = s.complete;
  return outcome;
}
