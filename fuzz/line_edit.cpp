// The line editor over arbitrary key bytes and pastes, for any field length,
// starting text and place on the screen. Promises checked: it ends on Enter
// with at most the field's length typed (a longer starting text is kept, not
// grown), on Esc with the starting text; no control character is ever typed
// in; it draws on its own row inside its window only; and a masked field
// never shows a character of its text, at any key.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_script.h"
#include "terminal/headless_backend.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "screen/line_edit.h"

namespace {

struct Script {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  bool masked = false;
  uint8_t x0 = 1, y0 = 1;
  int width = 1;
  int endKeys = 0;
  std::string problem;
};
Script S;

struct EditorWouldNotEnd {};

std::string RowText(int y) {
  std::string row;
  for (int x = 1; x <= ScreenCols; ++x) row += char(VideoMemory[((y - 1) * ScreenCols + (x - 1)) * 2]);
  return row;
}

void CheckMaskedRow() {
  if (!S.masked || !S.problem.empty()) return;
  for (int x = S.x0; x < std::min(S.x0 + S.width, ScreenCols + 1); ++x) {
    uint8_t c = VideoMemory[((S.y0 - 1) * ScreenCols + (x - 1)) * 2];
    if (c != '*' && c != 176 && c != ' ') S.problem = "a masked field shows " + Escaped(RowText(S.y0));
  }
}

// Each wait for a key gets the next one of the script (or a paste before it);
// when it runs out, Enter.
struct ScriptedBackend final : ScreenBackend {
  void Present(const uint8_t*, int, int, bool) override {
    CheckMaskedRow();
    if (KeyPressed()) return;
    while (S.at < S.size) {
      uint8_t b = S.data[S.at++];
      if (b == 0xFF && S.at < S.size) {
        size_t n = std::min<size_t>(S.data[S.at++], S.size - S.at);
        if (n == 0) {
          PushKeys("\xFF");
          return;
        }
        PushPaste(std::string(reinterpret_cast<const char*>(S.data + S.at), n));
        S.at += n;
        continue;
      }
      PushKeys(std::string(1, char(b)));
      return;
    }
    if (++S.endKeys > 3) throw EditorWouldNotEnd{};
    PushKeys("\r");
  }
  bool ReadInput(std::string&, int) override { return false; }
  bool IsHeadless() const override { return true; }
};

}  // namespace

ScreenBackend& TheHeadlessBackend() {
  static ScriptedBackend backend;
  return backend;
}
void ResetHeadlessBackend() {}
const std::vector<uint8_t>& HeadlessLastFrame() {
  static std::vector<uint8_t> frame(VideoBytes, 0);
  return frame;
}
int HeadlessPresentCount() { return 0; }

// Input: flags (bit 0 masked), the field's length, column, row, the length
// of the starting text and its bytes; then key bytes, where 0xFF n is a paste
// of the n bytes that follow (0xFF 0 is the key 0xFF itself).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  S = Script{};
  S.masked = data[0] & 1;
  uint8_t maxLen = data[1];
  S.x0 = uint8_t(1 + data[2] % 80);
  S.y0 = uint8_t(1 + data[3] % 25);
  size_t initialLength = std::min<size_t>(data[4], size - 5);
  std::string initial(reinterpret_cast<const char*>(data + 5), initialLength);
  S.data = data;
  S.size = size;
  S.at = 5 + initialLength;
  S.width = std::min(int(maxLen) + 1, 60);

  UseHeadlessBackend();
  ResetKeyboard();
  ResetCrt();
  for (int i = 0; i < VideoBytes / 2; ++i) VideoMemory[i * 2 + 1] = 0x1E;
  GotoXY(S.x0, S.y0);
  uint8_t before[VideoBytes];
  std::memcpy(before, VideoMemory, VideoBytes);
  std::string result;
  bool accepted = false;
  try {
    if (S.masked)
      result = LineEditMasked(initial, maxLen, &accepted);
    else
      result = LineEdit(initial, maxLen);
  } catch (const EditorWouldNotEnd&) {
    FuzzFailure(__FILE__, __LINE__, "Enter ends the line editor",
                Escaped(std::string(reinterpret_cast<const char*>(data), size)));
  }
  CheckMaskedRow();
  FUZZ_CHECK(S.problem.empty(), S.problem);
  ResetKeyboard();

  // Which key ended it: the last one given.
  size_t typedLimit = std::max(initial.size(), size_t(maxLen));
  FUZZ_CHECK(result.size() <= typedLimit, "a field of " + std::to_string(maxLen) + " holds " + Escaped(result));
  if (!S.masked || accepted) {
    // Control characters come only from the starting text.
    for (int c = 0; c < 32; ++c) {
      size_t inResult = size_t(std::count(result.begin(), result.end(), char(c)));
      size_t inInitial = size_t(std::count(initial.begin(), initial.end(), char(c)));
      FUZZ_CHECK(inResult <= inInitial, "control byte " + std::to_string(c) + " typed into " + Escaped(result));
    }
  }
  if (S.masked && !accepted) FUZZ_CHECK(result == initial, "Esc gave " + Escaped(result) + " for " + Escaped(initial));
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) {
      size_t at = size_t((y - 1) * ScreenCols + (x - 1)) * 2;
      bool inside = y == S.y0 && x >= S.x0 && x < S.x0 + S.width;
      if (!inside && (before[at] != VideoMemory[at] || before[at + 1] != VideoMemory[at + 1]))
        FuzzFailure(__FILE__, __LINE__, "drawing inside the field's window",
                    "(" + std::to_string(x) + "," + std::to_string(y) + ") for a field of " + std::to_string(S.width) +
                        " at (" + std::to_string(S.x0) + "," + std::to_string(S.y0) + ")");
    }
  return 0;
}
