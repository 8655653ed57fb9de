// Drawing video memory with ncursesw: cells through the CP437 glyph table,
// DOS attributes as curses colours, only changed cells touched.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/curses_screen.h"

#include <curses.h>
#include <term.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>

#include "platform/cp437.h"
#include "platform/video.h"

namespace {

enum class ColourMode { Sixteen, Eight, None };

SCREEN* Screen = nullptr;
ColourMode Colours = ColourMode::None;
bool Utf8 = true;
bool FullNext = true;
bool NoticeShown = false;
int ShownCursor = -1;  // the curs_set state last sent
uint8_t Shown[VideoBytes];

// Stand-ins when the locale cannot carry Unicode: boxes as ASCII lines.
wchar_t AsciiGlyph(uint8_t b) {
  if (b >= 0x20 && b <= 0x7E) return wchar_t(b);
  char32_t u = Cp437Glyph[b];
  if (u >= 0x2550 && u <= 0x256C) return (u == 0x2550) ? L'=' : (u == 0x2551) ? L'|' : L'+';
  if (u >= 0x2500 && u <= 0x254F) return (u == 0x2500) ? L'-' : (u == 0x2502) ? L'|' : L'+';
  if (u >= 0x2591 && u <= 0x2593) return L'#';
  if (u == 0x2588 || u == 0x2584 || u == 0x2580 || u == 0x258C || u == 0x2590 || u == 0x25A0) return L'#';
  if (b == 0x00 || b == 0xFF) return L' ';
  return L'?';
}

// DOS colours are BGR, curses' RGB.
short CursesColour(int dos) { return short(((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2)); }

// Pair numbers are arranged so that light grey on black, the usual text, is pair 0.
short PairFor(int fg, int bg) {
  if (Colours == ColourMode::Sixteen) return short((bg * 16 + fg) ^ 7);
  return short((bg * 8 + (fg & 7)) ^ 7);
}

void InitColours() {
  Colours = ColourMode::None;
  if (!has_colors() || start_color() == ERR) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    Colours = ColourMode::Sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    Colours = ColourMode::Eight;
  } else {
    return;
  }
  int fgCount = Colours == ColourMode::Sixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgCount; ++fg) {
      short p = PairFor(fg, bg);
      if (p == 0) continue;
      short cf = short(CursesColour(fg & 7) + (fg & 8));
      init_pair(p, cf, CursesColour(bg));
    }
  }
}

void MakeCell(cchar_t& cell, uint8_t ch, uint8_t attr) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  attr_t a = A_NORMAL;
  short pair = 0;
  if (Colours == ColourMode::None) {
    if (bg != 0) a |= A_REVERSE;
    if (fg & 8) a |= A_BOLD;
  } else {
    pair = PairFor(fg, bg);
    if (Colours == ColourMode::Eight && (fg & 8)) a |= A_BOLD;
  }
  if (attr & 0x80) a |= A_BLINK;
  wchar_t text[2] = {Utf8 ? wchar_t(Cp437Glyph[ch]) : AsciiGlyph(ch), 0};
  setcchar(&cell, text, a, pair, nullptr);
}

void SetCursor(int want) {
  if (want == ShownCursor) return;
  curs_set(want);
  ShownCursor = want;
}

void DrawNotice() {
  wclear(stdscr);
  const std::string need = "VARDO needs a terminal of 80 x 25.";
  const std::string have = "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  const std::string hint = "It carries on when the window is large enough.";
  int row = 0;
  for (const std::string* line : {&need, &have, &hint}) {
    if (row >= LINES) break;
    mvwaddnstr(stdscr, row++, 0, line->c_str(), COLS);
  }
  SetCursor(0);
  wnoutrefresh(stdscr);
  doupdate();
}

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
    if (s.had) setenv(name, s.value.c_str(), 1);
    else unsetenv(name);
  }
  bool set_ = false;
  Saved lines_, columns_;
};

}  // namespace

bool CursesStart(FILE* out, FILE* in, int rows, int cols, std::string& why) {
  const char* term = std::getenv("TERM");
  const std::string name = term ? term : "";
  // Cells are wide characters; curses needs a locale that can encode them.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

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
  char* cup = tigetstr(const_cast<char*>("cup"));
  bool addressable = cup && cup != reinterpret_cast<char*>(-1);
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
  // Input is read elsewhere; curses must not look for typeahead on its
  // input stream, or it would break off updates.
  typeahead(-1);
  noecho();
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  InitColours();
  if (rows > 0 && cols > 0) resizeterm(rows, cols);
  // What curses sends to set the terminal up (its scroll region among it)
  // goes out now, for the size it was made for. On a terminal without an
  // alternate screen curses would hold it until the first screen, and after
  // a window that grew meanwhile that old region would stop the cursor above
  // the new rows. (It clears the screen, as the first screen does too.)
  doupdate();
  FullNext = true;
  NoticeShown = false;
  ShownCursor = -1;
  return true;
}

void CursesResize(int rows, int cols) {
  if (!Screen) return;
  if (rows > 0 && cols > 0) resizeterm(rows, cols);
  FullNext = true;
  NoticeShown = false;
}

void CursesForceFull() { FullNext = true; }

bool CursesTooSmall() { return Screen && (LINES < ScreenRows || COLS < ScreenCols); }

void CursesPresent(const uint8_t* video, int curX, int curY, bool cursorVisible) {
  if (!Screen) return;
  if (CursesTooSmall()) {
    if (!NoticeShown) DrawNotice();
    NoticeShown = true;
    FullNext = true;
    return;
  }
  bool full = FullNext;
  if (full) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  cchar_t run[ScreenCols];
  for (int y = 0; y < ScreenRows; ++y) {
    const uint8_t* row = video + y * ScreenCols * 2;
    const uint8_t* old = Shown + y * ScreenCols * 2;
    int x = 0;
    while (x < ScreenCols) {
      if (!full && row[x * 2] == old[x * 2] && row[x * 2 + 1] == old[x * 2 + 1]) {
        ++x;
        continue;
      }
      int start = x, n = 0;
      while (x < ScreenCols && (full || row[x * 2] != old[x * 2] || row[x * 2 + 1] != old[x * 2 + 1])) {
        MakeCell(run[n++], row[x * 2], row[x * 2 + 1]);
        ++x;
      }
      mvwadd_wchnstr(stdscr, y, start, run, n);
    }
  }
  std::memcpy(Shown, video, VideoBytes);
  FullNext = false;
  if (full) ShownCursor = -1;
  SetCursor(cursorVisible ? 1 : 0);
  leaveok(stdscr, cursorVisible ? FALSE : TRUE);
  if (curX >= 1 && curX <= ScreenCols && curY >= 1 && curY <= ScreenRows) wmove(stdscr, curY - 1, curX - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesLeave() {
  if (!Screen) return;
  endwin();
  FullNext = true;
  NoticeShown = false;
  ShownCursor = -1;
}

void CursesStop() {
  if (!Screen) return;
  curs_set(1);
  endwin();
  delscreen(Screen);
  Screen = nullptr;
}

std::string CursesScrollRegionReset(int rows) {
  if (!Screen || rows <= 0) return "";
  char* csr = tigetstr(const_cast<char*>("csr"));
  if (!csr || csr == reinterpret_cast<char*>(-1)) return "";
  const char* s = tiparm(csr, 0, rows - 1);
  return s ? WithoutPadding(s) : "";
}

std::string CursesCapability(const char* name) {
  if (!Screen) return "";
  char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return WithoutPadding(s);
}
