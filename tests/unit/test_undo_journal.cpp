// The undo journal at the DOS file layer: every kind of change undone byte for
// byte, changes made by others since left alone and counted, interrupted
// operations (a child killed at each change in turn) rolled back, pruning,
// refusals that change nothing, and the read-only switch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_file.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "journal/journal_format.h"
#include "dos/read_only_mode.h"
#include "journal/journal_change_hook.h"
#include "journal/undo_journal.h"
#include "journal/write_capture.h"
#include "startup/global_state.h"
#include "test_support.h"

namespace {

using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& root) {
  Tree t;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) t[e.path().string().substr(root.size())] = ReadHostFile(e.path().string());
  return t;
}

class UndoJournalTest : public ::testing::Test {
 public:
  std::string dir;
  void SetUp() override {
    ResetGlobalState();
    dir = MakeTempDir();
    MakeHostDirs(dir + "/AREA1");
    WriteHostFile(dir + "/FILES.EZY", std::string(128 * 4, 'a'));
    WriteHostFile(dir + "/AREA1/FLH00003.BBS", std::string(128 * 3, 'h'));
    WriteHostFile(dir + "/AREA1/FLT00003.BBS", "text of three");
    WriteHostFile(dir + "/AREA1/FLH00008.BBS", std::string(128, 'x'));
    WriteHostFile(dir + "/VX-kick.BBS", std::string(500 * 3, 'k'));
    SetJournalInstallation(dir);
  }
  void TearDown() override {
    ResetGlobalState();
    RemoveTree(JournalDirectory());
    RemoveTree(dir);
  }
  std::string Dos(const std::string& name) const { return DosPathFromHost(dir) + "\\" + name; }

  void WriteAt(const std::string& name, uint32_t size, uint64_t record, const std::string& bytes) {
    DosFile f;
    ASSERT_EQ(OpenFile(f, Dos(name), OpenMode::ReadWriteDenyNone, size), 0);
    SeekRecord(f, record);
    WriteRecord(f, bytes.data());
    CloseFile(f);
  }
  void CopyFile(const std::string& from, const std::string& to) {
    DosFile in, out;
    CreateFileOrDie(out, Dos(to), 1);
    if (OpenFile(in, Dos(from), OpenMode::ReadWriteDenyNone, 1) == 0) {
      char block[64];
      while (uint32_t got = BlockRead(in, block, sizeof block)) BlockWrite(out, block, got);
      CloseFile(in);
    }
    CloseFile(out);
  }
  // A move of area 3 to area 8 as the file manager makes it, step by step.
  void MoveArea() {
    DosFile files;
    OpenFileOrDie(files, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128);
    std::string rec(128, 0);
    SeekRecord(files, 2);
    ReadRecord(files, rec.data());
    SeekRecord(files, 7);
    WriteRecord(files, rec.data());
    CopyFile("AREA1\\FLH00003.BBS", "AREA1\\FLH00008.BBS");
    CopyFile("AREA1\\FLT00003.BBS", "AREA1\\FLT00008.BBS");
    SeekRecord(files, 2);
    WriteRecord(files, std::string(128, 0).data());
    CloseFile(files);
    ASSERT_EQ(DeleteDosFile(Dos("AREA1\\FLH00003.BBS")), 0);
    ASSERT_EQ(DeleteDosFile(Dos("AREA1\\FLT00003.BBS")), 0);
  }
  void Journaled(const std::string& title, const std::function<void()>& change) {
    BeginOperation(title);
    change();
    EndOperation();
  }
  UndoOutcome UndoNewest() {
    JournalOperation op;
    EXPECT_TRUE(NewestUndoable(op));
    return UndoOperation(op);
  }
};

struct ChangeCase {
  const char* title;
  std::function<void(UndoJournalTest&)> change;
};

TEST_F(UndoJournalTest, EveryKindOfChangeIsUndoneByteForByte) {
  const ChangeCase cases[] = {
      {"record in place", [](UndoJournalTest& t) { t.WriteAt("FILES.EZY", 128, 1, std::string(128, 'B')); }},
      {"same record twice",
       [](UndoJournalTest& t) {
         t.WriteAt("FILES.EZY", 128, 1, std::string(128, 'B'));
         t.WriteAt("FILES.EZY", 128, 1, std::string(128, 'C'));
       }},
      {"records past the end", [](UndoJournalTest& t) { t.WriteAt("FILES.EZY", 128, 9, std::string(128, 'Z')); }},
      {"new file written", [](UndoJournalTest& t) { t.CopyFile("AREA1\\FLH00003.BBS", "AREA1\\FLH00005.BBS"); }},
      {"file emptied and refilled",
       [](UndoJournalTest& t) { t.CopyFile("AREA1\\FLT00003.BBS", "AREA1\\FLH00008.BBS"); }},
      {"last record cut off",
       [](UndoJournalTest& t) {
         DosFile f;
         OpenFileOrDie(f, t.Dos("VX-kick.BBS"), OpenMode::ReadWriteDenyNone, 500);
         SeekRecord(f, 2);
         WriteRecord(f, std::string(500, 0).data());
         SeekRecord(f, 2);
         TruncateAtPosition(f);
         CloseFile(f);
       }},
      {"file deleted", [](UndoJournalTest& t) { ASSERT_EQ(DeleteDosFile(t.Dos("AREA1\\FLT00003.BBS")), 0); }},
      {"area moved", [](UndoJournalTest& t) { t.MoveArea(); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.title);
    const Tree before = Snapshot(dir);
    Journaled(c.title, [&] { c.change(*this); });
    ASSERT_NE(Snapshot(dir), before);
    const UndoOutcome undone = UndoNewest();
    EXPECT_EQ(undone.title, c.title);
    EXPECT_EQ(undone.skipped, 0u);
    EXPECT_GT(undone.restored, 0u);
    EXPECT_EQ(Snapshot(dir), before);
  }
}

// The old contents of a record come from the operation's own read of it when
// that read is the last thing that touched it; every other order must still
// give the bytes that were there.
TEST_F(UndoJournalTest, RecordsReadBeforeTheirWriteAreUndoneByteForByte) {
  struct Step {
    char what;  // 'r' one record, 'b' a block of four, 'w' a write, 't' cut at the record
    int fd;
    uint64_t record;
    char fill;
  };
  struct Case {
    const char* title;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"read afresh, then written", {{'r', 0, 1, 0}, {'w', 0, 1, 'X'}}},
      {"block read, one record in it written", {{'b', 0, 0, 0}, {'w', 0, 2, 'X'}}},
      {"one record read, another written", {{'r', 0, 1, 0}, {'w', 0, 2, 'X'}}},
      {"read through one descriptor, written through both", {{'r', 0, 1, 0}, {'w', 1, 1, 'X'}, {'w', 0, 1, 'Y'}}},
      {"read and written twice over", {{'r', 0, 1, 0}, {'w', 0, 1, 'X'}, {'r', 0, 1, 0}, {'w', 0, 1, 'Y'}}},
      {"read once, written twice", {{'r', 0, 1, 0}, {'w', 0, 1, 'X'}, {'w', 0, 1, 'Y'}}},
      {"read, cut off, written again", {{'r', 0, 3, 0}, {'t', 0, 3, 0}, {'w', 0, 3, 'X'}}},
      {"read, another file written, written", {{'r', 0, 2, 0}, {'w', 2, 0, 'O'}, {'w', 0, 2, 'X'}}},
  };
  // Every byte of the records differs, so a copy from the wrong place shows.
  std::string records(128 * 4, 0);
  for (size_t i = 0; i < records.size(); ++i) records[i] = char(' ' + i % 91);
  WriteHostFile(dir + "/FILES.EZY", records);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Tree before = Snapshot(dir);
    Journaled(c.title, [&] {
      DosFile f[3];
      OpenFileOrDie(f[0], Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128);
      OpenFileOrDie(f[1], Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128);
      OpenFileOrDie(f[2], Dos("AREA1\\FLH00003.BBS"), OpenMode::ReadWriteDenyNone, 128);
      std::string block(128 * 4, 0);
      for (const Step& s : c.steps) {
        SeekRecord(f[s.fd], s.record);
        if (s.what == 'r') ReadRecord(f[s.fd], block.data());
        if (s.what == 'b') BlockRead(f[s.fd], block.data(), 4);
        if (s.what == 't') TruncateAtPosition(f[s.fd]);
        if (s.what == 'w') {
          std::string rec(128, s.fill);
          rec[0] = char(s.record);
          WriteRecord(f[s.fd], rec.data());
        }
      }
      for (DosFile& d : f) CloseFile(d);
    });
    ASSERT_NE(Snapshot(dir), before);
    const UndoOutcome undone = UndoNewest();
    EXPECT_EQ(undone.skipped, 0u);
    EXPECT_EQ(Snapshot(dir), before);
  }
}

TEST(JournalFormat, Crc32MatchesTheStandardValuesInPiecesOfAnyLength) {
  EXPECT_EQ(Journal::Crc32("", 0), 0u);
  EXPECT_EQ(Journal::Crc32("a", 1), 0xE8B7BE43u);
  EXPECT_EQ(Journal::Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Journal::Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
  // Against the CRC bit by bit, for every length and every split in two.
  std::string bytes(67, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 37 + 11);
  auto bitwise = [](const std::string& s, size_t n) {
    uint32_t crc = ~0u;
    for (size_t i = 0; i < n; ++i) {
      crc ^= uint8_t(s[i]);
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  };
  for (size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(n);
    const uint32_t want = bitwise(bytes, n);
    ASSERT_EQ(Journal::Crc32(bytes.data(), n), want);
    for (size_t cut = 0; cut <= n; cut += 3)
      ASSERT_EQ(Journal::Crc32(bytes.data() + cut, n - cut, Journal::Crc32(bytes.data(), cut)), want);
  }
}

// Revisions in their compact form read back as the writes they are, a repeat
// standing for the bytes of the revision before it; an Unmade record marks
// the revisions it names; a repeat with nothing before it is damage.
TEST(JournalFormat, RevisionsReadBackAsWritesAndUnmadeOnesAreMarked) {
  const std::string three("\x03\x00", 2), fifteen("\x0F\x00", 2);
  std::string bytes(Journal::Magic, sizeof Journal::Magic);
  bytes += Journal::EncodeCount(4);
  Journal::EncodeRevision(0, 20, three, fifteen, false, bytes);
  Journal::EncodeRevision(0, 148, three, fifteen, true, bytes);
  Journal::EncodeRevision(7, uint64_t(1) << 40, "ab", "cd", false, bytes);
  Journal::EncodeRevision(7, 5, "ab", "cd", true, bytes);
  Journal::EncodeUnmade({1, 3}, bytes);
  const Journal::Entry e = Journal::Decode(bytes);
  ASSERT_EQ(e.records.size(), 5u);
  EXPECT_EQ(e.changes, 4u);
  const struct {
    uint32_t file;
    uint64_t offset;
    std::string before, after;
    bool unmade;
  } want[] = {{0, 20, three, fifteen, false},
              {0, 148, three, fifteen, true},
              {7, uint64_t(1) << 40, "ab", "cd", false},
              {7, 5, "ab", "cd", true}};
  for (size_t i = 0; i < std::size(want); ++i) {
    const Journal::Record& r = e.records[i];
    EXPECT_EQ(r.type, Journal::Write) << i;
    EXPECT_EQ(r.file, want[i].file) << i;
    EXPECT_EQ(r.offset, want[i].offset) << i;
    EXPECT_EQ(r.oldSize, want[i].offset + 2) << i;
    EXPECT_EQ(r.before, want[i].before) << i;
    EXPECT_EQ(r.after, want[i].after) << i;
    EXPECT_EQ(r.unmade, want[i].unmade) << i;
  }
  // A path move's revision takes a few bytes, not two record images.
  std::string one;
  Journal::EncodeRevision(3, 123456, three, fifteen, false, one);
  EXPECT_LE(one.size(), 20u);
  std::string repeat;
  Journal::EncodeRevision(3, 123584, three, fifteen, true, repeat);
  EXPECT_LE(repeat.size(), 16u);

  std::string orphan(Journal::Magic, sizeof Journal::Magic);
  orphan += Journal::EncodeCount(1);
  Journal::EncodeRevision(0, 20, "xy", "zw", true, orphan);
  EXPECT_TRUE(Journal::Decode(orphan).records.empty());

  // Read for what it names, an entry keeps its other records and counts its
  // writes, and ends where the whole read ends: at the first damage.
  std::string named(Journal::Magic, sizeof Journal::Magic);
  named += Journal::EncodeCount(5);
  Journal::Record file;
  file.type = Journal::File;
  file.file = 0;
  file.host() = "/srv/bbs/FILES.EZY";
  file.dosName() = "C:\\BBS\\FILES.EZY";
  Journal::Encode(file, named);
  Journal::EncodeRevision(0, 20, three, fifteen, false, named);
  Journal::EncodeWrite(0, 40, 42, "ab", "cd", named);
  Journal::EncodeUnmade({0, 1}, named);
  Journal::Record create;
  create.type = Journal::Create;
  create.file = 0;
  Journal::Encode(create, named);
  Journal::EncodeRevision(0, 20, "xy", "zw", false, named);
  named.back() ^= 1;  // the last revision torn
  Journal::EncodeRevision(0, 148, "xy", "zw", false, named);
  const Journal::Entry all = Journal::Decode(named), names = Journal::Decode(named, Journal::Keep::Names);
  EXPECT_EQ(all.records.size(), 5u);
  EXPECT_EQ(all.changes, 3u);
  EXPECT_EQ(names.changes, 3u);
  EXPECT_EQ(names.Lost(), 2u);
  ASSERT_EQ(names.records.size(), 3u);
  EXPECT_EQ(names.records[0].type, Journal::File);
  EXPECT_EQ(names.records[0].dosName(), "C:\\BBS\\FILES.EZY");
  EXPECT_EQ(names.records[1].type, Journal::Unmade);
  EXPECT_EQ(names.records[2].type, Journal::Create);
}

TEST_F(UndoJournalTest, UndoGoesBackOneOperationAtATimeAndNeverRedoes) {
  const Tree start = Snapshot(dir);
  Journaled("first", [&] { WriteAt("FILES.EZY", 128, 0, std::string(128, '1')); });
  const Tree afterFirst = Snapshot(dir);
  Journaled("second", [&] { MoveArea(); });
  EXPECT_EQ(UndoNewest().title, "second");
  EXPECT_EQ(Snapshot(dir), afterFirst);
  EXPECT_EQ(UndoNewest().title, "first");
  EXPECT_EQ(Snapshot(dir), start);
  JournalOperation op;
  EXPECT_FALSE(NewestUndoable(op));
}

TEST_F(UndoJournalTest, RecordsChangedBySomeoneElseAreLeftAloneAndCounted) {
  Journaled("two records", [&] {
    WriteAt("FILES.EZY", 128, 0, std::string(128, 'B'));
    WriteAt("FILES.EZY", 128, 1, std::string(128, 'C'));
  });
  // A BBS node writes record 1 meanwhile.
  std::string files = ReadHostFile(dir + "/FILES.EZY");
  files.replace(128, 128, std::string(128, 'N'));
  WriteHostFile(dir + "/FILES.EZY", files);
  const UndoOutcome undone = UndoNewest();
  EXPECT_EQ(undone.restored, 1u);
  EXPECT_EQ(undone.skipped, 1u);
  const std::string now = ReadHostFile(dir + "/FILES.EZY");
  EXPECT_EQ(now.substr(0, 128), std::string(128, 'a'));
  EXPECT_EQ(now.substr(128, 128), std::string(128, 'N'));
}

// An append that someone has written behind since cannot be cut off: the
// undo makes the change the operation named instead (or, named with no
// bytes, leaves the append where it is), counted apart.
TEST_F(UndoJournalTest, AppendsThatCannotBeCutOffGetTheirChangeInstead) {
  const std::string kick = ReadHostFile(dir + "/VX-kick.BBS"), text = ReadHostFile(dir + "/AREA1/FLT00003.BBS");
  Journaled("appends", [&] {
    WriteAt("VX-kick.BBS", 500, 3, std::string(500, 'A'));
    const char was = 'A', now = 'D';
    DosFile f;
    ASSERT_EQ(OpenFile(f, Dos("VX-kick.BBS"), OpenMode::ReadWriteDenyNone, 500), 0);
    JournalInsteadOfLast(f.fd, 3 * 500 + 6, &was, &now, 1, f.dosName, f.hostPath);
    CloseFile(f);
    WriteAt("AREA1\\FLT00003.BBS", 1, text.size(), "T");
    ASSERT_EQ(OpenFile(f, Dos("AREA1\\FLT00003.BBS"), OpenMode::ReadWriteDenyNone, 1), 0);
    JournalInsteadOfLast(f.fd, text.size(), "", "", 0, f.dosName, f.hostPath);
    CloseFile(f);
  });
  // A node appends behind both.
  WriteHostFile(dir + "/VX-kick.BBS", ReadHostFile(dir + "/VX-kick.BBS") + std::string(500, 'N'));
  WriteHostFile(dir + "/AREA1/FLT00003.BBS", ReadHostFile(dir + "/AREA1/FLT00003.BBS") + "node");
  const UndoOutcome undone = UndoNewest();
  EXPECT_EQ(undone.instead, 1u);
  EXPECT_EQ(undone.skipped, 0u) << "an append allowed to stay is no one else's change";
  std::string appended(500, 'A');
  appended[6] = 'D';
  EXPECT_EQ(ReadHostFile(dir + "/VX-kick.BBS"), kick + appended + std::string(500, 'N'));
  EXPECT_EQ(ReadHostFile(dir + "/AREA1/FLT00003.BBS"), text + "Tnode");

  // With nothing behind them, the same appends are cut off as ever.
  Journaled("appends", [&] {
    WriteAt("VX-kick.BBS", 500, 5, std::string(500, 'B'));
    const char was = 'B', now = 'D';
    DosFile f;
    ASSERT_EQ(OpenFile(f, Dos("VX-kick.BBS"), OpenMode::ReadWriteDenyNone, 500), 0);
    JournalInsteadOfLast(f.fd, 5 * 500 + 6, &was, &now, 1, f.dosName, f.hostPath);
    CloseFile(f);
  });
  const std::string before = kick + appended + std::string(500, 'N');
  const UndoOutcome cut = UndoNewest();
  EXPECT_EQ(cut.instead, 0u);
  EXPECT_EQ(cut.restored, 1u);
  EXPECT_EQ(ReadHostFile(dir + "/VX-kick.BBS"), before);
}

// A revision the operation's batch found changed by someone else was never
// made: the journal says so, and the undo leaves those bytes alone without
// counting them, while it puts back the ones the operation did change.
TEST_F(UndoJournalTest, RevisionsTheOperationCouldNotMakeAreLeftToTheirOwner) {
  const std::string before = ReadHostFile(dir + "/FILES.EZY");
  static std::string files;
  static int revision;
  files = dir + "/FILES.EZY";
  revision = 0;
  // A node writes record 1 after the operation read it, before its revision is made.
  JournalChangeHook = [] {
    if (++revision != 2) return;
    std::string now = ReadHostFile(files);
    now.replace(128, 128, std::string(128, 'N'));
    WriteHostFile(files, now);
  };
  Journaled("revise three", [&] {
    DosFile f;
    ASSERT_EQ(OpenFile(f, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128), 0);
    for (uint64_t r = 0; r < 3; ++r) {
      const std::string seen(128, 'a'), changed = "R" + std::string(127, 'a');
      ReviseBytes(f, r * 128, seen.data(), changed.data(), 128);
    }
    CloseFile(f);
  });
  JournalChangeHook = nullptr;
  std::string after = ReadHostFile(files);
  EXPECT_EQ(after.substr(0, 128), "R" + std::string(127, 'a'));
  EXPECT_EQ(after.substr(128, 128), std::string(128, 'N'));
  EXPECT_EQ(after.substr(256, 128), "R" + std::string(127, 'a'));
  const UndoOutcome undone = UndoNewest();
  EXPECT_EQ(undone.restored, 2u);
  EXPECT_EQ(undone.skipped, 0u);
  std::string expected = before;
  expected.replace(128, 128, std::string(128, 'N'));
  EXPECT_EQ(ReadHostFile(files), expected);
}

TEST_F(UndoJournalTest, WritesThatChangeNothingLeaveNoEntry) {
  Journaled("rewrite", [&] { WriteAt("FILES.EZY", 128, 2, std::string(128, 'a')); });
  EXPECT_TRUE(ListJournal().empty());
}

TEST_F(UndoJournalTest, ReadsInsideAnOperationSeeItsOwnWrites) {
  BeginOperation("read back");
  DosFile a, b;
  OpenFileOrDie(a, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128);
  OpenFileOrDie(b, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128);
  SeekRecord(a, 3);
  WriteRecord(a, std::string(128, 'W').data());
  std::string rec(128, 0);
  SeekRecord(b, 3);
  ReadRecord(b, rec.data());
  EXPECT_EQ(rec, std::string(128, 'W'));
  CloseFile(a);
  CloseFile(b);
  EndOperation();
}

// Runs `change` in a child that is killed just before its n-th guarded change.
// Returns false when the child got through all its changes.
bool KilledAtChange(int n, const std::function<void()>& change) {
  pid_t pid = fork();
  if (pid == 0) {
    static int left;
    left = n;
    JournalChangeHook = [] {
      if (--left == 0) raise(SIGKILL);
    };
    BeginOperation("MOVE AREA #3 to AREA #8");
    change();
    EndOperation();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(UndoJournalTest, AnOperationKilledAtAnyChangeIsOfferedAndRolledBack) {
  const Tree before = Snapshot(dir);
  int killedRuns = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE(n);
    if (!KilledAtChange(n, [&] { MoveArea(); })) {
      // Got through: that was one change more than the move makes.
      JournalOperation op;
      ASSERT_TRUE(NewestUndoable(op));
      UndoOperation(op);
      EXPECT_EQ(Snapshot(dir), before);
      break;
    }
    ++killedRuns;
    JournalOperation op;
    ASSERT_TRUE(NewestInterrupted(op));
    EXPECT_EQ(op.title, "MOVE AREA #3 to AREA #8");
    const UndoOutcome undone = UndoOperation(op);
    EXPECT_EQ(undone.skipped, 0u);
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_FALSE(NewestInterrupted(op));
    EXPECT_FALSE(NewestUndoable(op));
  }
  EXPECT_GE(killedRuns, 8);
}

TEST_F(UndoJournalTest, AnInterruptedUndoIsFinished) {
  const Tree before = Snapshot(dir);
  Journaled("MOVE AREA #3 to AREA #8", [&] { MoveArea(); });
  const Tree after = Snapshot(dir);
  pid_t pid = fork();
  if (pid == 0) {
    JournalChangeHook = [] {
      static int left = 3;
      if (--left == 0) raise(SIGKILL);
    };
    JournalOperation op;
    if (NewestUndoable(op)) UndoOperation(op);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(Snapshot(dir), after);
  JournalOperation op;
  ASSERT_TRUE(NewestInterrupted(op));
  EXPECT_EQ(op.title, "undo MOVE AREA #3 to AREA #8");
  UndoOperation(op);
  EXPECT_EQ(Snapshot(dir), before);
  EXPECT_FALSE(NewestInterrupted(op));
  EXPECT_FALSE(NewestUndoable(op));
}

TEST_F(UndoJournalTest, ARunningOperationIsNotTakenForInterrupted) {
  BeginOperation("running");
  WriteAt("FILES.EZY", 128, 0, std::string(128, 'R'));
  JournalOperation op;
  EXPECT_FALSE(NewestInterrupted(op));
  EXPECT_FALSE(NewestUndoable(op));
  EndOperation();
  EXPECT_TRUE(NewestUndoable(op));
}

TEST_F(UndoJournalTest, DismissedInterruptionStaysUndoable) {
  ASSERT_TRUE(KilledAtChange(2, [&] { MoveArea(); }));
  JournalOperation op;
  ASSERT_TRUE(NewestInterrupted(op));
  DismissInterrupted(op.sequence);
  EXPECT_FALSE(NewestInterrupted(op));
  ASSERT_TRUE(NewestUndoable(op));
  EXPECT_EQ(op.title, "MOVE AREA #3 to AREA #8");
}

TEST_F(UndoJournalTest, PruningKeepsTheNewestWithinBothLimits) {
  SetJournalLimits(3, uint64_t(1) << 30);
  for (int i = 0; i < 5; ++i)
    Journaled("op " + std::to_string(i), [&] { WriteAt("FILES.EZY", 128, 0, std::string(128, char('0' + i))); });
  std::vector<JournalOperation> all = ListJournal();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front().title, "op 2");
  EXPECT_EQ(all.back().title, "op 4");

  // Each of these keeps a 300 KB file; 700 KB hold two of them.
  SetJournalLimits(100, 700 * 1024);
  for (int i = 0; i < 3; ++i) {
    WriteHostFile(dir + "/BIG" + std::to_string(i), std::string(300 * 1024, 'b'));
    Journaled("delete " + std::to_string(i), [&] { DeleteDosFile(Dos("BIG" + std::to_string(i))); });
  }
  all = ListJournal();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front().title, "delete 1");
  int blobs = 0;
  for (const auto& e : std::filesystem::directory_iterator(JournalDirectory()))
    if (e.path().extension() == ".blob") ++blobs;
  EXPECT_EQ(blobs, 2);
}

TEST_F(UndoJournalTest, JournalIsPrivateAndDeletedFilesAreMovedIn) {
  struct stat st;
  ASSERT_EQ(stat((dir + "/AREA1/FLT00003.BBS").c_str(), &st), 0);
  const ino_t inode = st.st_ino;
  Journaled("delete", [&] { DeleteDosFile(Dos("AREA1\\FLT00003.BBS")); });
  const std::string jd = JournalDirectory();
  ASSERT_EQ(jd.rfind(TestStateHome() + "/vardo/", 0), 0u) << jd;
  for (const std::string& d : {TestStateHome() + "/vardo", jd}) {
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  bool movedIn = false;
  for (const auto& e : std::filesystem::directory_iterator(jd)) {
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    if (st.st_ino == inode) movedIn = true;
  }
  EXPECT_TRUE(movedIn);
}

// A file system may refuse the move of a deleted file into the journal
// whatever its device number says (a bind mount of the same file system
// gives EXDEV): the file is then copied in, synced, before it goes; when the
// copy fails as well, the operation is refused and nothing has changed.
TEST_F(UndoJournalTest, AFileTheJournalCannotMoveInIsCopiedInOrTheOperationIsRefused) {
  const struct {
    const char* what;
    bool copyFails;
  } cases[] = {{"rename and copy fail", true}, {"rename fails", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Tree before = Snapshot(dir);
    ArmFileFault({FileOp::Rename, 1, 17, false, c.copyFails});
    BeginOperation("ERASE AREA #3");
    WriteAt("FILES.EZY", 128, 2, std::string(128, 0));
    if (c.copyFails) {
      EXPECT_THROW(DeleteDosFile(Dos("AREA1\\FLH00003.BBS")), OperationRefused);
      AbortOperation();
      EXPECT_EQ(Snapshot(dir), before);
      EXPECT_TRUE(ListJournal().empty());
      ResetFaultInjection();
      continue;
    }
    ASSERT_EQ(DeleteDosFile(Dos("AREA1\\FLH00003.BBS")), 0);
    ASSERT_EQ(DeleteDosFile(Dos("AREA1\\FLT00003.BBS")), 0);
    EndOperation();
    ResetFaultInjection();
    EXPECT_FALSE(std::filesystem::exists(dir + "/AREA1/FLH00003.BBS"));
    const UndoOutcome undone = UndoNewest();
    EXPECT_EQ(undone.skipped, 0u);
    EXPECT_EQ(Snapshot(dir), before);
  }
}

// The journal's directories must be real directories of the running user
// that no one else may write (an entry tells the undo what to overwrite),
// and must be listable (or every new entry would take the first number and
// replace the last one's). Anything else is refused, named, also as root,
// left as it is, and nothing in it is listed.
TEST_F(UndoJournalTest, JournalDirectoriesSomeoneElseCouldHaveWrittenAreRefusedAndLeftAlone) {
  Journaled("first", [&] { WriteAt("FILES.EZY", 128, 0, std::string(128, '1')); });
  const std::string installation = JournalDirectory();
  const std::string stateRoot = TestStateHome() + "/vardo";
  const std::string elsewhere = dir + "-elsewhere";
  struct Case {
    const char* what;
    bool root;    // the state root's "vardo", else the installation's directory
    mode_t mode;  // 0: the directory replaced by a symbolic link to a copy
    bool otherOwner;
    const char* said;  // in the refusal, after the directory's name
  } cases[] = {
      {"writable by all", false, 0777, false, "writable by group or others"},
      {"writable by the group", true, 0770, false, "writable by group or others"},
      {"owned by another user", false, 0700, true, "belongs to another user"},
      {"a symbolic link", false, 0, false, "is a symbolic link"},
      {"the root a symbolic link", true, 0, false, "is a symbolic link"},
      {"not listable", false, 0300, false, "cannot be listed"},
      {"not searchable", true, 0600, false, "cannot be listed"},
      {"read-only", false, 0500, false, "is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherOwner && geteuid() != 0) continue;
    const std::string target = c.root ? stateRoot : installation;
    if (c.mode == 0) {
      RemoveTree(elsewhere);
      std::filesystem::copy(target, elsewhere, std::filesystem::copy_options::recursive);
      std::filesystem::rename(target, target + ".real");
      std::filesystem::create_directory_symlink(elsewhere, target);
    } else {
      chmod(target.c_str(), c.mode);
      if (c.otherOwner) {
        ASSERT_EQ(chown(target.c_str(), 4321, gid_t(-1)), 0);
      }
    }
    const Tree before = Snapshot(dir);
    const std::string problem = JournalProblem();
    EXPECT_NE(problem.find(target), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    try {
      BeginOperation("second");
      ADD_FAILURE() << "not refused";
      EndOperation();
    } catch (const OperationRefused& e) {
      EXPECT_EQ(std::string(e.what()), problem);
    }
    EXPECT_TRUE(ListJournal().empty());
    JournalOperation op;
    EXPECT_FALSE(NewestUndoable(op));
    EXPECT_EQ(Snapshot(dir), before);
    if (c.mode == 0) {
      unlink(target.c_str());
      std::filesystem::rename(target + ".real", target);
    } else {
      struct stat st;
      ASSERT_EQ(lstat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode) << "changed quietly";
      if (c.otherOwner) {
        ASSERT_EQ(chown(target.c_str(), geteuid(), gid_t(-1)), 0);
      }
      chmod(target.c_str(), 0700);
    }
    EXPECT_EQ(JournalProblem(), "");
  }
  RemoveTree(elsewhere);
  JournalOperation first;
  ASSERT_TRUE(NewestUndoable(first));
  EXPECT_EQ(first.title, "first");
}

// An entry put together by hand, with valid frames, for what the program
// never writes itself.
void PlantEntry(uint64_t sequence, const std::vector<Journal::Record>& records) {
  std::string bytes(Journal::Magic, sizeof Journal::Magic);
  uint32_t changes = 0;
  for (const Journal::Record& r : records) changes += Journal::IsChange(r.type) ? 1 : 0;
  bytes += Journal::EncodeCount(changes);
  for (const Journal::Record& r : records) Journal::Encode(r, bytes);
  WriteHostFile(JournalDirectory() + "/" + Journal::EntryName(sequence, "ok"), bytes);
}

// An entry names the installation it was made for and each file by its DOS
// name and host path; undo touches nothing but files of the running
// installation's drives that its DOS names lead to, and blobs inside the
// journal directory. An entry that fails is not offered: U and the start
// name it, and nothing changes.
TEST_F(UndoJournalTest, EntriesForFilesOutsideTheInstallationAreNotOfferedAndNamed) {
  Journaled("real", [&] { WriteAt("FILES.EZY", 128, 0, std::string(128, '1')); });
  const std::string victim = dir + "-victim";
  WriteHostFile(victim, std::string(128, 'v'));
  char* real = realpath(dir.c_str(), nullptr);
  const std::string key = real;
  std::free(real);
  auto begin = [](const std::string& installation) {
    Journal::Record r;
    r.title() = "PLANTED";
    r.installation() = installation;
    return r;
  };
  auto file = [](const std::string& host, const std::string& dos) {
    Journal::Record r;
    r.type = Journal::File;
    r.host() = host;
    r.dosName() = dos;
    return r;
  };
  auto write = [] {
    Journal::Record r;
    r.type = Journal::Write;
    r.oldSize = 128;
    r.before = std::string(128, 'x');
    r.after = std::string(128, 'v');
    return r;
  };
  auto deleted = [](const std::string& blob) {
    Journal::Record r;
    r.type = Journal::Delete;
    r.blob() = blob;
    r.mode = 0644;
    return r;
  };
  const struct {
    const char* what;
    std::vector<Journal::Record> records;
    const char* said;
  } cases[] = {
      {"another installation",
       {begin(key + "-other"), file(dir + "/FILES.EZY", Dos("FILES.EZY")), write()},
       "another installation"},
      {"a host path its DOS name does not lead to",
       {begin(key), file(victim, Dos("FILES.EZY")), write()},
       "outside the installation"},
      {"a drive that is not mapped", {begin(key), file(victim, "Q:\\VICTIM"), write()}, "outside the installation"},
      {"a blob up the tree",
       {begin(key), file(victim, DosPathFromHost(victim)), deleted("../../../" + victim)},
       "outside the journal"},
      {"a blob by its full path",
       {begin(key), file(victim, DosPathFromHost(victim)), deleted(victim)},
       "outside the journal"},
  };
  uint64_t sequence = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantEntry(++sequence, c.records);
    const Tree before = Snapshot(dir);
    JournalOperation op;
    ASSERT_TRUE(NewestUndoable(op));
    EXPECT_EQ(op.sequence, sequence);
    EXPECT_NE(op.problem.find("journal entry " + std::to_string(sequence) + " (PLANTED) refused"), std::string::npos)
        << op.problem;
    EXPECT_NE(op.problem.find(c.said), std::string::npos) << op.problem;
    EXPECT_THROW(UndoOperation(op), OperationRefused);
    EXPECT_EQ(ReadHostFile(victim), std::string(128, 'v'));
    EXPECT_EQ(Snapshot(dir), before);
    const std::string planted = JournalDirectory() + "/" + Journal::EntryName(sequence, "op");
    std::rename((JournalDirectory() + "/" + Journal::EntryName(sequence, "ok")).c_str(), planted.c_str());
    ASSERT_TRUE(NewestInterrupted(op));
    EXPECT_NE(op.problem.find(c.said), std::string::npos) << op.problem;
    unlink(planted.c_str());
  }
  RemoveTree(victim);
}

// A file of an entry replaced by a symbolic link since: the undo does not
// write through it.
TEST_F(UndoJournalTest, UndoNeverFollowsASymbolicLink) {
  Journaled("record", [&] { WriteAt("FILES.EZY", 128, 1, std::string(128, 'B')); });
  const std::string victim = dir + "-victim";
  const std::string files = ReadHostFile(dir + "/FILES.EZY");
  WriteHostFile(victim, files);
  unlink((dir + "/FILES.EZY").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/FILES.EZY").c_str()), 0);
  const UndoOutcome undone = UndoNewest();
  EXPECT_EQ(undone.restored, 0u);
  EXPECT_EQ(undone.skipped, 1u);
  EXPECT_EQ(ReadHostFile(victim), files);
  RemoveTree(victim);
}

// An operation that ended before its first change (a missing description
// file, a hang-up in the editor, a kill) has nothing to roll back: its entry
// goes, or is never offered.
// The journal's directory holds no entry (its lock file stays for good).
bool NoEntries() {
  for (const auto& e : std::filesystem::directory_iterator(JournalDirectory()))
    if (e.path().filename() != "lock") return false;
  return true;
}

TEST_F(UndoJournalTest, AnOperationWithoutAChangeLeavesNoEntryToOffer) {
  BeginOperation("EDIT PROTOCOL #1");
  AbandonOperation();
  EXPECT_TRUE(NoEntries());
  pid_t pid = fork();
  if (pid == 0) {
    BeginOperation("EDIT PROTOCOL #1");
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(NoEntries());
  JournalOperation op;
  EXPECT_FALSE(NewestInterrupted(op));
  EXPECT_FALSE(NewestUndoable(op));
  EXPECT_TRUE(NoEntries());
}

// An entry cut short or damaged in its middle: the undo puts back what it
// can still read and says how many changes it could not.
TEST_F(UndoJournalTest, ADamagedEntryIsUndoneAsFarAsItGoesAndTheRestCounted) {
  const std::string files = ReadHostFile(dir + "/FILES.EZY");
  const struct {
    const char* what;
    bool cut;  // else 16 bytes in the middle overwritten
  } cases[] = {{"cut in its middle", true}, {"damaged in its middle", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Journaled("twelve records", [&] {
      for (int i = 0; i < 4; ++i) WriteAt("FILES.EZY", 128, uint64_t(i), std::string(128, char('A' + i)));
      for (int i = 0; i < 8; ++i) WriteAt("AREA1\\FLH00003.BBS", 128, uint64_t(i % 3), std::string(128, char('a' + i)));
    });
    JournalOperation op;
    ASSERT_TRUE(NewestUndoable(op));
    const std::string path = JournalDirectory() + "/" + Journal::EntryName(op.sequence, "ok");
    std::string entry = ReadHostFile(path);
    const size_t middle = entry.size() / 2;
    if (c.cut)
      entry.resize(middle);
    else
      entry.replace(middle, 16, std::string(16, '\xEE'));
    WriteHostFile(path, entry);
    const UndoOutcome undone = UndoOperation(op);
    EXPECT_GT(undone.lost, 0u);
    EXPECT_EQ(undone.restored + undone.skipped + undone.lost, 12u);
    // The first changes, the records of FILES.EZY, lay before the damage.
    EXPECT_EQ(ReadHostFile(dir + "/FILES.EZY"), files);
  }
}

TEST_F(UndoJournalTest, AJournalThatCannotBeWrittenRefusesAndNothingChanges) {
  const Tree before = Snapshot(dir);
  WriteHostFile(dir + "-not-a-dir", "");
  setenv("XDG_STATE_HOME", (dir + "-not-a-dir").c_str(), 1);
  SetJournalInstallation(dir);
  EXPECT_THROW(BeginOperation("MOVE"), OperationRefused);
  EXPECT_FALSE(OperationActive());
  setenv("XDG_STATE_HOME", TestStateHome().c_str(), 1);
  unlink((dir + "-not-a-dir").c_str());
  EXPECT_EQ(Snapshot(dir), before);
}

TEST_F(UndoJournalTest, AWriteToAReadOnlyFileRefusesAndPutsBackWhatWasDone) {
  const Tree before = Snapshot(dir);
  BeginOperation("copy");
  DosFile ro;
  WriteAt("FILES.EZY", 128, 0, std::string(128, 'Q'));
  OpenFileOrDie(ro, Dos("VX-kick.BBS"), OpenMode::ReadDenyNone, 500);
  try {
    WriteRecord(ro, std::string(500, 'q').data());
    FAIL() << "write went through";
  } catch (const OperationRefused& e) {
    EXPECT_EQ(std::string(e.what()), "read-only file " + Dos("VX-kick.BBS"));
    CloseFile(ro);
    AbortOperation();
  }
  EXPECT_EQ(Snapshot(dir), before);
  EXPECT_TRUE(ListJournal().empty());
}

TEST_F(UndoJournalTest, ReadOnlyModeOpensForReadingAndRefusesEveryChange) {
  const Tree before = Snapshot(dir);
  ReadOnlyMode = true;
  EXPECT_THROW(BeginOperation("MOVE"), OperationRefused);
  DosFile f;
  ASSERT_EQ(OpenFile(f, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128), 0);
  std::string rec(128, 0);
  ReadRecord(f, rec.data());
  EXPECT_THROW(WriteRecord(f, rec.data()), std::exception);
  EXPECT_THROW(TruncateAtPosition(f), std::exception);
  CloseFile(f);
  EXPECT_EQ(CreateFile(f, Dos("NEW.BBS"), 1), 5);
  EXPECT_EQ(DeleteDosFile(Dos("FILES.EZY")), 5);
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(ReadOnlySwitch, CommandLineOrEnvironment) {
  const char* plain[] = {"vardo", "-N2"};
  const char* option[] = {"vardo", "--read-only"};
  unsetenv("VARDO_READ_ONLY");
  EXPECT_FALSE(ReadOnlyRequested(2, plain));
  EXPECT_TRUE(ReadOnlyRequested(2, option));
  setenv("VARDO_READ_ONLY", "1", 1);
  EXPECT_TRUE(ReadOnlyRequested(2, plain));
  setenv("VARDO_READ_ONLY", "0", 1);
  EXPECT_FALSE(ReadOnlyRequested(2, plain));
  unsetenv("VARDO_READ_ONLY");
}

}  // namespace

namespace {

// A child that holds an operation of its own until the parent writes a byte
// to `go`; it tells the parent through `ready` once it holds it.
pid_t HoldOperationInChild(UndoJournalTest& t, const std::string& title, int ready, int go) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  BeginOperation(title);
  t.WriteAt("FILES.EZY", 128, 0, std::string(128, 'C'));
  char byte = 1;
  if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) _exit(3);
  EndOperation();
  _exit(0);
}

}  // namespace

// One writer at a time: a second one waits for the first, says for whom,
// gives up with nothing changed when told to, and once it has the lock
// works after the first (its entry the newer one). Reading never waits.
TEST_F(UndoJournalTest, ASecondWriterWaitsForTheFirstAndSaysForWhom) {
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = HoldOperationInChild(*this, "MARK 1234 MISSING FILES OFFLINE", ready[1], go[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const std::string holder =
      "waiting for another VARDO: MARK 1234 MISSING FILES OFFLINE, process " + std::to_string(pid);
  EXPECT_EQ(ListJournal().size(), 1u);

  std::vector<std::string> told;
  SetInstallationLockWait([&](const std::string& why, bool) {
    told.push_back(why);
    return false;
  });
  try {
    BeginOperation("SECOND");
    ADD_FAILURE() << "not refused";
  } catch (const OperationRefused& e) {
    EXPECT_EQ(std::string(e.what()), "gave up " + holder);
  }
  EXPECT_EQ(told, std::vector<std::string>{holder});
  EXPECT_FALSE(OperationActive());

  told.clear();
  SetInstallationLockWait([&](const std::string& why, bool first) {
    told.push_back(why);
    if (first && write(go[1], &byte, 1) != 1) return false;
    return true;
  });
  Journaled("SECOND", [&] { WriteAt("FILES.EZY", 128, 1, std::string(128, 'S')); });
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.front(), holder);
  EXPECT_EQ(told.back(), "");
  const std::vector<JournalOperation> all = ListJournal();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, "MARK 1234 MISSING FILES OFFLINE");
  EXPECT_EQ(all[1].title, "SECOND");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// On disk before done, for a bulk repair and for its undo: the journal
// synced before the first change, every changed file flushed after the
// last one, the directories of created files synced, and only then done.
TEST_F(UndoJournalTest, TheJournalIsSyncedBeforeTheChangesAndTheFilesBeforeDone) {
  static std::vector<std::string> events;
  JournalChangeHook = [] { events.push_back("change"); };
  JournalStepHook = [](JournalStep step, const std::string& path) {
    const char* names[] = {"journal", "data ", "directory ", "done"};
    events.push_back(names[int(step)] + (step == JournalStep::DataSynced || step == JournalStep::DirectorySynced
                                             ? path.substr(path.rfind('/') + 1)
                                             : std::string()));
  };
  // What the events must show: the journal synced before the first change,
  // each of `files` flushed after the last change, then done at the end.
  auto expectOrder = [](const std::vector<std::string>& files) {
    const auto at = [](const std::string& what) {
      return size_t(std::find(events.begin(), events.end(), what) - events.begin());
    };
    const size_t firstChange = at("change");
    const size_t lastChange = size_t(std::find(events.rbegin(), events.rend(), "change").base() - events.begin()) - 1;
    ASSERT_LT(firstChange, events.size());
    EXPECT_LT(at("journal"), firstChange);
    for (const std::string& f : files) {
      EXPECT_GT(at("data " + f), lastChange) << f;
      EXPECT_LT(at("data " + f), at("done")) << f;
    }
    EXPECT_EQ(events.back(), "done");
  };
  Journaled("REPAIR", [&] {
    DosFile f;
    ASSERT_EQ(OpenFile(f, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128), 0);
    for (uint64_t r = 0; r < 4; ++r) {
      const std::string seen(128, 'a'), changed = "R" + std::string(127, 'a');
      ReviseBytes(f, r * 128, seen.data(), changed.data(), 128);
    }
    CloseFile(f);
    CopyFile("AREA1\\FLH00003.BBS", "AREA1\\FLH00009.BBS");
  });
  expectOrder({"FILES.EZY", "FLH00009.BBS"});
  EXPECT_NE(std::find(events.begin(), events.end(), "directory AREA1"), events.end());
  events.clear();
  UndoNewest();
  expectOrder({"FILES.EZY"});
  JournalChangeHook = nullptr;
  JournalStepHook = nullptr;
}

// A batch whose revision a node had made already (the same new bytes) says
// so in the journal at once: killed right after the batch, before anything
// else is synced, the roll-back leaves the node's bytes.
TEST_F(UndoJournalTest, AKillAfterABatchLeavesTheNodesOwnWriteOfTheSameBytes) {
  const std::string files = dir + "/FILES.EZY";
  const std::string before = ReadHostFile(files), revised = "R" + std::string(127, 'a');
  const pid_t pid = fork();
  if (pid == 0) {
    static std::string path;
    static int calls;
    path = files;
    calls = 0;
    JournalChangeHook = [] {
      // Before the first revision is made, a node writes the second's new bytes itself.
      if (++calls == 1) {
        std::string now = ReadHostFile(path);
        now.replace(128, 1, "R");
        WriteHostFile(path, now);
      }
    };
    BeginOperation("REVISE TWO");
    DosFile f;
    if (OpenFile(f, Dos("FILES.EZY"), OpenMode::ReadWriteDenyNone, 128) != 0) _exit(3);
    const std::string seen(128, 'a');
    for (uint64_t r = 0; r < 2; ++r) ReviseBytes(f, r * 128, seen.data(), revised.data(), 128);
    JournalMakeRevisions();
    // Killed before the operation syncs its journal again (a long read of the next file).
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  JournalOperation op;
  ASSERT_TRUE(NewestInterrupted(op));
  UndoOperation(op);
  std::string expected = before;
  expected.replace(128, 128, revised);
  EXPECT_EQ(ReadHostFile(files), expected);
}

// The record editor takes the lock for its write only: an operation that
// begins meanwhile and ends first is the older entry, and U undoes the
// editor's write first.
TEST_F(UndoJournalTest, AnOperationThatLocksAtItsFirstChangeIsNumberedThen) {
  const std::string files = ReadHostFile(dir + "/FILES.EZY");
  BeginOperation("EDIT AREA #1", LockAt::FirstChange);
  // Another VARDO's operation meanwhile (a child, so that the locks are two).
  const pid_t pid = fork();
  if (pid == 0) {
    ResetJournal();
    SetJournalInstallation(dir);
    BeginOperation("MOVE");
    WriteAt("FILES.EZY", 128, 2, std::string(128, 'M'));
    EndOperation();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  WriteAt("FILES.EZY", 128, 0, std::string(128, 'E'));
  EndOperation();
  const std::vector<JournalOperation> all = ListJournal();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, "MOVE");
  EXPECT_EQ(all[1].title, "EDIT AREA #1");
  UndoNewest();
  std::string expected = files;
  expected.replace(256, 128, std::string(128, 'M'));
  EXPECT_EQ(ReadHostFile(dir + "/FILES.EZY"), expected);
}
