// The uploader rename (#04) over the large file base (bulk_base.h: the name
// on 100,000 of the files, together or spread out), as the tools menu runs
// it, against `cat` reading the same header files once into /dev/null: CPU
// time (user + system), warm cache, medians. The bars: the rename with the
// journal at most 1.5 times cat, the journal at most 40 bytes per changed
// record; the program exits with 1 when one is not met.
//
//   bench_uploader_rename [--runs N] [--layout together|scattered]
//
// Each run renames there and back, so the base stays as it was.
#include "bulk_base.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "tools/tools.h"

namespace {

using namespace bench;

constexpr double Bar = 1.5;
constexpr double JournalBytesBar = 40;

// One rename from `from` to `to` as the tools menu runs it, bare or inside the
// undo journal's bracket; what it cost this process, and (`end`) what its
// end cost: the last batch, the files flushed, the entry marked done.
Cost RenameSeconds(const BulkBase& base, const std::string& from, const std::string& to, bool journaled,
                   Cost* end = nullptr) {
  base.Open();
  SyncCounts::Count();
  ShowScreenImage(TitleScreen);
  PushKeys(from + "\r" + to + "\r");
  const Stopwatch whole;
  // As the program brackets every operation (RunJournaled).
  const HostDirectoryCacheScope directories;
  if (journaled) BeginOperation("CHANGE UPLOADER NAMES");
  RenameUploader();
  const Stopwatch ending;
  if (journaled) EndOperation();
  if (end) *end = ending.Elapsed();
  return whole.Elapsed();
}

bool Measure(Layout layout, int runs) {
  BulkBase base(layout);
  JournalHome home;
  std::vector<Cost> cat, bare, journaled, ends;
  std::vector<double> journalBytes;
  CatSeconds(base.headerFiles);  // warms the cache
  for (int r = 0; r < runs; ++r) {
    cat.push_back(CatSeconds(base.headerFiles));
    bare.push_back(RenameSeconds(base, BulkUploader, BulkRenamed, false));
    bare.push_back(RenameSeconds(base, BulkRenamed, BulkUploader, false));
    base.Open();
    const auto before = FileSizes(JournalDirectory());
    Cost end;
    journaled.push_back(RenameSeconds(base, BulkUploader, BulkRenamed, true, &end));
    ends.push_back(end);
    journalBytes.push_back(double(JournalGrowth(before)));
    journaled.push_back(RenameSeconds(base, BulkRenamed, BulkUploader, true, &end));
    ends.push_back(end);
    fs::remove_all(home.dir + "/vardo");
  }
  const Cost c = Median(cat), b = Median(bare), j = Median(journaled), e = Median(ends);
  std::printf("uploader rename, %s: %zu header files, %llu records, %llu with the name; medians of %d\n",
              LayoutName(layout), base.headerFiles.size(), (unsigned long long)base.files,
              (unsigned long long)base.shaped, runs);
  bool met = true;
  Report("cat of the header files", c, c, "cat", 0);
  Report("uploader rename, journal off", b, c, "cat", 0);
  met &= Report("uploader rename, journal on", j, c, "cat", Bar);
  Report("  of it its end: files flushed, done", e, c, "cat", 0);
  std::printf("  %-44s %9.1f\n", "syncs per run: journal", double(SyncCounts::journal) / double(journaled.size()));
  std::printf("  %-44s %9.1f\n", "syncs per run: BBS files", double(SyncCounts::files) / double(journaled.size()));
  SyncCounts::journal = SyncCounts::files = 0;
  const double perRecord = Median(journalBytes) / double(base.shaped);
  std::printf("  %-44s %9.1f B   (bar %.0f: %s)\n", "journal per changed record", perRecord, JournalBytesBar,
              perRecord <= JournalBytesBar ? "met" : "NOT MET");
  met &= perRecord <= JournalBytesBar;
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  std::vector<Layout> layouts;
  if (!ParseBulkArgs(argc, argv, "bench_uploader_rename", runs, layouts)) return 2;
  bool met = true;
  for (Layout l : layouts) met &= Measure(l, runs);
  return met ? 0 : 1;
}
