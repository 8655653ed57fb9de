// Every multi-step move stopped by a failure at each of its writes in turn
// (refused and rolled back) and each of its deletions (the program ends with
// the run-time error and the files stand between two consecutive steps of
// the move, never in any other state). Also the failures the path
// renumbering must not skip.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "interruption_states.h"
#include "move_model.h"
#include "dos/fault_injection.h"
#include "dos/text_helpers.h"
#include "journal/undo_journal.h"
#include "transfer_fixture.h"

namespace {

using namespace transfer_test;
using namespace move_model;
using interruption::StateOf;

struct MoveRun {
  const char* name;
  std::string keys;  // the move itself is the last key
  Steps steps;
};

class MoveInterruptionTest : public TransferTest {
 public:
  std::vector<FileSnapshot> States(const Steps& steps) {
    std::vector<FileSnapshot> states{before};
    for (const Step& step : steps) {
      states.push_back(states.back());
      step(states.back());
    }
    return states;
  }

  // Runs the move with each operation of the kind failing in turn.
  void FailEach(const MoveRun& run, FileOp op, int error, bool shortCount) {
    Install();
    const std::vector<FileSnapshot> states = States(run.steps);
    StartProgram();
    CountFileOps();
    ASSERT_EQ(RunStarted(run.keys), 0);
    const uint64_t count = FileOpCount(op);
    ASSERT_EQ(SnapshotDifference(states.back(), TakeSnapshot(dir)), "");
    ResetGlobalState();
    ASSERT_GT(count, 0u);
    for (uint64_t n = 1; n <= count; ++n) {
      SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(count));
      Install();
      StartProgram();
      ArmFileFault({op, n, error, shortCount});
      EXPECT_EQ(RunStarted(run.keys), shortCount ? 101 : error);
      EXPECT_GE(StateOf(states, TakeSnapshot(dir)), 0);
      ResetGlobalState();
    }
  }
};

std::vector<MoveRun> Runs() {
  return {
      {"area 3 to 8", Position("A", 2, "A", 7) + F6, AreaMoveSteps(3, 8)},
      {"path 2 to 5", Position("P", 1, "P", 4) + F6, PathMoveSteps(2, 5)},
      {"group 2 to 6", Position("", 2, "", 6) + F6, GroupMoveSteps(2, 6)},
      {"area and path 4 to 9", Position("A", 3, "A", 8) + CtrlF6, AreaWithPathMoveSteps(4, 9)},
      {"file of area 1 to area 2", FileLists(1, 1, 2) + F6, FileMoveSteps(1, 1, 2)},
      {"Shift-F6 on the path view, 4 to 9", Position("P", 3, "P", 8) + ShiftF6,
       AreaMoveSteps(4, 9) + PathMoveSteps(4, 9)},
  };
}

// A write that fails inside a move (a failing disk, a full one) refuses it:
// what it changed is rolled back at once, every byte as before, the status
// area says what failed and that nothing changed, and the program goes on.
// When the roll-back cannot write either (the failure stays from then on),
// the entry stays interrupted and the next start finishes it.
TEST_F(MoveInterruptionTest, AWriteFailureAtEachWriteIsRefusedAndRolledBack) {
  const struct {
    const char* name;
    int error;
    bool shortCount;
    const char* reason;
  } faults[] = {{"failing disk", 101, false, "(Input/output error)"},
                {"full disk", 0, true, "(No space left on device)"}};
  for (const MoveRun& run : Runs()) {
    SCOPED_TRACE(run.name);
    Install();
    StartProgram();
    CountFileOps();
    ASSERT_EQ(RunStarted(run.keys), 0);
    const uint64_t count = FileOpCount(FileOp::Write);
    ResetGlobalState();
    ASSERT_GT(count, 0u);
    for (const auto& f : faults)
      for (bool rollBackFails : {false, true})
        for (uint64_t n = 1; n <= count; ++n) {
          SCOPED_TRACE(std::string(f.name) + (rollBackFails ? ", roll-back failing too" : "") + ", write " +
                       std::to_string(n) + " of " + std::to_string(count));
          Install();
          StartProgram();
          ArmFileFault({FileOp::Write, n, f.error, f.shortCount, rollBackFails});
          std::string said;
          OnKeyScriptDry([&] {
            // The rows wrap at a blank: joined with one, they read as one text.
            for (int row = 4; row <= 7; ++row) said += TrimRight(Text(20, row, 57)) + " ";
          });
          EXPECT_EQ(RunStarted(run.keys), 0);
          ResetFaultInjection();
          EXPECT_NE(said.find("cannot write "), std::string::npos) << said;
          EXPECT_NE(said.find(f.reason), std::string::npos) << said;
          JournalOperation op;
          if (NewestInterrupted(op)) {
            ASSERT_TRUE(rollBackFails);
            EXPECT_NE(said.find(RollBackUnfinished), std::string::npos) << said;
            UndoOperation(op);
          } else {
            EXPECT_NE(said.find("NOTHING CHANGED"), std::string::npos) << said;
          }
          EXPECT_EQ(SnapshotDifference(before, TakeSnapshot(dir)), "");
          EXPECT_FALSE(NewestInterrupted(op));
          ResetGlobalState();
        }
  }
}

TEST_F(MoveInterruptionTest, ADeleteErrorLeavesAStatedState) {
  for (const MoveRun& run : Runs()) {
    if (run.name == std::string("path 2 to 5") || run.name == std::string("group 2 to 6") ||
        run.name == std::string("file of area 1 to area 2"))
      continue;  // these delete nothing
    SCOPED_TRACE(run.name);
    FailEach(run, FileOp::Delete, 5, false);
  }
}

// A file list that exists but cannot be opened or read must stop the path
// move while the old path still stands; only a missing one is skipped.
TEST_F(MoveInterruptionTest, PathRenumberingStopsOnAnUnusableFileListBeforeFreeingThePath) {
  struct Case {
    const char* name;
    std::function<void(TransferTest&)> spoil;
    bool inject;
    FileFault fault;
    int expected;
  } cases[] = {
      {"a directory in place of area 6's list",
       [](TransferTest& t) {
         RemoveTree(t.Host(HeaderFileOf(6)));
         MakeHostDirs(t.Host(HeaderFileOf(6)));
       },
       false,
       {},
       5},
      {"a read-only list", [](TransferTest& t) { chmod(t.Host(HeaderFileOf(6)).c_str(), 0444); }, false, {}, 5},
      {"too many open files at area 3's list", nullptr, true, {FileOp::Open, 4, 4, false}, 4},
      {"a read error in area 1's list", nullptr, true, {FileOp::Read, 3, 100, false}, 100},
      {"area 3's list missing: skipped", nullptr, true, {FileOp::Open, 4, 2, false}, 0},
      {"area 3's directory missing: skipped", nullptr, true, {FileOp::Open, 4, 3, false}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.spoil ? std::function<void()>([&] { c.spoil(*this); }) : nullptr);
    StartProgram();
    PushKeys(Position("P", 1, "P", 4));
    try {
      FileManager();
    } catch (const KeyScriptExhausted&) {
    }
    // Counted from here: FILES.EZY is open 1 and areas 1 to 3 are opens 2 to
    // 4; the path record, FILES.EZY's block and area 1's block are reads 1 to 3.
    if (c.inject) ArmFileFault(c.fault);
    int code = 0;
    try {
      OnActivePane(MoveSingle);
    } catch (const RunTimeError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.expected);
    const FileSnapshot after = TakeSnapshot(dir);
    const std::string oldPath = RecordOf(after, FilePathEzy, 1, 256);
    if (c.expected != 0) {
      EXPECT_EQ(oldPath, RecordOf(before, FilePathEzy, 1, 256)) << "the old path was freed";
    } else {
      EXPECT_EQ(oldPath, Zeros(256));
      // Area 3's own files still name path 2 (its list was skipped), area 4's follow.
      EXPECT_EQ(WordAt(RecordOf(after, HeaderFileOf(3), 0, 128), 20), 2);
      EXPECT_EQ(WordAt(RecordOf(after, HeaderFileOf(4), 0, 128), 20), 5);
    }
    ResetGlobalState();
  }
}

}  // namespace
