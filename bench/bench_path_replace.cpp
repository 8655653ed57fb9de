// The path search and replace (#06) over the large file base's 2,000 paths
// (every used path but the CD-ROM one changes), as the tools menu runs it,
// against `cat` reading FILEPATH.EZY once into /dev/null: CPU time (user +
// system), warm cache, medians. The tool reads nothing but FILEPATH.EZY, so
// cat's own start-up is most of the reference; the figure against cat of the
// header files puts it beside the other bulk repairs.
//
//   bench_path_replace [--runs N]
//
// Each run replaces there and back, so the base stays as it was.
#include "bulk_base.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "tools/tools.h"

namespace {

using namespace bench;

const std::string Search = "\\FILES\\", Replacement = "\\FILEZ\\";

// One replace, bare or journaled; `end` gets what its end cost (the last
// batch, FILEPATH.EZY flushed, the entry marked done).
Cost ReplaceSeconds(const BulkBase& base, const std::string& from, const std::string& to, bool journaled,
                    Cost* end = nullptr) {
  base.Open();
  ShowScreenImage(TitleScreen);
  PushKeys(from + "\r" + to + "\r");
  const Stopwatch whole;
  // As the program brackets every operation (RunJournaled).
  const HostDirectoryCacheScope directories;
  if (journaled) BeginOperation("REPLACE IN PATHS");
  ReplaceInPaths();
  const Stopwatch ending;
  if (journaled) EndOperation();
  if (end) *end = ending.Elapsed();
  return whole.Elapsed();
}

// Path records whose text holds `text`.
uint64_t PathsHolding(const BulkBase& base, const std::string& text) {
  std::ifstream in(base.dir / "FILEPATH.EZY", std::ios::binary);
  uint64_t n = 0;
  FilePathRecord r;
  while (in.read(reinterpret_cast<char*>(r.data()), FilePathRecord::size))
    if (r.pathText().find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  std::vector<Layout> layouts;
  if (!ParseBulkArgs(argc, argv, "bench_path_replace", runs, layouts)) return 2;
  BulkBase base(Layout::Together);
  JournalHome home;
  const std::vector<std::string> paths{(base.dir / "FILEPATH.EZY").string()};
  const uint64_t changed = PathsHolding(base, Search);
  std::vector<Cost> cat, catHeaders, bare, journaled, ends;
  std::vector<double> journalBytes;
  CatSeconds(paths);
  CatSeconds(base.headerFiles);
  for (int r = 0; r < runs; ++r) {
    cat.push_back(CatSeconds(paths));
    catHeaders.push_back(CatSeconds(base.headerFiles));
    bare.push_back(ReplaceSeconds(base, Search, Replacement, false));
    bare.push_back(ReplaceSeconds(base, Replacement, Search, false));
    base.Open();
    const auto before = FileSizes(JournalDirectory());
    Cost end;
    journaled.push_back(ReplaceSeconds(base, Search, Replacement, true, &end));
    ends.push_back(end);
    journalBytes.push_back(double(JournalGrowth(before)));
    journaled.push_back(ReplaceSeconds(base, Replacement, Search, true, &end));
    ends.push_back(end);
    fs::remove_all(home.dir + "/vardo");
  }
  const Cost c = Median(cat), ch = Median(catHeaders), b = Median(bare), j = Median(journaled), e = Median(ends);
  std::printf("path replace: %llu of the paths changed; medians of %d\n", (unsigned long long)changed, runs);
  Report("cat of FILEPATH.EZY", c, c, "cat", 0);
  Report("path replace, journal off", b, c, "cat", 0);
  Report("path replace, journal on", j, c, "cat", 0);
  Report("path replace, journal on", j, ch, "cat headers", 0);
  Report("  of it its end: the file flushed, done", e, c, "cat", 0);
  std::printf("  %-44s %9.1f B\n", "journal per changed record",
              changed ? Median(journalBytes) / double(changed) : 0.0);
  return 0;
}
