// The line editor: one line typed in place, inside a window of at most 60
// columns that scrolls sideways; characters are always inserted. A click in
// the window moves the cursor there.
#include "screen/line_edit.h"

#include <algorithm>
#include <string>

#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"

namespace {

constexpr uint8_t FillChar = 176;
constexpr int MaxWindow = 60;

struct LineState {
  uint8_t x0 = 1, y0 = 1;
  ShortString text;
  int maxLen = 0;
  int width = 1;   // W
  int scroll = 0;  // characters left of the window
  int col = 1;     // 1..W, W + 1 in one case
  bool masked = false;

  int Pos() const { return scroll + col; }
  int Length() const { return int(text.size()); }

  ShortString Shown(const ShortString& s) const { return masked ? ShortString(s.size(), '*') : s; }

  void Draw() const {
    GotoXY(x0, y0);
    ShortString visible = scroll < Length() ? text.substr(size_t(scroll), size_t(width)) : ShortString();
    WriteCells(FitToWidth(Shown(visible), FillChar, uint8_t(width)));
    GotoXY(uint8_t(x0 + col - 1), y0);
  }

  void Insert(uint8_t ch) {
    if (Length() >= maxLen) return;
    text.insert(size_t(Pos() - 1), 1, char(ch));
    ++col;
    // The window follows the cursor, except when the text is full and the
    // cursor may rest just right of a 60-column window.
    if (col == width + 1 && Pos() < maxLen + 1) {
      ++scroll;
      col = width;
    }
  }

  void Backspace() {
    if (Pos() <= 1) return;
    if (col > 1)
      --col;
    else
      --scroll;
    text.erase(size_t(Pos() - 1), 1);
  }

  // A click in the window puts the cursor on the character under it (or
  // just behind the text): Left or Right as often as it takes. Anywhere
  // else, and the wheel, nothing.
  std::string MouseKeys(const MouseEvent& event) const {
    if (event.kind != MouseKind::Click && event.kind != MouseKind::DoubleClick) return "";
    if (event.y != y0 || event.x < x0 || event.x >= x0 + width) return "";
    const int target = std::min(scroll + (event.x - x0 + 1), Length() + 1);
    std::string keys;
    for (int p = Pos(); p != target; p += target > p ? 1 : -1) {
      keys += '\0';
      keys += char(target > p ? 77 : 75);
    }
    return keys;
  }

  void Extended(uint8_t scan) {
    if (scan == 75 && Pos() > 1) --col;
    if (scan == 77 && Pos() < Length() + 1) ++col;
    if (col == 0 && scroll > 0) {
      --scroll;
      col = 1;
    }
    if (col == width + 1) {
      ++scroll;
      col = width;
    }
  }
};

// A paste arrives as if typed, without its control characters: a pasted
// line end must never act as Enter, nor a pasted Esc leave the field.
void InsertPaste(LineState& s, const std::string& paste) {
  for (char c : paste) {
    uint8_t ch = uint8_t(c);
    if (ch < 32 || ch == 127) continue;
    s.Insert(ch);
  }
}

// The next key byte; pastes that come first are typed into the field, and
// clicks become the keys that move the cursor.
uint8_t NextKey(LineState& s) {
  const auto mouseKeys = [&s](const MouseEvent& event) { return s.MouseKeys(event); };
  for (;;) {
    std::string paste;
    if (TakePastedText(paste)) {
      InsertPaste(s, paste);
      s.Draw();
      continue;
    }
    if (KeyPressed(mouseKeys)) return ReadKey();
    WaitForInputOrMouse();
  }
}

// Hides the cursor again on every way out, a run-time error or an ended key script included.
struct CursorShownWhileEditing {
  CursorShownWhileEditing() { SetCursorVisible(true); }
  ~CursorShownWhileEditing() { SetCursorVisible(false); }
};

ShortString Edit(const ShortString& initial, uint8_t maxLen, bool masked, bool* accepted, int window) {
  LineState s;
  s.x0 = WhereX();
  s.y0 = WhereY();
  s.text = Capped(initial);
  s.maxLen = maxLen;
  s.masked = masked;
  s.width = std::max(1, std::min({int(maxLen) + 1, MaxWindow, window}));
  ShortString result;
  {
    CursorShownWhileEditing cursor;
    if (s.Length() > s.width) s.scroll = s.Length() - s.width;
    s.col = std::min(s.width, s.Length() + 1);
    s.Draw();
    for (;;) {
      uint8_t k = NextKey(s);
      if (k == 0) {
        s.Extended(ReadKey());
      } else if (k == 8) {
        s.Backspace();
      } else if (k == 13) {
        result = s.text;
        if (accepted) *accepted = true;
        break;
      } else if (k == 27) {
        result = Capped(initial);
        if (accepted) *accepted = false;
        break;
      } else if (k >= 32) {
        s.Insert(k);
      } else {
        continue;
      }
      s.Draw();
    }
  }
  GotoXY(s.x0, s.y0);
  WriteCells(PadRight(s.Shown(result), uint8_t(s.width)));
  return result;
}

}  // namespace

ShortString FitToWidth(const ShortString& text, uint8_t fill, uint8_t width) {
  ShortString t = text;
  size_t cr = t.find('\r');
  if (cr != ShortString::npos) t.resize(cr);
  size_t nul = t.find('\0');
  if (nul != ShortString::npos) t.resize(nul);
  if (t.size() >= width) return t.substr(0, width);
  return t + ShortString(width - t.size(), char(fill));
}

ShortString LineEdit(const ShortString& initial, uint8_t maxLen, bool* accepted, uint8_t window) {
  return Edit(initial, maxLen, false, accepted, window);
}

ShortString LineEditMasked(const ShortString& initial, uint8_t maxLen, bool* accepted) {
  return Edit(initial, maxLen, true, accepted, MaxWindow);
}
