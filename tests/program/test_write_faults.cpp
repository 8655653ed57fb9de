// Every operation that writes, stopped by a failure at each of its file
// operations in turn (each open, create, read, write, full disk, truncation,
// deletion and directory search): the program ends with the run-time error
// of that number naming that file, or with its own message (a description
// or modem file that cannot be opened), or, where it handles the failure,
// carries on to the end; and the files stand in one of the states the
// operation passes through, for one-write operations as before or as after.
// Journaled, as the program runs them, a write or truncation that fails is
// a refused operation instead: rolled back at once, every byte as before;
// so is a file that cannot be created for want of room.
// The writes and deletions of the multi-step file-base moves are failed in
// test_move_interruption.cpp; here they get the other kinds.
#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "interruption_states.h"
#include "move_model.h"
#include "editor/record_editor.h"
#include "managers/journaled_operation.h"
#include "dos/fault_injection.h"
#include "dos/text_helpers.h"
#include "journal/undo_journal.h"
#include "tools/tools.h"
#include "transfer_fixture.h"

namespace {

using namespace transfer_test;
using namespace move_model;

struct Fault {
  const char* name;
  FileOp op;
  int error;        // injected
  bool shortCount;  // a write that transfers nothing, as on a full disk
  int expected;     // the run-time error it must end with
};

const Fault Faults[] = {
    {"open", FileOp::Open, 5, false, 5},
    {"create", FileOp::Create, 5, false, 5},
    {"create on a full disk", FileOp::Create, 101, false, 101},
    {"read", FileOp::Read, 100, false, 100},
    {"write", FileOp::Write, 101, false, 101},
    {"full disk", FileOp::Write, 0, true, 101},
    {"truncate", FileOp::Truncate, 5, false, 5},
    {"delete", FileOp::Delete, 5, false, 5},
    {"search", FileOp::Search, 5, false, 5},
};

class WriteFaultTest;

struct WriteOperation {
  const char* name;
  std::function<void(WriteFaultTest&)> place;  // starts the program and puts the panes in place
  std::function<void()> run;                   // the operation on the active pane
  Steps steps;                                 // its steps; none: one write, so the files as before or as after
  bool multiStep = false;                      // a step may stop part-way (copies, renumbering)
  bool writesFailedElsewhere = false;
  // The bulk repairs: each record of its files as before or as after, in any mix.
  size_t recordSize = 0;
};

const std::string EditKeys = Enter + "Q" + Enter + "\x1B";

class WriteFaultTest : public TransferTest {
 public:
  // Start-up as the program does it, beside the built description files.
  void Begin() {
    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    setenv("PLOVER", "1", 1);
    DiscoverInstallation();
    DetectEnvironment(BuildDir() + "/vardo");
    ShowScreenImage(TitleScreen);
    TextColor(7);
    TextBackground(0);
    ClearStatusArea();
  }
  void InFileManager(const std::string& keys) {
    Begin();
    PushKeys(keys);
    try {
      FileManager();
    } catch (const KeyScriptExhausted&) {
    }
  }
  void Both(uint8_t kind, uint16_t s, uint16_t t) {
    Begin();
    OpenPane(Panes[0], kind);
    OpenPane(Panes[1], kind);
    ActivePane = 0;
    Place(Panes[0], s);
    Place(Panes[1], t);
  }
  void Lent(uint8_t kind) {
    Begin();
    Panes[0].kind = kind;
    ActivePane = 0;
  }

  // The installation as Install() left it, for the next fault.
  std::string pristine;
  void KeepPristine() {
    pristine = dir + ".pristine";
    RemoveTree(pristine);
    CopyTree(dir, pristine);
  }
  void Reinstall() {
    RemoveTree(dir);
    CopyTree(pristine, dir);
    // Entries that earlier faults left interrupted go with them.
    SetJournalInstallation(dir);
    RemoveTree(JournalDirectory());
  }
  void TearDown() override {
    TransferTest::TearDown();
    if (!pristine.empty()) RemoveTree(pristine);
  }

  static std::string BuildDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
    return exe.substr(0, exe.rfind('/'));
  }

  // The run-time error that ended the operation (0 when it returned, -1
  // for an end with the program's own message) and the file it named.
  static int Run(const WriteOperation& w, std::string& named, bool journaled = false) {
    try {
      if (journaled)
        RunJournaled(w.name, w.run);
      else
        w.run();
    } catch (const KeyScriptExhausted&) {
    } catch (const RunTimeError& e) {
      if (e.quietExit) return -1;
      named = e.dosName;
      return e.code;
    }
    return 0;
  }

  // Journaled, as the managers and the tools run them: a run-time error
  // leaves the files as without the journal (the entry stays for the next
  // start to roll back), and the journal's own work must not change that;
  // a failed write is refused and rolled back, with nothing left to offer.
  void Sweep(const WriteOperation& w, uint64_t& injected, bool journaled) {
    SCOPED_TRACE(w.name);
    Install();
    KeepPristine();
    w.place(*this);
    CountFileOps();
    std::string named;
    ASSERT_EQ(Run(w, named), 0) << named;
    const FileSnapshot after = TakeSnapshot(dir);
    uint64_t counts[FileOpKinds];
    for (size_t k = 0; k < FileOpKinds; ++k) counts[k] = FileOpCount(FileOp(k));
    ResetGlobalState();
    ASSERT_NE(SnapshotDifference(before, after), "") << "the operation wrote nothing";
    std::vector<FileSnapshot> states{before};
    for (const Step& step : w.steps) {
      states.push_back(states.back());
      step(states.back());
    }
    if (w.steps.empty()) states.push_back(after);
    ASSERT_EQ(SnapshotDifference(states.back(), after), "");

    for (const Fault& f : Faults) {
      if (w.writesFailedElsewhere && (f.op == FileOp::Write || f.op == FileOp::Delete)) continue;
      for (uint64_t n = 1; n <= counts[size_t(f.op)]; ++n) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(n) + " of " + std::to_string(counts[size_t(f.op)]));
        Reinstall();
        w.place(*this);
        ArmFileFault({f.op, n, f.error, f.shortCount});
        named.clear();
        const int code = Run(w, named, journaled);
        ++injected;
        EXPECT_TRUE(FileFaultStruck());
        const FileSnapshot actual = TakeSnapshot(dir);
        const bool diskFull = f.op == FileOp::Create && f.error == 101;
        if (journaled && (f.op == FileOp::Write || f.op == FileOp::Truncate || diskFull)) {
          EXPECT_LE(code, 0) << named;
          EXPECT_EQ(SnapshotDifference(before, actual), "") << "refused at " << FileFaultName();
          JournalOperation left;
          EXPECT_FALSE(NewestInterrupted(left)) << left.title;
        } else if (code == 0) {
          // A failure the program handles: it carries on to the very end.
          EXPECT_EQ(SnapshotDifference(after, actual), "") << "handled " << FileFaultName();
        } else {
          if (code > 0) {
            EXPECT_EQ(code, f.expected) << named;
            EXPECT_EQ(UpperCase(named), UpperCase(FileFaultName()));
          }
          const int state = w.recordSize  ? interruption::RecordsOfEither(before, after, actual, w.recordSize)
                            : w.multiStep ? interruption::StateOf(states, actual)
                                          : interruption::ExactStateOf(states, actual);
          EXPECT_GE(state, 0) << SnapshotDifference(before, actual);
        }
        ResetGlobalState();
      }
    }
  }
};

auto Op(TransferOperation operation) {
  return [operation] { OnActivePane(operation); };
}
auto Edit() {
  return [] {
    PushKeys(EditKeys);
    RecordEditor(Panes[ActivePane]);
  };
}
auto Move(MoveMode mode) {
  return [mode] { OnActivePane(mode == Single ? MoveSingle : MoveOneToOne); };
}
auto Keys(std::string keys) {
  return [keys](WriteFaultTest& t) { t.InFileManager(keys); };
}
auto Direct(uint8_t kind, uint16_t s, uint16_t t) {
  return [=](WriteFaultTest& w) { w.Both(kind, s, t); };
}
auto LentTo(uint8_t kind) {
  return [kind](WriteFaultTest& t) { t.Lent(kind); };
}

// A record written to t, then s zeroed.
Steps RecordMoveSteps(const std::string& file, size_t size, int s, int t) {
  return {
      [=](FileSnapshot& e) { PutRecord(e, file, size_t(t), RecordOrFree(e, file, s, size)); },
      [=](FileSnapshot& e) { Free(e, file, s, size); },
  };
}

// Erasing the last record of an add-on file: zeroed, then cut off.
Steps CutLastSteps(const std::string& file, size_t size) {
  return {
      [=](FileSnapshot& e) { PutRecord(e, file, Records(e, file, size) - 1, Zeros(size)); },
      [=](FileSnapshot& e) { e[file].resize(e[file].size() - size); },
  };
}

Steps AreaEraseSteps(int area) {
  return {
      [=](FileSnapshot& e) { Free(e, FilesEzy, area - 1, 128); },
      [=](FileSnapshot& e) { e.erase(HeaderFileOf(area)); },
      [=](FileSnapshot& e) { e.erase(TextFileOf(area)); },
  };
}

std::vector<WriteOperation> RecordEdits() {
  return {
      {"edit a file group", Keys(Position("", 2, "", 0)), Edit(), {}},
      {"edit a file area", Keys(Position("A", 2, "A", 0)), Edit(), {}},
      {"edit a file path", Keys(Position("P", 2, "P", 0)), Edit(), {}},
      {"edit a file of a list", Keys(FileLists(1, 1, 2)), Edit(), {}},
      {"edit a message group", Direct(MessageGroups, 1, 0), Edit(), {}},
      {"edit a user", Direct(Users, 1, 0), Edit(), {}},
      {"edit a protocol", Direct(Protocols, 1, 0), Edit(), {}},
      {"edit an add-on application", Direct(AddOnAppl, 1, 0), Edit(), {}},
      {"edit an add-on one-liner", Direct(AddOnOne, 1, 0), Edit(), {}},
      {"edit an add-on kick entry", Direct(AddOnKick, 1, 0), Edit(), {}},
      {"edit a limit", Direct(Limits, 1, 0), Edit(), {}},
      {"edit a caller", Direct(Callers, 1, 0), Edit(), {}},
      {"edit the configuration", LentTo(ConfigEdit), Edit(), {}},
      {"edit the constants", LentTo(ConstantEdit), Edit(), {}},
      {"edit the modem record", LentTo(ModemEdit), Edit(), {}},
  };
}

std::vector<WriteOperation> Copies() {
  return {
      {"copy a file group", Keys(Position("", 2, "", 5)), Op(CopyEntry), {}},
      {"copy a file area", Keys(Position("A", 2, "A", 7)), Op(CopyEntry), {}},
      {"copy a file path", Keys(Position("P", 1, "P", 4)), Op(CopyEntry), {}},
      {"copy a protocol", Direct(Protocols, 1, 3), Op(CopyEntry), {}},
      {"copy an add-on application", Direct(AddOnAppl, 0, 2), Op(CopyEntry), {}},
      {"copy an add-on one-liner", Direct(AddOnOne, 1, 2), Op(CopyEntry), {}},
      {"copy an add-on kick entry", Direct(AddOnKick, 0, 2), Op(CopyEntry), {}},
  };
}

std::vector<WriteOperation> Erasures() {
  return {
      {"erase a file area with its lists", Keys(Position("A", 2, "A", 0)), Op(EraseEntry), AreaEraseSteps(3)},
      {"erase a file path", Keys(Position("P", 2, "P", 0)), Op(EraseEntry), {}},
      {"erase a file of a list", Keys(FileLists(1, 1, 2)), Op(EraseEntry), {}},
      {"erase a protocol", Direct(Protocols, 1, 0), Op(EraseEntry), {}},
      {"erase an add-on application in the middle", Direct(AddOnAppl, 1, 0), Op(EraseEntry), {}},
      {"erase the last add-on application", Direct(AddOnAppl, 5, 0), Op(EraseEntry), CutLastSteps("VX-APPL.BBS", 700)},
      {"erase the last add-on one-liner", Direct(AddOnOne, 7, 7), Op(EraseEntry), CutLastSteps("VX-one.dat", 182)},
      {"erase the last add-on kick entry", Direct(AddOnKick, 3, 3), Op(EraseEntry), CutLastSteps("VX-kick.BBS", 500)},
  };
}

std::vector<WriteOperation> Moves() {
  WriteOperation area{
      "move area 3 to 8", Keys(Position("A", 2, "A", 7)), Move(Single), AreaMoveSteps(3, 8), true, true};
  WriteOperation path{
      "move path 2 to 5", Keys(Position("P", 1, "P", 4)), Move(Single), PathMoveSteps(2, 5), true, true};
  WriteOperation group{
      "move file group 2 to 6", Keys(Position("", 2, "", 6)), Move(Single), GroupMoveSteps(2, 6), true, true};
  WriteOperation both{"move area and path 4 to 9",
                      Keys(Position("A", 3, "A", 8)),
                      Move(OneToOne),
                      AreaWithPathMoveSteps(4, 9),
                      true,
                      true};
  WriteOperation pair{"move area, then path 4 to 9",
                      Keys(Position("P", 3, "P", 8)),
                      Op(MoveAreaAndPath),
                      AreaMoveSteps(4, 9) + PathMoveSteps(4, 9),
                      true,
                      true};
  WriteOperation file{
      "move a file of area 1 to area 2", Keys(FileLists(1, 1, 2)), Move(Single), FileMoveSteps(1, 1, 2), true, true};
  return {
      area,
      path,
      group,
      both,
      pair,
      file,
      {"move a message group", Direct(MessageGroups, 1, 4), Move(Single), RecordMoveSteps("MSGGRP.EZY", 48, 1, 4)},
      {"move a message area", Direct(MessageAreas, 1, 3), Move(Single), RecordMoveSteps("MESSAGES.EZY", 272, 1, 3)},
      {"move a protocol", Direct(Protocols, 1, 4), Move(Single), RecordMoveSteps("PROTOCOL.EZY", 478, 1, 4)},
      {"move an add-on application", Direct(AddOnAppl, 0, 2), Move(Single), RecordMoveSteps("VX-APPL.BBS", 700, 0, 2)},
      {"move an add-on one-liner", Direct(AddOnOne, 1, 5), Move(Single), RecordMoveSteps("VX-one.dat", 182, 1, 5)},
      {"move an add-on kick entry", Direct(AddOnKick, 3, 0), Move(Single), RecordMoveSteps("VX-kick.BBS", 500, 3, 0)},
  };
}

std::vector<WriteOperation> Tools() {
  auto tool = [](std::string keys, void (*tool)()) {
    return [keys, tool] {
      PushKeys(keys);
      tool();
    };
  };
  auto begin = [](WriteFaultTest& t) { t.Begin(); };
  // The uploader of area 1's first file, under another name everywhere.
  static std::string uploader;
  auto beginRename = [](WriteFaultTest& t) {
    const std::string first = ReadHostFile(t.Host(HeaderFileOf(1))).substr(35, 36);
    uploader = first.substr(1, size_t(uint8_t(first[0])));
    t.Begin();
  };
  WriteOperation rename{"rename an uploader",
                        beginRename,
                        [] {
                          PushKeys(uploader + Enter + "Operator" + Enter);
                          RenameUploader();
                        },
                        {}};
  WriteOperation names{"set the FILES.BBS entries", begin, tool("", SetFilesBbsNames), {}};
  WriteOperation replace{
      "replace in the paths", begin, tool("\\files\\" + Enter + "\\DL\\" + Enter, ReplaceInPaths), {}};
  rename.recordSize = 128;
  names.recordSize = replace.recordSize = 256;
  return {rename, names, replace};
}

// One case per operation, plain and journaled, so that they run side by side.
struct SweepCase {
  std::vector<WriteOperation> (*operations)();
  size_t index;
  bool journaled;
};

std::vector<SweepCase> SweepCases() {
  std::vector<SweepCase> cases;
  for (bool journaled : {false, true})
    for (auto operations : {RecordEdits, Copies, Erasures, Moves, Tools})
      for (size_t i = 0; i < operations().size(); ++i) cases.push_back({operations, i, journaled});
  return cases;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << (c.journaled ? "journaled " : "") << c.operations()[c.index].name;
}

// "move area 3 to 8" as MoveArea3To8.
std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  const SweepCase& c = info.param;
  std::string name = c.journaled ? "Journaled" : "";
  bool upper = true;
  for (char ch : std::string(c.operations()[c.index].name)) {
    if (std::isalnum(uint8_t(ch))) {
      name += upper ? char(std::toupper(uint8_t(ch))) : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

class WriteFaultSweep : public WriteFaultTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(WriteFaultSweep, EndsAsStatedAtEachFault) {
  const SweepCase& c = GetParam();
  const std::vector<WriteOperation> operations = c.operations();
  uint64_t injected = 0;
  Sweep(operations[c.index], injected, c.journaled);
  ::testing::Test::RecordProperty("faults", int(injected));
  std::printf("%s: %llu faults injected\n", operations[c.index].name, (unsigned long long)injected);
}

INSTANTIATE_TEST_SUITE_P(Each, WriteFaultSweep, ::testing::ValuesIn(SweepCases()), CaseName);

}  // namespace
