// The whole program with the undo journal: every kind of operation undone
// with U leaves every file as before; undo goes back one operation at a time;
// records changed by others since are left alone and counted; a program
// killed at each change of a move offers the roll-back at its next start;
// read-only mode and read-only files change nothing.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "managers/managers.h"
#include "dos/read_only_mode.h"
#include "journal/journal_change_hook.h"
#include "journal/journal_format.h"
#include "journal/undo_journal.h"
#include "bbsdata/records.h"
#include "dos/fault_injection.h"
#include "move_model.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "journal_run.h"

namespace {

using namespace transfer_test;
using namespace journal_run;
using UndoTest = JournalRunTest;
using move_model::FilesEzy;

struct OperationCase {
  const char* name;
  std::string keys;  // from the title screen, ending back there
};

TEST_F(UndoTest, EveryOperationThenUndoLeavesEveryFileAsBefore) {
  Install();
  FileHeaderRecord first;
  std::memcpy(first.data(), before.at(HeaderFileOf(1)).data(), FileHeaderRecord::size);
  const std::string uploader = first.uploader();
  const OperationCase cases[] = {
      {"area 3 to 8", FM + Position("A", 2, "A", 7) + F6 + Quit},
      {"path 2 to 5", FM + Position("P", 1, "P", 4) + F6 + Quit},
      {"group 2 to 6", FM + Position("", 2, "", 6) + F6 + Quit},
      {"area and path 4 to 9", FM + Position("A", 3, "A", 8) + CtrlF6 + Quit},
      {"Shift-F6 4 to 9", FM + Position("P", 3, "P", 8) + ShiftF6 + Quit},
      {"file of area 1 to area 2", FM + FileLists(1, 1, 2) + F6 + Esc + Tab + Esc + Quit},
      {"area 5 copied to 7", FM + Position("A", 4, "A", 6) + F5 + Quit},
      {"area 12 erased", FM + Position("A", 11, "A", 0) + F8 + Quit},
      {"file erased", FM + FileLists(1, 1, 2) + F8 + Quit},
      {"last add-on record erased",
       Repeat(Down, 2) + Enter + " " + Repeat(Down, 4) + Enter + "O" + F8.substr(1) + Esc + Esc},
      {"uploader rename", Tools + Repeat(Down, 3) + Enter + uploader + "\rOperator\r" + Esc + Esc},
      {"FILES.BBS entries", Tools + Repeat(Down, 4) + Enter + Esc + Esc},
      {"path replace", Tools + Repeat(Down, 5) + Enter + "\\\r/\r" + Esc + Esc},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshInstall();
    ASSERT_EQ(Run(c.keys), 0);
    ASSERT_NE(SnapshotDifference(before, TakeSnapshot(dir)), "") << "the operation changed nothing";
    ASSERT_EQ(Run(Undo), 0);
    ExpectFiles(before);
  }
}

TEST_F(UndoTest, UndoGoesOneOperationFurtherBackEachTimeAndNeverRedoes) {
  FreshInstall();
  ASSERT_EQ(Run(FM + Position("A", 2, "A", 7) + F6 + Quit), 0);
  const FileSnapshot afterFirst = TakeSnapshot(dir);
  ASSERT_EQ(Run(FM + Position("P", 1, "P", 4) + F6 + Quit), 0);
  std::string asked;
  ASSERT_EQ(RunLooking(
                FM + "U", [&] { asked = Status(); }, "Y" + Quit),
            0);
  EXPECT_EQ(TrimRight(asked), "undo MOVE PATH #2 to PATH #5? Y/N");
  EXPECT_EQ(SnapshotDifference(afterFirst, TakeSnapshot(dir)), "");
  // Any key but Y cancels.
  ASSERT_EQ(Run(FM + "u" + "n" + Quit), 0);
  EXPECT_EQ(SnapshotDifference(afterFirst, TakeSnapshot(dir)), "");
  ASSERT_EQ(RunLooking(
                FM + "u", [&] { asked = Status(); }, "y" + Quit),
            0);
  EXPECT_EQ(TrimRight(asked), "undo MOVE AREA #3 to AREA #8? Y/N");
  ExpectFiles(before);
  ASSERT_EQ(RunLooking(
                FM + "U", [&] { asked = Status(); }, Quit),
            0);
  EXPECT_EQ(TrimRight(asked), "nothing to undo");
}

TEST_F(UndoTest, ARecordChangedByOthersSinceIsLeftAloneAndCounted) {
  FreshInstall();
  ASSERT_EQ(Run(FM + Position("A", 2, "A", 7) + F6 + Quit), 0);
  // A BBS node renames the moved area meanwhile.
  std::string files = ReadHostFile(Host(FilesEzy));
  files[7 * 128 + 1] = 'Q';
  WriteHostFile(Host(FilesEzy), files);
  const std::string changed = files.substr(7 * 128, 128);
  std::string counted;
  ASSERT_EQ(RunLooking(
                FM + "UY", [&] { counted = Status(5); }, Quit),
            0);
  EXPECT_EQ(TrimRight(counted), "1 changed by others since - left alone");
  const FileSnapshot now = TakeSnapshot(dir);
  EXPECT_EQ(RecordOf(now, FilesEzy, 7, 128), changed);
  EXPECT_EQ(RecordOf(now, FilesEzy, 2, 128), Rec(FilesEzy, 2, 128));
  EXPECT_EQ(now.at(HeaderFileOf(3)), before.at(HeaderFileOf(3)));
}

// The program in a child, killed just before its n-th guarded change.
bool KilledAtChange(UndoTest& t, int n, const std::string& keys) {
  pid_t pid = fork();
  if (pid == 0) {
    static int left;
    left = n;
    t.Run("");  // start-up offers nothing yet
    ResetGlobalState();
    JournalChangeHook = [] {
      if (--left == 0) raise(SIGKILL);
    };
    PushKeys(keys);
    try {
      RunVardo(BuildDir() + "/vardo", {});
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(UndoTest, AProgramKilledAtEachChangeOfAMoveOffersTheRollBackAtItsNextStart) {
  const struct {
    const char* title;
    std::string keys;
  } moves[] = {
      {"MOVE PATH #2 to PATH #5", FM + Position("P", 1, "P", 4) + F6 + Quit},
      {"MOVE AREA #3 to AREA #8", FM + Position("A", 2, "A", 7) + F6 + Quit},
      {"MOVE AREA/PATH #4 to AREA/PATH #9", FM + Position("A", 3, "A", 8) + CtrlF6 + Quit},
  };
  for (const auto& move : moves) {
    int killed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(move.title) + ", killed at change " + std::to_string(n));
      FreshInstall();
      if (!KilledAtChange(*this, n, move.keys)) break;
      ++killed;
      std::string offered;
      ASSERT_EQ(RunLooking(
                    "", [&] { offered = Text(12, 10, 57); }, "U " + Esc),
                0);
      EXPECT_EQ(TrimRight(offered), std::string("interrupted: ") + move.title);
      ExpectFiles(before);
      // Dealt with: the next start offers nothing, and U finds nothing left.
      std::string status;
      ASSERT_EQ(RunLooking(
                    FM + "U", [&] { status = Status(); }, Quit),
                0);
      EXPECT_EQ(TrimRight(status), "nothing to undo");
    }
    EXPECT_GE(killed, 3) << move.title;
  }
}

TEST_F(UndoTest, EscLeavesAnInterruptedMoveAndUInAManagerRollsItBackLater) {
  FreshInstall();
  ASSERT_TRUE(KilledAtChange(*this, 3, FM + Position("A", 2, "A", 7) + F6 + Quit));
  const FileSnapshot halfway = TakeSnapshot(dir);
  ASSERT_EQ(Run(Esc + Esc), 0);
  EXPECT_EQ(SnapshotDifference(halfway, TakeSnapshot(dir)), "");
  ASSERT_EQ(Run(Esc), 0);  // not offered a second time
  ASSERT_EQ(Run(Undo), 0);
  ExpectFiles(before);
}

TEST_F(UndoTest, ReadOnlyModeWritesNothingWhateverIsPressed) {
  FreshInstall();
  const std::string writing = F5 + F6 + F8 + ShiftF6 + CtrlF6 + "E" + Esc + "U" + "Y";
  const std::string keys =
      // file manager: groups, areas, paths, a file list
      FM + writing + Position("A", 2, "A", 7) + writing + " " + writing + Enter + writing + Quit +
      // message manager: groups and areas
      Down + Enter + writing + Enter + Tab + Enter + Tab + writing + F10 +
      // protocols, users, the add-on's files
      Down + Enter + writing + Enter + Esc + " " + Down + Enter + writing + " " + Repeat(Down, 3) + Enter + writing +
      Esc + Up + Up +
      // the tools, each entry
      Down + Enter + Enter + Esc + Down + Enter + Esc + Down + Enter + Esc + Down + Enter + "a\rb\r" + Down + Enter +
      Down + Enter + "a\rb\r" + Esc + Esc;
  std::string said;
  ASSERT_EQ(RunLooking(
                FM + Position("A", 2, "A", 7) + F6, [&] { said = Status(); }, Quit, true),
            0);
  EXPECT_EQ(TrimRight(said), "read-only mode");
  ASSERT_EQ(Run(keys, true), 0);
  ExpectFiles(before);
  EXPECT_FALSE(std::filesystem::exists(JournalDirectory()) && !std::filesystem::is_empty(JournalDirectory()) &&
               !ListJournal().empty());
}

TEST_F(UndoTest, AFileThatCanOnlyBeReadIsShownAndWritingToItIsRefused) {
  FreshInstall();
  chmod(Host(FilesEzy).c_str(), 0444);
  before = TakeSnapshot(dir);
  std::string said, title, name;
  ASSERT_EQ(RunLooking(
                FM + Position("A", 2, "A", 7) + F8,
                [&] {
                  said = Status();
                  title = Text(2, 11, 20);
                  name = SystemPath + "FILES.EZY";
                },
                Quit),
            0);
  EXPECT_EQ(TrimRight(said), "read-only file " + name);
  EXPECT_NE(title.find("files.ezy"), std::string::npos) << title;
  ExpectFiles(before);
  chmod(Host(FilesEzy).c_str(), 0644);
}

TEST_F(UndoTest, AJournalThatCannotBeWrittenRefusesTheOperation) {
  FreshInstall();
  const std::string notADir = dir + "-state";
  WriteHostFile(notADir, "");
  setenv("XDG_STATE_HOME", notADir.c_str(), 1);
  std::string said;
  const int code = RunLooking(
      FM + Position("A", 2, "A", 7) + F6, [&] { said = Status(); }, Quit);
  setenv("XDG_STATE_HOME", TestStateHome().c_str(), 1);
  unlink(notADir.c_str());
  ASSERT_EQ(code, 0);
  EXPECT_EQ(TrimRight(said).rfind("journal cannot be written (", 0), 0u) << said;
  ExpectFiles(before);
}

}  // namespace

namespace {

// The title U asks about after each operation: what moved, with the numbers
// the panes show, and what a tool was given.
TEST_F(UndoTest, EachOperationIsTitledWithWhatItChanged) {
  Install();
  FileHeaderRecord first;
  std::memcpy(first.data(), before.at(HeaderFileOf(2)).data(), FileHeaderRecord::size);
  const std::string file = first.fileName();
  const std::string uploader = first.uploader();
  const struct {
    const char* what;
    std::string keys;
    std::string title;
  } cases[] = {
      {"Ctrl-F6 on file groups", FM + Position("", 7, "", 5) + CtrlF6 + Quit, "MOVE FILE GROUP #7 to FILE GROUP #5"},
      {"F6 on file groups", FM + Position("", 2, "", 6) + F6 + Quit, "MOVE FILE GROUP #2 to FILE GROUP #6"},
      {"Ctrl-F6 on a file", FM + FileLists(2, 0, 3) + CtrlF6 + Esc + Tab + Esc + Quit,
       "MOVE FILE " + file + " from AREA #2 to AREA #3"},
      {"F6 on a file", FM + FileLists(2, 0, 3) + F6 + Esc + Tab + Esc + Quit,
       "MOVE FILE " + file + " from AREA #2 to AREA #3"},
      {"Ctrl-F6 on areas", FM + Position("A", 3, "A", 8) + CtrlF6 + Quit, "MOVE AREA/PATH #4 to AREA/PATH #9"},
      {"uploader rename", Tools + Repeat(Down, 3) + Enter + uploader + "\rOperator\r" + Esc + Esc,
       "CHANGE UPLOADER NAMES: " + UpperCase(uploader) + " to Operator"},
      {"path replace", Tools + Repeat(Down, 5) + Enter + "\\\r/\r" + Esc + Esc,
       "REPLACE PARTS IN PATH-ENTRIES: \\ to /"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInstall();
    ASSERT_EQ(Run(c.keys), 0);
    std::string asked;
    ASSERT_EQ(RunLooking(
                  FM + "U", [&] { asked = Status(); }, "N" + Quit),
              0);
    EXPECT_EQ(TrimRight(asked), "undo " + c.title + "? Y/N");
  }
}

// A title longer than the status row wraps onto the next: the question
// and its Y/N stay in sight.
TEST_F(UndoTest, ALongTitleWrapsAndKeepsTheQuestion) {
  Install();
  FileHeaderRecord first;
  std::memcpy(first.data(), before.at(HeaderFileOf(2)).data(), FileHeaderRecord::size);
  const std::string uploader = first.uploader();
  const std::string to = "Operator of the Night Shift Nodes";
  ASSERT_EQ(Run(Tools + Repeat(Down, 3) + Enter + uploader + "\r" + to + "\r" + Esc + Esc), 0);
  std::string asked;
  ASSERT_EQ(RunLooking(
                FM + "U", [&] { asked = StatusText(); }, "N" + Quit),
            0);
  EXPECT_EQ(asked, "undo CHANGE UPLOADER NAMES: " + UpperCase(uploader) + " to " + to + "? Y/N");
}

// The file system refuses to move an erased area's lists into the journal
// (a bind mount does so whatever its device number): they are copied in
// before they go, and U brings them back; when the copy fails too, F8 is
// refused and nothing changes.
TEST_F(UndoTest, AnErasedAreasListsAreNeverLostWhenTheJournalCannotMoveThemIn) {
  for (const bool copyFails : {false, true}) {
    SCOPED_TRACE(copyFails ? "copy fails too" : "rename fails");
    FreshInstall();
    std::string said;
    ASSERT_EQ(RunSteps({{FM + Position("A", 2, "A", 0),
                         [&] {
                           ArmFileFault({FileOp::Rename, 1, 17, false, copyFails});
                         }},
                        {F8, [&] { said = Status() + Status(5) + Status(6); }},
                        {Quit, nullptr}}),
              0);
    if (copyFails) {
      EXPECT_NE(said.find("journal cannot take"), std::string::npos) << said;
      EXPECT_NE(said.find("NOTHING CHANGED"), std::string::npos) << said;
      ExpectFiles(before);
      continue;
    }
    EXPECT_EQ(TakeSnapshot(dir).count(HeaderFileOf(3)), 0u);
    ASSERT_EQ(Run(Undo), 0);
    ExpectFiles(before);
  }
}

// A state directory that others could have written: nothing in it is offered
// at the start (no box), every operation is refused with the reason in the
// status area, U says it, and the directory is left as it is.
TEST_F(UndoTest, AJournalOthersCouldHaveWrittenIsNotUsed) {
  FreshInstall();
  ASSERT_TRUE(KilledAtChange(*this, 3, FM + Position("A", 2, "A", 7) + F6 + Quit));
  const FileSnapshot halfway = TakeSnapshot(dir);
  const std::string root = TestStateHome() + "/vardo";
  chmod(root.c_str(), 0777);
  std::string start, refused, undo;
  const int code = RunSteps({{"", [&] { start = Text(12, 10, 57); }},
                             {FM + Position("A", 4, "A", 6) + F5, [&] { refused = StatusText(); }},
                             {"U", [&] { undo = StatusText(); }},
                             {Quit, nullptr}});
  struct stat st;
  stat(root.c_str(), &st);
  chmod(root.c_str(), 0700);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u);
  EXPECT_EQ(start.find("interrupted"), std::string::npos) << start;
  const std::string reason = "journal not trusted: " + root + " is writable by group or others";
  // Broken over the rows after a path separator.
  auto unbroken = [](std::string s) {
    for (size_t at; (at = s.find("/ ")) != std::string::npos;) s.erase(at + 1, 1);
    return s;
  };
  EXPECT_EQ(unbroken(refused), reason + " NOTHING CHANGED");
  EXPECT_EQ(unbroken(undo), reason);
  EXPECT_EQ(SnapshotDifference(halfway, TakeSnapshot(dir)), "");
}

// Operations that end before their first change leave nothing to roll
// back, and the next start offers nothing: a hang-up while the record editor
// holds a change not yet written, and a MODEM file that is not there.
TEST_F(UndoTest, AnOperationThatChangedNothingIsNeverOfferedAsInterrupted) {
  const struct {
    const char* what;
    bool hangUp;
  } cases[] = {{"hang-up in the record editor", true}, {"no MODEM file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInstall();
    if (c.hangUp) {
      pid_t pid = fork();
      if (pid == 0) {
        // As a hung-up terminal ends the program: no unwinding.
        Run(FM + Position("A", 2, "A", 0) + "E" + Enter + "Q" + Enter, false, [] { _exit(129); });
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 129) << status;
    } else {
      unlink(Host("MODEM.EZY").c_str());
      before = TakeSnapshot(dir);
      Run(Tools + Repeat(Down, 2) + Enter);
    }
    std::string start, undo;
    ASSERT_EQ(
        RunSteps({{"", [&] { start = Text(12, 10, 57); }}, {FM + "U", [&] { undo = Status(); }}, {Quit, nullptr}}), 0);
    EXPECT_EQ(start.find("interrupted"), std::string::npos) << start;
    EXPECT_EQ(TrimRight(undo), "nothing to undo");
    ExpectFiles(before);
  }
}

// An entry damaged in its middle: U puts back what it can read and says that
// the entry was damaged and how many changes it could not undo.
TEST_F(UndoTest, UndoOfADamagedEntrySaysHowManyChangesWereNotUndone) {
  FreshInstall();
  ASSERT_EQ(Run(Tools + Repeat(Down, 5) + Enter + "\\\r/\r" + Esc + Esc), 0);
  JournalOperation op;
  ASSERT_TRUE(NewestUndoable(op));
  ASSERT_GT(op.changes, 10u);
  const std::string entry = JournalDirectory() + "/" + Journal::EntryName(op.sequence, "ok");
  std::string bytes = ReadHostFile(entry);
  bytes.resize(bytes.size() / 2);
  WriteHostFile(entry, bytes);
  const uint32_t readable = Journal::Decode(bytes).changes;
  std::string first, second;
  ASSERT_EQ(RunSteps({{FM + "UY",
                       [&] {
                         first = Status();
                         second = Status(5);
                       }},
                      {Quit, nullptr}}),
            0);
  EXPECT_EQ(TrimRight(first), "undone in part: REPLACE PARTS IN PATH-ENTRIES: \\ to /");
  EXPECT_EQ(TrimRight(second),
            "journal entry damaged: " + std::to_string(op.changes - readable) + " changes not undone");
}

// An entry of another installation (a journal directory copied over, or a
// hand-made one) is named and not offered, at the start and by U.
TEST_F(UndoTest, AnEntryOfAnotherInstallationIsNamedAndNotOffered) {
  FreshInstall();
  MakeHostDirs(JournalDirectory());
  Journal::Record begin, file, write;
  begin.title() = "MOVE AREA #1 to AREA #2";
  begin.installation() = "/srv/another-bbs";
  file.type = Journal::File;
  file.host() = Host(FilesEzy);
  file.dosName() = SampleDosDirectory(dir) + FilesEzy;
  write.type = Journal::Write;
  write.oldSize = 128;
  write.before = std::string(128, 'x');
  write.after = Rec(FilesEzy, 0, 128);
  std::string bytes(Journal::Magic, sizeof Journal::Magic);
  bytes += Journal::EncodeCount(1);
  for (const Journal::Record* r : {&begin, &file, &write}) Journal::Encode(*r, bytes);
  WriteHostFile(JournalDirectory() + "/" + Journal::EntryName(7, "op"), bytes);
  const std::string named = "journal entry 7 (MOVE AREA #1 to AREA #2) refused: it belongs to another installation";
  std::string shown, again, undo;
  ASSERT_EQ(RunSteps({{"", [&] { shown = Text(12, 10, 57) + Text(12, 11, 57); }}, {Esc, nullptr}, {Quit, nullptr}}), 0);
  ASSERT_EQ(
      RunSteps({{"", [&] { again = Text(12, 10, 57); }}, {FM + "U", [&] { undo = StatusText(); }}, {Quit, nullptr}}),
      0);
  EXPECT_EQ(TrimRight(shown), named) << shown;
  EXPECT_EQ(again.find("journal entry"), std::string::npos) << again;
  EXPECT_EQ(undo, named);
  ExpectFiles(before);
}

}  // namespace
