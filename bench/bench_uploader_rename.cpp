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
// undo journal's bracket; the CPU time of this process.
double RenameSeconds(const BulkBase& base, const std::string& from, const std::string& to, bool journaled) {
  base.Open();
  ShowScreenImage(TitleScreen);
  PushKeys(from + "\r" + to + "\r");
  const double before = CpuOf(RUSAGE_SELF);
  // As the program brackets every operation (RunJournaled).
  const HostDirectoryCacheScope directories;
  if (journaled) BeginOperation("CHANGE UPLOADER NAMES");
  RenameUploader();
  if (journaled) EndOperation();
  return CpuOf(RUSAGE_SELF) - before;
}

bool Measure(Layout layout, int runs) {
  BulkBase base(layout);
  JournalHome home;
  std::vector<double> cat, bare, journaled, journalBytes;
  CatSeconds(base.headerFiles);  // warms the cache
  for (int r = 0; r < runs; ++r) {
    cat.push_back(CatSeconds(base.headerFiles));
    bare.push_back(RenameSeconds(base, BulkUploader, BulkRenamed, false));
    bare.push_back(RenameSeconds(base, BulkRenamed, BulkUploader, false));
    base.Open();
    const auto before = FileSizes(JournalDirectory());
    journaled.push_back(RenameSeconds(base, BulkUploader, BulkRenamed, true));
    journalBytes.push_back(double(JournalGrowth(before)));
    journaled.push_back(RenameSeconds(base, BulkRenamed, BulkUploader, true));
    fs::remove_all(home.dir + "/vardo");
  }
  const double c = Median(cat), b = Median(bare), j = Median(journaled);
  std::printf("uploader rename, %s: %zu header files, %llu records, %llu with the name; medians of %d\n",
              LayoutName(layout), base.headerFiles.size(), (unsigned long long)base.files,
              (unsigned long long)base.shaped, runs);
  bool met = true;
  Report("cat of the header files", c, c, "cat", 0);
  Report("uploader rename, journal off", b, c, "cat", 0);
  met &= Report("uploader rename, journal on", j, c, "cat", Bar);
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
