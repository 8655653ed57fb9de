// A small terminal that knows what curses sends and reports anything else.
#include "terminal_emulator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "fuzz_check.h"

// The screen starts blank with the cursor at the top left, and the scrolling region covers every
// row. Cells lie row by row in one vector, so cell (r, c) is at r * cols_ + c. Both margins are
// inclusive, hence rows - 1.
TerminalEmulator::TerminalEmulator(int rows, int cols) : rows_(rows), cols_(cols) {
  cells_.assign(size_t(rows) * size_t(cols), U' ');
  bottom_ = rows - 1;
}

void TerminalEmulator::Resize(int rows, int cols) {
  // The old cells are copied first because the row stride changes with the width: going from 80 to
  // 100 columns, the start of row 1 moves from index 80 to index 100. The top left part common to
  // both sizes survives, the rest is blank.
  std::vector<char32_t> old = cells_;
  int oldRows = rows_, oldCols = cols_;
  rows_ = rows;
  cols_ = cols;
  cells_.assign(size_t(rows) * size_t(cols), U' ');
  for (int r = 0; r < std::min(rows, oldRows); ++r)
    for (int c = 0; c < std::min(cols, oldCols); ++c) cells_[size_t(r * cols + c)] = old[size_t(r * oldCols + c)];
  // The old margins may lie outside the new height, so the region becomes the whole screen again.
  top_ = 0;
  bottom_ = rows - 1;
  Clamp();
  pendingWrap_ = false;
}

// Keeps the first problem only, since later ones may just follow from it. The constant false lets
// callers write "return Fail(...)".
bool TerminalEmulator::Fail(const std::string& why) {
  if (problem_.empty()) problem_ = why;
  return false;
}

// Cursor movements in Csi may overshoot and are brought back here at the end: 10 columns left from
// column 3 gives -7, then 0. The cells are indexed by row_ and col_ without further checks.
void TerminalEmulator::Clamp() {
  row_ = std::clamp(row_, 0, rows_ - 1);
  col_ = std::clamp(col_, 0, cols_ - 1);
}

void TerminalEmulator::ScrollUp(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    // Copies from the top down so that each source row is read before it is overwritten. With top
    // equal to bottom nothing is copied and the one row is just blanked.
    for (int r = top; r < bottom; ++r) std::copy_n(&cells_[size_t((r + 1) * cols_)], cols_, &cells_[size_t(r * cols_)]);
    Erase(bottom, 0, cols_);
  }
}

void TerminalEmulator::ScrollDown(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    // The opposite order of ScrollUp, for the same reason: going from the top down would spread
    // the first row over the whole region.
    for (int r = bottom; r > top; --r) std::copy_n(&cells_[size_t((r - 1) * cols_)], cols_, &cells_[size_t(r * cols_)]);
    Erase(top, 0, cols_);
  }
}

// Only the columns are clamped, so callers may pass a count reaching past the edge, but the row
// must be valid.
void TerminalEmulator::Erase(int row, int from, int to) {
  from = std::clamp(from, 0, cols_);
  to = std::clamp(to, 0, cols_);
  for (int c = from; c < to; ++c) cells_[size_t(row * cols_ + c)] = U' ';
}

void TerminalEmulator::LineFeed() {
  // Only the bottom margin scrolls. Below the region the cursor moves down without scrolling and
  // stops at the last row. The column stays as it is.
  if (row_ == bottom_)
    ScrollUp(top_, bottom_, 1);
  else if (row_ < rows_ - 1)
    ++row_;
}

void TerminalEmulator::ReverseLineFeed() {
  if (row_ == top_)
    ScrollDown(top_, bottom_, 1);
  else if (row_ > 0)
    --row_;
}

namespace {
// What the line-drawing set shows for the characters curses draws lines,
// corners, tees and shades with (rxvt has the block and the board of
// squares at E and F); 0 for the others.
char32_t LineDrawingGlyph(char32_t c) {
  switch (c) {
    case ' ': return U' ';
    case 'a': return U'\u2592';
    case 'h':
    case 'F': return U'\u2591';
    case '0':
    case 'E': return U'\u2588';
    case 'j': return U'\u2518';
    case 'k': return U'\u2510';
    case 'l': return U'\u250C';
    case 'm': return U'\u2514';
    case 'n': return U'\u253C';
    case 'q': return U'\u2500';
    case 't': return U'\u251C';
    case 'u': return U'\u2524';
    case 'v': return U'\u2534';
    case 'w': return U'\u252C';
    case 'x': return U'\u2502';
    default: return 0;
  }
}
}  // namespace

void TerminalEmulator::Print(char32_t cp) {
  // Shift-out selects G1, otherwise G0 counts. Only set '0' translates; the other accepted sets
  // print the character unchanged.
  if ((shiftedOut_ ? g1_ : g0_) == '0') {
    const char32_t drawn = LineDrawingGlyph(cp);
    if (!drawn) {
      // Print returns nothing, so Feed learns of this failure from problem_, before the next byte
      // or at its end.
      Fail("text in the line-drawing character set: U+" + std::to_string(unsigned(cp)));
      return;
    }
    cp = drawn;
  }
  // A character in the last column leaves the cursor there and only notes the wrap. On 80 columns
  // the 80th character stays on its row and the 81st starts the next one. Wrapping at once would
  // scroll the screen as soon as the bottom right cell is written.
  if (pendingWrap_) {
    col_ = 0;
    LineFeed();
    pendingWrap_ = false;
  }
  cells_[size_t(row_ * cols_ + col_)] = cp;
  last_ = cp;
  if (col_ < cols_ - 1)
    ++col_;
  else
    pendingWrap_ = true;
}

namespace {
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> v;
  if (params.empty()) return v;
  int n = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';') {
      // An empty parameter becomes -1, distinct from a written 0: "5;;7" gives 5, -1, 7.
      v.push_back(any ? n : -1);
      n = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing the int.
      n = std::min(n * 10 + (c - '0'), 100000);
      any = true;
    }
  }
  v.push_back(any ? n : -1);
  return v;
}
// A missing, empty or zero parameter takes the default, as for counts and positions. ParamZero
// serves the erase modes, where 0 is a mode of its own.
int Param(const std::vector<int>& v, size_t i, int dflt) { return i < v.size() && v[i] > 0 ? v[i] : dflt; }
int ParamZero(const std::vector<int>& v, size_t i) { return i < v.size() && v[i] >= 0 ? v[i] : 0; }
}  // namespace

bool TerminalEmulator::Csi(const std::string& params, const std::string& intermediates, char final) {
  bool priv = !params.empty() && std::string("<=>?").find(params[0]) != std::string::npos;
  std::vector<int> p = Numbers(priv ? params.substr(1) : params);
  if (!intermediates.empty()) {
    if (intermediates == "!" && final == 'p') return true;  // soft reset of modes
    if (intermediates == " " && final == 'q') return true;  // cursor style
    return Fail("CSI " + Escaped(params + intermediates + final));
  }
  if (priv) {
    // Accepted without effect: cells, cursor and a pending wrap stay as they are.
    if (final == 'h' || final == 'l' || final == 'c') return true;  // private modes; the console's cursor shape
    return Fail("CSI " + Escaped(params + final));
  }
  int n = Param(p, 0, 1);
  // A colour or mode change between the 80th and 81st character must not lose the wrap; any other
  // sequence reaching this line cancels it.
  pendingWrap_ = pendingWrap_ && (final == 'm' || final == 'h' || final == 'l');
  switch (final) {
    case 'H':
    case 'f':
      // Parameters count from 1, the fields from 0: "5;10" gives row 4, column 9, and no
      // parameters give the top left.
      row_ = Param(p, 0, 1) - 1;
      col_ = Param(p, 1, 1) - 1;
      break;
    // The margin stops the cursor only when it starts on the inner side of it; from above the
    // region it can go up to row 0. The next case mirrors this at the bottom margin.
    case 'A': row_ = std::max(row_ - n, row_ >= top_ ? top_ : 0); break;
    case 'B': row_ = std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1); break;
    case 'C': col_ += n; break;
    case 'D': col_ -= n; break;
    case 'G':
    case '`': col_ = n - 1; break;
    case 'd': row_ = n - 1; break;
    case 'E':
      row_ += n;
      col_ = 0;
      break;
    case 'F':
      row_ -= n;
      col_ = 0;
      break;
    case 'K': {
      int mode = ParamZero(p, 0);
      if (mode == 0)
        Erase(row_, col_, cols_);
      else if (mode == 1)
        Erase(row_, 0, col_ + 1);
      else
        Erase(row_, 0, cols_);
      break;
    }
    case 'J': {
      int mode = ParamZero(p, 0);
      if (mode == 0) {
        Erase(row_, col_, cols_);
        for (int r = row_ + 1; r < rows_; ++r) Erase(r, 0, cols_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) Erase(r, 0, cols_);
        Erase(row_, 0, col_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r) Erase(r, 0, cols_);
      }
      break;
    }
    case 'X': Erase(row_, col_, col_ + n); break;
    case 'b':
      for (int k = 0; k < n && k < 10000; ++k) Print(last_);
      break;
    case '@': {
      // Limits the shift to what is left of the line, so the pointers below stay inside it: at
      // column 78 of 80, a count of 5 becomes 2.
      n = std::min(n, cols_ - col_);
      char32_t* line = &cells_[size_t(row_ * cols_)];
      // Source and target overlap and the text moves right, so the copy must run from the end.
      std::copy_backward(line + col_, line + cols_ - n, line + cols_);
      std::fill(line + col_, line + col_ + n, U' ');
      break;
    }
    case 'P': {
      n = std::min(n, cols_ - col_);
      char32_t* line = &cells_[size_t(row_ * cols_)];
      std::copy(line + col_ + n, line + cols_, line + col_);
      std::fill(line + cols_ - n, line + cols_, U' ');
      break;
    }
    case 'L':
      // Inserting lines is scrolling down a region that starts at the cursor row. Outside the
      // margins no line moves.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, std::min(n, bottom_ - row_ + 1));
      col_ = 0;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, std::min(n, bottom_ - row_ + 1));
      col_ = 0;
      break;
    case 'S': ScrollUp(top_, bottom_, std::min(n, rows_)); break;
    case 'T': ScrollDown(top_, bottom_, std::min(n, rows_)); break;
    case 'r': {
      int t = Param(p, 0, 1) - 1, b = Param(p, 1, rows_) - 1;
      // A region needs at least two rows within the screen; otherwise the old margins stay. The
      // cursor goes to the top left in either case.
      if (t < b && b < rows_) {
        top_ = t;
        bottom_ = b;
      }
      row_ = 0;
      col_ = 0;
      break;
    }
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    case 'm':
    case 'h':
    case 'l':
    case 't': break;  // attributes, modes, window operations
    default: return Fail("CSI " + Escaped(params + final));
  }
  Clamp();
  return true;
}

bool TerminalEmulator::Feed(const std::string& bytes) {
  for (unsigned char b : bytes) {
    // Checked for each byte because Print can fail without telling its caller.
    if (!problem_.empty()) return false;
    switch (state_) {
      case State::Ground: break;
      case State::Escape:
        // Set first, so that one-byte escapes are finished; the cases that need more bytes choose
        // another state.
        state_ = State::Ground;
        switch (b) {
          case '[':
            state_ = State::Csi;
            seq_.clear();
            continue;
          case ']':
            state_ = State::Osc;
            seq_.clear();
            continue;
          case '(':
          case ')':
            state_ = State::EscapeCharset;
            // Remembers which set is being designated, '(' for G0 or ')' for G1, until the next
            // byte names it.
            seq_ = char(b);
            continue;
          case '7':
            savedRow_ = row_;
            savedCol_ = col_;
            continue;
          case '8':
            row_ = savedRow_;
            col_ = savedCol_;
            pendingWrap_ = false;
            continue;
          case 'M':
            ReverseLineFeed();
            pendingWrap_ = false;
            continue;
          case 'D':
            LineFeed();
            pendingWrap_ = false;
            continue;
          case 'E':
            col_ = 0;
            LineFeed();
            pendingWrap_ = false;
            continue;
          case '=':
          case '>': continue;  // keypad modes
          default: return Fail("ESC " + Escaped(std::string(1, char(b))));
        }
      case State::EscapeCharset:
        state_ = State::Ground;
        if (b != 'B' && b != '0' && b != 'U' && b != 'K')
          return Fail("character set " + Escaped(std::string(1, char(b))));
        (seq_[0] == '(' ? g0_ : g1_) = char(b);
        continue;
      case State::Csi:
        if (b >= 0x20 && b <= 0x3F) {
          seq_ += char(b);
          if (seq_.size() > 64) return Fail("a runaway CSI");
          continue;
        }
        state_ = State::Ground;
        if (b >= 0x40 && b <= 0x7E) {
          // Splits parameters from intermediates: "2 q" gives "2" and " ". Without an
          // intermediate, substr takes the whole sequence as parameters.
          size_t split = seq_.find_first_of(" !\"#$%&'()*+,-./");
          std::string params = seq_.substr(0, split),
                      intermediates = split == std::string::npos ? "" : seq_.substr(split);
          if (!Csi(params, intermediates, char(b))) return false;
          continue;
        }
        return Fail("CSI broken by " + Escaped(std::string(1, char(b))));
      case State::Osc:
        // The Linux console's palette commands have no terminator: ESC ] R, ESC ] P nrrggbb.
        if (seq_.empty() && b == 'R') {
          state_ = State::Ground;
          continue;
        }
        if (seq_.empty() && b == 'P') {
          state_ = State::LinuxPalette;
          paletteLeft_ = 7;
          continue;
        }
        if (b == 0x07) {
          state_ = State::Ground;
          continue;
        }
        if (b == 0x1B) {
          state_ = State::OscEscape;
          continue;
        }
        if (b < 0x20 || seq_.size() > 256) return Fail("OSC broken by " + Escaped(std::string(1, char(b))));
        seq_ += char(b);
        continue;
      case State::OscEscape:
        if (b != '\\') return Fail("OSC not ended by ST");
        state_ = State::Ground;
        continue;
      case State::LinuxPalette:
        if (!std::isxdigit(b)) return Fail("palette command with " + Escaped(std::string(1, char(b))));
        if (--paletteLeft_ == 0) state_ = State::Ground;
        continue;
    }
    // Ground: UTF-8 text and the C0 controls curses moves with.
    if (utf8Left_ > 0) {
      if ((b & 0xC0) != 0x80) return Fail("broken UTF-8 " + Escaped(utf8_ + char(b)));
      utf8_ += char(b);
      if (--utf8Left_ == 0) {
        // The mask keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 96 88 gives 2, then 0x96, then 0x2588, the full block.
        char32_t cp = char32_t(uint8_t(utf8_[0]) & (0x7F >> utf8_.size()));
        for (size_t k = 1; k < utf8_.size(); ++k) cp = (cp << 6) | (uint8_t(utf8_[k]) & 0x3F);
        if (cp < 0xA0) return Fail("a C1 control or overlong form " + Escaped(utf8_));
        Print(cp);
      }
      continue;
    }
    // C0 and C1 could only begin overlong ASCII, and lead bytes above F4 would pass the end of
    // Unicode; both fall to the failure below.
    if (b >= 0xC2 && b <= 0xF4) {
      utf8_ = char(b);
      utf8Left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
      continue;
    }
    if (b >= 0x80) return Fail("a byte that is no UTF-8: " + Escaped(std::string(1, char(b))));
    switch (b) {
      case 0x1B: state_ = State::Escape; continue;
      case '\r':
        col_ = 0;
        pendingWrap_ = false;
        continue;
      case '\n':
        LineFeed();
        pendingWrap_ = false;
        continue;
      case '\b':
        if (col_ > 0) --col_;
        pendingWrap_ = false;
        continue;
      case '\t':
        // Tab stops are every 8 columns: column 3 goes to 8, and column 78 would go to 80 but
        // stops at 79.
        col_ = std::min((col_ / 8 + 1) * 8, cols_ - 1);
        pendingWrap_ = false;
        continue;
      case 0x0E: shiftedOut_ = true; continue;
      case 0x0F: shiftedOut_ = false; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) return Fail("control byte " + Escaped(std::string(1, char(b))) + " in the text");
    Print(char32_t(b));
  }
  // Catches a problem Print noted on the very last byte. A sequence cut off at the end is no
  // failure, as the parser state carries over to the next call.
  return problem_.empty();
}
