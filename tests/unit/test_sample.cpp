// The sample installation: sizes, counts and records read back through the program's own accessors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "dos/drives.h"
#include "sample_writer.h"
#include "bbsdata/installation.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A finding as the comparisons below see it: kind word, area, entry, path, file.
using Finding = std::tuple<std::string, int, int, int, std::string>;

// Sample installations are written into a temporary directory and read back through the record
// accessors, the configuration and the drive mapping. ScanFileBase compares the lists with the
// disk on its own and returns a set of findings, which must be empty for a clean sample and equal
// to the writer's returned list for a planted one; Of brings that list into the same form. The
// order is to write the sample, then call LoadConfiguration, then use the functions that build
// file names from the global configuration. SetUp and TearDown reset that global state around each
// test.
Finding Of(const SamplePlantedFinding& f) { return {SampleFindingWord(f.kind), f.area, f.entry, f.path, f.file}; }

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

template <class R>
std::vector<R> Records(const std::string& hostFile) {
  const std::string all = ReadHostFile(hostFile);
  // The division drops a partial record at the end; a file shorter than one record gives an empty
  // vector.
  std::vector<R> out(all.size() / R::size);
  for (size_t i = 0; i < out.size(); ++i) std::memcpy(out[i].data(), all.data() + i * R::size, R::size);
  return out;
}

// A packed date after today; FFFFh and other impossible dates are no date.
bool AfterToday(uint16_t packed) {
  // Month and day count from 1 here. FFFFh has month 15 and is turned away by the range check, as
  // is a day of 0.
  const int month = (packed >> 5) & 15, day = packed & 31;
  if (month < 1 || month > 12 || day < 1) return false;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Year, month and day run from the high bits down, so packed dates compare like plain numbers. 7
  // March 1995 is 15 * 512 + 3 * 32 + 7 = 7783. The comparison is strict: today's date is not in
  // the future.
  const int today = ((t.tm_year + 1900 - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday;
  return packed > today;
}

// The file base held against the disk from first principles, to show what
// the writer's promise means: the clean sample has no finding, the planted
// one exactly those it lists. Paths are looked up through the program's own
// drive mapping; names are matched without regard to case, as DOS did.
std::set<Finding> ScanFileBase(const std::string& hostDir) {
  // A set keeps one copy of equal findings, so two bad group numbers in one area count once.
  std::set<Finding> found;
  const auto paths = Records<FilePathRecord>(hostDir + "/FILEPATH.EZY");
  const auto areas = Records<FileAreaRecord>(hostDir + "/FILES.EZY");
  const auto groups = Records<GroupRecord>(hostDir + "/FILEGRP.EZY");
  // Path numbers start at 1 and lie in record p - 1. The range is tested first so that a damaged
  // number, or 0, never indexes the vector.
  auto usedPath = [&](int p) { return p >= 1 && p <= int(paths.size()) && !paths[size_t(p - 1)].pathText().empty(); };
  // The regular files of every used path's directory, by upper-case name.
  std::vector<std::map<std::string, uintmax_t>> files(paths.size() + 1);
  // One slot more than there are paths, so that path numbers index directly. A path stays false
  // here when it is unused or its directory cannot be read.
  std::vector<bool> listable(paths.size() + 1, false);
  // Path and upper-case name of each entry that accounts for a file. The last loop reports files
  // missing from this set, so it must be filled from all areas first.
  std::set<std::pair<int, std::string>> named;
  for (int p = 1; p <= int(paths.size()); ++p) {
    if (!usedPath(p)) continue;
    std::error_code ec;
    fs::directory_iterator it(HostPath(paths[size_t(p - 1)].pathText()), ec);
    // An unreadable directory gives one finding for the path. Its entries are then passed over
    // below instead of each being reported as missing.
    if (ec) {
      found.insert({"NODIR", 0, -1, p, ""});
      continue;
    }
    listable[size_t(p)] = true;
    for (const auto& e : it)
      if (e.is_regular_file() && !e.is_symlink()) files[size_t(p)][Upper(e.path().filename().string())] = e.file_size();
  }
  for (int area = 1; area <= int(areas.size()); ++area) {
    const FileAreaRecord& a = areas[size_t(area - 1)];
    if (a.areaName().empty()) continue;
    // The area's entries are still checked after this, because each of them carries its own path
    // number.
    if (!usedPath(a.pathNumber())) found.insert({"AREAPATH", area, -1, a.pathNumber(), ""});
    for (int i = 0; i < 4; ++i) {
      const int g = a.groupNumber(i);
      // Group 0 means no group. Other numbers index the records directly, unlike areas and paths:
      // group 1 is the second record.
      if (g != 0 && (g >= int(groups.size()) || groups[size_t(g)].groupName().empty()))
        found.insert({"GROUP", area, -1, 0, ""});
    }
    const auto headers = Records<FileHeaderRecord>(HostPath(FileListFileName(uint16_t(area), 1)));
    struct stat text {};
    // Without a text file the size is 0, so an entry with any text is reported.
    const off_t textSize = ::stat(HostPath(FileListFileName(uint16_t(area), 2)).c_str(), &text) == 0 ? text.st_size : 0;
    for (int j = 0; j < int(headers.size()); ++j) {
      const FileHeaderRecord& h = headers[size_t(j)];
      const int p = h.pathNumber();
      const std::string name = h.fileName();
      const bool offline = (h.entryFlags() & 0x04) != 0;
      auto add = [&](const char* kind) { found.insert({kind, area, j, p, name}); };
      // Added in 64 bits, as a large offset plus the length could overflow 32. A text that ends
      // exactly at the end of the file is in order.
      if (int64_t(h.textOffset()) + h.textLength() > textSize) add("TEXT");
      // Either of the entry's two dates is enough, and the entry is reported once even when both
      // are late.
      if (AfterToday(h.fileDate()) || AfterToday(h.Word(28))) add("FUTURE");
      if (!usedPath(p)) {
        add("NOPATH");
        continue;
      }
      if (!listable[size_t(p)]) continue;
      const auto file = files[size_t(p)].find(Upper(name));
      const bool there = file != files[size_t(p)].end();
      // Comes before the test for deletion, so a deleted entry that is also offline is still
      // reported when its file is there.
      if (offline && there) add("BACK");
      // A deleted entry does not account for its file: unless another entry names it, the file is
      // reported as extra.
      if (h.deleted()) continue;
      // Offline entries are included, so a file that came back is not reported as extra as well.
      named.insert({p, Upper(name)});
      if (!there && !offline) add("MISSING");
      // A negative listed size becomes a huge unsigned value and so never equals a real one.
      if (there && file->second != uintmax_t(h.fileSize())) add("SIZE");
    }
  }
  for (int p = 1; p <= int(paths.size()); ++p) {
    const std::string bbs = paths[size_t(p - 1)].filesBbsName();
    // Only the last part of the name counts. Without a backslash find_last_of gives npos, and npos
    // + 1 is 0, which keeps the whole name.
    const std::string filesBbs = Upper(bbs.substr(bbs.find_last_of('\\') + 1));
    // For paths that are unused or could not be listed the map is empty, so they yield nothing.
    for (const auto& [name, size] : files[size_t(p)])
      if (name != filesBbs && !named.count({p, name})) found.insert({"EXTRA", 0, -1, p, name});
  }
  return found;
}

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration records and drive mappings are global, so values from an earlier test
    // would otherwise still be in force.
    ResetInstallationState();
    // A value set in the environment of the test run must not decide where Z: leads.
    unsetenv("VARDO_DRIVE_Z");
    ResetDriveMappings();
    root = MakeTempDir();
    // Not created here: the tests for an empty and a refused directory depend on it being absent.
    dir = root + "/bbs";
  }
  void TearDown() override {
    ResetInstallationState();
    RemoveTree(root);
  }
  std::string Path(const std::string& rel) const { return dir + "/" + rel; }
  uintmax_t Size(const std::string& rel) const {
    std::error_code ec;
    const uintmax_t n = fs::file_size(Path(rel), ec);
    // A missing file gives the largest value, which cannot be mistaken for an empty file.
    return ec ? uintmax_t(-1) : n;
  }
  template <class R>
  R Record(const std::string& rel, size_t index) const {
    const std::string all = ReadHostFile(Path(rel));
    R r;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The copy therefore has its own check, and a bad index fails the test and gives an
    // unfilled record. The index counts from 0, so area n is at n - 1.
    EXPECT_LE((index + 1) * R::size, all.size()) << rel;
    if ((index + 1) * R::size <= all.size()) std::memcpy(r.data(), all.data() + index * R::size, R::size);
    return r;
  }
  // Loads the two configuration records as start-up would.
  void LoadConfiguration() {
    const std::string config = ReadHostFile(Path("CONFIG.EZY"));
    const std::string constant = ReadHostFile(Path("CONSTANT.EZY"));
    // The copies below take fixed sizes, so both lengths must be checked first.
    ASSERT_EQ(config.size(), ConfigRecordSize);
    ASSERT_GE(constant.size(), ConstantRecordSize);
    std::memcpy(ConfigRecord.data(), config.data(), ConfigRecordSize);
    std::memcpy(ConstantRecord.data(), constant.data(), ConstantRecordSize);
  }
  std::string root, dir;
};

TEST_F(SampleTest, FilesHaveTheirRecordSizesAndCounts) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  struct Case {
    const char* file;
    uintmax_t size;
  } exact[] = {
      {"CONFIG.EZY", 6144},
      {"CONSTANT.EZY", 2688},
      {"MODEM.EZY", 1024},
      {"FILES.EZY", uintmax_t(o.fileAreas) * 128},
      {"FILEPATH.EZY", uintmax_t(o.fileAreas) * 256},
      {"MESSAGES.EZY", uintmax_t(o.messageAreas) * 272},
      {"PROTOCOL.EZY", 60 * 478},
      {"USERBASE/USERS.BBS", uintmax_t(o.users) * 128},
      {"USERBASE/USERSEXT.BBS", uintmax_t(o.users) * 320},
  };
  for (const Case& c : exact) EXPECT_EQ(Size(c.file), c.size) << c.file;
  struct Multiple {
    const char* file;
    uintmax_t recordSize;
  } multiples[] = {
      {"FILEGRP.EZY", 48},  {"MSGGRP.EZY", 48},   {"LIMITS.EZY", 128}, {"TODAY.BBS", 128},  {"LASTCALL.PV", 128},
      {"VX-APPL.BBS", 700}, {"VX-kick.BBS", 500}, {"VX-one.dat", 182}, {"dlbatch.pv", 192},
  };
  for (const Multiple& m : multiples) {
    SCOPED_TRACE(m.file);
    const uintmax_t n = Size(m.file);
    // Checked before the arithmetic, since the value for a missing file would pass the test for at
    // least two records.
    ASSERT_NE(n, uintmax_t(-1));
    EXPECT_EQ(n % m.recordSize, 0u);
    EXPECT_GE(n / m.recordSize, 2u);
  }
}

TEST_F(SampleTest, ConfigurationPointsIntoTheDirectory) {
  SampleOptions o;
  o.fileAreas = 130;
  o.messageAreas = 17;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  // The counts are read from the loaded configuration and must follow the options, not the
  // defaults.
  EXPECT_EQ(FileAreaCount(), 130);
  EXPECT_EQ(MessageAreaCount(), 17);
  const std::string dos = SampleDosDirectory(dir);
  EXPECT_EQ(dos.substr(0, 3), "Z:\\");
  EXPECT_EQ(dos.back(), '\\');
  EXPECT_EQ(FileBasePath(), dos + "FILEBASE\\");
  EXPECT_EQ(MessageBasePath(), dos + "MSGBASE\\");
  EXPECT_EQ(UserBasePath(), dos + "USERBASE\\");
  EXPECT_EQ(ConfigRecord[1631], 1);  // direct video
  // The DOS paths lead back to the host directory.
  EXPECT_TRUE(fs::exists(HostPath(UserBasePath() + "USERS.BBS")));
  // With 130 areas the file lists need a second directory; with 20, in a later test, there is
  // none.
  EXPECT_TRUE(fs::is_directory(HostPath(FileBasePath() + "AREA2")));
}

TEST_F(SampleTest, EveryUsedAreaHasAFileListWhoseTextsLieInsideItsTextFile) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  int deleted = 0, multiLine = 0, coloured = 0, areasSeen = 0;
  for (int area = 1; area <= o.fileAreas; ++area) {
    SCOPED_TRACE(area);
    const FileAreaRecord a = Record<FileAreaRecord>("FILES.EZY", size_t(area - 1));
    const std::string header = HostPath(FileListFileName(uint16_t(area), 1));
    const std::string text = HostPath(FileListFileName(uint16_t(area), 2));
    // A free area keeps its record, with an empty name, so that later areas keep their numbers. It
    // has no file list.
    if (SampleFileAreaIsFree(area)) {
      EXPECT_EQ(a.areaName(), "");
      EXPECT_FALSE(fs::exists(header));
      continue;
    }
    ++areasSeen;
    EXPECT_NE(a.areaName(), "");
    // In the default sample each used area has the path of its own number.
    EXPECT_EQ(a.pathNumber(), area);
    const std::string headers = ReadHostFile(header);
    const std::string texts = ReadHostFile(text);
    ASSERT_EQ(headers.size(), size_t(o.filesPerArea) * 128);
    for (int j = 0; j < o.filesPerArea; ++j) {
      FileHeaderRecord h;
      std::memcpy(h.data(), headers.data() + size_t(j) * 128, 128);
      EXPECT_NE(h.fileName(), "");
      EXPECT_NE(h.uploader(), "");
      EXPECT_GE(h.textOffset(), 0);
      // Fatal, because substr throws when the offset lies beyond the end of the text.
      ASSERT_LE(size_t(h.textOffset()) + h.textLength(), texts.size());
      EXPECT_LE(h.textLength(), DescriptionCapacity);
      const std::string d = texts.substr(size_t(h.textOffset()), h.textLength());
      EXPECT_EQ(d.find('\0'), std::string::npos);
      EXPECT_EQ(h.deleted(), SampleFileEntryIsDeleted(j));
      deleted += h.deleted();
      multiLine += d.find('\r') != std::string::npos;
      // Either kind of colour code counts. The totals after the loop make sure that the sample
      // really contains deleted, multi-line and coloured entries, without which the checks above
      // would prove less.
      coloured += d.find('|') != std::string::npos || d.find("@X") != std::string::npos;
    }
  }
  EXPECT_GT(areasSeen, 100);
  EXPECT_GT(deleted, 0);
  EXPECT_GT(multiLine, 0);
  EXPECT_GT(coloured, 0);
}

// Every file name is a distinct DOS 8.3 name, also in an area of more than
// ten thousand files.
TEST_F(SampleTest, FileNamesAreDistinctDosNamesInLargeAreas) {
  SampleOptions o;
  o.fileAreas = 1;
  // More than 9999, so a scheme that numbers names with four digits would run out and repeat.
  o.filesPerArea = 10010;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  const std::string headers = ReadHostFile(HostPath(FileListFileName(1, 1)));
  ASSERT_EQ(headers.size(), size_t(o.filesPerArea) * 128);
  std::set<std::string> names;
  for (int j = 0; j < o.filesPerArea; ++j) {
    FileHeaderRecord h;
    std::memcpy(h.data(), headers.data() + size_t(j) * 128, 128);
    const std::string name = h.fileName();
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    // One to eight characters before the dot and at most three behind it; a name without a dot is
    // allowed.
    ASSERT_TRUE(base >= 1 && base <= 8 && (dot == std::string::npos || name.size() - dot - 1 <= 3))
        << j << ": " << name;
    // insert reports false in second when the name is already in the set.
    ASSERT_TRUE(names.insert(name).second) << j << ": " << name << " twice";
  }
}

TEST_F(SampleTest, PathsNameExistingDirectoriesWithOneOnCdRom) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  int cd = 0, freePaths = 0;
  for (int n = 1; n <= o.fileAreas; ++n) {
    SCOPED_TRACE(n);
    const FilePathRecord p = Record<FilePathRecord>("FILEPATH.EZY", size_t(n - 1));
    // Free paths must be skipped before back() is called, which is not defined for an empty text.
    if (p.pathText().empty()) {
      ++freePaths;
      continue;
    }
    EXPECT_EQ(p.ownNumber(), n);
    EXPECT_EQ(p.pathText().back(), '\\');
    EXPECT_TRUE(fs::is_directory(HostPath(p.pathText())));
    cd += p.onCdRom();
  }
  EXPECT_EQ(cd, 1);
  // SampleCdRomPath gives a path number counted from 1, Record wants an index from 0.
  EXPECT_TRUE(Record<FilePathRecord>("FILEPATH.EZY", size_t(SampleCdRomPath(o.fileAreas) - 1)).onCdRom());
  EXPECT_GT(freePaths, 0);
}

TEST_F(SampleTest, RecordsReadBack) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  EXPECT_EQ(Record<GroupRecord>("FILEGRP.EZY", 1).groupName(), "Utilities");
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 0).userName(), "Orla Fenwick");
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 0).detailNumber(), 32000);
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 12).userName(), "");  // user 13 is free
  EXPECT_EQ(Record<ProtocolRecord>("PROTOCOL.EZY", 0).protocolName(), "Zmodem");
  EXPECT_EQ(Record<LimitRecord>("LIMITS.EZY", 1).listNumber(), 5);
  EXPECT_NE(Record<CallerRecord>("TODAY.BBS", 0).callerName(), "");
  EXPECT_NE(Record<AddOnApplRecord>("VX-APPL.BBS", 0).listName(), "");
  EXPECT_NE(Record<AddOnKickRecord>("VX-kick.BBS", 0).listName(), "");
  EXPECT_NE(Record<AddOnOneRecord>("VX-one.dat", 0).listName(), "");
  EXPECT_EQ(Record<MessageAreaRecord>("MESSAGES.EZY", 8).areaName(), "");  // area 9 is free
  EXPECT_NE(Record<MessageAreaRecord>("MESSAGES.EZY", 0).areaName(), "");
  // A saved-batch entry: text at 0, file name at 38.
  const RecordBytes<192> batch = Record<RecordBytes<192>>("dlbatch.pv", 1);
  // The length byte and 37 characters fill bytes 0 to 37, so the file name's length byte is at 38.
  EXPECT_NE(batch.Str(0, 37), "");
  EXPECT_NE(batch.Str(38, 12), "");
}

TEST_F(SampleTest, MessageHeadersIncludeDeletedOnes) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  int deleted = 0, kept = 0;
  for (int area = 1; area <= o.messageAreas; ++area) {
    const std::string file = HostPath(MessageHeaderFileName(uint16_t(area), 1));
    // A free message area must have no header file, and a used one must have one.
    EXPECT_EQ(fs::exists(file), !SampleMessageAreaIsFree(area)) << area;
    const std::string all = ReadHostFile(file);
    // The loop copies 186 bytes at a time, so a partial record must stop the test before the last
    // copy would read past the end.
    ASSERT_EQ(all.size() % 186, 0u);
    for (size_t i = 0; i < all.size(); i += 186) {
      MessageHeaderRecord m;
      std::memcpy(m.data(), all.data() + i, 186);
      EXPECT_NE(m.subject(), "");
      (m.deleted() ? deleted : kept)++;
    }
  }
  EXPECT_GT(deleted, 0);
  // Kept messages must outnumber the deleted ones.
  EXPECT_GT(kept, deleted);
}

TEST_F(SampleTest, OptionsLeaveOutTheAddOnAndGroupsAndAddANode) {
  SampleOptions o;
  // Takes away the five files of the add-on; FILEGRP.EZY goes with fileGroups instead. TODAY.BBS
  // belongs to neither and must remain.
  o.plover = false;
  o.fileGroups = false;
  o.node = 3;
  o.fileAreas = 20;
  WriteSampleInstallation(dir, o);
  for (const char* f : {"FILEGRP.EZY", "LASTCALL.PV", "VX-APPL.BBS", "VX-kick.BBS", "VX-one.dat", "dlbatch.pv"})
    EXPECT_FALSE(fs::exists(Path(f))) << f;
  EXPECT_TRUE(fs::exists(Path("TODAY.BBS")));
  EXPECT_EQ(Size("CONFIG.3"), 6144u);
  EXPECT_EQ(Size("MODEM.3"), 1024u);
  // Without a group file the areas must not refer to groups, or each reference would be a finding.
  EXPECT_EQ(Record<FileAreaRecord>("FILES.EZY", 1).groupNumber(0), 0);
  EXPECT_FALSE(fs::exists(Path("FILEBASE/AREA2")));
}

// Every listed file is on disk with the listed size, offline and deleted
// ones are not, and nothing else disagrees: also with entries offline, names
// listed twice in the upload path and a shared path.
TEST_F(SampleTest, TheCleanSampleHasEveryListedFileOnDiskWithItsSize) {
  SampleOptions o;
  // Enough areas for an offline entry in the upload path whose name an
  // earlier area's file has there.
  o.fileAreas = 220;
  o.filesPerArea = 20;
  o.sharedPath = 6;
  o.diskFiles = true;
  // The returned list holds the planted findings, so it must be empty when none are asked for.
  EXPECT_TRUE(WriteSampleInstallation(dir, o).empty());
  LoadConfiguration();
  int onDisk = 0, offline = 0, lowerCase = 0;
  for (int area = 1; area <= o.fileAreas; ++area) {
    if (SampleFileAreaIsFree(area)) continue;
    const auto headers = Records<FileHeaderRecord>(HostPath(FileListFileName(uint16_t(area), 1)));
    ASSERT_EQ(headers.size(), size_t(o.filesPerArea));
    for (int j = 0; j < o.filesPerArea; ++j) {
      const FileHeaderRecord& h = headers[size_t(j)];
      // The path comes from the entry and not from its area, as an area's files may lie in another
      // path, such as the upload path.
      const FilePathRecord p = Record<FilePathRecord>("FILEPATH.EZY", size_t(h.pathNumber() - 1));
      const std::string file = HostPath(p.pathText() + h.fileName());
      std::error_code ec;
      const uintmax_t size = fs::file_size(file, ec);
      SCOPED_TRACE(file);
      if (h.entryFlags() & 0x04) {
        // The error is what is wanted here: file_size must fail because there is no such file.
        EXPECT_TRUE(ec) << "the file of an offline entry is on disk";
        ++offline;
        continue;
      }
      if (h.deleted()) continue;  // its name may still be another area's file
      ASSERT_FALSE(ec) << ec.message();
      EXPECT_EQ(size, uintmax_t(h.fileSize()));
      // Counts files found on disk under a name that differs from the listed one. The sample has
      // exactly one, which shows that the lookup through HostPath does not depend on case.
      lowerCase += fs::path(file).filename() != h.fileName();
      ++onDisk;
    }
  }
  // Lower bounds on what the loop met, so that it cannot pass by checking next to nothing.
  EXPECT_GT(onDisk, 1000);
  EXPECT_GT(offline, 0);
  EXPECT_EQ(lowerCase, 1);
  EXPECT_EQ(ScanFileBase(dir), std::set<Finding>{});
  // Sparse: the files take almost no disk space.
  struct stat big {};
  // The upload path is path 1, the first record.
  const std::string upload = HostPath(Record<FilePathRecord>("FILEPATH.EZY", 0).pathText());
  for (const auto& e : fs::directory_iterator(upload))
    if (e.file_size() > 100000) {
      ASSERT_EQ(::stat(e.path().c_str(), &big), 0);
      // st_blocks counts units of 512 bytes, whatever the file system's block size. Less than a
      // tenth of the file's size may be allocated.
      EXPECT_LT(uintmax_t(big.st_blocks) * 512, e.file_size() / 10) << e.path();
      break;
    }
}

// The default sample of vardo-sample: a few findings of every kind, each
// where the returned list says, and no others.
TEST_F(SampleTest, ThePlantedSampleHoldsExactlyTheListedFindings) {
  SampleOptions o;
  o.diskFiles = true;
  o.plantFindings = true;
  const std::vector<SamplePlantedFinding> planted = WriteSampleInstallation(dir, o);
  LoadConfiguration();
  std::set<Finding> listed;
  std::set<std::string> kinds;
  for (const SamplePlantedFinding& f : planted) {
    listed.insert(Of(f));
    kinds.insert(SampleFindingWord(f.kind));
  }
  // The set drops duplicates, so the sizes differ if the writer lists a finding twice.
  EXPECT_EQ(listed.size(), planted.size()) << "a finding listed twice";
  EXPECT_EQ(kinds, (std::set<std::string>{"MISSING", "SIZE", "FUTURE", "NOPATH", "NODIR", "TEXT", "AREAPATH", "GROUP",
                                          "EXTRA", "BACK"}));
  // Equality works both ways: a listed finding that the scan does not see fails the test, and so
  // does a side effect of planting that is not listed.
  EXPECT_EQ(ScanFileBase(dir), listed);
  // The details the list gives are those on disk and in the records.
  for (const SamplePlantedFinding& f : planted) {
    SCOPED_TRACE(SampleFindingWord(f.kind) + (" in area " + std::to_string(f.area)));
    const auto headers = Records<FileHeaderRecord>(HostPath(FileListFileName(uint16_t(f.area), 1)));
    // Findings about a path or a group have entry -1, and headers is then not used.
    if (f.entry >= 0) {
      ASSERT_LT(size_t(f.entry), headers.size());
      EXPECT_EQ(headers[size_t(f.entry)].fileName(), f.file);
      EXPECT_EQ(headers[size_t(f.entry)].pathNumber(), f.path);
    }
    if (f.kind == SampleFindingKind::Size) {
      EXPECT_EQ(headers[size_t(f.entry)].fileSize(), f.listedSize);
      const FilePathRecord p = Record<FilePathRecord>("FILEPATH.EZY", size_t(f.path - 1));
      EXPECT_EQ(fs::file_size(HostPath(p.pathText() + f.file)), uintmax_t(f.diskSize));
      // Guards against a planted size that happens to equal the real one.
      EXPECT_NE(f.listedSize, f.diskSize);
    }
    if (f.kind == SampleFindingKind::Future) {
      const FileHeaderRecord& h = headers[size_t(f.entry)];
      // An entry has two dates; arrival tells which of them was planted, the word at 28 or
      // fileDate.
      EXPECT_EQ(f.arrival ? h.Word(28) : h.fileDate(), f.date);
    }
    if (f.kind == SampleFindingKind::Group) {
      const FileAreaRecord a = Record<FileAreaRecord>("FILES.EZY", size_t(f.area - 1));
      // The bad number may be in any of the area's four slots.
      EXPECT_TRUE(a.groupNumber(0) == f.group || a.groupNumber(1) == f.group || a.groupNumber(2) == f.group ||
                  a.groupNumber(3) == f.group);
    }
    if (f.kind == SampleFindingKind::AreaPath) {
      EXPECT_EQ(Record<FileAreaRecord>("FILES.EZY", size_t(f.area - 1)).pathNumber(), f.path);
    }
  }
}

// Without the files on disk the lists are the same, and the path
// directories are there but empty.
TEST_F(SampleTest, WithoutDiskFilesTheListsAreTheSameAndTheDirectoriesEmpty) {
  SampleOptions o;
  o.fileAreas = 30;
  o.filesPerArea = 40;
  o.diskFiles = true;
  const std::string other = root + "/bare";
  WriteSampleInstallation(dir, o);
  o.diskFiles = false;
  EXPECT_TRUE(WriteSampleInstallation(other, o).empty());
  LoadConfiguration();
  for (int area = 1; area <= o.fileAreas; ++area) {
    if (SampleFileAreaIsFree(area)) continue;
    // The loaded configuration leads into dir only. The place of the same file in the other sample
    // is found from its path relative to dir.
    const std::string list = fs::relative(HostPath(FileListFileName(uint16_t(area), 1)), dir).string();
    EXPECT_EQ(ReadHostFile(other + "/" + list), ReadHostFile(dir + "/" + list)) << list;
    const std::string path = Record<FilePathRecord>("FILEPATH.EZY", size_t(area - 1)).pathText();
    const std::string empty = other + "/" + fs::relative(HostPath(path), dir).string();
    // The full sample must have files in this directory, or finding the other one empty would show
    // nothing.
    EXPECT_FALSE(fs::is_empty(HostPath(path))) << path;
    EXPECT_TRUE(fs::is_directory(empty)) << empty;
    EXPECT_TRUE(fs::is_empty(empty)) << empty;
  }
  // Planting leaves out what needs files on disk.
  o.plantFindings = true;
  // The bare sample is removed so that the planted one does not mix with files left from it.
  RemoveTree(other);
  std::set<std::string> kinds;
  for (const SamplePlantedFinding& f : WriteSampleInstallation(other, o)) kinds.insert(SampleFindingWord(f.kind));
  // MISSING, SIZE, EXTRA and BACK are absent: they compare an entry with a file on disk, and there
  // are none.
  EXPECT_EQ(kinds, (std::set<std::string>{"FUTURE", "NOPATH", "NODIR", "TEXT", "AREAPATH", "GROUP"}));
}

TEST_F(SampleTest, ADirectoryTooLongForTheRecordsIsRefusedBeforeWriting) {
  SampleOptions o;
  // 44 characters in all, before any file or directory name is added to them.
  o.dosDir = "Z:\\" + std::string(40, 'L') + "\\";
  EXPECT_THROW(WriteSampleInstallation(dir, o), SampleError);
  // The directory itself must not have been created, so the length has to be checked before the
  // first write.
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SampleTest, EmptyDirectoryTest) {
  // A directory that does not exist counts as empty, so a new target needs no preparation.
  EXPECT_TRUE(SampleDirectoryIsEmpty(dir));  // missing
  MakeHostDirs(dir);
  EXPECT_TRUE(SampleDirectoryIsEmpty(dir));
  WriteHostFile(dir + "/X", "x");
  EXPECT_FALSE(SampleDirectoryIsEmpty(dir));
}

}  // namespace
