// #08: the file base held against the disk. The check runs with its progress
// on row 4 (Esc stops it and keeps what it found), its findings go into the
// result list, and O, B, S, A and R there make the five fixes, each after a Y
// and each one journaled operation.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "managers/journaled_operation.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "tools/file_base_check.h"
#include "tools/file_base_fixes.h"
#include "tools/output_window.h"
#include "tools/result_list.h"
#include "tools/tools.h"

namespace {

// The status lines start at column 20, so a text cut to this width ends at column 76.
constexpr uint8_t StatusWidth = 57;

ShortString Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool ShowCheckProgress(ScanPhase phase, uint32_t area, uint32_t count) {
  ShowProgress(4, ShortString(phase == ScanPhase::Reading ? "READING" : "CHECKING") + " AREA #" +
                      ZeroFillExact(int32_t(area), 5) + " OF " + ZeroFillExact(int32_t(count), 5));
  return !EscapeTyped();
}

// The outcome of a fix in pieces, which the status rows join with ", ".
std::vector<ShortString> OutcomeText(const FixOutcome& o) {
  std::vector<ShortString> text{std::to_string(o.changed) + " CHANGED"};
  if (o.alreadySo) text.push_back(std::to_string(o.alreadySo) + " ALREADY SO");
  if (o.leftAlone) text.push_back(std::to_string(o.leftAlone) + " CHANGED SINCE - LEFT ALONE");
  if (o.tooLarge) text.push_back(std::to_string(o.tooLarge) + " OVER 2 GB - SIZE FIELD CANNOT HOLD IT");
  if (o.cannot) text.push_back(std::to_string(o.cannot) + " CANNOT BE LISTED");
  return text;
}

// Pieces joined on rows of StatusWidth: `gap` between two on one row, `mark`
// at the end of a row the next piece does not fit on. At least one row.
void Pack(std::vector<ShortString>& rows, const std::vector<ShortString>& pieces, const char* gap, const char* mark) {
  const size_t gapSize = std::strlen(gap), markSize = std::strlen(mark);
  ShortString row;
  bool started = false;
  for (const ShortString& piece : pieces) {
    if (started && row.size() + gapSize + piece.size() <= StatusWidth) {
      row += gap + piece;
      continue;
    }
    if (started) rows.push_back(row + mark);
    row = Capped(piece, uint8_t(StatusWidth - markSize));
    started = true;
  }
  rows.push_back(row);
}

class CheckList : public ResultListSource {
 public:
  explicit CheckList(CheckReport& r)
      : report(r),
        message{r.complete ? "CHECKED " + Counted(r.areaCount, "AREA", "AREAS")
                           : "STOPPED: " + std::to_string(r.areasDone) + " OF " +
                                 Counted(r.areaCount, "AREA", "AREAS") + " CHECKED"} {}

  size_t Count() const override { return report.findings.size(); }

  ShortString Title() const override {
    ShortString title = "CHECK: " + Counted(report.findings.size(), "FINDING", "FINDINGS") + " IN ";
    if (report.complete) return title + Counted(report.areaCount, "AREA", "AREAS");
    return title + std::to_string(report.areasDone) + " OF " + Counted(report.areaCount, "AREA", "AREAS") +
           " (STOPPED)";
  }

  ShortString Line(size_t i) const override {
    const FindingFields f = FieldsOf(report, report.findings[i]);
    const ShortString area = f.area ? "#" + ZeroFillExact(f.area, 5) : ShortString(6, ' ');
    return PadRight(f.kind, 10) + " " + area + " " + PadRight(f.file, 12) + " " +
           (f.detail.empty() ? f.path : f.detail);
  }

  std::optional<ResultEntry> EntryOf(size_t i) const override {
    const Finding& f = report.findings[i];
    // Without an entry there is nothing for Enter to show; the record index of such a finding is
    // not a real one.
    if (!NamesEntry(f.kind)) return std::nullopt;
    return ResultEntry{f.area, f.record};
  }

  void ShowStatus() const override {
    TextColor(7);
    const std::vector<ShortString> rows =
        CheckStatusRows(message, report.Count(FindingKind::Missing), report.Count(FindingKind::Back),
                        report.Count(FindingKind::Size), FixCount(report, CheckFix::Adopt));
    for (size_t i = 0; i < rows.size(); ++i) WriteAt(20, uint8_t(4 + i), rows[i]);
  }

  bool Key(uint8_t key, size_t) override {
    CheckFix fix;
    switch (key) {
      case 'O': fix = CheckFix::MarkOffline; break;
      case 'B': fix = CheckFix::ClearOffline; break;
      case 'S': fix = CheckFix::SetSizes; break;
      case 'A': fix = CheckFix::Adopt; break;
      case 'R': fix = CheckFix::RemoveMissing; break;
      default: return false;
    }
    const size_t count = FixCount(report, fix);
    if (count == 0) {
      message = {ShortString("NO ") + FindingWord(FixedKind(fix)) + " FINDINGS IN THE LIST"};
      return true;
    }
    const ShortString title = FixTitle(fix, count);
    ClearStatusArea();
    WriteAt(20, 4, Capped(title + "? Y/N", StatusWidth));
    WaitForKey();
    uint8_t answer = ReadKey();
    if (answer == 0) ReadKey();  // an extended key is no answer
    if (answer != 'Y' && answer != 'y') {
      message.clear();
      return true;
    }
    FixOutcome outcome;
    if (RunJournaled("CHECK: " + title, [&] { outcome = ApplyCheckFix(report, fix); }))
      message = OutcomeText(outcome);
    else
      message.clear();
    return true;
  }

 private:
  CheckReport& report;
  std::vector<ShortString> message;  // the outcome of the last fix, or how far the check got, in pieces
};

}  // namespace

std::vector<ShortString> CheckStatusRows(const std::vector<ShortString>& message, uint64_t missing, uint64_t back,
                                         uint64_t sizes, uint64_t extra) {
  constexpr size_t Rows = 4;
  std::vector<ShortString> rows, fixes;
  Pack(rows, message, ", ", ",");
  Pack(fixes,
       {"O OFFLINE (" + std::to_string(missing) + " MISSING)", "R REMOVE",
        "B ONLINE (" + std::to_string(back) + " BACK)", "S SIZES (" + std::to_string(sizes) + ")",
        "A ADOPT (" + std::to_string(extra) + " EXTRA)"},
       "  ", "");
  // Where four rows are too few the keys give way first, then the message's
  // later rows: the counts of the fixes on offer matter most.
  rows.resize(std::min(rows.size(), Rows - fixes.size()));
  rows.insert(rows.end(), fixes.begin(), fixes.end());
  if (rows.size() < Rows) rows.push_back("ENTER SHOW THE ENTRY   ESC BACK TO THE TOOLS");
  return rows;
}

void CheckFileBaseAgainstDisk() {
  ClearStatusArea();
  CheckReport report;
  try {
    report = RunFileBaseCheck(ShowCheckProgress, PackedToday());
  } catch (const FileBaseUnavailable& e) {
    ShowStatusMessage(e.what());
    return;
  }
  CheckList list(report);
  ShowResultList(list);
}
