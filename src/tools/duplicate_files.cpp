// The duplicates' runs: the scan's entries into the name groups, or the
// files on disk into the comparison of contents.
#include "tools/duplicate_files.h"

#include <string>

#include "dos/text_helpers.h"

namespace {

class NameVisitor : public ScanVisitor {
 public:
  NameVisitor(NameDuplicates& n, const ScanProgress& p) : names(n), progress(p) {}
  bool Progress(ScanPhase phase, uint32_t area, uint32_t count) override {
    // An empty progress function counts as consent, so the scan then goes on.
    return !progress || progress(phase, area, count);
  }
  void Entries(const FileBaseScan&, const ScanArea& area, std::span<const ScanEntry> entries) override {
    for (const ScanEntry& e : entries) names.Add(*e.record, area.number, uint32_t(e.index));
  }

 private:
  NameDuplicates& names;
  const ScanProgress& progress;
};

// The files on disk and the directory each lies in.
class DiskFileVisitor : public ScanVisitor {
 public:
  DiskFileVisitor(ContentDuplicates& o, std::vector<uint32_t>& d, std::vector<FileIdentity>& i, const ScanProgress& p)
      : out(o), directoryOf(d), identities(i), progress(p) {}
  bool Progress(ScanPhase phase, uint32_t area, uint32_t count) override {
    return !progress || progress(phase, area, count);
  }
  // Each file kept adds one element to all four vectors, so one index serves them all; it is also
  // the number EqualContents knows the file by. A push left out of one would pair files with wrong
  // directories or sizes.
  void Entries(const FileBaseScan& scan, const ScanArea& area, std::span<const ScanEntry> entries) override {
    for (const ScanEntry& e : entries) {
      // This test comes first because the next line follows e.directory and uses e.onDisk as an
      // index.
      if (e.record->deleted() || !e.present || !e.directory) continue;
      if (e.directory->listing.Kind(size_t(e.onDisk)) != ListedKind::File) continue;  // links are not followed
      out.files.push_back(FoundFile::Of(*e.record, area.number, uint32_t(e.index)));
      // The pointer's distance from the start of Directories() is the directory's index: the third
      // one gives 2, which dosNameOf later looks up.
      directoryOf.push_back(uint32_t(e.directory - scan.Directories().data()));
      // The true marks a regular file, as the Kind test has just established; without it
      // EqualContents would pass the file over.
      identities.push_back(FileIdentity{e.diskDevice, e.diskInode, e.diskSize, true});
      out.diskSizes.push_back(e.diskSize);
    }
  }

 private:
  ContentDuplicates& out;
  std::vector<uint32_t>& directoryOf;
  std::vector<FileIdentity>& identities;
  const ScanProgress& progress;
};

// Needs a group of at least one file, since group[0] sets the name the others are held against.
bool OneName(const std::vector<FoundFile>& files, const std::vector<uint32_t>& group) {
  const ShortString first = UpperCase(ShortString(files[group[0]].Name()));
  for (uint32_t i : group)
    if (UpperCase(ShortString(files[i].Name())) != first) return false;
  return true;
}

}  // namespace

ScanOutcome GatherNameDuplicates(FileBaseScan& scan, NameDuplicates& names, const ScanProgress& progress) {
  NameVisitor visitor(names, progress);
  const ScanOutcome outcome = scan.Run(visitor);
  // Runs after a stopped scan too, since the groups are formed only here.
  names.Finish();
  return outcome;
}

ContentDuplicates FindContentDuplicates(FileBaseScan& scan, const ScanProgress& progress, const ContentGoOn& goOn) {
  ContentDuplicates out;
  std::vector<uint32_t> directoryOf;
  std::vector<FileIdentity> identities;
  DiskFileVisitor visitor(out, directoryOf, identities, progress);
  out.scan = scan.Run(visitor);
  // Files and sizes gathered so far stay in the result, but groups is empty.
  if (!out.scan.complete) {
    out.stopped = true;
    return out;
  }
  const auto dosNameOf = [&](uint32_t i) {
    return std::string(WithBackslash(scan.Directories()[directoryOf[i]].dosPath)) + std::string(out.files[i].Name());
  };
  ContentGroups groups = EqualContents(identities, dosNameOf, goOn);
  out.stopped = groups.stopped;
  // README.TXT with readme.txt is dropped; add COPY.TXT and all three stay as one group.
  for (std::vector<uint32_t>& g : groups.groups)
    if (!OneName(out.files, g)) out.groups.push_back(std::move(g));
  return out;
}
