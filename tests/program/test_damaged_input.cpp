// The whole program over damaged data files: every data file missing,
// empty, one byte long, half a record long, random bytes, all 0xFF, a
// directory or a FIFO in its place, under key scripts through every
// manager, every tool and every entry operation. Each run is a child
// process with a time limit, so a crash, a sanitizer report or a wait that
// never ends shows as that run's failure, not as the end of the sweep; and
// a script that only reads must leave every file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <tuple>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_base_snapshot.h"
#include "dos/dos_error.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "sample_archive.h"
#include "sample_writer.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string Up("\0H", 2), Down("\0P", 2), PgUp("\0I", 2), PgDn("\0Q", 2), Home("\0G", 2), End("\0O", 2),
    F1("\0;", 2), F2("\0<", 2), F5("\0?", 2), F6("\0@", 2), F8("\0B", 2), F10("\0D", 2), ShiftF6("\0Y", 2),
    CtrlF6("\0c", 2), Tab = "\t", Enter = "\r", Esc = "\x1B", Space = " ";

std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// Main menu entries, from the top.
std::string Menu(int entry) { return Times(entry - 1, Down) + Enter; }
std::string Tool(int entry) { return Menu(4) + Times(entry - 1, Down) + Enter; }
const std::string Browse = Down + PgDn + End + Home + Up + PgUp;

struct Script {
  const char* name;
  std::string keys;
  bool readOnly;
};

// The data files of the installation, with the size of their records (1 for text).
struct DataFile {
  const char* path;
  size_t recordSize;
};

const DataFile DataFiles[] = {
    {"CONFIG.EZY", 6144},
    {"CONSTANT.EZY", 1609},
    {"MODEM.EZY", 1024},
    {"FILEGRP.EZY", 48},
    {"FILES.EZY", 128},
    {"FILEPATH.EZY", 256},
    {"FILEBASE/AREA1/FLH00001.BBS", 128},
    {"FILEBASE/AREA1/FLT00001.BBS", 1},
    {"MSGGRP.EZY", 48},
    {"MESSAGES.EZY", 272},
    {"MSGBASE/AREA1/MH00001.BBS", 190},
    {"PROTOCOL.EZY", 478},
    {"LIMITS.EZY", 128},
    {"TODAY.BBS", 128},
    {"LASTCALL.PV", 128},
    {"VX-APPL.BBS", 700},
    {"VX-kick.BBS", 500},
    {"VX-one.dat", 182},
    {"USERBASE/USERS.BBS", 128},
    {"USERBASE/USERSEXT.BBS", 320},
    {"dlbatch.pv", 1},
};

enum class Damage { Missing, Empty, OneByte, HalfRecord, Random, AllFF, Directory, Fifo };
const char* const DamageNames[] = {"missing",      "empty",    "one byte",    "half a record",
                                   "random bytes", "all 0xFF", "a directory", "a FIFO"};
constexpr Damage Damages[] = {Damage::Missing, Damage::Empty, Damage::OneByte,   Damage::HalfRecord,
                              Damage::Random,  Damage::AllFF, Damage::Directory, Damage::Fifo};

void Spoil(const std::string& host, const DataFile& f, Damage d) {
  std::string bytes = ReadHostFile(host);
  std::error_code ec;
  fs::remove_all(host, ec);
  switch (d) {
    case Damage::Missing: return;
    case Damage::Empty: bytes.clear(); break;
    case Damage::OneByte: bytes.resize(std::min<size_t>(bytes.size(), 1), '\x01'); break;
    case Damage::HalfRecord: bytes.resize(f.recordSize > 1 ? f.recordSize / 2 : bytes.size() / 2); break;
    case Damage::Random: {
      std::mt19937 random(uint32_t(std::hash<std::string>{}(f.path)));
      const size_t n = std::max<size_t>(bytes.size(), 3 * f.recordSize);
      bytes.resize(n);
      for (char& c : bytes) c = char(random());
      break;
    }
    case Damage::AllFF: bytes.assign(std::max<size_t>(bytes.size(), f.recordSize), '\xFF'); break;
    case Damage::Directory: MakeHostDirs(host); return;
    case Damage::Fifo: mkfifo(host.c_str(), 0666); return;
  }
  WriteHostFile(host, bytes);
}

// Every entry under the directory with its kind, and the regular files' bytes.
struct Tree {
  FileSnapshot files;
  std::vector<std::string> entries;
  bool operator==(const Tree&) const = default;
};

Tree TakeTree(const std::string& dir) {
  Tree t;
  t.files = TakeSnapshot(dir);
  for (const auto& e : fs::recursive_directory_iterator(dir))
    t.entries.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : e.is_fifo() ? "|" : ""));
  std::sort(t.entries.begin(), t.entries.end());
  return t;
}

// Exit codes of a child run.
constexpr int RanToTheEnd = 0, WroteOnAReadOnlyPath = 90, UnexpectedException = 91;
constexpr unsigned TimeLimitSeconds = 20;

// One case per script and data file, so that they run side by side.
class DamagedInputTest : public ::testing::TestWithParam<std::tuple<Script, size_t>> {
 protected:
  std::string root, pristine, work;

  void SetUp() override {
    root = MakeTempDir();
    pristine = root + "/pristine";
    work = root + "/bbs";
    SampleOptions o;
    o.fileAreas = 4;
    o.filesPerArea = 5;
    o.users = 4;
    o.messageAreas = 3;
    // Written where it runs: its records name their own directories, so a
    // copy made elsewhere would send the program back to the original.
    WriteSampleInstallation(work, o);
    // A file no list names, an archive with its description, for the adoption to take.
    const std::string paths = ReadHostFile(work + "/FILEPATH.EZY");
    std::string upload = paths.substr(3, uint8_t(paths[0]) - 2);
    std::replace(upload.begin(), upload.end(), '\\', '/');
    WriteHostFile(upload + "NEWFILE.ZIP", SampleArchive({{"FILE_ID.DIZ", "A new file\r\n"}}));
    CopyTree(work, pristine);
  }
  void TearDown() override {
    unsetenv("EZY");
    unsetenv("PLOVER");
    RemoveTree(root);
  }

  // The program on the script in a child: 0 when it ended or waited for
  // more keys without harm, else what went wrong.
  int RunChild(const Script& s) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      alarm(TimeLimitSeconds);
      const Tree before = s.readOnly ? TakeTree(work) : Tree{};
      int code = RanToTheEnd;
      try {
        ResetGlobalState();
        UseHeadlessBackend();
        setenv("EZY", work.c_str(), 1);
        setenv("PLOVER", "1", 1);
        PushKeys(s.keys);
        RunVardo(BuildDir() + "/vardo", {});
      } catch (const KeyScriptExhausted&) {
      } catch (const RunTimeError&) {
      } catch (...) {
        code = UnexpectedException;
      }
      if (code == RanToTheEnd && s.readOnly && !(TakeTree(work) == before)) code = WroteOnAReadOnlyPath;
      _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }
};

TEST_P(DamagedInputTest, NoCrashNoHangAndNoWriteOnAReadingPath) {
  const Script& s = std::get<0>(GetParam());
  const DataFile& f = DataFiles[std::get<1>(GetParam())];
  int cases = 0;
  for (Damage d : Damages) {
    RemoveTree(work);
    CopyTree(pristine, work);
    const std::string host = work + "/" + f.path;
    ASSERT_TRUE(fs::exists(host)) << f.path;
    Spoil(host, f, d);
    const int outcome = RunChild(s);
    ++cases;
    EXPECT_EQ(outcome, RanToTheEnd) << f.path << " " << DamageNames[int(d)]
                                    << (outcome == WroteOnAReadOnlyPath  ? ": files changed by a reading script"
                                        : outcome == 128 + SIGALRM       ? ": no end within the time limit"
                                        : outcome == UnexpectedException ? ": an exception other than a run-time error"
                                                                         : ": crashed or reported by a sanitizer");
  }
  std::printf("%s, %s: %d damage cases\n", s.name, f.path, cases);
}

const Script Scripts[] = {
    // File manager: groups, areas, the path view, a file list by area and by path, help.
    {"FileManagerReading",
     Menu(1) + Browse + Down + Enter + Browse + F1 + Esc + Home + Enter + Browse + Tab + Esc + Space + Browse + Home +
         Enter + Browse + Esc + F10 + Esc,
     true},
    {"MessageManagerReading",
     Menu(2) + Browse + Down + Enter + Browse + Home + Enter + Browse + Tab + F1 + Esc + F10 + Esc, true},
    {"ProtUserApplReading",
     Menu(3) + Browse + F1 + Esc + Times(6, F2 + Down + Enter + Browse) + Tab + F2 + Enter + F10 + Esc, true},
    {"SavedBatchList", Tool(10) + Times(6, Space) + Esc + Esc + Esc, true},
    // The check against the disk: its list, an entry in the file manager, a fix declined.
    // The jumps into the file manager and the declined fixes apart: where a
    // damaged file puts a message up in the file manager, the keys after it
    // land one later, and there the fixes' letters are its own commands ("B" erases).
    {"FileBaseCheck", Tool(8) + Browse + Enter + F10 + Down + Enter + F10 + Esc + Esc + Esc, true},
    {"FileBaseCheckFixesDeclined", Tool(8) + Browse + "ON" + "BN" + "SN" + "AN" + "RN" + Esc + Esc + Esc, true},
    {"FileBaseCheckAdoptAndRemove", Tool(8) + Browse + "AY" + Space + "RY" + Space + Esc + Esc + Esc, false},
    // Find by name and words (the text files read) with a jump; duplicates by
    // name and by content, and a jump apart (C is a command in the file manager).
    {"FindFiles", Tool(7) + "*" + Enter + "a" + Enter + Browse + Enter + F10 + Esc + Esc + Esc, true},
    {"DuplicateFiles", Tool(9) + Browse + "C" + Browse + "C" + Esc + Esc + Esc, true},
    {"DuplicateFilesJump", Tool(9) + Browse + Enter + F10 + Esc + Esc + Esc, true},
    // Writing: each entry operation on each kind that has it.
    {"FileManagerGroupsWriting", Menu(1) + Down + F5 + Down + F6 + "e" + Enter + Esc + F8 + Esc, false},
    {"FileManagerAreasWriting",
     Menu(1) + Down + Enter + F5 + Tab + Down + Tab + F6 + CtrlF6 + ShiftF6 + "E" + Enter + Esc + F8, false},
    {"FileManagerPathsWriting",
     Menu(1) + Down + Enter + Space + F5 + Tab + Down + Tab + F6 + CtrlF6 + ShiftF6 + "E" + Enter + Esc + F8, false},
    {"FileManagerFilesWriting",
     Menu(1) + Down + Enter + Enter + Tab + Down + Enter + Enter + Tab + F6 + "E" + Enter + Esc + F8 + F6, false},
    {"MessageManagerWriting", Menu(2) + F5 + Tab + Down + Tab + F6 + "E" + Enter + Esc + Enter + F6 + CtrlF6 + F8,
     false},
    {"ProtUserApplWriting",
     Menu(3) + Times(7, F5 + Tab + Down + Tab + F6 + Enter + Enter + Esc + F8 + End + F8 + F2 + Down + Enter), false},
    {"ConfigurationEditors", Tool(1) + Enter + Esc + Down + Enter + Esc + Down + Enter + Esc + Esc + Esc, false},
    {"UploaderRename", Tool(4) + "Sysop" + Enter + "Operator" + Enter + Esc + Esc, false},
    {"FilesBbsEntries", Tool(5) + Esc + Esc, false},
    {"PathReplace", Tool(6) + "\\FILES\\" + Enter + "\\DL\\" + Enter + Esc + Esc, false},
};

void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

// FileManagerReading_FILEBASE_AREA1_FLH00001_BBS
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Script, size_t>>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_";
  for (char c : std::string(DataFiles[std::get<1>(info.param)].path)) name += std::isalnum(uint8_t(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, DamagedInputTest,
                         ::testing::Combine(::testing::ValuesIn(Scripts),
                                            ::testing::Range(size_t(0), std::size(DataFiles))),
                         CaseName);

}  // namespace
