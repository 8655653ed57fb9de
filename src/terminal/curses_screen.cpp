// The screen on a terminal: ncursesw sets the terminal up and puts it back,
// knows its capabilities (terminfo) and draws the notice of a terminal too
// small; the frames themselves go out through the frame writer with those
// capabilities, which sends a changed row for a fraction of what curses'
// own redraw spends on its cursor moves and colour strings.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1  // NOLINT(bugprone-reserved-identifier): asks curses.h for its wide calls
#endif
#include "terminal/curses_screen.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "terminal/frame_writer.h"
#include "terminal/glyph_set.h"
#include "terminal/video.h"

namespace {

SCREEN* Screen = nullptr;
FILE* Out = nullptr;  // curses' stream
std::optional<FrameWriter> Writer;
bool NoticeShown = false;
bool Left = false;  // curses mode left for a suspend; its next update comes back
// Curses (or a string for its stream) wrote since the session passed it on.
bool CursesWrote = false;

// Padding ("$<5>") is meant for tputs, not for the terminal.
std::string WithoutPadding(const char* s) {
  std::string r;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* e = std::strchr(p, '>');
      if (e) {
        p = e;
        continue;
      }
    }
    r += *p;
  }
  return r;
}

const char* Terminfo(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): (char*)-1 is how tigetstr says "not a string capability"
  return s && s != reinterpret_cast<char*>(-1) ? s : nullptr;
}

std::string Capability(const char* name) {
  const char* s = Terminfo(name);
  return s ? WithoutPadding(s) : "";
}

std::string WithParameters(const char* name, int a, int b) {
  const char* s = Terminfo(name);
  if (!s) return "";
  const char* r = tiparm(s, a, b);
  return r ? WithoutPadding(r) : "";
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// ANSI colours are RGB, the older setf/setb numbers BGR.
int AnsiToBgr(int c) { return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

// Sixteen colours where the terminal has 16 and 128 pairs, eight (bright as
// bold) where it has 8 and 64, else attributes alone.
ColourMode ColoursOf() {
  if (!has_colors() || start_color() == ERR) return ColourMode::None;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  if (COLORS >= 16 && COLOR_PAIRS >= 128) return ColourMode::Sixteen;
  if (COLORS >= 8 && COLOR_PAIRS >= 64) return ColourMode::Eight;
  return ColourMode::None;
}

TerminalCapabilities CapabilitiesOf(bool utf8) {
  TerminalCapabilities c;
  c.colours = ColoursOf();
  c.utf8 = utf8;
  c.backColourErase = Flag("bce");
  c.autoMargin = Flag("am");
  c.eatNewlineGlitch = Flag("xenl");
  c.resetAttributes = Capability("sgr0");
  c.originalPair = Capability("op");
  c.bold = Capability("bold");
  c.blink = Capability("blink");
  c.reverse = Capability("rev");
  c.clearScreen = Capability("clear");
  c.cursorInvisible = Capability("civis");
  c.cursorNormal = Capability("cnorm");
  c.lineDrawing = Capability("acsc");
  c.enterLineDrawing = Capability("smacs");
  c.exitLineDrawing = Capability("rmacs");
  c.autoMarginOff = Capability("rmam");
  c.autoMarginOn = Capability("smam");
  c.enterInsert = Capability("smir");
  c.exitInsert = Capability("rmir");
  c.insertOne = Terminfo("ich1") ? Capability("ich1") : WithParameters("ich", 1, 0);
  c.moveTo = [](int row, int col) { return WithParameters("cup", row, col); };
  const bool ansi = Terminfo("setaf") && Terminfo("setab");
  c.foreground = [ansi](int colour) {
    return ansi ? WithParameters("setaf", colour, 0) : WithParameters("setf", AnsiToBgr(colour), 0);
  };
  c.background = [ansi](int colour) {
    return ansi ? WithParameters("setab", colour, 0) : WithParameters("setb", AnsiToBgr(colour), 0);
  };
  return c;
}

// Curses is about to write: the terminal gets its attributes and cursor back
// first, through curses' own stream so the order holds; the next frame then
// draws everything again.
void HandBackToCurses() {
  if (!Writer || !Out) return;
  const std::string reset = Writer->Release();
  std::fputs(reset.c_str(), Out);
  std::fflush(Out);
  CursesWrote = true;
}

void DrawNotice() {
  HandBackToCurses();
  wclear(stdscr);
  const std::string need = "VARDO needs a terminal of 80 x 25.";
  const std::string have = "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  const std::string hint = "It carries on when the window is large enough.";
  int row = 0;
  for (const std::string* line : {&need, &have, &hint}) {
    if (row >= LINES) break;
    mvwaddnstr(stdscr, row++, 0, line->c_str(), COLS);
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  const std::string hide = Capability("civis");
  std::fputs(hide.c_str(), Out);
  std::fflush(Out);
}

// LINES and COLUMNS set for the duration of newterm, then as they were.
class SizeForCurses {
 public:
  SizeForCurses(int rows, int cols) {
    if (rows <= 0 || cols <= 0) return;
    Save("LINES", lines_);
    Save("COLUMNS", columns_);
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(cols).c_str(), 1);
    set_ = true;
  }
  ~SizeForCurses() { Restore(); }
  void Restore() {
    if (!set_) return;
    Put("LINES", lines_);
    Put("COLUMNS", columns_);
    set_ = false;
  }

 private:
  struct Saved {
    bool had = false;
    std::string value;
  };
  static void Save(const char* name, Saved& s) {
    const char* v = std::getenv(name);
    s.had = v != nullptr;
    s.value = v ? v : "";
  }
  static void Put(const char* name, const Saved& s) {
    if (s.had)
      setenv(name, s.value.c_str(), 1);
    else
      unsetenv(name);
  }
  bool set_ = false;
  Saved lines_, columns_;
};

const std::string Nothing;

}  // namespace

bool CursesStart(FILE* out, FILE* in, int rows, int cols, std::string& why) {
  const char* term = std::getenv("TERM");
  const std::string name = term ? term : "";
  // The glyphs follow the locale's character set, as in any curses program:
  // a terminal set up for another one shows UTF-8 as two or three wrong
  // characters each.
  const bool utf8 = LocaleIsUtf8();

  // Asked of terminfo first: a newterm that fails leaves its memory behind,
  // and a terminal that cannot put the cursor anywhere cannot show a screen
  // of cells (what curses made of it would be a heap of lines).
  if (name.empty()) {
    why = "TERM is not set";
    return false;
  }
  int err = 0;
  if (setupterm(name.c_str(), fileno(out), &err) != OK) {
    why = "unknown terminal type \"" + name + "\"";
    return false;
  }
  bool addressable = Terminfo("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) {
    why = "the terminal type \"" + name + "\" cannot position the cursor; VARDO needs a full-screen terminal";
    return false;
  }

  // Curses measures the terminal on its output stream, which is our relay
  // pipe; it would take the terminfo size (24 lines) and set a scroll region
  // of that height. It honours LINES and COLUMNS, so it is told the real size.
  SizeForCurses size(rows, cols);
  Screen = newterm(nullptr, out, in);
  size.Restore();
  if (!Screen) {
    why = "unknown terminal type \"" + name + "\"";
    return false;
  }
  set_term(Screen);
  Out = out;
  // Input is read elsewhere; curses must not look for typeahead on its
  // input stream, or it would break off updates.
  typeahead(-1);
  noecho();
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  Writer.emplace(CapabilitiesOf(utf8));
  if (rows > 0 && cols > 0) resizeterm(rows, cols);
  // What curses sends to set the terminal up (its scroll region among it)
  // goes out now, for the size it was made for. On a terminal without an
  // alternate screen curses would hold it until the first screen, and after
  // a window that grew meanwhile that old region would stop the cursor above
  // the new rows. (It clears the screen, as the first screen does too.)
  doupdate();
  NoticeShown = false;
  Left = false;
  CursesWrote = true;
  return true;
}

void CursesResize(int rows, int cols) {
  if (!Screen) return;
  if (rows > 0 && cols > 0) resizeterm(rows, cols);
  CursesWrote = true;
  Writer->ForceFull();
  NoticeShown = false;
}

void CursesForceFull() {
  if (Writer) Writer->ForceFull();
}

bool CursesTooSmall() { return Screen && (LINES < ScreenRows || COLS < ScreenCols); }

const std::string& CursesPresent(const uint8_t* video, int curX, int curY, bool cursorVisible) {
  if (!Screen) return Nothing;
  if (Left) {
    // Curses puts the terminal back into its mode (alternate screen, keypad) on its next update.
    Left = false;
    doupdate();
    CursesWrote = true;
    Writer->ForceFull();
  }
  if (CursesTooSmall()) {
    if (!NoticeShown) DrawNotice();
    NoticeShown = true;
    Writer->ForceFull();
    return Nothing;
  }
  return Writer->Frame(video, curX, curY, cursorVisible, LINES, COLS);
}

bool CursesTakeWrote() {
  const bool wrote = CursesWrote;
  CursesWrote = false;
  return wrote;
}

void CursesLeave() {
  if (!Screen) return;
  HandBackToCurses();
  endwin();
  Left = true;
  NoticeShown = false;
}

void CursesStop() {
  if (!Screen) return;
  HandBackToCurses();
  endwin();
  delscreen(Screen);
  Screen = nullptr;
  Out = nullptr;
  Writer.reset();
  CursesWrote = true;
}

std::string CursesScrollRegionReset(int rows) {
  if (!Screen || rows <= 0) return "";
  return WithParameters("csr", 0, rows - 1);
}

std::string CursesCapability(const char* name) {
  if (!Screen) return "";
  return Capability(name);
}
