// The start-up sequence, the main menu and the way out.
#include "startup/startup.h"

#include <cstdlib>

#include "managers/managers.h"
#include "tools/tools.h"
#include "panes/pane.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "screen/key_legend.h"
#include "screen/list_mouse.h"
#include "dos/text_helpers.h"
#include "startup/discovery.h"
#include "bbsdata/installation.h"
#include "startup/recovery_prompt.h"
#include "startup/global_state.h"

const char* const ClosingLine = "VARDO extended.version v0.07 - the file base stays in order. Goodbye.";

void DetectEnvironment(const std::string& programPath) {
  PloverPresent = false;
  EzyGammaPresent = false;
  SetCursorVisible(false);
  const char* plover = std::getenv("PLOVER");
  if (plover && *plover) PloverPresent = true;
  Panes[0].column = 2;
  Panes[1].column = 42;
  if (FileExists(SystemPath + "FILEGRP.EZY")) EzyGammaPresent = true;
  // The field-description files lie beside the program. Host paths are often
  // longer than the 79 characters DOS allowed, so the directory is kept whole.
  std::string host = programPath;
  size_t slash = host.rfind('/');
  host = slash == std::string::npos ? std::string(".") : host.substr(0, slash + 1);
  ProgramDir = WithBackslash(DosPathFromHost(host));
}

void ParseCommandLine() {
  for (const std::string& raw : CommandLine) {
    ShortString param = Capped(raw);
    if (param.size() < 2 || (param[0] != '/' && param[0] != '-')) continue;
    char letter = UpperCase(param.substr(1, 1))[0];
    ShortString value = param.substr(2);
    if (letter == 'N') NodeNumber = uint8_t(uint32_t(TextToNumber(value)) & 0xFF);
  }
}

void ShowStatusLines() {
  TextColor(8);
  WriteAt(20, 4, "\xFE extended.version v0.07 on Node #" + NumberText(NodeNumber));
  WriteAt(20, 5, PloverPresent ? "\xFE Plover found" : "\xFE Plover not found ([PV support] disabled)");
  WriteAt(20, 6, EzyGammaPresent ? "\xFE EZYGAMMA detected [filegrp.ezy]" : "\xFE EZYGAMMA not found ");
  // Never a DOS session of OS/2 here, so never its idle call either.
  WriteAt(20, 7, "\xFE OS/2 not found");
}

namespace {

// A click on an item moves the bar there, a click on the highlighted item or
// a double-click runs it; the legend's names are their keys.
std::string MainMenuMouseKeys(const MouseEvent& event, int index) {
  if (event.y == LegendRow) return LegendKeys(event);
  MouseList items;
  items.x1 = 3;
  items.x2 = 18;
  items.y1 = 4;
  items.lines = items.entries = 4;
  items.cursor = index;
  items.clickOnCursorEnters = true;
  items.wheel = false;
  return ListKeys(items, event).value_or("");
}

}  // namespace

void MainMenu() {
  ShowStatusLines();
  int index = 0;
  for (;;) {
    TextColor(0);
    TextBackground(7);
    WriteAt(3, uint8_t(4 + index), PadRight(MainMenuItems[index], 16));
    WaitForKey([&index](const MouseEvent& event) { return MainMenuMouseKeys(event, index); });
    uint8_t key = ReadKey();
    TextColor(7);
    TextBackground(0);
    WriteAt(3, uint8_t(4 + index), PadRight(MainMenuItems[index], 16));
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 'a' + 'A');
    switch (key) {
      case 72:
        if (index > 0) --index;
        break;
      case 80:
        if (index < 3) ++index;
        break;
      case 13:
        ClearStatusArea();
        switch (index) {
          case 0: FileManager(); break;
          case 1: MessageManager(); break;
          case 2: ProtUserApplManager(); break;
          default: ToolsMenu(); break;
        }
        ShowScreenImage(TitleScreen);
        ShowStatusLines();
        break;
      case 27:
      case 68: return;
      default: break;
    }
  }
}

void RestoreExitScreen() {
  TextColor(7);
  TextBackground(0);
  ClrScr();
  SetCursorVisible(true);
}

int RunVardo(const std::string& programPath, const std::vector<std::string>& args) {
  InstallKeyReadHook();
  CommandLine = args;
  TextAttr(0x07);
  {
    // Start-up finds the installation's files in a few directories.
    const HostDirectoryCacheScope directories;
    DiscoverInstallation();
    DetectEnvironment(programPath);
    ParseCommandLine();
    ShowScreenImage(TitleScreen);
  }
  OfferRecovery();
  MainMenu();
  RestoreExitScreen();
  WriteLn(ClosingLine);
  return 0;
}
