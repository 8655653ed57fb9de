// #09: the files that are there twice. First by name, from the file lists
// alone; C in the result list compares the listed files on disk by content
// (progress on row 4, Esc stops it) and switches between the two kinds.
// The list marks the first line of each group with the group's size.
#include <string>
#include <vector>

#include "bbsdata/file_base_scan.h"
#include "managers/journaled_operation.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "tools/duplicate_files.h"
#include "tools/found_file.h"
#include "tools/output_window.h"
#include "tools/result_list.h"
#include "tools/tools.h"

namespace {

constexpr uint8_t StatusWidth = 57;
constexpr uint8_t MarkWidth = 5;  // "3x" and a blank, the group's size up to 9999

ShortString Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool ShowScanProgress(ScanPhase phase, uint32_t area, uint32_t count) {
  ShowProgress(4, ShortString(phase == ScanPhase::Reading ? "READING" : "LOOKING AT") + " AREA #" +
                      ZeroFillExact(int32_t(area), 5) + " OF " + ZeroFillExact(int32_t(count), 5) + "   ");
  return !EscapeTyped();
}

bool ShowContentProgress(const ContentProgress& p) {
  const char* doing = p.step == ContentProgress::Looking ? "LOOKING AT FILE " : "COMPARING FILE ";
  ShowProgress(4, Capped(doing + std::to_string(p.done) + " OF " + std::to_string(p.total) + "       ", StatusWidth));
  return !EscapeTyped();
}

// One kind's results as the list keeps them.
struct Kind {
  struct Line {
    FoundFile file{};
    uint32_t groupSize = 0;  // on a group's first line, else 0
    int64_t diskSize = -1;   // by content: the size compared on disk; -1: the listed size
  };
  std::vector<Line> lines;  // the first MaxResultLines
  uint64_t files = 0, groups = 0;
  bool computed = false, stopped = false;

  void Add(const FoundFile& f, uint32_t groupSize, bool first, uint64_t diskSize) {
    if (first) ++groups;
    ++files;
    if (lines.size() < MaxResultLines) lines.push_back({f, first ? groupSize : 0, int64_t(diskSize)});
  }
};

class DuplicateList : public ResultListSource {
 public:
  explicit DuplicateList(const FileBaseScan& s) : scan(s) {}

  Kind names, contents;
  bool showContents = false;

  size_t Count() const override { return Shown().lines.size(); }

  ShortString Title() const override {
    const Kind& k = Shown();
    ShortString title = showContents ? "DUPLICATE CONTENTS: " : "DUPLICATE NAMES: ";
    if (k.files > k.lines.size())
      title += "FIRST " + std::to_string(k.lines.size()) + " OF " + std::to_string(k.files) + " FILES";
    else
      title += Counted(k.files, "FILE", "FILES");
    title += " IN " + Counted(k.groups, "GROUP", "GROUPS");
    if (k.stopped) title += " (STOPPED)";
    return title;
  }

  ShortString Line(size_t i) const override {
    const Kind::Line& l = Shown().lines[i];
    const ShortString mark = l.groupSize ? std::to_string(l.groupSize) + "x" : ShortString();
    const ShortString area = AreaName(l.file.area);
    return PadRight(mark, MarkWidth) +
           (l.diskSize < 0 ? FoundFileLine(l.file, area) : FoundFileLine(l.file, area, uint64_t(l.diskSize)));
  }

  std::optional<ResultEntry> EntryOf(size_t i) const override {
    const FoundFile& f = Shown().lines[i].file;
    return ResultEntry{f.area, f.index};
  }

  void ShowStatus() const override {
    TextColor(7);
    WriteAt(20, 5, showContents ? "C SAME NAMES" : "C SAME CONTENTS (LISTED FILES ON DISK)");
    WriteAt(20, 6, "ENTER SHOW THE ENTRY   ESC BACK TO THE TOOLS");
  }

  bool Key(uint8_t key, size_t) override {
    if (key != 'C') return false;
    showContents = !showContents;
    if (showContents && !contents.computed) ComputeContents();
    return true;
  }

 private:
  void ComputeContents() {
    ClearStatusArea();
    TextColor(7);
    FileBaseScan disk(WithDirectories());
    ContentDuplicates found;
    try {
      found = FindContentDuplicates(disk, ShowScanProgress, ShowContentProgress);
    } catch (const FileBaseUnavailable& e) {
      // Gone since the names were gathered: back to those.
      ShowStatusMessage(e.what());
      showContents = false;
      return;
    }
    contents = Kind{};
    contents.computed = true;
    contents.stopped = found.stopped;
    for (const std::vector<uint32_t>& g : found.groups)
      for (size_t i = 0; i < g.size(); ++i)
        contents.Add(found.files[g[i]], uint32_t(g.size()), i == 0, found.diskSizes[g[i]]);
    // A stopped comparison is not kept: C asks for it anew.
    if (found.stopped) contents.computed = false;
  }

  const Kind& Shown() const { return showContents ? contents : names; }

  ShortString AreaName(uint16_t area) const {
    return area >= 1 && area <= scan.Areas().size() ? scan.Areas()[area - 1].areaName() : ShortString();
  }

  const FileBaseScan& scan;
};

}  // namespace

void DuplicateFiles() {
  ClearStatusArea();
  TextColor(7);
  FileBaseScan scan(ListsOnly());
  DuplicateList list(scan);
  {
    NameDuplicates names;
    ScanOutcome outcome;
    try {
      outcome = GatherNameDuplicates(scan, names, ShowScanProgress);
    } catch (const FileBaseUnavailable& e) {
      ShowStatusMessage(e.what());
      return;
    }
    Kind& k = list.names;
    k.computed = true;
    k.stopped = !outcome.complete;
    names.ForEach([&](const FoundFile& f, uint32_t, uint32_t size, bool first) {
      k.lines.push_back({f, first ? size : 0, -1});
      return k.lines.size() < MaxResultLines;
    });
    k.files = names.FileCount();
    k.groups = names.GroupCount();
  }
  ShowResultList(list);
}
