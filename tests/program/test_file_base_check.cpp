// The check of the file base against the disk: tool #08 and `vardo check`,
// run on a sample installation whose files lie on disk, with one planted
// disagreement of each kind; every file's bytes compared after the report
// (nothing written) and after each fix (only the bit or field it names).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>
#include <tuple>
#include <vector>

#include "bbsdata/records.h"
#include "journal/undo_journal.h"
#include "dos/fault_injection.h"
#include "panes/pane.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "dos/text_helpers.h"
#include "startup/check_command.h"
#include "startup/duplicates_command.h"
#include "startup/find_command.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "manager_run.h"
#include "test_support.h"
#include "tools/file_base_check.h"

namespace fs = std::filesystem;

namespace {

using namespace manager_run;

// A count of zero gives an empty string, so a script can move the cursor by a computed number of
// lines even when it is already there, as Times(sizeLine, Down) does below.
std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// From the main menu into FIXING-TOOLS and onto #08, then Enter.
const std::string ToCheck = Times(3, Down) + Enter + Times(7, Down) + Enter;

// Every file of the installation: the data files by their bytes, the files in
// the path directories (sparse, up to megabytes) by size, time and inode, and
// the directories themselves, so that nothing written or made goes unseen.
using Snapshot = std::map<std::string, std::string>;

// Names are kept relative to the directory, so two snapshots of one tree compare key by key. The
// walk does not follow links to directories, and lstat describes a link itself, so a linked
// directory is not gone through a second time.
Snapshot Take(const std::string& dir) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      s[rel] = "<dir>";
    } else if (rel.rfind("FILES/", 0) == 0 || rel.rfind("CDROM/", 0) == 0) {
      // Size alone would miss a file rewritten at the same length. The time in nanoseconds shows a
      // write in place, and the inode shows a file replaced by another of the same name.
      s[rel] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
    } else {
      s[rel] = ReadHostFile(e.path().string());
    }
  }
  return s;
}

std::string Differences(const Snapshot& want, const Snapshot& got) {
  std::string out;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end())
      out += "gone: " + name + "\n";
    else if (it->second != bytes)
      out += "changed: " + name + "\n";
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) out += "new: " + name + "\n";
  return out;
}

class FileBaseCheckTest : public ManagerRun {
 public:
  // Public, for the helpers outside the fixture.
  using ManagerRun::Host;
  std::vector<SamplePlantedFinding> planted;
  // The two unreadable files added to the sample's plantings, and a header
  // file cut inside a record.
  static constexpr int UnreadableListArea = 15, UnreadableTextArea = 19, CutListArea = 20;
  const std::string oddAreaName =
      "Tab\tEsc\x1BNL\n\"Q\"\\ \x81"
      "ber";

  void SetUp() override {
    unsetenv("TASK");
    unsetenv("VARDO_READ_ONLY");
    options.messageAreas = 5;
    options.diskFiles = true;
    options.plantFindings = true;
    ManagerRun::SetUp();
  }

  void WriteInstallation() override {
    planted = WriteSampleInstallation(dir, options);
    if (!options.plantFindings) return;
    // Area 15 (free in the sample) gets a name the terminal must not see raw
    // and a file list that is a directory; area 19 a text file that is one.
    std::string areas = ReadHostFile(Host("FILES.EZY"));
    FileAreaRecord a;
    a.setAreaName(oddAreaName);
    a.setPathNumber(1);
    areas.replace(size_t(UnreadableListArea - 1) * 128, 128, reinterpret_cast<const char*>(a.data()), 128);
    WriteHostFile(Host("FILES.EZY"), areas);
    MakeHostDirs(HeaderFile(UnreadableListArea));
    fs::remove(TextFile(UnreadableTextArea));
    MakeHostDirs(TextFile(UnreadableTextArea));
    cutRecords = ReadHostFile(HeaderFile(CutListArea)).size() / 128;
    WriteHostFile(HeaderFile(CutListArea), ReadHostFile(HeaderFile(CutListArea)) + std::string(50, 'x'));
  }
  size_t cutRecords = 0;  // the whole records before the cut

  std::string HeaderFile(int area) const {
    return Host(std::string(SampleFileBaseDir) + "/AREA1/FLH" + ZeroFillMin(area, 5) + ".BBS");
  }
  std::string TextFile(int area) const {
    return Host(std::string(SampleFileBaseDir) + "/AREA1/FLT" + ZeroFillMin(area, 5) + ".BBS");
  }
  std::string HeaderRel(int area) const {
    return std::string(SampleFileBaseDir) + "/AREA1/FLH" + ZeroFillMin(area, 5) + ".BBS";
  }

  // Gives the first planting of the kind, which suffices where the fixture plants one. A kind that
  // was not planted throws and so fails the test at once, instead of letting it compare against
  // nothing.
  const SamplePlantedFinding& PlantedOf(SampleFindingKind kind) const {
    for (const SamplePlantedFinding& p : planted)
      if (p.kind == kind) return p;
    throw std::runtime_error("nothing of that kind planted");
  }

  // What the report is to hold: (kind, area, file), sorted.
  std::vector<std::tuple<std::string, int, std::string>> Expected() const {
    std::vector<std::tuple<std::string, int, std::string>> out;
    for (const SamplePlantedFinding& p : planted) {
      const bool named = p.entry >= 0 || p.kind == SampleFindingKind::Extra;
      out.emplace_back(SampleFindingWord(p.kind), p.area, named ? p.file : "");
    }
    out.emplace_back("UNREADABLE", UnreadableListArea, "FLH" + ZeroFillMin(UnreadableListArea, 5) + ".BBS");
    out.emplace_back("UNREADABLE", UnreadableTextArea, "FLT" + ZeroFillMin(UnreadableTextArea, 5) + ".BBS");
    out.emplace_back("DAMAGED", CutListArea, "FLH" + ZeroFillMin(CutListArea, 5) + ".BBS");
    std::sort(out.begin(), out.end());
    return out;
  }

  // `vardo check` in this process: exit status, standard output and error.
  using Outcome = CommandOutcome;
  // Runs inside the test process, which lets a test count findings and use the journal afterwards;
  // RunVardoCommand below is the one that starts the built program.
  Outcome Check(const std::vector<std::string>& args) { return RunCommandOn(dir, RunCheckCommand, args); }

  // The whole program on scripted keys; -1 when it still waited for a key.
  int Run(const std::string& keys, std::vector<std::function<std::string()>> steps = {}) {
    // The steps take over once the first keys are used up: each one looks at the screen as it then
    // stands and returns the next keys to press.
    return RunProgramOn(dir, keys, std::move(steps));
  }

  // Entries count from 0, unlike areas: entry 2 starts at byte 256. The file is read anew on every
  // call, so the result shows what is on disk now; the entry must exist, as the copy does not
  // check the length.
  FileHeaderRecord Header(int area, int entry) const {
    const std::string bytes = ReadHostFile(HeaderFile(area));
    FileHeaderRecord r;
    std::memcpy(r.data(), bytes.data() + size_t(entry) * 128, 128);
    return r;
  }
  // Puts the whole file back with one record exchanged, so its modification time moves even if the
  // record is equal to the old one. A test that watches the time has to take it after this call.
  void PutHeader(int area, int entry, const FileHeaderRecord& r) {
    std::string bytes = ReadHostFile(HeaderFile(area));
    bytes.replace(size_t(entry) * 128, 128, reinterpret_cast<const char*>(r.data()), 128);
    WriteHostFile(HeaderFile(area), bytes);
  }
  // The snapshot with one header record changed as `change` says.
  Snapshot WithHeader(Snapshot s, int area, int entry, const std::function<void(FileHeaderRecord&)>& change) const {
    // The snapshot is a copy, so the caller's stays as it was. It must already hold this area's
    // header file, since the record is taken from those bytes and not from disk.
    std::string& bytes = s[HeaderRel(area)];
    FileHeaderRecord r;
    std::memcpy(r.data(), bytes.data() + size_t(entry) * 128, 128);
    change(r);
    bytes.replace(size_t(entry) * 128, 128, reinterpret_cast<const char*>(r.data()), 128);
    return s;
  }
};

// ---------------------------------------------------------------- the report

TEST_F(FileBaseCheckTest, ReportHoldsOneFindingOfEachKindAndWritesNothing) {
  const Snapshot before = Take(dir);
  const Outcome o = Check({});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
  std::vector<std::tuple<std::string, int, std::string>> got;
  for (const std::string& line : Lines(o.out)) {
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 6u) << "no tab or line end of the data may reach the output: " << line;
    got.emplace_back(f[0], std::stoi(f[1]), f[3]);
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, Expected());
  std::set<std::string> kinds;
  for (const auto& g : got) kinds.insert(std::get<0>(g));
  EXPECT_EQ(kinds.size(), FindingKindCount) << "the fixture holds every kind";
  EXPECT_EQ(Differences(before, Take(dir)), "");

  // The details a sysop reads: the two sizes, the date, what a number leads to.
  const SamplePlantedFinding& size = PlantedOf(SampleFindingKind::Size);
  const std::string sizeDetail =
      "LISTED " + std::to_string(size.listedSize) + " ON DISK " + std::to_string(size.diskSize);
  EXPECT_NE(o.out.find("\t" + size.file + "\t"), std::string::npos);
  EXPECT_NE(o.out.find(sizeDetail + "\n"), std::string::npos) << o.out;
  uint16_t y, m, d;
  UnpackDate(PlantedOf(SampleFindingKind::Future).date, y, m, d);
  EXPECT_NE(o.out.find(ZeroFillMin(y, 4) + "-" + ZeroFillMin(m, 2) + "-" + ZeroFillMin(d, 2)), std::string::npos);
  EXPECT_NE(o.out.find("NODIR\t0\t\t\tZ:"), std::string::npos) << "a path alone has area 0 and no name";
  const std::string cut = "HEADER FILE CUT IN RECORD #" + std::to_string(cutRecords + 1) + ": 50 OF 128 BYTES";
  EXPECT_NE(o.out.find("DAMAGED\t20\t"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\tFLH00020.BBS\t"), std::string::npos);
  EXPECT_NE(o.out.find(cut + "\n"), std::string::npos) << o.out;
}

TEST_F(FileBaseCheckTest, DataBytesReachTheOutputAsTheirGlyphs) {
  const Outcome tsv = Check({});
  // "Tab<tab>Esc<esc>NL<lf>"Q"\ <0x81>ber" as the screen shows it.
  const std::string shown =
      "Tab\xE2\x97\x8B"
      "Esc\xE2\x86\x90NL\xE2\x97\x99\"Q\"\\ \xC3\xBC"
      "ber";
  EXPECT_NE(tsv.out.find("UNREADABLE\t15\t" + shown + "\tFLH00015.BBS\t"), std::string::npos) << tsv.out;

  const Outcome json = Check({"--json"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> lines = Lines(json.out);
  EXPECT_EQ(lines.size(), Lines(tsv.out).size());
  for (const std::string& l : lines) {
    EXPECT_EQ(l.rfind("{\"kind\":\"", 0), 0u) << l;
    EXPECT_EQ(l.back(), '}') << l;
    for (const char* key : {"\",\"area\":", ",\"areaName\":\"", "\",\"file\":\"", "\",\"path\":\"", "\",\"detail\":\""})
      EXPECT_NE(l.find(key), std::string::npos) << key << " in " << l;
  }
  const std::string escaped =
      "Tab\xE2\x97\x8B"
      "Esc\xE2\x86\x90NL\xE2\x97\x99\\\"Q\\\"\\\\ \xC3\xBC"
      "ber";
  EXPECT_NE(
      json.out.find("{\"kind\":\"UNREADABLE\",\"area\":15,\"areaName\":\"" + escaped + "\",\"file\":\"FLH00015.BBS\""),
      std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"kind\":\"EXTRA\",\"area\":0,\"areaName\":\"\",\"file\":\""), std::string::npos);
}

TEST_F(FileBaseCheckTest, AStoppedCheckKeepsWhatItFoundAndNoFilesItCouldNotFinish) {
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  StartProgramOn(dir, false, BuildDir());
  // Stopped as the second pass reaches area 11: area 10's findings are in,
  // but its directory's unlisted file is not (a later area might name it).
  const CheckReport r = RunFileBaseCheck(
      [](ScanPhase phase, uint32_t area, uint32_t) { return !(phase == ScanPhase::Checking && area == 11); },
      PackedToday());
  EXPECT_FALSE(r.complete);
  // Area 11 was refused before anything in it was checked, so the count stands at 10 and no
  // finding may name a later area.
  EXPECT_EQ(r.areasDone, 10u);
  std::set<std::string> kinds;
  for (const Finding& f : r.findings) {
    EXPECT_LE(f.area, 10) << FindingWord(f.kind);
    kinds.insert(FindingWord(f.kind));
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"MISSING", "SIZE", "BACK", "EXTRA"}))
      << "area 10's directory is done: no later area uses it";
  // The same check without a callback runs to its end, which shows that the stopped run before it
  // left nothing behind that shortens the next one.
  const CheckReport whole = RunFileBaseCheck({}, PackedToday());
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.findings.size(), Expected().size());
}

// The directories read ahead on several threads change nothing of what the
// check finds or of its order, whatever the lists and directories hold.
TEST_F(FileBaseCheckTest, ThreadsFindTheSameInTheSameOrder) {
  const struct {
    const char* what;
    std::function<void()> before;
  } cases[] = {
      {"the planted sample", [] {}},
      {"lists cut short and inside a record",
       [&] {
         fs::resize_file(HeaderFile(12), 300);
         fs::resize_file(HeaderFile(4), 128 * 3 + 1);
       }},
      {"vanished directories",
       [&] {
         for (int area : {11, 18}) {
           const std::string list = ReadHostFile(HeaderFile(area));
           FileHeaderRecord r;
           std::memcpy(r.data(), list.data(), 128);
           const std::string paths = ReadHostFile(Host("FILEPATH.EZY"));
           FilePathRecord p;
           std::memcpy(p.data(), paths.data() + size_t(r.pathNumber() - 1) * 256, 256);
           std::string host = p.pathText().substr(2);
           std::replace(host.begin(), host.end(), '\\', '/');
           RemoveTree(host);
         }
       }},
      // The fourth directory read fails as the scan reaches it, the others not.
      {"a directory unreadable from the scan's fourth read",
       [] {
         ArmFileFault({FileOp::Search, 4, 5, false});
       }},
      {"every directory unreadable from the sixth read on",
       [] {
         ArmFileFault({FileOp::Search, 6, 5, false, true});
       }},
  };
  auto findings = [&](const char* threads, const std::function<void()>& before) {
    RemoveTree(dir);
    WriteInstallation();
    setenv("VARDO_THREADS", threads, 1);
    StartProgramOn(dir, false, BuildDir());
    before();
    const CheckReport r = RunFileBaseCheck({}, PackedToday());
    ResetFaultInjection();
    unsetenv("VARDO_THREADS");
    std::vector<std::string> out;
    for (const Finding& f : r.findings) {
      const FindingFields s = FieldsOf(r, f);
      out.push_back(s.kind + " " + std::to_string(f.area) + " " + std::to_string(f.record) + " " + s.file + " " +
                    s.path + " " + s.detail);
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> one = findings("1", c.before);
    EXPECT_FALSE(one.empty());
    for (const char* threads : {"2", "8"}) EXPECT_EQ(findings(threads, c.before), one) << threads << " threads";
  }
}

// A path record naming another's directory, what the check does not look at,
// and the scan's one read of each directory with no more held than the areas need.
TEST_F(FileBaseCheckTest, SharedDirectoriesAndWhatIsNotLookedAt) {
  RemoveTree(dir);
  options.plantFindings = false;
  WriteInstallation();
  auto records = [&](const std::string& name, size_t size) {
    const std::string bytes = ReadHostFile(Host(name));
    std::vector<std::string> out;
    for (size_t at = 0; at + size <= bytes.size(); at += size) out.push_back(bytes.substr(at, size));
    return out;
  };
  std::vector<std::string> paths = records("FILEPATH.EZY", 256);
  auto hostOf = [](const std::string& pathRecord) {
    std::string text = pathRecord.substr(1, uint8_t(pathRecord[0]));
    text = text.substr(2);  // "Z:"
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  };
  // Path 15 (free: area 15 is) names area 19's directory through a link of
  // another name, and one of area 19's entries is listed under it: its file
  // is neither missing nor extra.
  ASSERT_EQ(symlink(hostOf(paths[18]).c_str(), Host("ALIAS").c_str()), 0);
  FilePathRecord alias;
  alias.setPathText(SampleDosDirectory(dir) + "ALIAS\\");
  paths[14].assign(reinterpret_cast<const char*>(alias.data()), 256);
  std::string all;
  for (const std::string& p : paths) all += p;
  WriteHostFile(Host("FILEPATH.EZY"), all);
  FileHeaderRecord moved = Header(19, 0);
  moved.setPathNumber(15);
  PutHeader(19, 0, moved);
  // Deleted, an entry names nothing: its file on disk is extra. Offline, it is not missing.
  FileHeaderRecord deleted = Header(18, 0);
  deleted.setEntryFlags(uint8_t(deleted.entryFlags() | FileHeaderRecord::DeletedBit));
  PutHeader(18, 0, deleted);
  FileHeaderRecord offline = Header(18, 1);
  offline.setEntryFlags(uint8_t(offline.entryFlags() | 0x04));
  PutHeader(18, 1, offline);
  const std::string dir18 = hostOf(records("FILEPATH.EZY", 256)[17]);
  ASSERT_TRUE(fs::remove(dir18 + offline.fileName()));
  // Hidden files, links and directories are not looked at; a plain file is.
  const std::string dir19 = hostOf(paths[18]);
  WriteHostFile(dir19 + ".hidden", "x");
  MakeHostDirs(dir19 + "SUBDIR");
  ASSERT_EQ(symlink("FILES.BBS", (dir19 + "LINK.ZIP").c_str()), 0);
  WriteHostFile(dir19 + "REAL.ZIP", "x");

  StartProgramOn(dir, false, BuildDir());
  CountFileOps();
  const CheckReport r = RunFileBaseCheck({}, PackedToday());
  const uint64_t reads = FileOpCount(FileOp::Search);
  std::vector<std::string> got;
  for (const Finding& f : r.findings) got.push_back(std::string(FindingWord(f.kind)) + " " + f.file);
  EXPECT_EQ(got, (std::vector<std::string>{"EXTRA " + deleted.fileName(), "EXTRA REAL.ZIP"}));

  struct Held : ScanVisitor {
    size_t most = 0;
    void AreaEnd(const FileBaseScan& scan, const ScanArea&) override {
      size_t n = 0;
      for (const ScanDirectory& d : scan.Directories()) n += d.state == ScanDirectory::State::Held ? 1 : 0;
      most = std::max(most, n);
    }
  } held;
  FileBaseScan scan;
  ASSERT_TRUE(scan.Run(held).complete);
  std::set<std::string> distinct;
  for (const FilePathRecord& p : scan.Paths())
    if (!p.pathText().empty() && p.pathText().find("ALIAS") == std::string::npos) distinct.insert(p.pathText());
  EXPECT_EQ(scan.Directories().size(), distinct.size()) << "the link leads to a directory already there";
  EXPECT_EQ(reads, distinct.size()) << "one read of each directory";
  EXPECT_LE(held.most, 2u) << "an area's own directory and the upload path's";
}

// ---------------------------------------------------------------- the fixes

TEST_F(FileBaseCheckTest, EachFixChangesOnlyItsBitOrFieldAndUndoesAsOneOperation) {
  struct Case {
    const char* flag;
    SampleFindingKind kind;
    const char* title;
    std::function<void(FileHeaderRecord&, const SamplePlantedFinding&)> change;
  } cases[] = {
      {"--mark-offline", SampleFindingKind::Missing, "CHECK: MARK 1 MISSING FILE OFFLINE",
       [](FileHeaderRecord& r, const SamplePlantedFinding&) { r.setEntryFlags(uint8_t(r.entryFlags() | 0x04)); }},
      {"--clear-offline", SampleFindingKind::Back, "CHECK: MARK 1 FILE BACK ON DISK ONLINE",
       [](FileHeaderRecord& r, const SamplePlantedFinding&) { r.setEntryFlags(uint8_t(r.entryFlags() & ~0x04)); }},
      {"--fix-sizes", SampleFindingKind::Size, "CHECK: SET 1 SIZE AS ON DISK",
       [](FileHeaderRecord& r, const SamplePlantedFinding& p) { r.setFileSize(p.diskSize); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    RemoveTree(dir);
    WriteInstallation();
    ResetJournal();
    const Snapshot before = Take(dir);
    const std::string report = Check({}).out;
    const Outcome fixed = Check({c.flag});
    EXPECT_EQ(fixed.status, 1) << "the status of what was found before the fix";
    EXPECT_EQ(fixed.out, report) << "the findings as found before the fix";
    const SamplePlantedFinding& p = PlantedOf(c.kind);
    EXPECT_EQ(Differences(WithHeader(before, p.area, p.entry, [&](FileHeaderRecord& r) { c.change(r, p); }), Take(dir)),
              "");
    const std::string after = Check({}).out;
    EXPECT_EQ(after.find(std::string(SampleFindingWord(c.kind)) + "\t"), std::string::npos) << after;
    EXPECT_EQ(Lines(after).size() + 1, Lines(report).size());

    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    StartProgramOn(dir, false, BuildDir());
    JournalOperation op;
    ASSERT_TRUE(NewestUndoable(op));
    EXPECT_EQ(op.title, c.title);
    UndoOperation(op);
    EXPECT_EQ(Differences(before, Take(dir)), "") << "undo gives every byte back";
  }
}

TEST_F(FileBaseCheckTest, FixesOfOneRunAreOneOperation) {
  // The journal is not emptied in this test, so the number of operations is taken first and the
  // three fixes together may raise it by one only.
  const size_t entries = ListJournal().size();
  const Outcome o = Check({"--fix-sizes", "--mark-offline", "--clear-offline"});
  EXPECT_EQ(o.status, 1);
  StartProgramOn(dir, false, BuildDir());
  const std::vector<JournalOperation> journal = ListJournal();
  ASSERT_EQ(journal.size(), entries + 1);
  EXPECT_EQ(journal.back().title,
            "CHECK: SET 1 SIZE AS ON DISK, MARK 1 MISSING FILE OFFLINE, MARK 1 FILE BACK ON DISK ONLINE");
  const std::string after = Check({}).out;
  for (const char* kind : {"MISSING\t", "SIZE\t", "BACK\t"}) EXPECT_EQ(after.find(kind), std::string::npos) << kind;
}

TEST_F(FileBaseCheckTest, AFixThatCannotWriteEveryEntryChangesNothing) {
  // A second missing file, in area 19, whose list may not be written: the
  // fix of area 10's entry is taken back when area 19 refuses.
  const FileHeaderRecord second = Header(19, 2);
  // Path 19 is the record at byte 18 * 256 = 4608. Its text begins at byte 1 with the two
  // characters of the drive, so the host path starts at byte 3 and is two shorter than the stored
  // length.
  const std::string path19 = ReadHostFile(Host("FILEPATH.EZY")).substr(18 * 256, 256);
  std::string host = path19.substr(3, uint8_t(path19[0]) - 2);
  std::replace(host.begin(), host.end(), '\\', '/');
  // The file is removed from path 19's directory, which makes the entry missing only if the entry
  // uses that path.
  ASSERT_EQ(second.pathNumber(), 19);
  ASSERT_TRUE(fs::remove(host + second.fileName()));
  ASSERT_EQ(chmod(HeaderFile(19).c_str(), 0444), 0);
  const Snapshot before = Take(dir);
  const Outcome o = Check({"--mark-offline"});
  // Refused as a whole: area 10's entry could have been written, yet the status is 2 and the tree
  // below equals the one before, so a partial fix counts as a failure.
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("nothing changed: read-only file"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("FLH00019.BBS"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("MISSING\t19\t"), std::string::npos) << "the findings are printed all the same";
  EXPECT_EQ(Differences(before, Take(dir)), "");
  chmod(HeaderFile(19).c_str(), 0644);
}

// ---------------------------------------------------------------- the tool

TEST_F(FileBaseCheckTest, ToolListsTheFindingsAndShowsAnEntryInTheFileManager) {
  const SamplePlantedFinding& size = PlantedOf(SampleFindingKind::Size);
  int sizeLine = -1;
  std::string listScreen;
  bool inManager = false, backInList = false;
  const int code = Run(ToCheck, {
                                    [&] {
                                      listScreen = Text(1, 11, 80);
                                      for (int i = 0; i < 10; ++i)
                                        if (Text(2, 12 + i, 10) == "SIZE      ") sizeLine = i;
                                      return sizeLine < 0 ? Esc : Times(sizeLine, Down) + Enter;
                                    },
                                    [&] {
                                      // In the FILE-MANAGER on the entry: the left pane on the area's list.
                                      const Pane& left = Panes[0];
                                      inManager = left.kind == FileList &&
                                                  left.savedTopIndex + left.savedCursorLine + 1 == size.area &&
                                                  left.topIndex + left.cursorLine == size.entry &&
                                                  Panes[1].kind == FileAreas &&
                                                  Text(3, 12 + left.cursorLine, 12) == PadRight(size.file, 12) &&
                                                  Text(30, 4, 12) == PadRight(size.file, 12);  // its details, at once
                                      return F10;
                                    },
                                    [&] {
                                      backInList = Text(3, 11, 6) == "CHECK:" && Attr(2, 12 + sizeLine) == 0x70 &&
                                                   Text(2, 12 + sizeLine, 4) == "SIZE";
                                      return Esc;
                                    },
                                    [&] {
                                      EXPECT_EQ(Text(2, 19, 37), PadRight("#08 CHECK FILE BASE AGAINST DISK", 37))
                                          << "the tools menu is back";
                                      EXPECT_EQ(Attr(2, 19), 0x70);
                                      EXPECT_EQ(Panes[0].lines[0], "#01 CONFIG.EZY or CONFIG.<NODE> editing");
                                      return Esc + Esc;
                                    },
                                });
  EXPECT_EQ(code, 0);
  EXPECT_NE(listScreen.find(" CHECK: 20 FINDINGS IN 20 AREAS "), std::string::npos) << listScreen;
  EXPECT_EQ(listScreen.substr(0, 1), "\xDA");
  EXPECT_EQ(listScreen.substr(79, 1), "\xBF") << "one frame over both panes";
  EXPECT_GE(sizeLine, 0);
  EXPECT_TRUE(inManager);
  EXPECT_TRUE(backInList);
}

TEST_F(FileBaseCheckTest, ToolListMovesAsThePanesAndLettersAreNotCursorKeys) {
  // 20 findings: End shows the last ten with the cursor on the last.
  struct Case {
    std::string keys;
    int cursorRow;
    std::string firstKind;  // on row 12
  } cases[] = {
      {"", 12, "MISSING"},
      {End, 21, ""},
      {End + Home, 12, "MISSING"},
      {PgDn, 12, ""},
      {Down + Down + Up, 13, "MISSING"},
      {"o", 12, "MISSING"},  // "O" is a command here (nothing asked: "N"), not End
  };
  std::string lastTen;
  for (const Case& c : cases) {
    std::string row12;
    int bar = -1;
    // The letter "o" starts a fix, so "n" is sent with it to decline; the list and the cursor must
    // then be as before.
    Run(ToCheck, {[&] { return c.keys + (c.keys == "o" ? "n" : ""); },
                  [&] {
                    row12 = Text(2, 12, 10);
                    // Stays at -1 if no row carries the cursor colour, which fails the comparison
                    // with the expected row.
                    for (int y = 12; y <= 21; ++y)
                      if (Attr(2, y) == 0x70) bar = y;
                    // One Esc each for the list of findings, the tools menu and the main menu, so
                    // the program ends by itself.
                    return Esc + Esc + Esc;
                  }});
    // The keys hold zero and control bytes that would not print well, so a failure shows their
    // length instead.
    EXPECT_EQ(bar, c.cursorRow) << c.keys.size();
    if (!c.firstKind.empty()) {
      EXPECT_EQ(TrimRight(row12), c.firstKind) << c.keys.size();
    }
  }
}

TEST_F(FileBaseCheckTest, ToolFixAsksWithTheCountAndRereadsTheEntryAtItsWrite) {
  const SamplePlantedFinding missing = PlantedOf(SampleFindingKind::Missing);  // the same in every rewrite
  struct Case {
    const char* what;
    // What the BBS does to the entry while the question waits.
    std::function<void(FileHeaderRecord&)> meanwhile;
    bool written;         // the fix writes the entry
    const char* outcome;  // status row 4 afterwards
  } cases[] = {
      {"untouched", [](FileHeaderRecord&) {}, true, "1 CHANGED"},
      {"a download counted", [](FileHeaderRecord& r) { r.SetWord(30, uint16_t(r.Word(30) + 1)); }, true, "1 CHANGED"},
      {"already offline", [](FileHeaderRecord& r) { r.setEntryFlags(uint8_t(r.entryFlags() | 0x04)); }, false,
       "0 CHANGED, 1 ALREADY SO"},
      {"another file in its place", [](FileHeaderRecord& r) { r.setFileName("OTHER.ZIP"); }, false,
       "0 CHANGED, 1 CHANGED SINCE - LEFT ALONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(dir);
    WriteInstallation();
    std::string question, status, title;
    Snapshot expected;
    struct stat st {};
    const int code = Run(ToCheck, {
                                      [&] { return std::string("O"); },
                                      [&] {
                                        question = Text(20, 4, 40);
                                        FileHeaderRecord r = Header(missing.area, missing.entry);
                                        c.meanwhile(r);
                                        PutHeader(missing.area, missing.entry, r);
                                        expected = Take(dir);
                                        stat(HeaderFile(missing.area).c_str(), &st);
                                        return std::string("Y");
                                      },
                                      [&] {
                                        status = TrimRight(Text(20, 4, 57));
                                        title = Text(3, 11, 40);
                                        return Esc + Esc + Esc;
                                      },
                                  });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(question, PadRight("MARK 1 MISSING FILE OFFLINE? Y/N", 40));
    EXPECT_EQ(status, c.outcome);
    if (c.written)
      expected = WithHeader(expected, missing.area, missing.entry,
                            [](FileHeaderRecord& r) { r.setEntryFlags(uint8_t(r.entryFlags() | 0x04)); });
    struct stat now {};
    stat(HeaderFile(missing.area).c_str(), &now);
    const Snapshot after = Take(dir);
    EXPECT_EQ(Differences(expected, after), "");
    if (!c.written) {
      EXPECT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec) << "nothing written that is already so";
    }
    // Settled findings leave the list; one left alone stays.
    const bool kept = std::string(c.what) == "another file in its place";
    EXPECT_EQ(title.rfind(kept ? "CHECK: 20 FINDINGS" : "CHECK: 19 FINDINGS", 0), 0u) << title;
  }
}

TEST_F(FileBaseCheckTest, EscStopsTheToolsCheckWithWhatItFound) {
  const Snapshot before = Take(dir);
  std::string title, stopped;
  // Esc follows the opening keys directly, so it is already waiting when the check begins and
  // stops it before the first area is done. The letters sent next are the tool's fix commands,
  // which have no findings to work on and must write nothing.
  Run(ToCheck + Esc, {[&] {
                        title = Text(3, 11, 50);
                        stopped = TrimRight(Text(20, 4, 57));
                        return std::string("OBS");
                      },
                      [&] { return Esc + Esc + Esc; }});
  EXPECT_EQ(title.find("CHECK: 0 FINDINGS IN 0 OF 20 AREAS (STOPPED)"), 0u) << title;
  EXPECT_EQ(stopped, "STOPPED: 0 OF 20 AREAS CHECKED");
  EXPECT_EQ(Differences(before, Take(dir)), "");
}

// The three tools that scan the whole base say in the status area, as the
// commands do, that the file base is not there, and list nothing.
TEST_F(FileBaseCheckTest, TheToolsSayWhenTheFileBaseIsNotThere) {
  RemoveTree(Host(SampleFileBaseDir));
  const Snapshot before = Take(dir);
  const std::string tools = Times(3, Down) + Enter;
  const struct {
    const char* tool;
    std::string keys;
  } cases[] = {
      {"#07", tools + Times(6, Down) + Enter + "*" + Enter + Enter},
      {"#08", ToCheck},
      {"#09", tools + Times(8, Down) + Enter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    std::string status, title;
    const int code = Run(c.keys, {[&] {
                           for (int row = 4; row <= 7; ++row) status += TrimRight(Text(20, row, 57)) + " ";
                           title = TrimRight(Text(3, 11, 40));
                           return Esc + Esc + Esc;
                         }});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(status.rfind("the file base " + SampleDosDirectory(dir), 0), 0u) << status;
    EXPECT_NE(status.find("No such file or directory"), std::string::npos) << status;
    for (const char* list : {"FIND ", "CHECK: ", "DUPLICATE "})
      EXPECT_EQ(title.find(list), std::string::npos) << "no result list: " << title;
  }
  EXPECT_EQ(Differences(before, Take(dir)), "");
}

// ---------------------------------------------------------------- the command line

// The built program in a child process: its exit status, standard output and error.
struct Child {
  int status;
  std::string out, err;
};

// Arguments that send the output elsewhere themselves (">/dev/full") keep it there.
Child RunVardoCommand(const std::string& env, const std::string& args) {
  const std::string base = MakeTempDir();
  const std::string out = args.find('>') == std::string::npos ? " >" + base + "/out" : "";
  const std::string cmd = "env " + env + " " + BuildDir() + "/vardo " + args + out + " 2>" + base + "/err";
  const int raw = std::system(cmd.c_str());
  Child c{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadHostFile(base + "/out"), ReadHostFile(base + "/err")};
  RemoveTree(base);
  return c;
}

TEST_F(FileBaseCheckTest, CommandLineFormsAndTheirExitStatus) {
  const std::string clean = MakeTempDir();
  SampleOptions o = options;
  o.plantFindings = false;
  WriteSampleInstallation(clean, o);
  const std::string broken = MakeTempDir();
  WriteSampleInstallation(broken, o);
  fs::remove(broken + "/FILES.EZY");
  MakeHostDirs(broken + "/FILES.EZY");
  const std::string findings = std::to_string(Expected().size());
  const Snapshot before = Take(dir);
  struct Case {
    std::string env, args;
    int status;
    std::string lines;  // of standard output; "" none
    std::string err;    // a part of standard error; "" none at all
  } cases[] = {
      {"EZY=" + dir, "check", 1, findings, ""},
      {"EZY=" + dir, "check --json", 1, findings, ""},
      {"EZY=" + dir, "check --read-only", 1, findings, ""},
      {"EZY=" + clean, "check", 0, "", ""},
      {"EZY=" + clean, "check --fix-sizes --mark-offline --clear-offline", 0, "", ""},
      {"EZY=" + dir, "check --read-only --fix-sizes", 2, "", "read-only mode"},
      {"EZY=" + dir + " VARDO_READ_ONLY=1", "check --mark-offline", 2, "", "read-only mode"},
      {"EZY=" + dir, "check --sizes", 2, "", "unknown argument --sizes"},
      {"EZY=" + dir, "check --remove-missing --mark-offline", 2, "", "give one of them"},
      {"EZY=" + dir, "check --read-only --adopt --remove-missing", 2, "", "read-only mode"},
      {"EZY=" + dir + "/NOWHERE", "check", 2, "", "CONFIG.EZY not found"},
      {"EZY=" + broken, "check", 2, "", "RuNTiMe eRRoR 5"},
      {"EZY=" + dir, "check --help", 0, "", ""},
      // Help and version that cannot be written are failures too.
      {"", "--help >/dev/full", 2, "", "vardo: writing to standard output: No space left on device\n"},
      {"", "--version >/dev/full", 2, "", "vardo: writing to standard output: No space left on device\n"},
      {"", "duplicates --help >/dev/full", 2, "", "vardo duplicates: writing to standard output: No space"},
      {"EZY=" + dir, "check >/dev/full", 2, "", "vardo check: writing to standard output: No space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    const Child r = RunVardoCommand(c.env, c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.args == "check --help") {
      for (const char* flag : {"--mark-offline", "--adopt", "--remove-missing"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
      continue;
    }
    EXPECT_EQ(std::to_string(Lines(r.out).size()), c.lines.empty() ? "0" : c.lines);
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << "no progress when standard error is no terminal";
    } else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(Differences(before, Take(dir)), "") << "refused fixes change nothing";
  // vardo --help's synopsis is each command's own, option for option.
  const Child help = RunVardoCommand("", "--help");
  EXPECT_EQ(help.status, 0);
  for (const std::string usage : {CheckUsage, FindUsage, DuplicatesUsage}) {
    const std::string synopsis = usage.substr(7, usage.find("\n\n") + 1 - 7);  // after "Usage: "
    EXPECT_NE(help.out.find("\n       " + synopsis), std::string::npos) << synopsis;
  }
  RemoveTree(clean);
  RemoveTree(broken);
}

// Where a command cannot look (no file base, no such node) or cannot tell
// what it found (a full disk, a reader gone), it fails with exit status 2 and
// says why on standard error, except to a reader that went away; what stays
// an empty list (a missing AREA<k> directory) is no failure.
TEST_F(FileBaseCheckTest, CommandsFailWhereTheyCannotLookOrCannotTell) {
  enum class Out { File, Full, FullUnbuffered, ClosedPipe };
  // Each case on a sample of its own. The file-base path in CONFIG.EZY: a length byte, then the text.
  const auto setBasePath = [](const std::string& at, const std::string& path) {
    std::string config = ReadHostFile(at + "/CONFIG.EZY");
    config[513] = char(path.size());
    config.replace(514, path.size(), path);
    WriteHostFile(at + "/CONFIG.EZY", config);
  };
  const std::string writing = ": writing to standard output: No space left on device";
  const std::string base = std::string(SampleFileBaseDir);
  const struct Case {
    const char* what;
    std::function<void(const std::string&)> change;  // of the installation
    CommandEntry run;
    std::vector<std::string> args;
    Out out;
    int status;
    std::string err;  // a part of standard error; "" none at all
  } cases[] = {
      {"as it is", {}, RunCheckCommand, {}, Out::File, 1, ""},
      // The file base that is not there.
      {"no file base",
       [&](const std::string& at) { RemoveTree(at + "/" + base); },
       RunCheckCommand,
       {},
       Out::File,
       2,
       "(%/" + base + "/): No such file or directory\n"},
      {"no file base",
       [&](const std::string& at) { RemoveTree(at + "/" + base); },
       RunFindCommand,
       {"*"},
       Out::File,
       2,
       "vardo find: the file base %" + base + "\\ (%/" + base + "/): No such file or directory\n"},
      {"no file base",
       [&](const std::string& at) { RemoveTree(at + "/" + base); },
       RunDuplicatesCommand,
       {},
       Out::File,
       2,
       "vardo duplicates: the file base %" + base + "\\"},
      {"no file base",
       [&](const std::string& at) { RemoveTree(at + "/" + base); },
       RunDuplicatesCommand,
       {"--content"},
       Out::File,
       2,
       "No such file or directory"},
      {"a file for the file base",
       [&](const std::string& at) {
         RemoveTree(at + "/" + base);
         WriteHostFile(at + "/" + base, "");
       },
       RunCheckCommand,
       {},
       Out::File,
       2,
       "/" + base + "/): Not a directory"},
      {"no path in CONFIG",
       [&](const std::string& at) { setBasePath(at, ""); },
       RunCheckCommand,
       {},
       Out::File,
       2,
       "vardo check: CONFIG gives no file-base path\n"},
      {"a garbled path",
       [&](const std::string& at) { setBasePath(at, "\x01\x02~!FB"); },
       RunCheckCommand,
       {},
       Out::File,
       2,
       "does not end with \\"},
      {"an unmapped drive",
       [&](const std::string& at) { setBasePath(at, "Q:\\FILEBASE\\"); },
       RunFindCommand,
       {"*"},
       Out::File,
       2,
       "the file base Q:\\FILEBASE\\: no drive holds it\n"},
      // An AREA<k> directory that is not there: areas without lists, every file on disk extra.
      {"no AREA1",
       [&](const std::string& at) { RemoveTree(at + "/" + base + "/AREA1"); },
       RunCheckCommand,
       {},
       Out::File,
       1,
       ""},
      // Node numbers: refused outside 1 to 250; TASK clamped as in the program.
      {"-N0", {}, RunCheckCommand, {"-N0"}, Out::File, 2, "vardo check: -N0: not a node number (1 to 250)\n"},
      {"-N999", {}, RunCheckCommand, {"-N999"}, Out::File, 2, "-N999: not a node number"},
      {"-N251", {}, RunDuplicatesCommand, {"-n251"}, Out::File, 2, "vardo duplicates: -n251: not a node number"},
      {"-Nabc", {}, RunFindCommand, {"*", "-Nabc"}, Out::File, 2, "vardo find: -Nabc: not a node number"},
      {"-N", {}, RunCheckCommand, {"-N"}, Out::File, 2, "-N: not a node number"},
      {"/N0", {}, RunCheckCommand, {"/N0"}, Out::File, 2, "/N0: not a node number"},
      {"-N250", {}, RunCheckCommand, {"-N250"}, Out::File, 1, ""},
      {"-N007", {}, RunCheckCommand, {"-N007"}, Out::File, 1, ""},
      {"TASK=999", [](const std::string&) { setenv("TASK", "999", 1); }, RunCheckCommand, {}, Out::File, 1, ""},
      {"TASK=abc", [](const std::string&) { setenv("TASK", "abc", 1); }, RunCheckCommand, {}, Out::File, 1, ""},
      // Output that cannot be written: at the last flush, or at a write.
      {"a full disk", {}, RunCheckCommand, {}, Out::Full, 2, "vardo check" + writing + "\n"},
      {"a full disk", {}, RunCheckCommand, {"--json"}, Out::FullUnbuffered, 2, "vardo check" + writing},
      {"a full disk", {}, RunFindCommand, {"*"}, Out::Full, 2, "vardo find" + writing},
      {"a full disk", {}, RunFindCommand, {"*"}, Out::FullUnbuffered, 2, "vardo find" + writing},
      {"a full disk", {}, RunCheckCommand, {"--help"}, Out::Full, 2, "vardo check" + writing},
      {"a full disk", {}, RunFindCommand, {"--help"}, Out::FullUnbuffered, 2, "vardo find" + writing},
      {"a full disk", {}, RunDuplicatesCommand, {"--help"}, Out::Full, 2, "vardo duplicates" + writing},
      {"a full disk, fixes asked", {}, RunCheckCommand, {"--fix-sizes"}, Out::Full, 2, "vardo check" + writing},
      // A reader that went away has all it wanted: no word of it.
      {"a closed pipe", {}, RunCheckCommand, {}, Out::ClosedPipe, 2, ""},
      {"a closed pipe", {}, RunFindCommand, {"*"}, Out::ClosedPipe, 2, ""},
      {"a closed pipe", {}, RunDuplicatesCommand, {"--help"}, Out::ClosedPipe, 2, ""},
  };
  // A closed pipe as a process that ignores SIGPIPE meets it: EPIPE.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  for (const Case& c : cases) {
    std::string name = c.what;
    for (const std::string& a : c.args) name += " " + a;
    SCOPED_TRACE(name);
    RemoveTree(dir);
    WriteInstallation();
    const std::string& at = dir;
    if (c.change) c.change(at);
    const Snapshot before = Take(at);
    std::FILE* out = nullptr;
    if (c.out == Out::Full || c.out == Out::FullUnbuffered) {
      out = std::fopen("/dev/full", "w");
      if (c.out == Out::FullUnbuffered) std::setvbuf(out, nullptr, _IONBF, 0);
    } else if (c.out == Out::ClosedPipe) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);
      out = fdopen(ends[1], "w");
    }
    const Outcome r = RunCommandOn(at, c.run, c.args, out);
    if (out) std::fclose(out);
    unsetenv("TASK");
    EXPECT_EQ(r.status, c.status) << r.err;
    // "%" stands for the installation's directory, in DOS form before a file, else as the host names it.
    std::string err = c.err;
    for (size_t p; (p = err.find('%')) != std::string::npos;)
      err.replace(p, 1, err[p + 1] == '/' ? at : SampleDosDirectory(at));
    if (err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    }
    if (c.status == 1) {
      EXPECT_FALSE(r.out.empty()) << "the findings";
    }
    EXPECT_EQ(Differences(before, Take(at)), "") << "nothing is fixed that could not be told";
  }
  sigaction(SIGPIPE, &before, nullptr);
}

// A node holding CONSTANT.EZY locked makes the command wait, and say so on
// its error output (a nightly job's log), not on a screen nobody sees.
TEST_F(FileBaseCheckTest, CommandSaysWhatItWaitsFor) {
  const int holder = open((dir + "/CONSTANT.EZY").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // A lock of this kind belongs to the open file and not to the process, so it also stands against
  // the check running in this same process; an ordinary record lock would not. Start and length
  // are zero, which covers the file from its beginning to its end.
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &fl), 0);
  std::thread node([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Closing the only descriptor gives up the lock. That happens in a second thread because the
    // check below is waiting for it in this one.
    close(holder);
  });
  const Outcome r = Check({});
  node.join();
  // The wait is only announced: status and findings are the same as without the lock, and the
  // message goes to standard error so that it does not mix with the lines of the report.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.out).size(), Expected().size());
  EXPECT_NE(r.err.find("vardo check: Waiting: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("CONSTANT.EZY is locked by another program\n"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- adoption and removal

// The sample's two unlisted files (one a ZIP with its FILE_ID.DIZ), a file of
// a long Linux name beside them, and one in a directory no area's own path
// names any more: area 5, which comes first and has no list files yet, now
// shares area 10's directory.
class AdoptionTest : public FileBaseCheckTest {
 protected:
  const std::string longName = "A long Linux name.zip";
  static constexpr int SharingArea = 5;

  void SetUp() override {
    FileBaseCheckTest::SetUp();
    Prepare();
  }
  void Prepare() {
    WriteHostFile(PathHost(10) + longName, "x");
    // Area 5 moves into area 10's directory, and its list and files go:
    // its old directory is no area's any more.
    const std::string own = PathHost(SharingArea);
    const std::string list = ReadHostFile(HeaderFile(SharingArea));
    for (size_t at = 0; at + 128 <= list.size(); at += 128) {
      FileHeaderRecord r;
      std::memcpy(r.data(), list.data() + at, 128);
      if (r.pathNumber() >= 1 && r.pathNumber() <= 20) fs::remove(PathHost(r.pathNumber()) + r.fileName());
    }
    fs::remove(HeaderFile(SharingArea));
    fs::remove(TextFile(SharingArea));
    std::string areas = ReadHostFile(Host("FILES.EZY"));
    FileAreaRecord a;
    std::memcpy(a.data(), areas.data() + size_t(SharingArea - 1) * 128, 128);
    a.setPathNumber(10);
    areas.replace(size_t(SharingArea - 1) * 128, 128, reinterpret_cast<const char*>(a.data()), 128);
    WriteHostFile(Host("FILES.EZY"), areas);
    WriteHostFile(own + "ORPHAN.ZIP", "y");
  }

  // The host directory of a path, from its record.
  std::string PathHost(int path) const {
    const std::string record = ReadHostFile(Host("FILEPATH.EZY")).substr(size_t(path - 1) * 256, 256);
    std::string text = record.substr(3, uint8_t(record[0]) - 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  }

  void Undo() {
    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    StartProgramOn(dir, false, BuildDir());
    JournalOperation op;
    ASSERT_TRUE(NewestUndoable(op));
    outcome = UndoOperation(op);
  }
  UndoOutcome outcome;

  std::string TextRel(int area) const {
    return std::string(SampleFileBaseDir) + "/AREA1/FLT" + ZeroFillMin(area, 5) + ".BBS";
  }
};

TEST_F(AdoptionTest, EveryFieldOfTheAdoptedEntriesAndUndoByteForByte) {
  const std::string zipHost = PathHost(10) + "UNLISTED.ZIP";
  // A file date the entry must carry: 1995-06-15, noon local time.
  std::tm noon{};
  noon.tm_year = 95, noon.tm_mon = 5, noon.tm_mday = 15, noon.tm_hour = 12, noon.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, zipHost.c_str(), times, 0), 0);
  const uint64_t zipSize = fs::file_size(zipHost);
  const Snapshot before = Take(dir);
  const std::string constant = ReadHostFile(Host("CONSTANT.EZY"));
  const std::string sysop = constant.substr(51, uint8_t(constant[50]));
  ASSERT_FALSE(sysop.empty());

  const Outcome listed = Check({});
  EXPECT_NE(listed.out.find("EXTRA\t0\t\t" + longName + "\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\tNOT A DOS NAME\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("ORPHAN.ZIP\t"), std::string::npos);
  EXPECT_NE(listed.out.find("\tNO AREA FOR THIS DIRECTORY\n"), std::string::npos) << listed.out;

  const Outcome adopted = Check({"--adopt"});
  EXPECT_EQ(adopted.status, 1);
  EXPECT_NE(adopted.err.find("ADOPT 2 FILES ON DISK: 2 changed, 2 cannot be listed"), std::string::npos) << adopted.err;

  // Area 5 now has list files: the ZIP with its description.
  const std::string description = "UNLISTED v1.0 - a file put here from the\rLinux side, with its own FILE_ID.DIZ";
  EXPECT_EQ(ReadHostFile(TextFile(SharingArea)), description + std::string(1, '\0'));
  const std::string headers = ReadHostFile(HeaderFile(SharingArea));
  ASSERT_EQ(headers.size(), 128u);
  FileHeaderRecord want;
  want.setTextOffset(0);
  want.setTextLength(uint16_t(description.size()));
  want.setFileName("UNLISTED.ZIP");
  want.setPathNumber(10);
  want.setFileSize(int32_t(zipSize));
  want.setFileDate(uint16_t(((1995 - 1980) << 9) | (5 << 5) | 14));
  want.SetWord(28, PackedToday());
  want.setUploader(sysop);
  EXPECT_EQ(headers, std::string(reinterpret_cast<const char*>(want.data()), 128)) << "every field, every other byte 0";

  // Area 1 (the upload path's own area): the file is no archive, so no description.
  Snapshot expected = before;
  const std::string oldText1 = before.at(TextRel(1));
  const std::string oldHeaders1 = before.at(HeaderRel(1));
  const std::string headers1 = ReadHostFile(HeaderFile(1));
  ASSERT_EQ(headers1.size(), oldHeaders1.size() + 128);
  FileHeaderRecord upload;
  std::memcpy(upload.data(), headers1.data() + oldHeaders1.size(), 128);
  EXPECT_EQ(upload.fileName(), "NEWUPLD.ZIP");
  EXPECT_EQ(upload.pathNumber(), 1);
  EXPECT_EQ(upload.fileSize(), 48213);
  EXPECT_EQ(upload.textOffset(), int32_t(oldText1.size()));
  EXPECT_EQ(upload.textLength(), 0);
  expected[HeaderRel(1)] = headers1;
  expected[TextRel(1)] = oldText1 + std::string(1, '\0');
  expected[HeaderRel(SharingArea)] = headers;
  expected[TextRel(SharingArea)] = description + std::string(1, '\0');
  EXPECT_EQ(Differences(expected, Take(dir)), "") << "nothing else changed";

  const Outcome again = Check({});
  EXPECT_EQ(again.out.find("UNLISTED.ZIP"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("NEWUPLD.ZIP"), std::string::npos);
  EXPECT_EQ(Lines(again.out).size() + 2, Lines(listed.out).size()) << "no other finding came or went";

  Undo();
  EXPECT_EQ(outcome.skipped, 0u);
  EXPECT_EQ(outcome.instead, 0u);
  EXPECT_EQ(Differences(before, Take(dir)), "") << "the list files made are gone again, the others cut back";
}

TEST_F(AdoptionTest, ANodeAppendingToTheSameListMeanwhile) {
  // A node lists a file of its own in area 1 while the question waits, and
  // another after the adoption: the adopted entry lies between the two.
  FileHeaderRecord node = Header(1, 0);
  node.setFileName("NODE1.ZIP");
  const std::string nodeText = "uploaded by a caller";
  auto nodeAppends = [&](const char* name) {
    std::string text = ReadHostFile(TextFile(1));
    node.setFileName(name);
    node.setTextOffset(int32_t(text.size()));
    node.setTextLength(uint16_t(nodeText.size()));
    WriteHostFile(TextFile(1), text + nodeText);
    WriteHostFile(HeaderFile(1),
                  ReadHostFile(HeaderFile(1)) + std::string(reinterpret_cast<const char*>(node.data()), 128));
  };
  const std::string oldHeaders = ReadHostFile(HeaderFile(1));
  std::string question, status;
  Run(ToCheck, {[&] { return std::string("A"); },
                [&] {
                  question = TrimRight(Text(20, 4, 57));
                  nodeAppends("NODE1.ZIP");
                  return std::string("Y");
                },
                [&] {
                  status = TrimRight(Text(20, 4, 57));
                  return Esc + Esc + Esc;
                }});
  EXPECT_EQ(question, "ADOPT 2 FILES ON DISK? Y/N");
  EXPECT_EQ(status, "2 CHANGED, 2 CANNOT BE LISTED");
  const std::string adopted = ReadHostFile(HeaderFile(1));
  ASSERT_EQ(adopted.size(), oldHeaders.size() + 2 * 128);
  FileHeaderRecord ours;
  std::memcpy(ours.data(), adopted.data() + oldHeaders.size() + 128, 128);
  EXPECT_EQ(ours.fileName(), "NEWUPLD.ZIP") << "appended behind the node's entry";
  EXPECT_EQ(ours.textOffset(), int32_t(ReadHostFile(TextFile(1)).size() - 1));
  nodeAppends("NODE2.ZIP");
  const std::string text = ReadHostFile(TextFile(1));
  const std::string withNode2 = ReadHostFile(HeaderFile(1));

  Undo();
  EXPECT_EQ(outcome.instead, 1u) << "area 1's entry; area 5's lists were cut and removed";
  EXPECT_EQ(outcome.skipped, 0u);
  std::string expect = withNode2;
  expect[oldHeaders.size() + 128 + 6] =
      char(uint8_t(expect[oldHeaders.size() + 128 + 6]) | FileHeaderRecord::DeletedBit);
  EXPECT_EQ(ReadHostFile(HeaderFile(1)), expect) << "the node's entries stay, ours is marked deleted";
  EXPECT_EQ(ReadHostFile(TextFile(1)), text) << "the text stays where it lies";
  EXPECT_FALSE(fs::exists(HeaderFile(SharingArea)));
}

TEST_F(AdoptionTest, AFileListedOrGoneMeanwhileIsNotListedAgain) {
  // While the question waits a node lists NEWUPLD.ZIP in area 1 itself, and
  // UNLISTED.ZIP is deleted.
  FileHeaderRecord node = Header(1, 0);
  node.setFileName("newupld.zip");
  node.setPathNumber(1);
  std::string headers, status;
  Run(ToCheck, {[&] { return std::string("A"); },
                [&] {
                  WriteHostFile(HeaderFile(1), ReadHostFile(HeaderFile(1)) +
                                                   std::string(reinterpret_cast<const char*>(node.data()), 128));
                  headers = ReadHostFile(HeaderFile(1));
                  fs::remove(PathHost(10) + "UNLISTED.ZIP");
                  return std::string("Y");
                },
                [&] {
                  status = TrimRight(Text(20, 4, 57));
                  return Esc + Esc + Esc;
                }});
  EXPECT_EQ(status, "0 CHANGED, 1 ALREADY SO, 1 CHANGED SINCE - LEFT ALONE,");
  EXPECT_EQ(ReadHostFile(HeaderFile(1)), headers);
  EXPECT_FALSE(fs::exists(HeaderFile(SharingArea))) << "nothing to list, no list made";
}

// A write, a full disk or a create that fails anywhere in the adoption
// refuses it: exit status 2 and every byte as before.
TEST_F(AdoptionTest, AFailedWriteAnywhereRefusesTheAdoptionWhole) {
  const std::string copies = MakeTempDir(), pristine = copies + "/copy";
  CopyTree(dir, pristine);
  // `vardo check --adopt` with the failure point armed after the start-up reset.
  auto adopt = [&](const std::function<void()>& arm) {
    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    arm();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCheckCommand({"--adopt"}, out, err);
    std::string said;
    std::rewind(err);
    for (int ch; (ch = std::fgetc(err)) != EOF;) said.push_back(char(ch));
    std::fclose(out);
    std::fclose(err);
    return std::make_pair(status, said);
  };
  ASSERT_EQ(adopt(CountFileOps).first, 1);
  const uint64_t writes = FileOpCount(FileOp::Write), creates = FileOpCount(FileOp::Create);
  EXPECT_GE(writes, 4u) << "two entries and two texts";
  EXPECT_GE(creates, 2u) << "area 5's two list files";
  struct Case {
    FileOp op;
    uint64_t count;
    int error;
    bool shortCount;
  } cases[] = {
      {FileOp::Write, writes, 101, false}, {FileOp::Write, writes, 0, true}, {FileOp::Create, creates, 5, false}};
  for (const Case& c : cases)
    for (uint64_t nth = 1; nth <= c.count; ++nth) {
      SCOPED_TRACE(std::to_string(int(c.op)) + " " + std::to_string(nth) + (c.shortCount ? " full" : ""));
      RemoveTree(dir);
      CopyTree(pristine, dir);
      const Snapshot before = Take(dir);
      const auto [status, said] = adopt([&] { ArmFileFault({c.op, nth, c.error, c.shortCount, false}); });
      ResetFaultInjection();
      EXPECT_EQ(status, 2);
      EXPECT_NE(said.find("nothing changed"), std::string::npos) << said;
      EXPECT_EQ(Differences(before, Take(dir)), "");
    }
  RemoveTree(copies);
}

TEST_F(AdoptionTest, AdoptRemoveAndSizesInOneRunAreOneOperationUndoneWhole) {
  const Snapshot before = Take(dir);
  const Outcome o = Check({"--adopt", "--remove-missing", "--fix-sizes"});
  EXPECT_EQ(o.status, 1);
  const std::string after = Check({}).out;
  for (const char* gone : {"MISSING\t", "SIZE\t", "UNLISTED.ZIP", "NEWUPLD.ZIP"})
    EXPECT_EQ(after.find(gone), std::string::npos) << gone;
  Undo();
  EXPECT_EQ(ListJournal().back().title,
            "undo CHECK: ADOPT 2 FILES ON DISK, REMOVE 1 MISSING FILE FROM ITS LIST, SET 1 SIZE AS ON DISK");
  EXPECT_EQ(outcome.skipped, 0u);
  EXPECT_EQ(Differences(before, Take(dir)), "");
}

TEST_F(FileBaseCheckTest, RemoveMissingTakesTheEntryOutAsF8AndUndoes) {
  const Snapshot before = Take(dir);
  const SamplePlantedFinding& missing = PlantedOf(SampleFindingKind::Missing);
  std::string question, status, title;
  Run(ToCheck, {[&] { return std::string("r"); },
                [&] {
                  question = TrimRight(Text(20, 4, 57));
                  return std::string("Y");
                },
                [&] {
                  status = TrimRight(Text(20, 4, 57));
                  title = Text(3, 11, 30);
                  return Esc + Esc + Esc;
                }});
  EXPECT_EQ(question, "REMOVE 1 MISSING FILE FROM ITS LIST? Y/N");
  EXPECT_EQ(status, "1 CHANGED");
  EXPECT_EQ(title.rfind("CHECK: " + std::to_string(Expected().size() - 1) + " FINDINGS", 0), 0u) << title;
  EXPECT_EQ(Differences(WithHeader(before, missing.area, missing.entry,
                                   [](FileHeaderRecord& r) {
                                     r.setEntryFlags(uint8_t(r.entryFlags() | FileHeaderRecord::DeletedBit));
                                   }),
                        Take(dir)),
            "")
      << "the deleted bit, every other byte and entry as it was";
  EXPECT_EQ(Check({}).out.find("MISSING\t"), std::string::npos);
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  StartProgramOn(dir, false, BuildDir());
  JournalOperation op;
  ASSERT_TRUE(NewestUndoable(op));
  EXPECT_EQ(op.title, "CHECK: REMOVE 1 MISSING FILE FROM ITS LIST");
  UndoOperation(op);
  EXPECT_EQ(Differences(before, Take(dir)), "");
}

}  // namespace

namespace {

// The files of the first `count` entries of area 19 taken off the disk: as
// many MISSING findings. Returns how many there were.
size_t TakeFilesOfArea19(FileBaseCheckTest& t, int count) {
  const std::string path19 = ReadHostFile(t.Host("FILEPATH.EZY")).substr(18 * 256, 256);
  std::string host = path19.substr(3, uint8_t(path19[0]) - 2);
  std::replace(host.begin(), host.end(), '\\', '/');
  size_t taken = 0;
  for (int e = 0; e < count; ++e) {
    const FileHeaderRecord r = t.Header(19, e);
    if (r.pathNumber() == 19 && !r.deleted() && fs::remove(host + r.fileName())) ++taken;
  }
  return taken;
}

// The number before `word` in the line of `text` that holds `about`.
int CountIn(const std::string& text, const std::string& about, const std::string& word) {
  const size_t line = text.find(about);
  if (line == std::string::npos) return -1;
  const size_t end = text.find('\n', line);
  const std::string l = text.substr(line, end - line);
  const size_t at = l.find(" " + word);
  if (at == std::string::npos) return 0;
  size_t from = l.rfind(' ', at - 1);
  return std::atoi(l.substr(from + 1, at - from - 1).c_str());
}

}  // namespace

// Two nightly runs started together on the same base: one writes at a time,
// the later one works on what the earlier left (its entries already so), the
// counts add up to the entries, U undoes only the newer run's changes, and
// both undone give back every byte.
TEST_F(FileBaseCheckTest, TwoFixingRunsAtOnceAddUpAndUndoApart) {
  const size_t missing = TakeFilesOfArea19(*this, 12) + 1;
  ASSERT_GT(missing, 3u);
  const Snapshot before = Take(dir);
  // The test holds the lock until both runs wait for it.
  SetJournalInstallation(dir);
  MakeHostDirs(JournalDirectory());
  chmod(JournalDirectory().c_str(), 0700);
  const int lock = open((JournalDirectory() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const std::string base = MakeTempDir();
  const std::string runs[2] = {"check --mark-offline", "check --mark-offline --fix-sizes"};
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const std::string cmd = "env EZY=" + dir + " " + BuildDir() + "/vardo " + runs[i] + " >/dev/null 2>" + base +
                            "/err" + std::to_string(i);
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(pid);
  }
  for (int i = 0; i < 2; ++i)
    for (int tries = 0; tries < 300; ++tries) {
      if (ReadHostFile(base + "/err" + std::to_string(i)).find("waiting for another VARDO") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  close(lock);
  std::string err[2];
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    waitpid(children[size_t(i)], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    err[i] = ReadHostFile(base + "/err" + std::to_string(i));
    EXPECT_NE(err[i].find("vardo check: waiting for another VARDO: "), std::string::npos) << err[i];
  }
  RemoveTree(base);
  const std::string marking = "MARK " + std::to_string(missing) + " MISSING FILES OFFLINE: ";
  const int changed[2] = {CountIn(err[0], marking, "changed"), CountIn(err[1], marking, "changed")};
  const int already[2] = {CountIn(err[0], marking, "already so"), CountIn(err[1], marking, "already so")};
  EXPECT_EQ(changed[0] + changed[1], int(missing)) << err[0] << err[1];
  EXPECT_EQ(already[0] + already[1], int(missing)) << err[0] << err[1];

  StartProgramOn(dir, false, BuildDir());
  const std::vector<JournalOperation> journal = ListJournal();
  // The run that found every entry marked and no size to set changed nothing and left no entry.
  const bool fixingRunFirst = changed[1] == int(missing);
  ASSERT_EQ(journal.size(), fixingRunFirst ? 1u : 2u);
  JournalOperation op;
  ASSERT_TRUE(NewestUndoable(op));
  UndoOperation(op);
  if (!fixingRunFirst) {
    // Only the sizes go back: the offline bits are the older run's.
    const std::string after = Check({}).out;
    EXPECT_NE(after.find("SIZE\t"), std::string::npos) << after;
    EXPECT_EQ(after.find("MISSING\t"), std::string::npos) << after;
    ASSERT_TRUE(NewestUndoable(op));
    UndoOperation(op);
  }
  EXPECT_FALSE(NewestUndoable(op));
  EXPECT_EQ(Differences(before, Take(dir)), "") << "both undone give every byte back";
}

// A fix writes a few bytes of journal per entry it changes, not its record.
TEST_F(FileBaseCheckTest, AFixJournalsAFewBytesPerChangedEntry) {
  const size_t missing = TakeFilesOfArea19(*this, 12) + 1;
  const Outcome o = Check({"--mark-offline"});
  EXPECT_NE(o.err.find(std::to_string(missing) + " changed"), std::string::npos) << o.err;
  StartProgramOn(dir, false, BuildDir());
  JournalOperation op;
  ASSERT_TRUE(NewestUndoable(op));
  uint64_t bytes = 0;
  for (const auto& e : fs::directory_iterator(JournalDirectory()))
    if (e.path().filename().string().rfind(
            std::to_string(op.sequence).insert(0, 16 - std::to_string(op.sequence).size(), '0'), 0) == 0)
      bytes += fs::file_size(e.path());
  const uint64_t head = 4096;  // magic, count, the title and installation of the Begin record, the file's name
  EXPECT_LE(bytes, head + 40 * missing) << bytes << " bytes for " << missing << " entries";
}

// A write that fails in the middle of a fix (a full disk, a failing one) is
// refused: exit 2, the reason on standard error, every byte as before, no
// interrupted entry; when the roll-back cannot write either, it says so and
// the next start finishes it.
TEST_F(FileBaseCheckTest, AWriteFailureInAFixIsRefusedAndRolledBack) {
  ASSERT_GT(TakeFilesOfArea19(*this, 12), 3u);
  const std::string pristine = dir + ".pristine";
  RemoveTree(pristine);
  CopyTree(dir, pristine);
  // The command as Check runs it, with the failure point armed after the reset.
  auto checkArmed = [&](const std::function<void()>& arm) {
    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    arm();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome o;
    o.status = RunCheckCommand({"--mark-offline", "--fix-sizes"}, out, err);
    std::rewind(err);
    for (int c; (c = std::fgetc(err)) != EOF;) o.err.push_back(char(c));
    std::fclose(out);
    std::fclose(err);
    return o;
  };
  checkArmed([] { CountFileOps(); });
  const uint64_t writes = FileOpCount(FileOp::Write);
  ASSERT_GT(writes, 0u);
  int interrupted = 0;
  for (bool rollBackFails : {false, true})
    for (uint64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(rollBackFails ? "roll-back failing too, " : "") + "write " + std::to_string(n) + " of " +
                   std::to_string(writes));
      RemoveTree(dir);
      CopyTree(pristine, dir);
      SetJournalInstallation(dir);
      RemoveTree(JournalDirectory());
      const Snapshot before = Take(dir);
      const Outcome o = checkArmed([&] { ArmFileFault({FileOp::Write, n, 0, true, rollBackFails}); });
      ResetFaultInjection();
      EXPECT_EQ(o.status, 2);
      EXPECT_NE(o.err.find("cannot write "), std::string::npos) << o.err;
      EXPECT_NE(o.err.find("(No space left on device)"), std::string::npos) << o.err;
      StartProgramOn(dir, false, BuildDir());
      JournalOperation op;
      if (NewestInterrupted(op)) {
        EXPECT_TRUE(rollBackFails);
        EXPECT_NE(o.err.find(RollBackUnfinished), std::string::npos) << o.err;
        UndoOperation(op);
        ++interrupted;
      } else {
        EXPECT_NE(o.err.find("nothing changed"), std::string::npos) << o.err;
      }
      EXPECT_EQ(Differences(before, Take(dir)), "");
    }
  EXPECT_GT(interrupted, 0) << "a roll-back that could not write was met";
  RemoveTree(pristine);
}

// A file over 2 GB cannot have its size in the size field: the fix says so
// and leaves it, instead of taking it for an entry changed since the check.
TEST_F(FileBaseCheckTest, AFileOver2GBIsSaidToBeTooLargeForTheSizeField) {
  const SamplePlantedFinding& p = PlantedOf(SampleFindingKind::Size);
  const std::string path =
      ReadHostFile(Host("FILEPATH.EZY")).substr(size_t(Header(p.area, p.entry).pathNumber() - 1) * 256, 256);
  std::string host = path.substr(3, uint8_t(path[0]) - 2);
  std::replace(host.begin(), host.end(), '\\', '/');
  ASSERT_EQ(truncate((host + p.file).c_str(), off_t(3) << 30), 0);
  const Snapshot before = Take(dir);
  const Outcome o = Check({"--fix-sizes"});
  EXPECT_NE(o.err.find("SET 1 SIZE AS ON DISK: 0 changed, 1 over 2 GB, which the size field cannot hold, left alone"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("changed since the check"), std::string::npos) << o.err;
  EXPECT_EQ(Differences(before, Take(dir)), "");
}
