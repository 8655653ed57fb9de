// The mouse in the managers, the menus and the editors, fed through the
// headless keyboard as a terminal reports it. Each case runs twice on the
// same installation: once with the clicks, once with the keys they stand
// for; the screens, the data files and how the run ended must be the same.
// So a click does exactly what its keys do, and nothing a key could not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "file_base_snapshot.h"
#include "manager_run.h"
#include "managers/managers.h"
#include "panes/pane.h"
#include "terminal/headless_backend.h"
#include "terminal/key_script.h"
#include "tools/tools.h"

namespace {

using namespace manager_run;

// One step of a script: keys as typed, or what the mouse did on a cell.
struct Keys {
  std::string bytes;
};
enum class Did { Click, DoubleClick, WheelUp, WheelDown };
// Cells count from 1, as in the terminal's own reports, so {1, 1} is the top left corner.
struct Mouse {
  Did did;
  int x, y;
};
// Reports the program takes as nothing at all (other buttons, a drag).
struct Raw {
  std::string reports;
};
using Step = std::variant<Keys, Mouse, Raw>;

// Builds one report in the SGR mouse format: ESC [ < button ; x ; y and a final letter, M for a
// press, m for a release. Report(0, 50, 15, 'M') is the left button going down on column 50 of row
// 15. Buttons 1 and 2 are the middle and the right one, 32 is added while the mouse moves with a
// button held, and 64 and 65 are the wheel.
std::string Report(int button, int x, int y, char final) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) + final;
}

// Pushes the steps; mouse events as the terminal's press and release
// reports, a second apart so that only a double-click is one.
void PushSteps(const std::vector<Step>& steps) {
  // In milliseconds, and static so that it runs on from one script to the next: the first click of
  // a run then comes at least a second after the last click of the run before and cannot pair with
  // it.
  static int64_t clock = 1000000;
  for (const Step& step : steps) {
    if (const Keys* k = std::get_if<Keys>(&step)) {
      PushKeys(k->bytes);
      continue;
    }
    // Keys take no time; every other step starts 1000 after the last time used. After a
    // double-click that is its second click: with the first at 1001000 the second comes at 1001150
    // and the next step at 1002150.
    clock += 1000;
    if (const Raw* r = std::get_if<Raw>(&step)) {
      PushTerminalBytesAt(r->reports, clock);
      continue;
    }
    const Mouse& m = std::get<Mouse>(step);
    const std::string click = Report(0, m.x, m.y, 'M') + Report(0, m.x, m.y, 'm');
    switch (m.did) {
      case Did::Click: PushTerminalBytesAt(click, clock); break;
      case Did::DoubleClick:
        PushTerminalBytesAt(click, clock);
        clock += 150;
        PushTerminalBytesAt(click, clock);
        break;
      // A wheel notch has a press report and no release. The cases count one notch as three cursor
      // keys.
      case Did::WheelUp: PushTerminalBytesAt(Report(64, m.x, m.y, 'M'), clock); break;
      case Did::WheelDown: PushTerminalBytesAt(Report(65, m.x, m.y, 'M'), clock); break;
    }
  }
}

Mouse Click(int x, int y) { return {Did::Click, x, y}; }
Mouse DoubleClick(int x, int y) { return {Did::DoubleClick, x, y}; }
Mouse WheelUp(int x, int y) { return {Did::WheelUp, x, y}; }
Mouse WheelDown(int x, int y) { return {Did::WheelDown, x, y}; }

// The legend's names, by a column inside each.
constexpr int F1Help = 4, F5Copy = 12, F6Move = 20, F8Del = 27, F10Quit = 35, EEdit = 43, TabKey = 60, PosKey = 64,
              EndKey = 68, SpaceKey = 73, CursorWord = 54;
// An extended key is a zero byte and a scan code. The length has to be given: built from the bare
// literal, the string would end at the zero and be empty.
const std::string LeftArrow("\0K", 2), RightArrow("\0M", 2);
// Cases reads Right.bytes while it is being built, and objects of one file are built in the order
// they are written, so these must stay above it.
const Keys Left{LeftArrow}, Right{RightArrow};

std::string Times(int n, const std::string& keys) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

// What a script is played into. The first four open one manager or menu directly after
// StartProgram; WholeProgram goes through RunVardo, so it begins at the main menu and yields an
// exit code.
enum class Where { FileManager, MessageManager, ProtUserAppl, Tools, WholeProgram };

// No expected screen is written down here: the run with the keys supplies it. An empty `keys`
// therefore says that the mouse steps must leave everything as it is right after the start.
struct Case {
  const char* what;
  Where where;
  std::vector<Step> mouse;
  std::string keys;
};

// Rows: pane lines 12-21 (left pane columns 2-39, right 42-79), the main
// menu's items 4-7, the record editor's fields from row 3, the legend 25.
const Case Cases[] = {
    // Panes.
    {"a click on a line of the other pane", Where::FileManager, {Click(50, 15)}, Right.bytes + Times(3, Down)},
    {"a click on a line of the active pane", Where::FileManager, {Click(10, 14)}, Times(2, Down)},
    {"a click back up", Where::FileManager, {Keys{Times(5, Down)}, Click(10, 13)}, Times(5, Down) + Times(4, Up)},
    {"a click on the line the cursor is on", Where::FileManager, {Click(10, 12)}, ""},
    {"a click on an empty line past the end", Where::FileManager, {Keys{End}, Click(60, 21), Click(10, 21)}, End},
    {"a click on the frame", Where::FileManager, {Click(1, 14), Click(40, 14), Click(30, 11), Click(30, 22)}, ""},
    {"a double-click opens the list below", Where::FileManager, {DoubleClick(60, 13)}, Right.bytes + Down + Enter},
    {"a double-click on an area opens its files",
     Where::FileManager,
     {DoubleClick(10, 12), DoubleClick(10, 14)},
     Enter + Times(2, Down) + Enter},
    {"the wheel moves the pane under it",
     Where::FileManager,
     {WheelDown(50, 18), WheelDown(50, 12)},
     Right.bytes + Times(6, Down)},
    {"the wheel up, then over the other pane",
     Where::FileManager,
     {Keys{PgDn}, WheelUp(30, 13), WheelDown(70, 20)},
     PgDn + Times(3, Up) + Right.bytes + Times(3, Down)},
    {"the right and middle buttons and a drag",
     Where::FileManager,
     {Raw{Report(2, 50, 15, 'M') + Report(2, 50, 15, 'm') + Report(1, 10, 16, 'M') + Report(1, 10, 16, 'm')},
      Raw{Report(0, 10, 12, 'M') + Report(32, 10, 14, 'M') + Report(32, 50, 16, 'M') + Report(0, 50, 16, 'm')}},
     ""},
    // The legend.
    {"F1 HELP", Where::FileManager, {Click(F1Help, 25), Keys{Esc}}, F1 + Esc},
    {"F10 QUIT", Where::FileManager, {Click(F10Quit, 25)}, F10},
    {"a double-click on F10 QUIT leaves once",
     Where::WholeProgram,
     {Keys{Enter}, DoubleClick(F10Quit, 25), Keys{Down}},
     Enter + F10 + Down},
    {"a single click on the keys that write",
     Where::FileManager,
     {Click(F5Copy, 25), Click(F6Move, 25), Click(F8Del, 25), Click(EEdit, 25)},
     ""},
    {"F5 COPY takes a double-click",
     Where::FileManager,
     {DoubleClick(10, 12), DoubleClick(50, 12), Click(50, 15), Keys{Tab}, DoubleClick(F5Copy, 25)},
     Enter + Right.bytes + Enter + Times(3, Down) + Tab + F5},
    {"F8 DEL takes a double-click",
     Where::FileManager,
     {DoubleClick(10, 12), DoubleClick(10, 12), Click(10, 14), DoubleClick(F8Del, 25)},
     Enter + Enter + Times(2, Down) + F8},
    {"F6 MOVE takes a double-click",
     Where::MessageManager,
     {DoubleClick(10, 12), DoubleClick(50, 12), Click(50, 20), Keys{Tab}, DoubleClick(F6Move, 25)},
     Enter + Right.bytes + Enter + Times(8, Down) + Tab + F6},
    {"the other names of the legend",
     Where::FileManager,
     {Click(TabKey, 25), Click(EndKey, 25), Click(PosKey, 25), Click(SpaceKey, 25), Click(CursorWord, 25)},
     Tab + End + Home + " "},
    {"a message takes no click",
     Where::FileManager,
     {Keys{"U"}, Click(10, 14), DoubleClick(F10Quit, 25), Click(1, 1)},
     "U"},
    {"the undo's question takes no click",
     Where::FileManager,
     {Keys{Enter + Enter + Down + F8 + "U"}, Click(20, 4), Click(10, 14), DoubleClick(F8Del, 25), Keys{"N"}},
     Enter + Enter + Down + F8 + "U" + "N"},
    {"the help page takes no click",
     Where::FileManager,
     {Keys{F1}, Click(10, 14), Click(F10Quit, 25), DoubleClick(F8Del, 25), WheelDown(10, 14)},
     F1},
    // The record editor and its line editor.
    {"E EDiT, a click on a field", Where::ProtUserAppl, {DoubleClick(EEdit, 25), Click(30, 8)}, "E" + Times(5, Down)},
    {"a double-click edits a field",
     Where::ProtUserAppl,
     {Keys{"E"}, DoubleClick(30, 3), Keys{"X"}, Keys{Enter}, Keys{Esc}},
     "E" + Enter + "X" + Enter + Esc},
    // The protocol's name "Zmodem" in a window of 16 columns from column 19.
    {"a click in the line editor moves its cursor",
     Where::ProtUserAppl,
     {Keys{"E"}, Keys{Enter}, Click(21, 3), Keys{"X"}, Click(19, 3), Keys{"Y"}, Click(70, 3), Click(20, 4),
      WheelDown(20, 3), Click(30, 3), Keys{"Z" + Enter}, Keys{Esc}},
     "E" + Enter + Times(4, LeftArrow) + "X" + Times(3, LeftArrow) + "Y" + Times(7, RightArrow) + "Z" + Enter + Esc},
    {"the wheel in the record editor",
     Where::ProtUserAppl,
     {Keys{"E"}, WheelDown(40, 10), WheelDown(40, 10), WheelUp(40, 3)},
     "E" + Times(6, Down) + Times(3, Up)},
    {"a click outside the fields",
     Where::ProtUserAppl,
     {Keys{"E"}, Click(1, 10), Click(2, 10), Click(79, 10), Click(40, 24), Click(F10Quit, 25)},
     "E"},
    // The kind chooser.
    {"the kind chooser",
     Where::ProtUserAppl,
     {Keys{" "}, Click(10, 14), DoubleClick(10, 15)},
     " " + Times(2, Down) + Down + Enter},
    {"the kind chooser's wheel",
     Where::ProtUserAppl,
     {Keys{" "}, WheelDown(10, 14), Keys{Enter}},
     " " + Times(3, Down) + Enter},
    // The tools menu.
    {"the tools menu",
     Where::Tools,
     {Click(10, 15), WheelUp(10, 15), DoubleClick(10, 13)},
     Times(3, Down) + Times(3, Up) + Down + Enter},
    {"the tools menu's legend", Where::Tools, {Click(F1Help, 25), Keys{Esc}, Click(F10Quit, 25)}, F1 + Esc + F10},
    {"the check's result list, and a double-click into the file manager",
     Where::Tools,
     {Keys{Times(7, Down) + Enter}, Click(10, 15), WheelDown(10, 15), Click(1, 15), DoubleClick(10, 13)},
     Times(7, Down) + Enter + Times(3, Down) + Times(3, Down) + Times(5, Up) + Enter},
    // The main menu.
    {"a click on an item moves the bar", Where::WholeProgram, {Click(10, 6)}, Times(2, Down)},
    {"a click on the highlighted item runs it", Where::WholeProgram, {Click(10, 5), Click(10, 5)}, Down + Enter},
    {"a double-click on an item runs it", Where::WholeProgram, {DoubleClick(10, 7)}, Times(3, Down) + Enter},
    {"F10 QUIT in the main menu", Where::WholeProgram, {Click(F10Quit, 25)}, F10},
};

// Keeps an untouched copy of the installation beside the working one. Both runs of a case start
// from that copy, so what the clicks wrote is gone before the keys begin.
class MouseRun : public ManagerRun {
 protected:
  std::string original;

  void SetUp() override {
    options.plover = true;
    ManagerRun::SetUp();
    original = MakeTempDir();
    std::filesystem::copy(dir, original, std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    RemoveTree(original);
    ManagerRun::TearDown();
  }

  struct Outcome {
    int ended;  // the manager or the program returned (1, or the exit code + 1), 0 when it still waited
    ScreenImage screen;
    FileSnapshot files;
  };

  // The installation as it was written, with no journal yet.
  void Restore() {
    // The tree has to go first: a plain recursive copy throws on a file that already exists, and
    // files that a run had added would stay behind and show up in the next snapshot.
    RemoveTree(dir);
    std::filesystem::copy(original, dir, std::filesystem::copy_options::recursive);
    // The journal lies outside `dir`, so the copy does not reset it. Some cases press U, and an
    // entry left by the run before would change what U answers.
    RemoveTree(TestStateHome() + "/vardo");
  }

  // Plays one script on a fresh installation and records where it got to. Either the manager
  // returns, or it asks for a key when none are left, which throws KeyScriptExhausted out of the
  // call; both ways lead to the same snapshot of screen and files.
  Outcome RunOn(Where where, const std::vector<Step>& steps) {
    Restore();
    int ended = 0;
    try {
      if (where == Where::WholeProgram) {
        ResetGlobalState();
        UseHeadlessBackend();
        setenv("EZY", dir.c_str(), 1);
        setenv("PLOVER", "1", 1);
        // The whole script is queued up front, since the call below does not come back between
        // steps.
        PushSteps(steps);
        // An exit code of 0 is stored as 1. When the script runs dry inside the call the
        // assignment is never reached, so `ended` keeps its 0 and the two endings stay apart.
        ended = RunVardo(BuildDir() + "/vardo", {}) + 1;
      } else {
        StartProgram(true);
        PushSteps(steps);
        switch (where) {
          case Where::FileManager: FileManager(); break;
          case Where::MessageManager: MessageManager(); break;
          case Where::ProtUserAppl: ProtUserApplManager(); break;
          // Tools gets here; WholeProgram was taken by the branch above.
          default: ToolsMenu(); break;
        }
        ended = 1;
      }
    } catch (const KeyScriptExhausted&) {
    }
    return {ended, SaveScreenImage(), TakeSnapshot(dir)};
  }
};

// Each cell takes two bytes, the character and then its colour, and the colour is left out. In a
// row of 80 cells, column 2 of row 1, both counted from 0, is at (1 * 80 + 2) * 2 = 164.
std::string ScreenText(const ScreenImage& s) {
  std::string text;
  for (int y = 0; y < ScreenRows; ++y) {
    for (int x = 0; x < ScreenCols; ++x) text += char(s[size_t((y * ScreenCols + x) * 2)]);
    text += '\n';
  }
  return text;
}

TEST_F(MouseRun, EveryMouseActionIsItsKeys) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    const Outcome byMouse = RunOn(c.where, c.mouse);
    const Outcome byKeys = RunOn(c.where, {Keys{c.keys}});
    EXPECT_EQ(byMouse.ended, byKeys.ended);
    EXPECT_EQ(ScreenText(byMouse.screen), ScreenText(byKeys.screen));
    // The text was compared first for a readable difference; this covers the colour bytes as well.
    // With EXPECT_TRUE a mismatch prints the short message and not both images byte by byte.
    EXPECT_TRUE(byMouse.screen == byKeys.screen) << "the colours differ";
    EXPECT_EQ(SnapshotDifference(byKeys.files, byMouse.files), "");
  }
}

}  // namespace
