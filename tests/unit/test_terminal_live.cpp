// The terminal backend in a real terminal: run by tests/terminal/keys.sh
// inside tmux (skipped anywhere else). Shows glyphs and hostile bytes, then
// logs every DOS byte, paste and mouse event it receives until Ctrl-Q.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"

TEST(TerminalLive, ShowsGlyphsAndDeliversKeys) {
  const char* logPath = std::getenv("VARDO_LIVE_KEYLOG");
  if (!logPath) GTEST_SKIP() << "runs only inside tests/terminal/keys.sh";
  std::string error;
  ASSERT_TRUE(StartTerminalSession(&error)) << error;
  ResetKeyboard();
  ResetCrt();
  GotoXY(1, 1);
  Write("GLYPHS:");
  Write(std::string("\x1b\xb0\xdb", 3));
  PutCell(11, 1, 0x7F, 0x07);
  PutCell(12, 1, 0x01, 0x07);
  GotoXY(1, 2);
  // Bytes of hostile data: they must show as glyphs, never act on the terminal.
  Write("DATA:");
  const std::string hostile =
      "\x1b[2J\x1b]0;x\x07\x9b"
      "31m";
  for (size_t i = 0; i < hostile.size(); ++i) PutCell(uint8_t(6 + i), 2, uint8_t(hostile[i]), 0x07);
  TextColor(14);
  TextBackground(1);
  GotoXY(1, 3);
  Write("COLOUR");
  TextAttr(0x07);
  GotoXY(1, 24);
  Write("READY");
  FILE* log = std::fopen(logPath, "w");
  ASSERT_NE(log, nullptr);
  std::string seen;
  for (;;) {
    std::string text;
    if (TakePastedText(text)) {
      std::fprintf(log, "P");
      for (unsigned char c : text) std::fprintf(log, "%d,", c);
      std::fprintf(log, " ");
      std::fflush(log);
      GotoXY(1, 23);
      Write("PASTED");
      continue;
    }
    if (!KeyOrMousePending()) {
      WaitForInputOrMouse();
      continue;
    }
    MouseEvent m;
    if (TakeMouse(m)) {
      std::fprintf(log, "M%d,%d,%d ", int(m.kind), m.x, m.y);
      std::fflush(log);
      GotoXY(1, 22);
      Write("MOUSE " + std::to_string(m.x) + "," + std::to_string(m.y) + "   ");
      continue;
    }
    uint8_t b = ReadKey();
    std::fprintf(log, "%d ", b);
    std::fflush(log);
    if (b == 17) break;
    seen += std::to_string(b) + " ";
    GotoXY(1, 25);
    Write("KEYS " + std::to_string(seen.size()) + "   ");
  }
  std::fclose(log);
  EndTerminalSession();
}
