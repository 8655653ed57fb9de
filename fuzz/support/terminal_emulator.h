// A small terminal: enough of what curses sends to the terminals VARDO runs
// in (cursor addressing, erasing, scrolling regions, character sets, modes)
// to know which character each cell shows (the line-drawing set as the
// lines, corners, tees and shades it draws). Anything it does not know is
// reported, so that no byte can pass unnoticed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int cols);
  void Resize(int rows, int cols);
  // Feeds output bytes; returns false (and says why in Problem) at the first
  // byte that is no glyph and no terminal control this terminal knows.
  bool Feed(const std::string& bytes);
  const std::string& Problem() const { return problem_; }

  char32_t At(int row, int col) const { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  bool Fail(const std::string& why);
  void Print(char32_t cp);
  void LineFeed();
  void ReverseLineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void Erase(int row, int from, int to);  // columns from..to-1
  bool Csi(const std::string& params, const std::string& intermediates, char final);
  void Clamp();

  int rows_, cols_;
  std::vector<char32_t> cells_;
  int row_ = 0, col_ = 0;
  bool pendingWrap_ = false;
  int top_ = 0, bottom_ = 0;  // scrolling region, inclusive
  int savedRow_ = 0, savedCol_ = 0;
  char32_t last_ = U' ';
  bool shiftedOut_ = false;   // SO: G1 in use
  char g0_ = 'B', g1_ = 'B';  // designated character sets ('0' DEC graphics)
  // Parser state across Feed calls.
  enum class State { Ground, Escape, EscapeCharset, Csi, Osc, OscEscape, LinuxPalette } state_ = State::Ground;
  std::string seq_;
  int paletteLeft_ = 0;
  std::string utf8_;
  int utf8Left_ = 0;
  std::string problem_;
};
