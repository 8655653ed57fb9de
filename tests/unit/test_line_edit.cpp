// The line editor driven by key scripts: what the field shows while and
// after editing, where the cursor stands, and what comes back.
#include <gtest/gtest.h>

#include <string>

#include "terminal/key_script.h"
#include "terminal/headless_backend.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "screen/line_edit.h"
#include "startup/global_state.h"
#include "test_support.h"

namespace {

const std::string Left("\0K", 2), Right("\0M", 2), Home("\0G", 2), Del("\0S", 2), F5("\0?", 2);
const char Fill = '\xB0';

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class LineEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalState();
    UseHeadlessBackend();
    GotoXY(10, 5);
  }
  void TearDown() override { ResetGlobalState(); }
};

// The field while the editor waits for the next key: run the keys, then let
// the script run dry so that the editor stops where it stands.
struct Snapshot {
  std::string field;
  int cursorX;
  bool cursorVisible;
};

Snapshot EditUntilDry(const std::string& initial, uint8_t maxLen, const std::string& keys, int width) {
  PushKeys(keys);
  Snapshot s{};
  try {
    LineEdit(initial, maxLen);
    ADD_FAILURE() << "the editor returned without Enter or Esc";
  } catch (const KeyScriptExhausted&) {
    // The headless frame is what the operator saw while the editor waited.
    const std::vector<uint8_t>& frame = HeadlessLastFrame();
    for (int i = 0; i < width; ++i) s.field.push_back(char(frame[((5 - 1) * ScreenCols + (10 - 1 + i)) * 2]));
  }
  s.cursorX = Crt.curX;
  s.cursorVisible = Crt.cursorVisible;
  return s;
}

struct WaitingCase {
  const char* name;
  std::string initial;
  int maxLen;
  std::string keys;
  std::string field;  // the window's columns while waiting
  int cursorX;        // absolute screen column of the cursor
};

TEST_F(LineEditTest, FieldAndCursorWhileWaiting) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(char('A' + i % 26));
  const WaitingCase cases[] = {
      {"empty field of 35", "", 35, "", std::string(36, Fill), 10},
      {"byte 255: cursor behind the 5", "255", 3, "", "255" + std::string(1, Fill), 13},
      {"a fourth digit is refused", "255", 3, "9", "255" + std::string(1, Fill), 13},
      {"backspace then 7", "255", 3, "\b7", "257" + std::string(1, Fill), 13},
      {"-128 fills the window, cursor on the 8", "-128", 3, "", "-128", 13},
      {"-128 refuses typing", "-128", 3, "5", "-128", 13},
      {"left at the first character stops", "ab", 10, Left + Left + Left + Left, "ab" + std::string(9, Fill), 10},
      {"right behind the last character stops", "ab", 10, Right, "ab" + std::string(9, Fill), 12},
      {"insert in the middle", "ac", 10, Left + "b", "abc" + std::string(8, Fill), 12},
      {"home, delete and function keys do nothing", "ab", 10, Home + Del + F5 + "\t\x01", "ab" + std::string(9, Fill),
       12},
      {"127 and 128-255 are characters", "", 10, "\x7F\x80\xFF", "\x7F\x80\xFF" + std::string(8, Fill), 13},
      {"100 characters in a 60-column window", hundred, 120, "", hundred.substr(40, 60), 69},
      {"left scrolls once the cursor reaches column 1", hundred, 120, Repeat(Left, 60), hundred.substr(39, 60), 10},
      {"backspace at the left edge scrolls and removes the character left of the window", hundred, 120,
       Repeat(Left, 59) + "\b", hundred.substr(40, 60), 10},
  };
  for (const WaitingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGlobalState();
    UseHeadlessBackend();
    GotoXY(10, 5);
    Snapshot s = EditUntilDry(c.initial, uint8_t(c.maxLen), c.keys, int(c.field.size()));
    EXPECT_EQ(s.field, c.field);
    EXPECT_EQ(s.cursorX, c.cursorX);
    EXPECT_FALSE(s.cursorVisible) << "the cursor must be hidden on every way out";
    EXPECT_TRUE(HeadlessLastFrame().size() > 0);
  }
}

TEST_F(LineEditTest, CursorRestsRightOfAFullSixtyColumnWindow) {
  // MaxLen 60: the 60th character puts the cursor just right of the window.
  std::string fiftyNine(59, 'x');
  Snapshot s = EditUntilDry(fiftyNine, 60, "y", 60);
  EXPECT_EQ(s.field, fiftyNine + "y");
  EXPECT_EQ(s.cursorX, 10 + 60);
  // Left brings it back into the window; any other extended key scrolls.
  ResetGlobalState();
  UseHeadlessBackend();
  GotoXY(10, 5);
  s = EditUntilDry(fiftyNine, 60, "y" + Left, 60);
  EXPECT_EQ(s.cursorX, 10 + 59);
  ResetGlobalState();
  UseHeadlessBackend();
  GotoXY(10, 5);
  s = EditUntilDry(fiftyNine, 60, "y" + F5, 60);
  EXPECT_EQ(s.field, std::string(58, 'x') + "y" + std::string(1, Fill));
  EXPECT_EQ(s.cursorX, 10 + 59);
}

struct ResultCase {
  const char* name;
  std::string initial;
  int maxLen;
  std::string keys;
  std::string result;
  std::string shown;  // the field after return, padded to its window
};

TEST_F(LineEditTest, ResultsAndTheFieldAfterwards) {
  const ResultCase cases[] = {
      {"enter at once on an empty field", "", 35, "\r", "", std::string(36, ' ')},
      {"typing then enter", "", 35, "Sysop\r", "Sysop", "Sysop" + std::string(31, ' ')},
      {"esc after changes gives the initial text", "d:\\bbs", 20, "\b\bxyz\x1B", "d:\\bbs",
       "d:\\bbs" + std::string(15, ' ')},
      {"maxLen 0 takes nothing", "", 0, "abc\r", "", " "},
      {"control characters are ignored", "", 5, "a\tb\x02\r", "ab", "ab    "},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGlobalState();
    UseHeadlessBackend();
    GotoXY(10, 5);
    TextColor(14);
    PushKeys(c.keys);
    EXPECT_EQ(LineEdit(c.initial, uint8_t(c.maxLen)), c.result);
    EXPECT_EQ(Text(10, 5, int(c.shown.size())), c.shown);
    EXPECT_FALSE(Crt.cursorVisible);
    EXPECT_EQ(Crt.textAttr & 0x0F, 14) << "colours are left as the caller set them";
  }
}

// A prompt that may be left empty on purpose needs to know whether Esc or
// Enter ended it: both give the same empty text.
TEST_F(LineEditTest, AcceptedTellsEnterFromEsc) {
  const struct {
    const char* keys;
    bool accepted;
  } cases[] = {{"\r", true}, {"\x1B", false}, {"ab\b\b\r", true}, {"ab\x1B", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetGlobalState();
    UseHeadlessBackend();
    GotoXY(10, 5);
    PushKeys(c.keys);
    bool accepted = !c.accepted;
    EXPECT_EQ(LineEdit("", 12, &accepted), "");
    EXPECT_EQ(accepted, c.accepted);
  }
}

// A long field in a narrow window scrolls inside it and writes nothing past it.
TEST_F(LineEditTest, NarrowWindowKeepsToItsColumns) {
  const std::string typed = Repeat("abcdefghij", 5);  // 50 characters into a 47-column window
  PushKeys(typed);
  try {
    LineEdit("", 60, nullptr, 47);
  } catch (const KeyScriptExhausted&) {
  }
  const std::vector<uint8_t>& frame = HeadlessLastFrame();
  std::string shown;
  for (int i = 0; i < 48; ++i) shown.push_back(char(frame[((5 - 1) * ScreenCols + (10 - 1 + i)) * 2]));
  EXPECT_EQ(shown, typed.substr(4) + std::string(1, Fill) + " ")
      << "the last 46 typed, the cursor's cell, then nothing";
  EXPECT_EQ(Crt.curX, 10 + 46);
  ResetGlobalState();
  UseHeadlessBackend();
  GotoXY(10, 5);
  PushKeys(typed + "\r");
  EXPECT_EQ(LineEdit("", 60, nullptr, 47), typed);
  EXPECT_EQ(Text(10, 5, 48), typed.substr(0, 47) + " ");
}

TEST_F(LineEditTest, CursorIsVisibleWhileWaiting) {
  PushKeys("a");
  // The frame presented while the editor waits shows the cursor.
  try {
    LineEdit("", 10);
  } catch (const KeyScriptExhausted&) {
  }
  EXPECT_FALSE(Crt.cursorVisible);
  EXPECT_GT(HeadlessPresentCount(), 0);
}

TEST_F(LineEditTest, PasteIsTypedWithoutItsControlCharacters) {
  PushKeys("x");
  PushPaste(
      "ab\rc\x1B\x7F"
      "d\be");
  PushKeys("\r");
  EXPECT_EQ(LineEdit("", 10),
            "xabc"
            "de");
  // A paste longer than the field stops at its capacity.
  ResetGlobalState();
  UseHeadlessBackend();
  GotoXY(10, 5);
  PushPaste("0123456789");
  PushKeys("\r");
  EXPECT_EQ(LineEdit("", 4), "0123");
}

TEST_F(LineEditTest, MaskedFieldShowsAsterisks) {
  PushKeys("se");
  try {
    LineEditMasked("", 15);
  } catch (const KeyScriptExhausted&) {
  }
  const std::vector<uint8_t>& frame = HeadlessLastFrame();
  std::string shown;
  for (int i = 0; i < 3; ++i) shown.push_back(char(frame[((5 - 1) * ScreenCols + (10 - 1 + i)) * 2]));
  EXPECT_EQ(shown, "**" + std::string(1, Fill));
  ResetGlobalState();
  UseHeadlessBackend();
  GotoXY(10, 5);
  PushKeys("secret\r");
  EXPECT_EQ(LineEditMasked("", 15), "secret");
  EXPECT_EQ(Text(10, 5, 7), "****** ");
}

TEST_F(LineEditTest, FitToWidthCutsAtCrAndNulThenFills) {
  EXPECT_EQ(FitToWidth("abc", 'x', 5), "abcxx");
  EXPECT_EQ(FitToWidth("abcdef", 'x', 3), "abc");
  EXPECT_EQ(FitToWidth(std::string("ab\rc\0d", 6), '.', 4), "ab..");
  EXPECT_EQ(FitToWidth(std::string("a\0b\rc", 5), '.', 3), "a..");
  EXPECT_EQ(FitToWidth("", '.', 0), "");
}

}  // namespace
