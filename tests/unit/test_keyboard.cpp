// The DOS keyboard on the headless backend: the byte queue, presenting
// before a wait, the end of a key script, pastes and mouse events among the
// keys; and where the mouse switch comes from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/key_script.h"
#include "terminal/headless_backend.h"
#include "terminal/keyboard.h"
#include "terminal/mouse_mode.h"
#include "terminal/terminal.h"
#include "terminal/video.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    ResetKeyboard();
    ResetCrt();
  }
  void TearDown() override { ResetKeyboard(); }
};

TEST_F(Keyboard, DeliversPushedBytesThenEndsTheScript) {
  PushKeys(std::string("a\0;", 3));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), ';');
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
  EXPECT_THROW(WaitForInput(), KeyScriptExhausted);
}

TEST_F(Keyboard, PresentsBeforeWaitingButNotWhileKeysAreReady) {
  PushKeys("x");
  int before = HeadlessPresentCount();
  Write("HELLO");
  EXPECT_EQ(ReadKey(), 'x');  // ready: no wait, no present
  EXPECT_EQ(HeadlessPresentCount(), before);
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
  EXPECT_EQ(HeadlessPresentCount(), before + 1);
  ASSERT_EQ(HeadlessLastFrame().size(), size_t(VideoBytes));
  EXPECT_EQ(std::memcmp(HeadlessLastFrame().data(), VideoMemory, VideoBytes), 0);
  EXPECT_EQ(HeadlessLastFrame()[0], 'H');
}

TEST_F(Keyboard, TerminalBytesAreDecodedAndALoneEscResolvesWhenTheProgramWaits) {
  PushTerminalBytes("\x1b[17;2~\x1b");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 89);  // Shift-F6
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
}

TEST_F(Keyboard, APasteWaitsAtItsPlaceForTheLineEditor) {
  PushKeys("a");
  PushPaste("B@");
  PushKeys("b");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());  // the paste is next, not a key
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "B@");
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(Keyboard, APasteNobodyTakesNeverBecomesKeys) {
  PushPaste("B@");  // in a manager: "B" would erase, "@" move
  PushKeys("\r");
  EXPECT_EQ(ReadKey(), '\r');
  std::string text;
  EXPECT_FALSE(TakePastedText(text));
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
}

TEST_F(Keyboard, TerminalPasteArrivesAsPaste) {
  PushTerminalBytes("\x1b[200~x\xE2\x96\x91\x1b[201~");
  EXPECT_FALSE(KeyPressed());
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "x\xB0");
}

TEST_F(Keyboard, KeysReadWithAPasteStayInTheirPlace) {
  PushTerminalBytes("x\x1b[200~abc\x1b[201~\r");
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());  // the paste comes before Enter
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ReadKey(), '\r');
}

const std::string Click = "\x1b[<0;10;5M\x1b[<0;10;5m";

// A screen that takes the mouse turns each event into keys when it comes to
// it, after the keys typed before it; "" leaves the event as nothing.
TEST_F(Keyboard, AScreenThatTakesTheMouseGetsItInItsPlace) {
  PushTerminalBytes("a" + Click + "\x1b[<65;3;4Mb" + Click);
  std::string seen;
  const MouseKeys keysFor = [&seen](const MouseEvent& m) {
    seen += (m.kind == MouseKind::Click ? "click " : "wheel ") + std::to_string(m.x) + "," + std::to_string(m.y) + " ";
    return m.kind == MouseKind::Click ? std::string("\0P", 2) : std::string();
  };
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(seen, "");
  WaitForKey(keysFor);
  EXPECT_EQ(seen, "click 10,5 ");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 'P');
  EXPECT_TRUE(KeyPressed(keysFor));
  EXPECT_EQ(seen, "click 10,5 wheel 3,4 ");
  EXPECT_EQ(ReadKey(), 'b');
  ASSERT_TRUE(KeyOrMousePending());
  MouseEvent m;
  ASSERT_TRUE(TakeMouse(m));
  EXPECT_EQ(m.kind, MouseKind::Click);  // the wheel came between the two
  EXPECT_FALSE(KeyPressed(keysFor));
}

// A click while a question waits for a key: the question never sees it, and
// it does not stay behind to act on the screen after the question.
TEST_F(Keyboard, KeyReadersNeitherSeeNorKeepTheMouse) {
  PushTerminalBytes(Click + "n" + Click);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'n');
  EXPECT_FALSE(KeyPressed());
  MouseEvent m;
  EXPECT_FALSE(TakeMouse(m));
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);

  PushTerminalBytes(Click);
  EXPECT_THROW(WaitForInput(), KeyScriptExhausted);  // no input to a key wait
  PushTerminalBytes(Click);
  OnKeyScriptDry([] { PushTerminalBytes(Click); });
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
}

TEST_F(Keyboard, TheMouseWaitDropsAPasteNobodyTookButTheLineEditorsKeepsIt) {
  const MouseKeys keysFor = [](const MouseEvent&) { return std::string("x"); };
  PushPaste("B@");
  PushTerminalBytes(Click);
  WaitForKey(keysFor);
  std::string text;
  EXPECT_FALSE(TakePastedText(text));
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_THROW(WaitForKey(keysFor), KeyScriptExhausted);

  PushPaste("B@");
  WaitForInputOrMouse();
  EXPECT_TRUE(TakePastedText(text));
}

TEST_F(Keyboard, ScriptedClicksAreDoubleByTheirTimes) {
  PushTerminalBytesAt(Click, 1000);
  PushTerminalBytesAt(Click, 1300);
  PushTerminalBytesAt(Click, 5000);
  PushTerminalBytesAt(Click, 6000);
  MouseKind kinds[4];
  for (MouseKind& k : kinds) {
    MouseEvent m;
    ASSERT_TRUE(TakeMouse(m));
    k = m.kind;
  }
  EXPECT_EQ(kinds[0], MouseKind::Click);
  EXPECT_EQ(kinds[1], MouseKind::DoubleClick);
  EXPECT_EQ(kinds[2], MouseKind::Click);
  EXPECT_EQ(kinds[3], MouseKind::Click);
}

TEST(MouseMode, OnUnlessTheOptionOrTheVariableSaysNo) {
  struct Case {
    const char* option;
    const char* env;  // VARDO_MOUSE, nullptr: unset
    bool on;
  } cases[] = {
      {"--read-only", nullptr, true}, {"--no-mouse", nullptr, false}, {"--read-only", "0", false},
      {"--read-only", "1", true},     {"--read-only", "", true},      {"--no-mouse", "1", false},
  };
  for (const Case& c : cases) {
    if (c.env)
      setenv("VARDO_MOUSE", c.env, 1);
    else
      unsetenv("VARDO_MOUSE");
    const char* argv[] = {"vardo", c.option};
    EXPECT_EQ(MouseRequested(2, argv), c.on) << c.option << " " << (c.env ? c.env : "unset");
  }
  unsetenv("VARDO_MOUSE");
}

TEST_F(Keyboard, UseHeadlessBackendStartsAFreshCopy) {
  Write("Z");
  PresentNow();
  EXPECT_GE(HeadlessPresentCount(), 1);
  UseHeadlessBackend();
  EXPECT_EQ(HeadlessPresentCount(), 0);
  EXPECT_EQ(HeadlessLastFrame()[0], 0);
}

TEST(TerminalSession, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_FALSE(StartTerminalSessionOn(fds[0], fds[1], &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(TerminalSessionActive());
  EXPECT_TRUE(Backend().IsHeadless());
  EndTerminalSession();  // harmless without a session
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
