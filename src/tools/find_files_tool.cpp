// #07: find files anywhere in the file base. A name pattern and words are
// asked in the status area, the search runs with its progress on row 4 (Esc
// stops it and keeps what it found), and what it found goes into the result
// list, from where Enter shows each entry in the FILE-MANAGER.
#include <string>
#include <vector>

#include "bbsdata/file_base_scan.h"
#include "managers/journaled_operation.h"
#include "terminal/video.h"
#include "screen/line_edit.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "tools/file_find.h"
#include "tools/find_match.h"
#include "tools/found_file.h"
#include "tools/output_window.h"
#include "tools/result_list.h"
#include "tools/tools.h"

namespace {

constexpr uint8_t StatusWidth = 57;
constexpr uint8_t PatternLength = 12, WordsLength = 60;
// The fields start at column 30 and end before the status area's edge (76).
constexpr uint8_t PatternWindow = PatternLength + 1, WordsWindow = 47;

ShortString Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool ShowFindProgress(ScanPhase, uint32_t area, uint32_t count) {
  ShowProgress(4, "SEARCHING AREA #" + ZeroFillExact(int32_t(area), 5) + " OF " + ZeroFillExact(int32_t(count), 5));
  return !EscapeTyped();
}

class FoundList : public ResultListSource {
 public:
  FoundList(const FileBaseScan& s, ShortString q) : scan(s), query(std::move(q)) {}

  void Add(const FoundFile& f) {
    if (kept.size() < MaxResultLines) kept.push_back(f);
  }
  void Finish(const FindOutcome& o) { outcome = o; }

  size_t Count() const override { return kept.size(); }

  ShortString Title() const override {
    ShortString title = "FIND " + query + ": ";
    if (outcome.files > kept.size())
      title += "FIRST " + std::to_string(kept.size()) + " OF " + std::to_string(outcome.files) + " FILES";
    else
      title += Counted(outcome.files, "FILE", "FILES");
    title += " IN " + Counted(outcome.areas, "AREA", "AREAS");
    if (!outcome.complete) title += " (STOPPED)";
    return title;
  }

  ShortString Line(size_t i) const override { return FoundFileLine(kept[i], AreaName(kept[i].area)); }

  std::optional<ResultEntry> EntryOf(size_t i) const override { return ResultEntry{kept[i].area, kept[i].index}; }

  void ShowStatus() const override {
    TextColor(7);
    if (!outcome.complete)
      WriteAt(20, 4,
              Capped("STOPPED: " + std::to_string(outcome.areasDone) + " OF " +
                         Counted(outcome.areaCount, "AREA", "AREAS") + " SEARCHED",
                     StatusWidth));
    WriteAt(20, 6, "ENTER SHOW THE ENTRY   ESC BACK TO THE TOOLS");
  }

 private:
  ShortString AreaName(uint16_t area) const {
    return area >= 1 && area <= scan.Areas().size() ? scan.Areas()[area - 1].areaName() : ShortString();
  }

  const FileBaseScan& scan;
  ShortString query;  // as the title shows it
  std::vector<FoundFile> kept;
  FindOutcome outcome;
};

}  // namespace

void FindFiles() {
  WriteAt(20, 5, "    FIND:");
  GotoXY(30, 5);
  bool accepted = false;
  const ShortString pattern = LineEdit("", PatternLength, &accepted, PatternWindow);
  if (!accepted) return;
  WriteAt(20, 6, "    TEXT:");
  GotoXY(30, 6);
  const ShortString words = LineEdit("", WordsLength, nullptr, WordsWindow);
  const FindQuery query(pattern, words);
  if (query.pattern.Empty() && query.words.Empty()) return;  // nothing asked for

  FileBaseScan scan(ListsOnly());
  ShortString shown = pattern;
  if (!query.words.Empty()) shown += (pattern.empty() ? "" : " ") + ShortString("\"") + TrimRight(words) + "\"";
  FoundList list(scan, shown);
  try {
    list.Finish(RunFind(
        scan, query, [&](const FoundFile& f) { list.Add(f); }, ShowFindProgress));
  } catch (const FileBaseUnavailable& e) {
    ShowStatusMessage(e.what());
    return;
  }
  ShowResultList(list);
}
