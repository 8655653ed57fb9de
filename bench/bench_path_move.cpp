// A path move over the large file base (bulk_base.h: the moved path named
// by 100,000 of the files, together or spread out) and its undo, against
// `cat` reading the same header files once into /dev/null, in CPU time
// (user + system), warm cache, medians. The bars: the move with the journal
// at most 1.5 times cat, its undo at most the move, the journal at most 40
// bytes per changed record; the program exits with 1 when one is not met.
//
//   bench_path_move [--runs N] [--layout together|scattered]
//
// The bare move goes from path 3 to the free path 15 and back; the journaled
// one goes there and its undo brings it back, so the base stays as it was.
#include "bulk_base.h"
#include "managers/manager_loop.h"
#include "panes/pane.h"
#include "panes/pane_open.h"
#include "transfer/transfer.h"

namespace {

using namespace bench;

constexpr double Bar = 1.5;
constexpr double JournalBytesBar = 40;

void Place(Pane& pane, uint16_t index) {
  pane.topIndex = uint16_t(index - index % 10);
  pane.cursorLine = uint8_t(index % 10);
}

// What one F6 on the path view from path `from` to path `to` cost, bare or
// inside the undo journal's bracket as the file manager runs it; `end` gets
// what its end cost (the last batch, every changed file flushed, done).
Cost MoveSeconds(const BulkBase& base, uint16_t from, uint16_t to, bool journaled, Cost* end = nullptr) {
  base.Open();
  SyncCounts::Count();
  OpenPane(Panes[0], FilePaths);
  OpenPane(Panes[1], FilePaths);
  ActivePane = 0;
  Place(Panes[0], uint16_t(from - 1));
  Place(Panes[1], uint16_t(to - 1));
  const Stopwatch whole;
  // As the program brackets every operation (RunJournaled).
  const HostDirectoryCacheScope directories;
  if (journaled) BeginOperation("MOVE PATH");
  DrawTransferResult(MoveEntry(Panes[0], Panes[1], Single), Panes[0], Panes[1]);
  const Stopwatch ending;
  if (journaled) EndOperation();
  if (end) *end = ending.Elapsed();
  const Cost spent = whole.Elapsed();
  ClosePane(Panes[0]);
  ClosePane(Panes[1]);
  return spent;
}

// What undoing the newest operation as U does it cost: the entry found and
// checked (before the question), then read again and undone.
Cost UndoSeconds(const BulkBase& base, UndoOutcome& outcome) {
  base.Open();
  SyncCounts::Count();
  JournalOperation op;
  const Stopwatch whole;
  if (!NewestUndoable(op)) {
    std::fprintf(stderr, "bench_path_move: nothing to undo\n");
    std::exit(2);
  }
  outcome = UndoOperation(op);
  return whole.Elapsed();
}

bool Measure(Layout layout, int runs) {
  BulkBase base(layout);
  JournalHome home;
  std::vector<Cost> cat, bare, journaled, undo, ends;
  std::vector<double> journalBytes, undoBytes;
  uint64_t moveFiles = 0;
  UndoOutcome outcome;
  CatSeconds(base.headerFiles);  // warms the cache
  for (int r = 0; r < runs; ++r) {
    cat.push_back(CatSeconds(base.headerFiles));
    bare.push_back(MoveSeconds(base, BulkPath, BulkFreePath, false));
    bare.push_back(MoveSeconds(base, BulkFreePath, BulkPath, false));
    base.Open();
    const auto before = FileSizes(JournalDirectory());
    Cost end;
    SyncCounts::files = 0;
    journaled.push_back(MoveSeconds(base, BulkPath, BulkFreePath, true, &end));
    moveFiles = SyncCounts::files;
    ends.push_back(end);
    journalBytes.push_back(double(JournalGrowth(before)));
    const auto beforeUndo = FileSizes(JournalDirectory());
    undo.push_back(UndoSeconds(base, outcome));
    undoBytes.push_back(double(JournalGrowth(beforeUndo)));
    fs::remove_all(home.dir + "/vardo");
  }
  const Cost c = Median(cat), b = Median(bare), j = Median(journaled), u = Median(undo), e = Median(ends);
  std::printf("path move, %s: %zu header files, %llu records, %llu in the moved path; medians of %d\n",
              LayoutName(layout), base.headerFiles.size(), (unsigned long long)base.files,
              (unsigned long long)base.shaped, runs);
  bool met = true;
  Report("cat of the header files", c, c, "cat", 0);
  Report("path move, journal off", b, c, "cat", 0);
  met &= Report("path move, journal on", j, c, "cat", Bar);
  Report("  of it its end: files flushed, done", e, c, "cat", 0);
  std::printf("  %-44s %9llu\n", "BBS files flushed by the move", (unsigned long long)moveFiles);
  met &= Report("undo of the path move", u, j, "the move", 1.0);
  Report("undo of the path move", u, c, "cat", 0);
  const double perRecord = Median(journalBytes) / double(base.shaped);
  std::printf("  %-44s %9.1f B   (bar %.0f: %s)\n", "journal of the move per changed record", perRecord,
              JournalBytesBar, perRecord <= JournalBytesBar ? "met" : "NOT MET");
  met &= perRecord <= JournalBytesBar;
  std::printf("  %-44s %9.1f B\n", "journal of the undo per restored record",
              outcome.restored ? Median(undoBytes) / double(outcome.restored) : 0.0);
  std::printf("  undo restored %u, skipped %u\n", outcome.restored, outcome.skipped);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  std::vector<Layout> layouts;
  if (!ParseBulkArgs(argc, argv, "bench_path_move", runs, layouts)) return 2;
  bool met = true;
  for (Layout l : layouts) met &= Measure(l, runs);
  return met ? 0 : 1;
}
