// The bytes that bring a terminal from one frame of 80 x 25 cells to the
// next: only changed cells, each run of them after one cursor address (or
// the whole screen again where that is shorter), attributes switched only
// where they change, every glyph from the CP437 table in the locale's
// character set (see glyph_set.h). A pure core: the terminal's strings come in, bytes go out, so it is
// testable without a terminal. The curses screen fills in the strings from
// terminfo and sends the bytes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include "terminal/glyph_set.h"

enum class ColourMode { Sixteen, Eight, None };

// What the frame writer needs of a terminal. Strings come without padding;
// an empty one is a capability the terminal lacks.
struct TerminalCapabilities {
  ColourMode colours = ColourMode::None;
  bool utf8 = true;               // glyphs as UTF-8, else line drawing and ASCII stand-ins
  bool backColourErase = false;   // bce: clearing paints the current background
  bool autoMargin = false;        // am: a glyph in the last column wraps
  bool eatNewlineGlitch = false;  // xenl: ...only when the next glyph comes
  std::string resetAttributes;    // sgr0
  std::string originalPair;       // op
  std::string bold, blink, reverse;
  std::string clearScreen;                        // clear
  std::string cursorInvisible, cursorNormal;      // civis, cnorm
  std::string lineDrawing;                        // acsc
  std::string enterLineDrawing, exitLineDrawing;  // smacs, rmacs
  std::string autoMarginOff, autoMarginOn;        // rmam, smam
  // Inserting one character: smir/rmir around it, or ich1 or ich(1) before it.
  std::string enterInsert, exitInsert, insertOne;
  // cup for a 0-based row and column; setaf/setab for an ANSI colour number.
  std::function<std::string(int row, int col)> moveTo;
  std::function<std::string(int colour)> foreground, background;
};

class FrameWriter {
 public:
  explicit FrameWriter(TerminalCapabilities caps);

  // The next frame clears the terminal and draws every cell.
  void ForceFull() { full_ = true; }
  // The bytes that show `video` (VideoBytes of cells and attributes) with the
  // cursor at (curX, curY), 1-based, shown or hidden; termRows and termCols
  // are the terminal's size (at least 25 x 80). A hidden cursor that the
  // terminal cannot hide waits in the screen's last cell, not wherever the
  // last change ended. Valid until the next call.
  const std::string& Frame(const uint8_t* video, int curX, int curY, bool cursorVisible, int termRows, int termCols);
  // What puts the terminal's attributes and cursor back to their defaults,
  // before someone else writes to it; the next frame is then a full one.
  std::string Release();

 private:
  struct Pen {
    int fg = -1, bg = -1;  // ANSI colours; -1 the terminal's own
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
  };
  void Render(const uint8_t* video, int curX, int curY, bool cursorVisible, int termRows, int termCols, bool full);
  // What the writer knows of the terminal, saved and put back around a
  // frame rendered twice.
  using Knowledge = std::tuple<Pen, bool, int, int, int, int>;
  Knowledge Known() const { return {pen_, penKnown_, cursorShown_, row_, col_, charset_}; }
  void Know(const Knowledge& k) { std::tie(pen_, penKnown_, cursorShown_, row_, col_, charset_) = k; }
  Pen PenFor(uint8_t attr) const;
  void Use(const Pen& pen);
  void Charset(bool lineDrawing);
  void Cell(uint8_t ch, uint8_t attr);
  void MoveTo(int row, int col);
  void LastCell(const uint8_t* lastRow);
  void PaintBeyond(int termRows, int termCols);
  const std::string& Cached(std::string& slot, const std::function<std::string(int)>& make, int arg);

  TerminalCapabilities caps_;
  TerminalGlyphs glyphs_{};
  bool lineDrawingUsed_ = false;
  std::array<Pen, 256> pens_{};
  std::array<std::string, 80 * 25> moves_;
  std::array<std::string, 16> foregrounds_, backgrounds_;
  std::array<uint8_t, 4000> shown_{};
  std::string out_;
  Pen pen_;
  bool penKnown_ = false;
  bool full_ = true;
  int cursorShown_ = -1;     // what the terminal was last told: 0 hidden, 1 shown, -1 not told
  int row_ = -1, col_ = -1;  // where the terminal's cursor is; -1 not known
  int charset_ = -1;         // 1 line drawing, 0 the normal set, -1 not known
};
